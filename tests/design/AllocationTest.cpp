// Allocation lists: group sizes within one, strata randomized separately, permuted
// blocks of random sizes, and the draws a seed replays.
#include "design/Allocation.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "design/RandomSource.h"
#include "platform/Yield.h"
#include "support/ScriptedRandomSource.h"

using namespace vexmo;
using vexmo::test::ScriptedRandomSource;

namespace {

using Sizes = std::vector<std::int64_t>;

// Builds a fresh SeededRandomSource on each call, so no draws carry over from one list to the
// next. Calling it twice with the same plan and seed therefore tests that a seed replays its list,
// with no leftover state to disturb the comparison.
std::vector<StratumAllocation> allocate(const AllocationPlan& plan, std::uint64_t seed)
{
    SeededRandomSource random(seed);
    Yield yield;
    return AllocateParticipants(plan, random, yield);
}

Sizes repeated(std::int64_t value, std::size_t times)
{
    // The parentheses select the count-and-value constructor. Braces would ask for a list of two
    // elements instead.
    return Sizes(times, value);
}

// Sum of squared deviations over expected counts.
double chiSquare(const std::vector<double>& observed, const std::vector<double>& expected)
{
    double sum = 0.0;
    // Each deviation is divided by its expected count, so every expected value must be above zero,
    // and expected must be at least as long as observed. Observed 12 and 8 against 10 and 10 gives
    // 0.4 + 0.4 = 0.8.
    for (std::size_t i = 0; i < observed.size(); ++i)
        sum += (observed[i] - expected[i]) * (observed[i] - expected[i]) / expected[i];
    return sum;
}

// Upper 0.1 % points of the chi-square distribution by degrees of freedom.
double chiSquareCritical(std::size_t degreesOfFreedom)
{
    // Indexed directly with no bounds check: valid for 0 to 6 degrees of freedom, that is up to
    // seven categories. A test with more categories needs further points here. Entry 0 only keeps
    // the index equal to the degrees of freedom.
    static const double points[] = {0.0, 10.828, 13.816, 16.266, 18.467, 20.515, 22.458};
    return points[degreesOfFreedom];
}

// Largest minus smallest group after each prefix of the list: the imbalance a study
// that stopped there would end with.
std::int64_t worstImbalanceAtAnyStop(const std::vector<std::int32_t>& list, std::int64_t conditions)
{
    // Starts every condition at zero, so one that has not appeared yet counts as an empty group
    // from the first participant on. There must be at least one condition, because the minimum and
    // maximum are dereferenced below.
    std::vector<std::int64_t> counts(static_cast<std::size_t>(conditions), 0);
    std::int64_t worst = 0;
    for (const std::int32_t condition : list) {
        ++counts[static_cast<std::size_t>(condition)];
        const auto [low, high] = std::minmax_element(counts.begin(), counts.end());
        // Keeps the peak, not the final value: for two conditions the list 0,0,1,1 has imbalances
        // 1, 2, 1, 0 and yields 2, although it ends balanced.
        worst = std::max(worst, *high - *low);
    }
    return worst;
}

// Turns the row's name into the suffix of the generated test name. GoogleTest requires these to be
// unique within a suite and made of letters, digits and underscores, so row names must keep to
// that.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& row)
{
    return row.param.name;
}

} // namespace

