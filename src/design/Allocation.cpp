#include "design/Allocation.h"

#include <algorithm>

#include "design/DesignParameters.h"
#include "design/RandomSource.h"
#include "design/RandomizeOrder.h"
#include "platform/Yield.h"

namespace vexmo {

namespace {

std::vector<std::int32_t> drawPermutation(RandomSource& random, Yield& yield, std::int64_t n)
{
    // A scratch record, so that no caller's RandomOrder is touched.
    DesignParameters scratch;
    RandomizeOrder(scratch, random, yield, n);
    scratch.RandomOrder.resize(static_cast<std::size_t>(n));
    return std::move(scratch.RandomOrder);
}

// Appends n participants whose group sizes differ by at most one: the slots are every
// condition n div C times, then the extra conditions; a permutation places them.
void allocateEvenly(std::int64_t n, std::int64_t conditions, RandomSource& random, Yield& yield,
                    StratumAllocation& stratum)
{
    const std::int64_t remainder = n % conditions;
    std::vector<std::int32_t> slots;
    slots.reserve(static_cast<std::size_t>(n));
    for (std::int64_t s = 0; s < n - remainder; ++s)
        slots.push_back(static_cast<std::int32_t>(s % conditions));
    if (remainder > 0) {
        auto extra = drawPermutation(random, yield, conditions);
        extra.resize(static_cast<std::size_t>(remainder));
        std::sort(extra.begin(), extra.end());
        slots.insert(slots.end(), extra.begin(), extra.end());
        stratum.extraConditions = std::move(extra);
    }
    const auto order = drawPermutation(random, yield, n);
    const std::size_t start = stratum.conditions.size();
    stratum.conditions.resize(start + static_cast<std::size_t>(n));
    for (std::size_t s = 0; s < slots.size(); ++s)
        stratum.conditions[start + static_cast<std::size_t>(order[s])] = slots[s];
}

void allocateInBlocks(std::int64_t n, const AllocationPlan& plan, RandomSource& random,
                      Yield& yield, StratumAllocation& stratum)
{
    const std::int64_t conditions = plan.conditions;
    const auto& sizes = plan.blockSizes;

    // fits[m]: m participants are a sum of block sizes, so m can be listed in complete blocks.
    std::vector<char> fits(static_cast<std::size_t>(n + 1), 0);
    fits[0] = 1;
    for (std::int64_t m = 1; m <= n; ++m) {
        for (const std::int64_t size : sizes) {
            if (size <= m && fits[static_cast<std::size_t>(m - size)]) {
                fits[static_cast<std::size_t>(m)] = 1;
                break;
            }
        }
    }
    std::int64_t inBlocks = n;
    while (!fits[static_cast<std::size_t>(inBlocks)])
        --inBlocks;

    std::vector<std::int64_t> candidates;
    std::int64_t rest = inBlocks;
    while (rest > 0) {
        candidates.clear();
        for (const std::int64_t size : sizes) {
            if (size <= rest && fits[static_cast<std::size_t>(rest - size)])
                candidates.push_back(size);
        }
        std::int64_t size = candidates.front();
        if (candidates.size() > 1) {
            const auto count = static_cast<std::int64_t>(candidates.size());
            size = candidates[static_cast<std::size_t>(
                DrawFromUniform(random.nextUniform(), count) - 1)];
            yield();
        }
        const auto first = static_cast<std::int64_t>(stratum.conditions.size());
        stratum.blocks.push_back({first, size, size});
        const auto order = drawPermutation(random, yield, size);
        stratum.conditions.resize(static_cast<std::size_t>(first + size));
        for (std::int64_t s = 0; s < size; ++s)
            stratum
                .conditions[static_cast<std::size_t>(first + order[static_cast<std::size_t>(s)])] =
                static_cast<std::int32_t>(s % conditions);
        rest -= size;
    }

    const std::int64_t cutAfter = n - inBlocks;
    if (cutAfter > 0) {
        const std::int64_t smallest = *std::min_element(sizes.begin(), sizes.end());
        stratum.blocks.push_back(
            {static_cast<std::int64_t>(stratum.conditions.size()), smallest, cutAfter});
        allocateEvenly(cutAfter, conditions, random, yield, stratum);
    }
}

} // namespace

std::vector<StratumAllocation> AllocateParticipants(const AllocationPlan& plan,
                                                    RandomSource& random, Yield& yield)
{
    std::vector<StratumAllocation> strata(plan.strata.size());
    for (std::size_t i = 0; i < plan.strata.size(); ++i) {
        if (plan.blockSizes.empty())
            allocateEvenly(plan.strata[i], plan.conditions, random, yield, strata[i]);
        else
            allocateInBlocks(plan.strata[i], plan, random, yield, strata[i]);
    }
    return strata;
}

std::vector<std::int64_t> GroupSizes(const StratumAllocation& stratum, std::int64_t conditions)
{
    std::vector<std::int64_t> sizes(static_cast<std::size_t>(conditions), 0);
    for (const std::int32_t condition : stratum.conditions)
        ++sizes[static_cast<std::size_t>(condition)];
    return sizes;
}

} // namespace vexmo
