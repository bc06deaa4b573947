#pragma once

#include <cstdint>

#include "design/Matrix.h"

namespace vexmo {

struct DesignParameters;
class RandomSource;
class Yield;

// Destination(i, j) = Source(i, P_i(j)). Within subjects and in the split plot's
// within half (SplitPlotPart 1) every row draws its own permutation P_i of the
// conditions; otherwise the permutation RandomOrder holds serves every row.
// Destination gets exactly RowCount x ColumnCount cells; Source is released.
void RandomizeColumns(DesignParameters& parameters, RandomSource& random, Yield& yield,
                      std::int64_t RowCount, std::int64_t ColumnCount, CellMatrix& Source,
                      CellMatrix& Destination);

// Destination(i, j) = Source(P(i), j) with the permutation P that RandomOrder holds.
// Destination gets exactly RowCount x ColumnCount cells; Source is released.
void RandomizeRows(DesignParameters& parameters, Yield& yield, std::int64_t RowCount,
                   std::int64_t ColumnCount, CellMatrix& Source, CellMatrix& Destination);

} // namespace vexmo
