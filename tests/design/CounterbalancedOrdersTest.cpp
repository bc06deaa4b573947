// Counterbalanced within-subject orders, computed row by row from a randomized cyclic
// or Williams square over the conditions.
#include "design/CounterbalancedOrders.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "design/RandomSource.h"
#include "platform/Yield.h"

using namespace vexmo;

namespace {

struct OrdersCase
{
    // Becomes the name of the generated test, so it must be unique and free of spaces and
    // punctuation.
    const char* name;
    CounterbalancingMethod method;
    std::int64_t conditions;
    // Rows of one complete set of orders: as many as the conditions, except that the balanced
    // method needs twice as many when their number is odd, such as 6 rows for 3 conditions.
    std::int64_t rows;
};

// Collects the orders of participants 0 to participants - 1, one vector each, with conditions
// numbered from 1.
std::vector<std::vector<std::uint16_t>> ordersFor(const CounterbalancedOrders& orders,
                                                  std::int64_t participants)
{
    std::vector<std::vector<std::uint16_t>> result;
    for (std::int64_t p = 0; p < participants; ++p) {
        // orderOf writes through a bare pointer, so the vector must have its full length before
        // the call.
        result.emplace_back(static_cast<std::size_t>(orders.conditions()));
        orders.orderOf(p, result.back().data());
    }
    return result;
}

} // namespace

class CounterbalancedOrdersTest : public ::testing::TestWithParam<OrdersCase>
{};

// Counts, over whole blocks of participants, how often each condition stands in each position and
// how often it directly follows each other one, then compares both tables with the exact numbers
// that complete counterbalancing requires.
TEST_P(CounterbalancedOrdersTest, CompleteBlocksBalancePositionsAndCarryOver)
{
    const OrdersCase c = GetParam();
    const auto n = static_cast<std::size_t>(c.conditions);
    EXPECT_EQ(RowsForCompleteCounterbalancing(c.method, c.conditions), c.rows);

    for (const std::int64_t blocks : {1, 3}) {
        SCOPED_TRACE(blocks);
        SeededRandomSource random(static_cast<std::uint64_t>(c.conditions * 7 + blocks));
        Yield yield;
        const CounterbalancedOrders orders(c.method, c.conditions, random, yield);
        // Fatal on failure, since the expected counts and the wrap-around check below are worked
        // out from c.rows.
        ASSERT_EQ(orders.rows(), c.rows);
        const std::int64_t participants = blocks * c.rows;
        EXPECT_TRUE(IsCompletelyCounterbalanced(c.method, c.conditions, participants));
        // One participant more starts a new block and leaves it unfinished; every case has at
        // least 2 rows.
        EXPECT_FALSE(IsCompletelyCounterbalanced(c.method, c.conditions, participants + 1));

        const auto all = ordersFor(orders, participants);
        // Two n x n tables stored flat. The first is indexed by position and condition, the second
        // by a condition and the one right after it; conditions start at 1, hence the - 1 in both
        // indexes.
        std::vector<std::int64_t> inPosition(n * n);
        std::vector<std::int64_t> follows(n * n);
        for (const auto& order : all) {
            // One entry more than there are conditions, so that a condition can be its own index;
            // entry 0 stays unused.
            std::vector<int> seen(n + 1);
            for (std::size_t j = 0; j < n; ++j) {
                // The range checks must come before the counting, because order[j] is used as an
                // index into all three vectors.
                ASSERT_GE(order[j], 1);
                ASSERT_LE(order[j], c.conditions);
                ASSERT_EQ(++seen[order[j]], 1) << "condition repeated in an order";
                ++inPosition[j * n + order[j] - 1];
                // The last position has no successor.
                if (j + 1 < n)
                    ++follows[(order[j] - 1) * n + order[j + 1] - 1];
            }
        }
        // Balanced3 with 3 blocks has 18 participants, so each of the 3 conditions stands 18 / 3 =
        // 6 times in each position.
        const std::int64_t perPosition = participants / c.conditions;
        for (std::size_t k = 0; k < n * n; ++k)
            ASSERT_EQ(inPosition[k], perPosition)
                << "position " << k / n << ", condition " << k % n;
        if (c.method == CounterbalancingMethod::Balanced) {
            // Blocks times the rows per condition. Balanced3 with 3 blocks gives 18 / 6 x (6 / 3)
            // = 6, and the count agrees: 18 orders with 2 neighbouring pairs each make 36, spread
            // over 6 ordered pairs.
            const std::int64_t perPair = participants / c.rows * (c.rows / c.conditions);
            for (std::size_t a = 0; a < n; ++a) {
                for (std::size_t b = 0; b < n; ++b)
                    ASSERT_EQ(follows[a * n + b], a == b ? 0 : perPair) << a << " then " << b;
            }
        }
        // Participant p and p + rows take the same row.
        if (blocks > 1) {
            EXPECT_EQ(all[1], all[static_cast<std::size_t>(c.rows) + 1]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Methods, CounterbalancedOrdersTest,
    ::testing::Values(OrdersCase{"Latin2", CounterbalancingMethod::Latin, 2, 2},
                      OrdersCase{"Latin5", CounterbalancingMethod::Latin, 5, 5},
                      OrdersCase{"Latin12", CounterbalancingMethod::Latin, 12, 12},
                      OrdersCase{"Balanced2", CounterbalancingMethod::Balanced, 2, 2},
                      OrdersCase{"Balanced3", CounterbalancingMethod::Balanced, 3, 6},
                      OrdersCase{"Balanced4", CounterbalancingMethod::Balanced, 4, 4},
                      OrdersCase{"Balanced9", CounterbalancingMethod::Balanced, 9, 18},
                      OrdersCase{"Balanced12", CounterbalancingMethod::Balanced, 12, 12},
                      OrdersCase{"Balanced27", CounterbalancingMethod::Balanced, 27, 54}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CounterbalancedOrders, LargestWithinDesignIsComputedRowByRow)
{
    // 9800 conditions, 1000 participants: far from a complete square, and the square
    // itself (96 million cells) is never built. Every order is a permutation and no
    // two participants share a condition in the same position.
    for (const auto method : {CounterbalancingMethod::Latin, CounterbalancingMethod::Balanced}) {
        SeededRandomSource random(99);
        Yield yield;
        const std::int64_t n = 9800;
        const CounterbalancedOrders orders(method, n, random, yield);
        EXPECT_FALSE(IsCompletelyCounterbalanced(method, n, 1000));
        std::vector<std::uint16_t> order(n);
        // One bit for each pair of position and condition: 9800 x 9800 bits take about 12 MB,
        // where a byte for each would take 96 MB.
        std::vector<std::uint8_t> usedInPosition(static_cast<std::size_t>(n * n / 8 + 1));
        for (std::int64_t p = 0; p < 1000; ++p) {
            orders.orderOf(p, order.data());
            std::vector<bool> seen(n + 1);
            for (std::int64_t j = 0; j < n; ++j) {
                ASSERT_FALSE(seen[order[j]]);
                seen[order[j]] = true;
                // Position 2 with condition 5 gives 2 x 9800 + 4 = 19604, which is bit 4 of byte
                // 2450.
                const auto bit = static_cast<std::size_t>(j * n + order[j] - 1);
                // A set bit means that an earlier participant had this condition in this position.
                // That must not happen within one square, and 1000 participants use only part of
                // its 9800 rows.
                ASSERT_FALSE(usedInPosition[bit / 8] & (1u << (bit % 8)));
                usedInPosition[bit / 8] =
                    static_cast<std::uint8_t>(usedInPosition[bit / 8] | (1u << (bit % 8)));
            }
        }
    }
}
