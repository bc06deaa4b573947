#include "design/CounterbalancedOrders.h"

#include "design/RandomizeOrder.h"

namespace vexmo {

namespace {

std::int64_t modulo(std::int64_t value, std::int64_t n)
{
    const std::int64_t rest = value % n;
    return rest < 0 ? rest + n : rest;
}

} // namespace

std::int64_t WilliamsSquareCell(std::int64_t n, std::int64_t row, std::int64_t position)
{
    // The first row 0, 1, n - 1, 2, n - 2, ... steps by +1, -2, +3, -4, ...; for even n
    // these steps are distinct modulo n, so the n shifts of the row put every ordered
    // pair side by side exactly once. For odd n some steps repeat, and the reversed
    // rows (steps negated) make up for it: every pair twice over the 2n rows.
    const bool reversed = row >= n;
    const std::int64_t j = reversed ? n - 1 - position : position;
    const std::int64_t first = j == 0 ? 0 : (j % 2 == 1 ? (j + 1) / 2 : n - j / 2);
    return modulo(first + (reversed ? row - n : row), n);
}

CounterbalancedOrders::CounterbalancedOrders(CounterbalancingMethod method, std::int64_t conditions,
                                             RandomSource& random, Yield& yield)
    : m_method(method), m_conditions(conditions)
{
    m_relabel = RandomPermutation(random, yield, conditions);
    if (method == CounterbalancingMethod::Latin)
        m_columnOrder = RandomPermutation(random, yield, conditions);
    m_rowOrder =
        RandomPermutation(random, yield, RowsForCompleteCounterbalancing(method, conditions));
}

std::int64_t CounterbalancedOrders::at(std::int64_t row, std::int64_t position) const
{
    const std::int64_t base = m_rowOrder[static_cast<std::size_t>(row)];
    std::int64_t cell = 0;
    if (m_method == CounterbalancingMethod::Latin) {
        // The cyclic square (c - i) mod n with its columns reordered; reordering the
        // columns of a cyclic square cannot break the Latin property.
        cell = modulo(m_columnOrder[static_cast<std::size_t>(position)] - base, m_conditions);
    } else {
        // Only rows and labels are shuffled: reordering the columns would break the
        // carry-over balance.
        cell = WilliamsSquareCell(m_conditions, base, position);
    }
    return m_relabel[static_cast<std::size_t>(cell)];
}

void CounterbalancedOrders::orderOf(std::int64_t participant, std::uint16_t* order) const
{
    const std::int64_t row = participant % rows();
    for (std::int64_t j = 0; j < m_conditions; ++j)
        order[j] = static_cast<std::uint16_t>(at(row, j) + 1);
}

std::int64_t RowsForCompleteCounterbalancing(CounterbalancingMethod method, std::int64_t conditions)
{
    if (method == CounterbalancingMethod::Balanced && conditions % 2 == 1)
        return 2 * conditions;
    return conditions;
}

bool IsCompletelyCounterbalanced(CounterbalancingMethod method, std::int64_t conditions,
                                 std::int64_t participants)
{
    const std::int64_t rows = RowsForCompleteCounterbalancing(method, conditions);
    return participants > 0 && participants % rows == 0;
}

} // namespace vexmo
