/*
 * Checks how numbers are written as text and how the tick values of an axis are chosen, each over
 * a table of cases.
 */
#include "report/Drawing.h"

#include <gtest/gtest.h>

namespace vexmo {
namespace {

TEST(Drawing, NumbersAreWrittenPlainlyWhateverTheLocale)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // At most two decimals are kept and trailing zeros dropped, large values get no exponent, and
    // a small negative value that rounds to zero must not leave a minus sign.
    for (const Case& c :
         {Case{2.0, "2"}, Case{2.5, "2.5"}, Case{1.0 / 3.0, "0.33"}, Case{-0.0001, "0"},
          Case{98000000.0, "98000000"}, Case{0.996, "1"}, Case{10.05, "10.05"}})
        EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
}

TEST(Drawing, AxisTicksStartAtTheFirstAndStepEvenlyWithinTheRange)
{
    struct Case
    {
        std::int64_t first;
        std::int64_t last;
        int most;
    };
    for (const Case& c : {Case{1, 12, 24}, Case{1, 12, 5}, Case{1, 9800, 8}, Case{0, 20, 5},
                          Case{1, 1, 3}, Case{1, 250, 8}, Case{0, 1, 5}}) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last) + " at most " +
                     std::to_string(c.most));
        const auto ticks = AxisTicks(c.first, c.last, c.most);
        ASSERT_FALSE(ticks.empty());
        EXPECT_EQ(ticks.front(), c.first);
        EXPECT_LE(ticks.back(), c.last);
        EXPECT_LE(static_cast<int>(ticks.size()), c.most + 1);
        // The first tick is the start of the range and need not be a multiple of the step, so even
        // spacing is checked from the second tick on: 1, 5, 10 would pass with a step of 5.
        if (ticks.size() > 2) {
            const std::int64_t step = ticks[2] - ticks[1];
            for (std::size_t i = 2; i < ticks.size(); ++i)
                EXPECT_EQ(ticks[i] - ticks[i - 1], step);
            EXPECT_EQ(ticks[1] % step, 0);
        }
    }
    // Every label when there is room for all of them.
    EXPECT_EQ(AxisTicks(1, 5, 10), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
}

} // namespace
} // namespace vexmo
