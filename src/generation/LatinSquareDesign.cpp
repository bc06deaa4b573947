#include "design/DesignParameters.h"
#include "design/LatinSquares.h"
#include "design/MatrixShuffles.h"
#include "design/RandomizeOrder.h"
#include "generation/GenerationContext.h"
#include "platform/Yield.h"

namespace vexmo {

namespace {

// base(i, (i + j) mod n) = j: row 0 reads 0 .. n - 1, each further row is the one
// above shifted one place to the right.
CellMatrix cyclicBaseSquare(std::size_t n, Yield& yield)
{
    CellMatrix base(n, n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t column = j + i < n ? j + i : j + i - n;
            base(i, column) = static_cast<std::uint16_t>(j);
            yield();
        }
        yield();
    }
    return base;
}

} // namespace

// The cyclic square with its columns, then its rows, in random order.
void GenerateLatinSquareDesign(GenerationContext& context)
{
    const std::int64_t n = context.parameters.LatinSquareSize;
    Yield& yield = context.yield;

    CellMatrix base = cyclicBaseSquare(static_cast<std::size_t>(n), yield);

    context.phase("Generating Random Order...");
    RandomizeOrder(context.RandomOrder, context.random, yield, n);

    context.phase("Randomizing Columns...");
    CellMatrix columnShuffled;
    RandomizeColumns(context.RandomOrder, ColumnOrders::Shared, context.random, yield, n, n, base,
                     columnShuffled);

    context.phase("Generating Random Order...");
    RandomizeOrder(context.RandomOrder, context.random, yield, n);

    context.phase("Randomizing Rows...");
    RandomizeRows(context.RandomOrder, yield, n, n, columnShuffled, context.design.square);
}

// A square drawn uniformly from all squares of its order, or a Williams design.
void GenerateDrawnLatinSquareDesign(GenerationContext& context)
{
    const DesignParameters& p = context.parameters;
    if (p.SquareMethod == LatinSquareMethod::Uniform) {
        context.phase("Generating Design...");
        context.design.square =
            UniformLatinSquare(p.LatinSquareSize, context.random, context.yield);
    } else {
        context.phase("Generating Random Order...");
        context.design.square =
            BalancedLatinSquare(p.LatinSquareSize, context.random, context.yield);
    }
}

} // namespace vexmo