// Worked examples: what the documented draw order makes of scripted draws.
TEST(Allocation, StrataWithoutBlocksDrawTheExtraConditionsThenTheOrder)
{
    ScriptedRandomSource random;
    random.appendPermutation({2, 0, 1});                // stratum 1: extra condition 2
    random.appendPermutation({6, 5, 4, 3, 2, 1, 0}, 1); // slots 0,1,2,0,1,2,2 placed backwards
    random.appendPermutation({0, 2, 1});                // stratum 2: 3 divide, no extra draw
    Yield yield;
    // The plan's braces give the number of conditions, the stratum sizes and the block sizes; the
    // empty last list asks for randomization without blocks.
    const auto strata = AllocateParticipants({3, {7, 3}, {}}, random, yield);

    ASSERT_EQ(strata.size(), 2u);
    // 7 participants over 3 conditions give two each and one over, which goes to condition 2. The
    // slots 0,1,2,0,1,2,2 placed in reverse read 2,2,1,0,2,1,0.
    EXPECT_EQ(strata[0].conditions, (std::vector<std::int32_t>{2, 2, 1, 0, 2, 1, 0}));
    EXPECT_EQ(strata[0].extraConditions, std::vector<std::int32_t>{2});
    EXPECT_TRUE(strata[0].blocks.empty());
    EXPECT_EQ(strata[1].conditions, (std::vector<std::int32_t>{0, 2, 1}));
    EXPECT_TRUE(strata[1].extraConditions.empty());
    // Nothing may be left in the script. A leftover draw would mean that the allocator took fewer
    // draws than the documented order, which would change what existing seeds reproduce.
    EXPECT_EQ(random.remaining(), 0u);
}

TEST(Allocation, BlocksDrawEachSizeThenItsOrderAndCutOnlyTheRest)
{
    // 2 conditions, sizes 2 and 4, 7 participants: complete blocks cover 6, one is cut.
    ScriptedRandomSource random;
    // With two sizes to choose from, 0.75 falls in the upper half of the range and picks the
    // second one.
    random.append(0.75);                    // block 1: 2 and 4 both fit, the second: 4
    // The permutation gives each slot its position, not each position its slot: slot values
    // 0,1,0,1 go to positions 1,3,0,2, which reads 0,0,1,1. Read the other way round it would give
    // 1,1,0,0, so this case tells the two conventions apart.
    random.appendPermutation({1, 3, 0, 2}); // slots 0,1,0,1 -> 0,0,1,1
    // After the block of 4, three participants remain. A block of 4 no longer fits, so the choice
    // is forced and must not consume a draw.
    random.appendPermutation({1, 0});       // block 2: only 2 fits the rest, no size draw
    random.appendPermutation({1, 0});       // cut block: extra condition 1 ...
    random.append(0.3);                     // ... alone, placed
    Yield yield;
    const auto strata = AllocateParticipants({2, {7}, {2, 4}}, random, yield);

    ASSERT_EQ(strata.size(), 1u);
    const auto& s = strata[0];
    // Blocks of 0,0,1,1 and 1,0, then the single 1 of the cut block. Condition 1 ends with four
    // participants and condition 0 with three.
    EXPECT_EQ(s.conditions, (std::vector<std::int32_t>{0, 0, 1, 1, 1, 0, 1}));
    ASSERT_EQ(s.blocks.size(), 3u);
    EXPECT_EQ(s.blocks[0].first, 0);
    EXPECT_EQ(s.blocks[0].size, 4);
    EXPECT_FALSE(s.blocks[0].cut());
    EXPECT_EQ(s.blocks[1].first, 4);
    EXPECT_EQ(s.blocks[1].size, 2);
    EXPECT_FALSE(s.blocks[1].cut());
    EXPECT_EQ(s.blocks[2].first, 6);
    // A cut block keeps its nominal size of 2 while listed tells how many participants it really
    // holds, here 1. cut() depends on that difference.
    EXPECT_EQ(s.blocks[2].size, 2);
    EXPECT_EQ(s.blocks[2].listed, 1);
    EXPECT_TRUE(s.blocks[2].cut());
    EXPECT_EQ(s.extraConditions, std::vector<std::int32_t>{1});
    EXPECT_EQ(random.remaining(), 0u);
}

