#pragma once

#include <cstdint>
#include <vector>

#include "design/Matrix.h"

namespace vexmo {

class RandomSource;
class Yield;

// Which permutation RandomizeColumns applies to each row.
enum class ColumnOrders
{
    DrawnPerRow, // a fresh permutation of ColumnCount for every row (participants' orders)
    Shared,      // the permutation RandomOrder holds, for every row (a square's columns)
};

// Destination(i, j) = Source(i, P_i(j)). With DrawnPerRow every row draws its own
// permutation P_i into RandomOrder; with Shared the permutation RandomOrder holds
// serves every row. Destination gets exactly RowCount x ColumnCount cells; Source is
// released.
void RandomizeColumns(std::vector<std::int32_t>& RandomOrder, ColumnOrders orders,
                      RandomSource& random, Yield& yield, std::int64_t RowCount,
                      std::int64_t ColumnCount, CellMatrix& Source, CellMatrix& Destination);

// Destination(i, j) = Source(P(i), j) with the permutation P that RandomOrder holds.
// Destination gets exactly RowCount x ColumnCount cells; Source is released.
void RandomizeRows(const std::vector<std::int32_t>& RandomOrder, Yield& yield,
                   std::int64_t RowCount, std::int64_t ColumnCount, CellMatrix& Source,
                   CellMatrix& Destination);

} // namespace vexmo
