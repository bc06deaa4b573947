#pragma once

#include <cstdint>
#include <vector>

namespace vexmo {

class RandomSource;
class Yield;

// How within-subject orders are counterbalanced by a Latin square over the conditions.
enum class CounterbalancingMethod
{
    // a cyclic square with randomly ordered columns, rows and condition labels:
    // every condition takes every position once per n participants
    Latin,
    // a Williams square with randomly ordered rows and condition labels: also every
    // condition immediately follows every other equally often (n participants for
    // even n, 2n for odd n)
    Balanced,
};

// The rows of a randomized cyclic or Williams square over n conditions, one row per
// participant (participant p takes row p mod rows()). Only the permutations are kept
// (O(n) memory), never the square: n can be 9800 and a row is computed on demand.
class CounterbalancedOrders
{
public:
    // Draws the relabelling of the conditions, for Latin the column order, and then
    // the row order, each with RandomizeOrder.
    CounterbalancedOrders(CounterbalancingMethod method, std::int64_t conditions,
                          RandomSource& random, Yield& yield);

    CounterbalancingMethod method() const { return m_method; }
    std::int64_t conditions() const { return m_conditions; }
    // Rows of the square: n, or 2n for a balanced square of odd order.
    std::int64_t rows() const { return static_cast<std::int64_t>(m_rowOrder.size()); }

    // The condition (0 .. n - 1) in `position` of row `row` (0 .. rows() - 1).
    std::int64_t at(std::int64_t row, std::int64_t position) const;

    // Participant p's order (p from 0): conditions 1 .. n in presentation order, into
    // `order`, which holds conditions() entries.
    void orderOf(std::int64_t participant, std::uint16_t* order) const;

private:
    CounterbalancingMethod m_method;
    std::int64_t m_conditions;
    std::vector<std::int32_t> m_relabel;
    std::vector<std::int32_t> m_columnOrder; // Latin only
    std::vector<std::int32_t> m_rowOrder;
};

// The number of participants that one complete counterbalancing takes: n for Latin
// and for balanced with even n, 2n for balanced with odd n.
std::int64_t RowsForCompleteCounterbalancing(CounterbalancingMethod method,
                                             std::int64_t conditions);

// Whether `participants` runs through the square's rows a whole number of times, so
// every condition takes every position (and, balanced, follows every other) equally often.
bool IsCompletelyCounterbalanced(CounterbalancingMethod method, std::int64_t conditions,
                                 std::int64_t participants);

// Position j of row b of the unrandomized Williams square of order n (b from 0 to
// n - 1; for odd n, rows n to 2n - 1 are the first n reversed).
std::int64_t WilliamsSquareCell(std::int64_t n, std::int64_t row, std::int64_t position);

} // namespace vexmo