namespace {

// One plan together with what must hold for it under every seed. Only the cut participants are
// stated by hand; the test derives its other expectations from the plan.
struct Shape
{
    const char* name;
    std::int64_t conditions;
    Sizes strata;
    // Empty means complete randomization without blocks, and the block checks are then skipped.
    Sizes blockSizes;
    Sizes cutAfter; // per stratum: participants of the cut last block, 0 when none is cut
    std::uint64_t seeds;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the row type. Without it a failing row would be printed as raw bytes.
void PrintTo(const Shape& row, std::ostream* out)
{
    *out << row.name;
}

} // namespace

class AllocationShapes : public ::testing::TestWithParam<Shape>
{};

TEST_P(AllocationShapes, GroupsWithinOneCompleteBlocksBalancedSeedReproduces)
{
    const Shape& shape = GetParam();
    const AllocationPlan plan{shape.conditions, shape.strata, shape.blockSizes};
    const auto conditions = static_cast<std::size_t>(shape.conditions);
    // Collects the first stratum's list for each seed, to show at the end that the seed really
    // changes the result.
    std::set<std::vector<std::int32_t>> distinctLists;

    for (std::uint64_t seed = 1; seed <= shape.seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto strata = allocate(plan, seed);
        ASSERT_EQ(strata.size(), shape.strata.size());
        for (std::size_t i = 0; i < strata.size(); ++i) {
            SCOPED_TRACE("stratum " + std::to_string(i));
            const StratumAllocation& s = strata[i];
            const std::int64_t n = shape.strata[i];
            ASSERT_EQ(static_cast<std::int64_t>(s.conditions.size()), n);
            for (const std::int32_t c : s.conditions)
                ASSERT_TRUE(c >= 0 && c < shape.conditions) << c;

            // Recounts the groups from the list itself, so that extraConditions is checked against
            // the actual assignments.
            const auto groups = GroupSizes(s, shape.conditions);
            const auto [low, high] = std::minmax_element(groups.begin(), groups.end());
            ASSERT_LE(*high - *low, 1);
            // Gathers the groups above the minimum in ascending order, so the comparison also
            // requires extraConditions to be sorted. When all groups are equal this stays empty,
            // matching a remainder of zero: 31 participants over 3 conditions leave one larger
            // group, 40 over 4 leave none.
            std::vector<std::int32_t> larger;
            for (std::size_t c = 0; c < conditions; ++c) {
                if (groups[c] > *low)
                    larger.push_back(static_cast<std::int32_t>(c));
            }
            EXPECT_EQ(s.extraConditions, larger);
            EXPECT_EQ(static_cast<std::int64_t>(s.extraConditions.size()), n % shape.conditions);

            if (shape.blockSizes.empty()) {
                EXPECT_TRUE(s.blocks.empty());
                continue;
            }
            const std::int64_t smallest =
                *std::min_element(shape.blockSizes.begin(), shape.blockSizes.end());
            // Position where the next block has to start. Advancing by the listed participants,
            // not the nominal size, proves that the blocks cover the stratum without gaps or
            // overlaps, even when the last one is cut.
            std::int64_t next = 0;
            for (std::size_t b = 0; b < s.blocks.size(); ++b) {
                const AllocationBlock& block = s.blocks[b];
                ASSERT_EQ(block.first, next) << "block " << b;
                next += block.listed;
                ASSERT_NE(std::find(shape.blockSizes.begin(), shape.blockSizes.end(), block.size),
                          shape.blockSizes.end())
                    << "block " << b << " of size " << block.size;
                if (block.cut()) {
                    ASSERT_EQ(b + 1, s.blocks.size()) << "only the last block may be cut";
                    // A cut block takes the smallest size on offer, even if a larger one is also
                    // in the plan.
                    EXPECT_EQ(block.size, smallest);
                    continue;
                }
                ASSERT_EQ(block.listed, block.size);
                // A complete block holds every condition equally often: size 12 with 6 conditions
                // means two of each. Cut blocks have skipped this check, since they need not be
                // balanced.
                std::vector<std::int64_t> inBlock(conditions, 0);
                for (std::int64_t k = block.first; k < block.first + block.size; ++k)
                    ++inBlock[static_cast<std::size_t>(s.conditions[static_cast<std::size_t>(k)])];
                for (std::size_t c = 0; c < conditions; ++c)
                    ASSERT_EQ(inBlock[c], block.size / shape.conditions)
                        << "block " << b << ", condition " << c;
            }
            EXPECT_EQ(next, n);
            // A last block that is complete counts as zero cut participants, the same convention
            // as cutAfter.
            const std::int64_t cut = s.blocks.back().cut() ? s.blocks.back().listed : 0;
            EXPECT_EQ(cut, shape.cutAfter[i]);
        }
        // Passes the generated list through the fault finder as well, so generator and checker
        // must agree on what a valid list is. The streamed fault details are evaluated only when
        // the expectation fails, so an empty result is not dereferenced.
        const auto fault = FindAllocationFault(AllocationEntries(strata), shape.conditions,
                                               !shape.blockSizes.empty());
        EXPECT_FALSE(fault.has_value()) << fault->entry << ": " << fault->message;

        const auto again = allocate(plan, seed);
        for (std::size_t i = 0; i < strata.size(); ++i) {
            ASSERT_EQ(again[i].conditions, strata[i].conditions);
            // Compares the number of blocks first, because the loop below indexes both lists
            // together.
            ASSERT_EQ(again[i].blocks.size(), strata[i].blocks.size());
            for (std::size_t b = 0; b < strata[i].blocks.size(); ++b) {
                EXPECT_EQ(again[i].blocks[b].size, strata[i].blocks[b].size);
                EXPECT_EQ(again[i].blocks[b].listed, strata[i].blocks[b].listed);
            }
        }
        distinctLists.insert(strata.front().conditions);
    }
    // A single condition allows only one list, whatever the seed, so variety can be asked for only
    // from two conditions up.
    if (shape.conditions > 1) {
        EXPECT_GT(distinctLists.size(), 1u) << "every seed gave the same list";
    }
}

// cutAfter is what remains once no listed size fits: 10000 in blocks of 6, 12 and 18 leaves 4. For
// 10 participants in sizes 4 and 6 the expected zero also rules out drawing 4 twice, which would
// strand 2. For 30 in blocks of 12 the last block is cut after 6, yet three conditions still
// divide evenly and none is extra.
INSTANTIATE_TEST_SUITE_P(
    Shapes, AllocationShapes,
    ::testing::Values(
        Shape{"TotalDivides", 4, {40}, {}, {}, 200},
        Shape{"TotalLeavesARemainder", 3, {31}, {}, {}, 200},
        Shape{"SingleCondition", 1, {17}, {}, {}, 5},
        Shape{"SingleConditionInBlocks", 1, {10}, {3}, {1}, 20},
        Shape{"MaximumTotal", 7, {10000}, {}, {}, 20},
        Shape{"MaximumTotalInBlocks", 6, {10000}, {6, 12, 18}, {4}, 20},
        Shape{"FiftyStrata", 3, repeated(200, 50), {}, {}, 10},
        Shape{"FiftyStrataInBlocks", 2, repeated(11, 50), {2, 4, 6}, repeated(1, 50), 50},
        Shape{"StrataOfDifferentSizes", 2, {9, 4, 13}, {2, 4}, {1, 0, 1}, 200},
        Shape{"OneBlockSizeThatDivides", 3, {30}, {6}, {0}, 200},
        Shape{"OneBlockSizeLeavingAFullRest", 3, {30}, {12}, {6}, 200},
        Shape{"TotalNeedsBothSizes", 2, {10}, {4, 6}, {0}, 200},
        Shape{"BlockLargerThanTheStratum", 2, {5}, {8}, {5}, 200},
        Shape{"SizeListedTwice", 4, {50}, {4, 4, 8}, {2}, 200}),
    caseName<Shape>);

TEST(Allocation, EachStratumIsRandomizedOnItsOwnDraws)
{
    // A stratum's list does not depend on the strata after it.
    for (const Sizes& blocks : {Sizes{}, Sizes{3, 6}}) {
        // Both calls use the same seed, so the first stratum starts from the same draws. If strata
        // were interleaved or sizes drawn up front for all of them, the later strata would alter
        // the first list.
        const auto alone = allocate({3, {20}, blocks}, 99);
        const auto withOthers = allocate({3, {20, 14, 8}, blocks}, 99);
        EXPECT_EQ(alone[0].conditions, withOthers[0].conditions);
        EXPECT_NE(withOthers[0].conditions, withOthers[1].conditions);
    }
}

namespace {

struct RemainderCase
{
    const char* name;
    AllocationPlan plan;
};

void PrintTo(const RemainderCase& row, std::ostream* out)
{
    *out << row.name;
}

} // namespace

class RemainderConditions : public ::testing::TestWithParam<RemainderCase>
{};

// Over many seeds every condition gets an extra participant equally often.
TEST_P(RemainderConditions, AreChosenUniformlyAcrossSeeds)
{
    const AllocationPlan& plan = GetParam().plan;
    const auto conditions = static_cast<std::size_t>(plan.conditions);
    std::vector<double> extras(conditions, 0.0);
    double total = 0.0;
    // The seeds are fixed, so the outcome does not vary from run to run. With 5 conditions and 13
    // participants each seed gives 3 extras, 9000 in all, or 1800 expected per condition.
    for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
        for (const StratumAllocation& s : allocate(plan, seed)) {
            for (const std::int32_t c : s.extraConditions) {
                extras[static_cast<std::size_t>(c)] += 1.0;
                total += 1.0;
            }
        }
    }
    ASSERT_GT(total, 0.0);
    // The extras within one stratum are distinct conditions, which makes the counts more even than
    // independent draws would. The chi-square limit is therefore on the lenient side.
    const std::vector<double> expected(conditions, total / static_cast<double>(conditions));
    EXPECT_LT(chiSquare(extras, expected), chiSquareCritical(conditions - 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, RemainderConditions,
                         ::testing::Values(RemainderCase{"OneStratum", {5, {13}, {}}},
                                           RemainderCase{"SeveralStrata", {4, {9, 10, 11}, {}}},
                                           RemainderCase{"CutBlock", {3, {14}, {6}}}),
                         caseName<RemainderCase>);

TEST(Allocation, BlockSizesAreDrawnFromTheListEquallyOften)
{
    // Far from the end every size fits; each entry of the list is equally likely, so a
    // size listed twice comes twice as often.
    struct Case
    {
        // Unlike the plan's own size list, which may repeat entries and come in any order, the
        // shares refer to the sorted distinct sizes: 8,4,4 becomes 4 and 8 with shares 2/3 and
        // 1/3.
        std::int64_t conditions;
        Sizes sizes;
        std::vector<double> share; // by distinct size, ascending
    };
    for (const Case& c : {Case{2, {2, 4, 6}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
                          Case{4, {8, 4, 4}, {2.0 / 3, 1.0 / 3}}}) {
        SCOPED_TRACE(c.sizes.size());
        std::vector<std::int64_t> distinct = c.sizes;
        std::sort(distinct.begin(), distinct.end());
        // std::unique removes only neighbouring duplicates, so the sort has to come first.
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        std::vector<double> observed(distinct.size(), 0.0);
        double blocks = 0.0;
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            const auto strata = allocate({c.conditions, {10000}, c.sizes}, seed);
            for (const AllocationBlock& block : strata[0].blocks) {
                // Counts only blocks that start in the first half of the 10000 participants. Near
                // the end the remaining room restricts which sizes can be drawn, which would skew
                // the shares.
                if (block.first >= 5000)
                    break;
                const auto at = std::find(distinct.begin(), distinct.end(), block.size);
                // The index is valid because block sizes come from the plan's list, so the search
                // finds an entry.
                observed[static_cast<std::size_t>(at - distinct.begin())] += 1.0;
                blocks += 1.0;
            }
        }
        std::vector<double> expected;
        for (const double share : c.share)
            expected.push_back(share * blocks);
        EXPECT_LT(chiSquare(observed, expected), chiSquareCritical(distinct.size() - 1));
    }
}

namespace {

// A plan with one stratum whose list is examined at every possible stopping point.
struct StoppingCase
{
    const char* name;
    std::int64_t conditions;
    std::int64_t total;
    Sizes blockSizes;
};

void PrintTo(const StoppingCase& row, std::ostream* out)
{
    *out << row.name;
}

} // namespace

class StoppingEarly : public ::testing::TestWithParam<StoppingCase>
{};

// Why permuted blocks exist: participants arrive one by one and the study may stop at
// any point. The permuted-block list stays within half its largest block at every
// stopping point; the complete randomization of the same total often does not.
TEST_P(StoppingEarly, BlocksKeepEveryStopWithinHalfTheLargestBlock)
{
    const StoppingCase& c = GetParam();
    const std::int64_t largest = *std::max_element(c.blockSizes.begin(), c.blockSizes.end());
    // Complete blocks cancel out, so only the block in progress adds imbalance, at most its size
    // divided by the number of conditions. For two conditions and blocks of 8 that is 4, reached
    // when one condition fills the first half. With more conditions the bound is looser: 3 against
    // a possible 2 for three conditions and blocks of 6.
    const std::int64_t bound = largest / 2;
    int completeRandomizationBeyond = 0;
    constexpr int kSeeds = 300;
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
        const auto blocked = allocate({c.conditions, {c.total}, c.blockSizes}, seed);
        ASSERT_LE(worstImbalanceAtAnyStop(blocked[0].conditions, c.conditions), bound)
            << "seed " << seed;
        // The same total and seed without block sizes serves as the comparison, held to the bound
        // taken from the blocks.
        const auto complete = allocate({c.conditions, {c.total}, {}}, seed);
        if (worstImbalanceAtAnyStop(complete[0].conditions, c.conditions) > bound)
            ++completeRandomizationBeyond;
    }
    // More than 150 of the 300 seeds must exceed the bound. Otherwise the totals would be too
    // small to show what the blocks achieve.
    EXPECT_GT(completeRandomizationBeyond, kSeeds / 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoppingEarly,
                         ::testing::Values(StoppingCase{"ThreeArmsOfTwenty", 3, 60, {3, 6}},
                                           StoppingCase{
                                               "TwoArmsInBlocksUpToEight", 2, 200, {2, 4, 6, 8}},
                                           StoppingCase{"FiveArmsOneBlockSize", 5, 250, {10}}),
                         caseName<StoppingCase>);

namespace {

// 2 conditions; stratum 1: blocks of 4 and 2, then a block of 2 cut after 1;
// stratum 2: one block of 4.
std::vector<AllocationEntry> validList()
{
    // Each entry gives stratum, sequence, block, block size and condition. The sequence and block
    // numbers start again at 1 in each stratum, while conditions count from 0. The edits below
    // address entries by index: 0 to 6 are stratum 1, 7 to 10 stratum 2.
    return {{1, 1, 1, 4, 0}, {1, 2, 1, 4, 1}, {1, 3, 1, 4, 1}, {1, 4, 1, 4, 0},
            {1, 5, 2, 2, 1}, {1, 6, 2, 2, 0}, {1, 7, 3, 2, 0}, {2, 1, 1, 4, 1},
            {2, 2, 1, 4, 0}, {2, 3, 1, 4, 0}, {2, 4, 1, 4, 1}};
}

// One edit that spoils the valid list, and the fault it must produce.
struct FaultCase
{
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; one with a capture
    // would not convert.
    void (*edit)(std::vector<AllocationEntry>&);
    bool inBlocks;
    // Zero-based index into the edited list, unlike the sequence numbers in the entries. Faults of
    // a whole block or stratum are expected at its last entry.
    std::size_t entry;
    const char* message;
};

void PrintTo(const FaultCase& row, std::ostream* out)
{
    *out << row.name;
}

} // namespace

class AllocationFaults : public ::testing::TestWithParam<FaultCase>
{};

TEST_P(AllocationFaults, FirstFaultIsNamedAtItsEntry)
{
    const FaultCase& c = GetParam();
    auto entries = validList();
    // Confirms that the list is accepted before the edit, so the fault found afterwards can come
    // only from the edit.
    ASSERT_FALSE(FindAllocationFault(entries, 2, true).has_value());
    c.edit(entries);
    const auto fault = FindAllocationFault(entries, 2, c.inBlocks);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->entry, c.entry);
    EXPECT_EQ(fault->message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AllocationFaults,
    ::testing::Values(
        FaultCase{"UnbalancedCompleteBlock", [](auto& e) { e[3].condition = 1; }, true, 3,
                  "block 1 of stratum 1 is complete but holds condition 1 1 times, not 2"},
        FaultCase{"GroupsDifferByTwo",
                  [](auto& e) {
                      // Stratum 1 now holds condition 0 six times and condition 1 once; the
                      // message counts conditions from 1. This row turns the block checks off,
                      // since block 1 is now unbalanced too.
                      e[1].condition = 0;
                      e[2].condition = 0;
                  },
                  false, 6,
                  "stratum 1: condition 1 has 6 participants, condition 2 1: the groups "
                  "differ by more than one"},
        FaultCase{"SequenceSkips", [](auto& e) { e[4].sequence = 6; }, true, 4,
                  "sequence number 6 where 5 was due"},
        FaultCase{"StratumSkipped",
                  [](auto& e) {
                      // Moves all of stratum 2, so that the jump in numbering is the only thing
                      // wrong.
                      for (std::size_t k = 7; k < e.size(); ++k)
                          e[k].stratum = 3;
                  },
                  true, 7, "stratum 3 where stratum 2 was due"},
        FaultCase{"BlockSkipped", [](auto& e) { e[6].block = 4; }, true, 6,
                  "block 4 where block 3 was due"},
        FaultCase{"SizeChangesInsideABlock", [](auto& e) { e[2].blockSize = 6; }, true, 2,
                  "block 1 of stratum 1 has size 4 and 6"},
        FaultCase{"SizeNoMultipleOfTheConditions",
                  [](auto& e) {
                      for (std::size_t k = 7; k < e.size(); ++k)
                          e[k].blockSize = 3;
                  },
                  true, 7, "block 1 of stratum 2 has size 3, no multiple of the 2 conditions"},
        FaultCase{"ShortBlockNotLast",
                  [](auto& e) {
                      // Removing the fourth entry leaves block 1 with three of its four
                      // participants while blocks follow it.
                      e.erase(e.begin() + 3);
                      // Closes the gap in the sequence numbers of the three entries left after the
                      // removal. Otherwise the skipped number would be a fault as well.
                      for (std::size_t k = 3; k < 6; ++k)
                          --e[k].sequence;
                  },
                  true, 2,
                  "block 1 of stratum 1 lists 3 of its 4 participants but is not the "
                  "stratum's last block"},
        FaultCase{"BlockLongerThanItsSize",
                  [](auto& e) {
                      // All four entries claim size 2, so the size is consistent and a multiple of
                      // the conditions, and only the length is wrong. The fault is expected at
                      // entry 10, the end of the block, not at its third participant.
                      for (std::size_t k = 7; k < e.size(); ++k)
                          e[k].blockSize = 2;
                  },
                  true, 10, "block 1 of stratum 2 lists 4 participants, more than its size 2"},
        FaultCase{"ConditionOutOfRange", [](auto& e) { e[5].condition = 2; }, true, 5,
                  "condition 3 of 2"}),
    caseName<FaultCase>);
