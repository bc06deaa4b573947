#include "design/DesignParameters.h"
#include "design/RandomizeOrder.h"
#include "generation/GenerationContext.h"
#include "generation/ListingFile.h"
#include "platform/GenerationHost.h"
#include "platform/Yield.h"

namespace vexmo {

void GenerateBetweenSubjectsDesign(GenerationContext& context)
{
    DesignParameters& p = context.parameters;
    Yield& yield = context.yield;
    GenerationHost& host = context.host;
    const auto listing = context.file("data.tmp");

    host.startFeedback();
    CalculateNumberOfConditions(p, yield);

    {
        ListingFileWriter out(listing, ListingFileWriter::Mode::Create);
        p.DesignTitle =
            BuildDesignTitle(p.VariableLevels, p.NumberOfVariables, " way Between Subjects Design",
                             " Between Subjects Design");
        out.writeLine(p.DesignTitle);
        out.writeLine("");
        out.writeLine("SS = Participant Number");
        for (int v = 0; v < p.NumberOfVariables; ++v)
            out.writeLine(LegendLine(p.VariableLabels[v], p.VariableLevels[v]));
        out.writeLine("");
        p.OutputLine = "SS,\t";
        for (int v = 0; v < p.NumberOfVariables; ++v) {
            p.OutputLine += 'V';
            appendNumber(p.OutputLine, v + 1);
            p.OutputLine += '(';
            appendNumber(p.OutputLine, p.VariableLevels[v]);
            p.OutputLine += ')';
            if (v < p.NumberOfVariables - 1)
                p.OutputLine += kSeparator;
            yield();
        }
        out.writeLine(p.OutputLine);
        p.OutputLine.clear();
        out.close();
    }

    host.setStatusText("Generating Random Order...");
    yield.now();
    p.TotalParticipants = p.NumberOfConditions * p.NumberOfParticipants;
    RandomizeOrder(p, context.random, yield, p.TotalParticipants);

    host.setStatusText("Generating Design...");
    yield.now();
    const auto columns = static_cast<std::size_t>(p.NumberOfVariables);
    p.DesignMatrix.reset(static_cast<std::size_t>(p.TotalParticipants), columns);

    // Slot s carries condition s mod NumberOfConditions; participant RandomOrder(s) + 1
    // receives it. Variable v's levels run in blocks of LevelRun slots.
    p.LevelSpan = p.NumberOfConditions;
    for (int v = 0; v < p.NumberOfVariables; ++v) {
        const int levels = p.VariableLevels[v];
        p.SlotIndex = 0;
        p.LevelRun = p.LevelSpan / levels;
        const std::int64_t repeats = (p.NumberOfConditions / levels) / p.LevelRun;
        for (int block = 0; block < p.NumberOfParticipants; ++block) {
            for (std::int64_t k = 0; k < repeats; ++k) {
                for (int m = 1; m <= levels; ++m) {
                    for (std::int64_t r = 0; r < p.LevelRun; ++r) {
                        const auto row = static_cast<std::size_t>(p.RandomOrder[p.SlotIndex]);
                        p.DesignMatrix(row, static_cast<std::size_t>(v)) =
                            static_cast<std::uint16_t>(m);
                        ++p.SlotIndex;
                        yield();
                    }
                    yield();
                }
                yield();
            }
            yield();
        }
        p.LevelSpan = p.LevelRun;
        yield.setProgress(static_cast<std::uint64_t>(v + 1), columns);
        yield();
    }

    host.setStatusText("Formating Output...");
    yield.now();
    {
        ListingFileWriter out(listing, ListingFileWriter::Mode::Append);
        const auto rows = static_cast<std::size_t>(p.TotalParticipants);
        for (std::size_t q = 0; q < rows; ++q) {
            p.OutputLine.clear();
            appendNumber(p.OutputLine, static_cast<std::int64_t>(q + 1));
            const std::uint16_t* cells = p.DesignMatrix.row(q);
            for (std::size_t v = 0; v < columns; ++v) {
                p.OutputLine += kSeparator;
                appendNumber(p.OutputLine, cells[v]);
                yield();
            }
            out.writeLine(p.OutputLine);
            yield.setProgress(q + 1, rows);
            yield();
        }
        p.OutputLine.clear();
        out.close();
    }

    p.DesignMatrix.release();
    HandOverListing(context, listing);
}

} // namespace vexmo
