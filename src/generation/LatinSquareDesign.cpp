#include "design/DesignParameters.h"
#include "design/MatrixShuffles.h"
#include "design/RandomizeOrder.h"
#include "generation/GenerationContext.h"
#include "generation/ListingFile.h"
#include "platform/GenerationHost.h"
#include "platform/Yield.h"

namespace vexmo {

void GenerateLatinSquareDesign(GenerationContext& context)
{
    DesignParameters& p = context.parameters;
    Yield& yield = context.yield;
    GenerationHost& host = context.host;
    const auto listing = context.file("data.tmp");
    const std::int64_t n = p.LatinSquareSize;
    const auto size = static_cast<std::size_t>(n);

    host.startFeedback();

    // The cyclic base square: base(i, (i + j) mod n) = j.
    p.DesignMatrix.reset(size, size);
    p.SlotIndex = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto shift = static_cast<std::size_t>(p.SlotIndex);
        for (std::size_t j = 0; j < size; ++j) {
            const std::size_t column = j + shift < size ? j + shift : j + shift - size;
            p.DesignMatrix(i, column) = static_cast<std::uint16_t>(j);
            yield();
        }
        ++p.SlotIndex;
        yield();
    }

    host.setStatusText("Generating Random Order...");
    yield.now();
    RandomizeOrder(p, context.random, yield, n);

    host.setStatusText("Randomizing Columns...");
    yield.now();
    RandomizeColumns(p, context.random, yield, n, n, p.DesignMatrix, p.ColumnShuffledMatrix);

    host.setStatusText("Generating Random Order...");
    yield.now();
    RandomizeOrder(p, context.random, yield, n);

    host.setStatusText("Randomizing Rows...");
    yield.now();
    RandomizeRows(p, yield, n, n, p.ColumnShuffledMatrix, p.ShuffledMatrix);

    host.setStatusText("Formating Output...");
    yield.now();
    {
        ListingFileWriter out(listing, ListingFileWriter::Mode::Create);
        p.DesignTitle.clear();
        appendNumber(p.DesignTitle, n);
        p.DesignTitle += " x ";
        appendNumber(p.DesignTitle, n);
        p.DesignTitle += " Latin Square Design";
        out.writeLine(p.DesignTitle);
        out.writeLine("");
        WriteLatinSquareRows(p, yield, out, p.ShuffledMatrix);
        out.close();
    }

    p.ShuffledMatrix.release();
    HandOverListing(context, listing);
}

} // namespace vexmo
