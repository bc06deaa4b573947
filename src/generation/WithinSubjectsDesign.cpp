#include "design/DesignParameters.h"
#include "design/MatrixShuffles.h"
#include "generation/GenerationContext.h"
#include "generation/ListingFile.h"
#include "platform/GenerationHost.h"
#include "platform/Yield.h"

namespace vexmo {

// ConditionLevels(v, c): the level of variable v in condition c + 1, the first
// variable changing slowest. Shared with the split plot's within half.
void FillConditionLevels(DesignParameters& p, Yield& yield, const std::vector<int>& levels,
                         int count, std::int64_t conditions)
{
    p.LevelSpan = conditions;
    p.ConditionLevels.reset(static_cast<std::size_t>(count), static_cast<std::size_t>(conditions));
    for (int v = 0; v < count; ++v) {
        const int levelCount = levels[v];
        p.LevelRun = p.LevelSpan / levelCount;
        p.SlotIndex = 0;
        const std::int64_t repeats = (conditions / levelCount) / p.LevelRun;
        std::uint16_t* row = p.ConditionLevels.row(static_cast<std::size_t>(v));
        for (std::int64_t k = 0; k < repeats; ++k) {
            for (int m = 1; m <= levelCount; ++m) {
                for (std::int64_t r = 0; r < p.LevelRun; ++r) {
                    row[p.SlotIndex++] = static_cast<std::uint16_t>(m);
                    yield();
                }
                yield();
            }
            yield();
        }
        p.LevelSpan = p.LevelRun;
        yield();
    }
}

// DesignMatrix as rows x conditions with every row 1, 2, ..., conditions.
void FillInOrder(DesignParameters& p, Yield& yield, std::int64_t rows, std::int64_t conditions)
{
    const auto columns = static_cast<std::size_t>(conditions);
    p.DesignMatrix.reset(static_cast<std::size_t>(rows), columns);
    for (std::size_t i = 0; i < p.DesignMatrix.rows(); ++i) {
        std::uint16_t* row = p.DesignMatrix.row(i);
        for (std::size_t c = 0; c < columns; ++c) {
            row[c] = static_cast<std::uint16_t>(c + 1);
            yield();
        }
        yield();
    }
}

void GenerateWithinSubjectsDesign(GenerationContext& context)
{
    DesignParameters& p = context.parameters;
    Yield& yield = context.yield;
    GenerationHost& host = context.host;
    const auto listing = context.file("data.tmp");

    host.startFeedback();
    CalculateNumberOfConditions(p, yield);

    host.setStatusText("Generating Design...");
    yield.now();
    FillInOrder(p, yield, p.NumberOfParticipants, p.NumberOfConditions);

    p.OutputLine.clear();
    host.setStatusText("Randomizing Columns...");
    yield.now();
    RandomizeColumns(p, context.random, yield, p.NumberOfParticipants, p.NumberOfConditions,
                     p.DesignMatrix, p.ShuffledMatrix);

    FillConditionLevels(p, yield, p.VariableLevels, p.NumberOfVariables, p.NumberOfConditions);

    {
        ListingFileWriter out(listing, ListingFileWriter::Mode::Create);
        p.DesignTitle = BuildDesignTitle(p.VariableLevels, p.NumberOfVariables,
                                         " way Within Subjects Design", " Within Subjects Design");
        out.writeLine(p.DesignTitle);
        WriteWithinSubjectsHead(p, yield, out);
        out.close();
    }

    {
        ListingFileWriter out(listing, ListingFileWriter::Mode::Append);
        host.setStatusText("Formating Output...");
        yield.now();
        WriteNumberedRows(p, yield, out, p.ShuffledMatrix);
        out.close();
    }

    p.DesignMatrix.release();
    HandOverListing(context, listing);
}

} // namespace vexmo
