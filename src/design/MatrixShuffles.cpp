#include "design/MatrixShuffles.h"

#include "design/DesignParameters.h"
#include "design/RandomizeOrder.h"
#include "platform/Yield.h"

namespace vexmo {

void RandomizeColumns(DesignParameters& p, RandomSource& random, Yield& yield,
                      std::int64_t RowCount, std::int64_t ColumnCount, CellMatrix& Source,
                      CellMatrix& Destination)
{
    const auto rows = static_cast<std::size_t>(RowCount);
    const auto columns = static_cast<std::size_t>(ColumnCount);
    Destination.reset(rows, columns);
    for (std::size_t i = 0; i < rows; ++i) {
        if (p.DesignType == WithinSubjects)
            RandomizeOrder(p, random, yield, p.NumberOfConditions);
        else if (p.DesignType == SplitPlot && p.SplitPlotPart == 1)
            RandomizeOrder(p, random, yield, p.NumberOfWithinConditions);

        const std::int32_t* order = p.RandomOrder.data();
        const std::uint16_t* from = Source.row(i);
        std::uint16_t* to = Destination.row(i);
        for (std::size_t j = 0; j < columns; ++j) {
            to[j] = from[order[j]];
            yield();
        }
        yield.setProgress(i + 1, rows);
        yield();
    }
    Source.release();
}

void RandomizeRows(DesignParameters& p, Yield& yield, std::int64_t RowCount,
                   std::int64_t ColumnCount, CellMatrix& Source, CellMatrix& Destination)
{
    const auto rows = static_cast<std::size_t>(RowCount);
    const auto columns = static_cast<std::size_t>(ColumnCount);
    Destination.reset(rows, columns);
    const std::int32_t* order = p.RandomOrder.data();
    for (std::size_t i = 0; i < rows; ++i) {
        const std::uint16_t* from = Source.row(static_cast<std::size_t>(order[i]));
        std::uint16_t* to = Destination.row(i);
        for (std::size_t j = 0; j < columns; ++j) {
            to[j] = from[j];
            yield();
        }
        yield.setProgress(i + 1, rows);
        yield();
    }
    Source.release();
}

} // namespace vexmo
