#pragma once

#include <cstdint>
#include <vector>

namespace vexmo {

// Counts on a rows x columns grid, gathered into at most maxBins bins per axis as they
// are added, so that a 9800 x 9800 matrix costs 100 x 100 numbers. The bins of an axis
// differ in size by at most one; with no more rows (columns) than maxBins every bin is
// one row (column).
class BinnedCounts
{
public:
    // Impossible: a cell on the diagonal cannot occur (a condition never follows itself)
    // and does not count towards a bin's cells.
    enum class Diagonal
    {
        Possible,
        Impossible,
    };

    // The first and last index (from 0) that a bin covers.
    struct Range
    {
        std::int64_t first = 0;
        std::int64_t last = 0;
    };

    BinnedCounts(std::int64_t rows, std::int64_t columns, std::int64_t maxBins = 100,
                 Diagonal diagonal = Diagonal::Possible);

    void add(std::int64_t row, std::int64_t column, std::uint64_t count = 1);

    std::int64_t rows() const { return m_rows; }
    std::int64_t columns() const { return m_columns; }
    std::int64_t rowBins() const { return m_rowBins; }
    std::int64_t columnBins() const { return m_columnBins; }
    bool binned() const { return m_rowBins < m_rows || m_columnBins < m_columns; }
    Diagonal diagonal() const { return m_diagonal; }

    Range rowRange(std::int64_t rowBin) const;
    Range columnRange(std::int64_t columnBin) const;
    // The bin that holds an index, and the reverse: index in [first(b), first(b + 1)).
    static std::int64_t binOf(std::int64_t index, std::int64_t size, std::int64_t bins);
    static std::int64_t firstOf(std::int64_t bin, std::int64_t size, std::int64_t bins);

    std::uint64_t sum(std::int64_t rowBin, std::int64_t columnBin) const;
    // The cells of the grid that a bin covers and that can occur.
    std::int64_t cells(std::int64_t rowBin, std::int64_t columnBin) const;
    // sum / cells; 0 for a bin without possible cells.
    double mean(std::int64_t rowBin, std::int64_t columnBin) const;

    std::uint64_t total() const { return m_total; }
    // The count per possible cell over the whole grid: what every cell holds when the
    // counts are perfectly even.
    double overallMean() const;

private:
    std::int64_t m_rows;
    std::int64_t m_columns;
    std::int64_t m_rowBins;
    std::int64_t m_columnBins;
    Diagonal m_diagonal;
    // The bin of every row and column, looked up rather than divided out: a large design
    // adds tens of millions of counts.
    std::vector<std::int32_t> m_rowBin;
    std::vector<std::int32_t> m_columnBin;
    std::vector<std::uint64_t> m_sums;
    std::uint64_t m_total = 0;
};

} // namespace vexmo
