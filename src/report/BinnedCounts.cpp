#include "report/BinnedCounts.h"

#include <algorithm>
#include <stdexcept>

namespace vexmo {

BinnedCounts::BinnedCounts(std::int64_t rows, std::int64_t columns, std::int64_t maxBins,
                           Diagonal diagonal)
    : m_rows(rows), m_columns(columns), m_rowBins(std::min(rows, maxBins)),
      m_columnBins(std::min(columns, maxBins)), m_diagonal(diagonal)
{
    if (rows < 1 || columns < 1 || maxBins < 1)
        throw std::invalid_argument("a count grid needs at least one row, column and bin");
    if (diagonal == Diagonal::Impossible && rows != columns)
        throw std::invalid_argument("only a square grid has a diagonal");
    m_sums.assign(static_cast<std::size_t>(m_rowBins * m_columnBins), 0);
    m_rowBin.resize(static_cast<std::size_t>(rows));
    for (std::int64_t r = 0; r < rows; ++r)
        m_rowBin[static_cast<std::size_t>(r)] =
            static_cast<std::int32_t>(binOf(r, rows, m_rowBins));
    m_columnBin.resize(static_cast<std::size_t>(columns));
    for (std::int64_t c = 0; c < columns; ++c)
        m_columnBin[static_cast<std::size_t>(c)] =
            static_cast<std::int32_t>(binOf(c, columns, m_columnBins));
}

std::int64_t BinnedCounts::binOf(std::int64_t index, std::int64_t size, std::int64_t bins)
{
    // The largest b with firstOf(b) <= index.
    return ((index + 1) * bins + size - 1) / size - 1;
}

std::int64_t BinnedCounts::firstOf(std::int64_t bin, std::int64_t size, std::int64_t bins)
{
    return bin * size / bins;
}

void BinnedCounts::add(std::int64_t row, std::int64_t column, std::uint64_t count)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        throw std::out_of_range("count outside the grid");
    const std::int64_t rowBin = m_rowBin[static_cast<std::size_t>(row)];
    const std::int64_t columnBin = m_columnBin[static_cast<std::size_t>(column)];
    m_sums[static_cast<std::size_t>(rowBin * m_columnBins + columnBin)] += count;
    m_total += count;
}

BinnedCounts::Range BinnedCounts::rowRange(std::int64_t rowBin) const
{
    return {firstOf(rowBin, m_rows, m_rowBins), firstOf(rowBin + 1, m_rows, m_rowBins) - 1};
}

BinnedCounts::Range BinnedCounts::columnRange(std::int64_t columnBin) const
{
    return {firstOf(columnBin, m_columns, m_columnBins),
            firstOf(columnBin + 1, m_columns, m_columnBins) - 1};
}

std::uint64_t BinnedCounts::sum(std::int64_t rowBin, std::int64_t columnBin) const
{
    return m_sums[static_cast<std::size_t>(rowBin * m_columnBins + columnBin)];
}

std::int64_t BinnedCounts::cells(std::int64_t rowBin, std::int64_t columnBin) const
{
    const Range r = rowRange(rowBin);
    const Range c = columnRange(columnBin);
    std::int64_t cells = (r.last - r.first + 1) * (c.last - c.first + 1);
    if (m_diagonal == Diagonal::Impossible)
        cells -=
            std::max<std::int64_t>(0, std::min(r.last, c.last) - std::max(r.first, c.first) + 1);
    return cells;
}

double BinnedCounts::mean(std::int64_t rowBin, std::int64_t columnBin) const
{
    const std::int64_t n = cells(rowBin, columnBin);
    return n == 0 ? 0.0 : static_cast<double>(sum(rowBin, columnBin)) / static_cast<double>(n);
}

double BinnedCounts::overallMean() const
{
    std::int64_t possible = m_rows * m_columns;
    if (m_diagonal == Diagonal::Impossible)
        possible -= m_rows;
    return possible == 0 ? 0.0 : static_cast<double>(m_total) / static_cast<double>(possible);
}

} // namespace vexmo
