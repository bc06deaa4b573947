#pragma once

#include <cstdint>
#include <vector>

namespace vexmo {

class RandomSource;
class Yield;

// Leaves a random permutation of 0 .. n - 1 in RandomOrder (n + 1 entries, the last
// one unused), by rejection sampling: draw a number from 1 to n, keep it if it was
// not drawn before, until all n are placed. The values come out in the order in
// which they were first drawn. Yields after every draw, kept or not.
void RandomizeOrder(std::vector<std::int32_t>& RandomOrder, RandomSource& random, Yield& yield,
                    std::int64_t n);

// RandomizeOrder's permutation of 0 .. n - 1 alone, without the unused last entry.
inline std::vector<std::int32_t> RandomPermutation(RandomSource& random, Yield& yield,
                                                   std::int64_t n)
{
    std::vector<std::int32_t> order;
    RandomizeOrder(order, random, yield, n);
    order.resize(static_cast<std::size_t>(n));
    return order;
}

// The draw 1 .. n that a uniform number r in [0, 1) stands for. Computed in double
// precision and clamped, so it can never reach n + 1.
inline std::int64_t DrawFromUniform(double r, std::int64_t n)
{
    const auto draw = static_cast<std::int64_t>(r * static_cast<double>(n)) + 1;
    return draw < n ? draw : n;
}

} // namespace vexmo
