#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexmo {

// A two-dimensional table of design cells, both indexes from 0, the first the row.
// Cells are 16 bits wide: every value a design holds (a level, a condition number
// below 10000, a Latin-square symbol below 500) fits, and the largest designs stay
// small in memory.
template <typename Cell> class Matrix
{
public:
    Matrix() = default;
    Matrix(std::size_t rows, std::size_t columns) { reset(rows, columns); }

    // Discards the content and makes an all-zero table of the given shape.
    void reset(std::size_t rows, std::size_t columns)
    {
        m_cells.clear();
        m_cells.resize(rows * columns);
        m_rows = rows;
        m_columns = columns;
    }

    void release()
    {
        m_cells.clear();
        m_cells.shrink_to_fit();
        m_rows = 0;
        m_columns = 0;
    }

    // Adds a row of columns() cells at the end, for a table whose length is known only
    // once it has been read.
    void appendRow(const Cell* cells)
    {
        m_cells.insert(m_cells.end(), cells, cells + m_columns);
        ++m_rows;
    }

    std::size_t rows() const { return m_rows; }
    std::size_t columns() const { return m_columns; }
    bool empty() const { return m_cells.empty(); }

    Cell& operator()(std::size_t row, std::size_t column)
    {
        return m_cells[row * m_columns + column];
    }
    Cell operator()(std::size_t row, std::size_t column) const
    {
        return m_cells[row * m_columns + column];
    }

    Cell* row(std::size_t row) { return m_cells.data() + row * m_columns; }
    const Cell* row(std::size_t row) const { return m_cells.data() + row * m_columns; }

private:
    std::vector<Cell> m_cells;
    std::size_t m_rows = 0;
    std::size_t m_columns = 0;
};

using CellMatrix = Matrix<std::uint16_t>;

} // namespace vexmo
