#include "platform/Yield.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vexmo;

namespace {

class CountingHost final : public GenerationHost
{
public:
    void processEvents(const GenerationProgress& progress) override { seen.push_back(progress); }
    void handOver(const std::filesystem::path&) override {}
    std::vector<GenerationProgress> seen;
};

} // namespace

TEST(Yield, LetsTheHostProcessEventsOnlyEveryFewThousandCallsAndAfterTheInterval)
{
    CountingHost host;
    Yield often(&host, std::chrono::milliseconds(0));
    for (int i = 0; i < 4096 * 10; ++i) {
        often.setProgress(static_cast<std::uint64_t>(i + 1), 4096 * 10);
        often();
    }
    ASSERT_EQ(host.seen.size(), 10u);
    EXPECT_EQ(host.seen.back().done, 4096u * 10);
    EXPECT_EQ(host.seen.back().total, 4096u * 10);

    CountingHost patient;
    Yield rarely(&patient, std::chrono::hours(1));
    for (int i = 0; i < 4096 * 10; ++i)
        rarely();
    EXPECT_TRUE(patient.seen.empty());
    rarely.now();
    EXPECT_EQ(patient.seen.size(), 1u);
}

TEST(Yield, CallsCountedInRunsReachTheHostAsOftenAsSingleCalls)
{
    // A tight loop hands over its yields in runs; the host must hear about them as
    // often as if they had come one by one, whatever the run length.
    for (const std::uint32_t run : {1u, 7u, 1000u, 4095u, 4096u, 4097u}) {
        CountingHost host;
        Yield counted(&host, std::chrono::milliseconds(0));
        std::uint64_t calls = 0;
        while (calls + run <= 4096 * 20) {
            counted(run);
            calls += run;
        }
        EXPECT_GE(host.seen.size(), calls / 4097) << "runs of " << run;
        EXPECT_LE(host.seen.size(), calls / 4096 + 1) << "runs of " << run;
    }
}

TEST(Yield, WithoutAHostDoesNothing)
{
    Yield headless;
    for (int i = 0; i < 100000; ++i)
        headless();
    headless.now();
    SUCCEED();
}
