#include <filesystem>

#include "design/DesignParameters.h"
#include "design/MatrixShuffles.h"
#include "design/RandomizeOrder.h"
#include "generation/GenerationContext.h"
#include "generation/ListingFile.h"
#include "platform/GenerationHost.h"
#include "platform/Yield.h"

namespace vexmo {

namespace {

void appendCell(std::string& line, const char* prefix, int variable, int value)
{
    line += prefix;
    appendNumber(line, variable);
    line += '(';
    appendNumber(line, value);
    line += ')';
}

} // namespace

void GenerateSplitPlotDesign(GenerationContext& context)
{
    DesignParameters& p = context.parameters;
    Yield& yield = context.yield;
    GenerationHost& host = context.host;
    const auto betweenFile = context.file("data0.tmp");
    const auto withinFile = context.file("data1.tmp");
    const auto listing = context.file("data.tmp");
    const int B = p.NumberOfBetweenVariables;
    const int W = p.NumberOfWithinVariables;

    host.startFeedback();
    p.SplitPlotPart = 0;
    CalculateNumberOfConditions(p, yield);
    const std::int64_t NB = p.NumberOfBetweenConditions;

    // The between half: W - 1 dash lines, the header, then one line per participant.
    {
        ListingFileWriter out(betweenFile, ListingFileWriter::Mode::Create);
        for (int line = 1; line <= W - 1; ++line) {
            p.OutputLine.clear();
            for (int x = 0; x < B; ++x) {
                p.OutputLine += '-';
                p.OutputLine += kSeparator;
                yield();
            }
            out.writeLine(p.OutputLine);
            yield();
        }
        p.OutputLine = "SS,\t";
        for (int x = 1; x <= B; ++x) {
            appendCell(p.OutputLine, "BV", x, p.BetweenVariableLevels[x - 1]);
            p.OutputLine += ',';
            if (x < B)
                p.OutputLine += '\t';
            yield();
        }
        out.writeLine(p.OutputLine);
        out.close();
    }

    host.setStatusText("Generating Random Order...");
    yield.now();
    p.TotalParticipants = p.NumberOfParticipants * NB;
    const std::int64_t T = p.TotalParticipants;
    RandomizeOrder(p, context.random, yield, T);

    host.setStatusText("Generating Design...");
    yield.now();
    p.DesignMatrix.reset(static_cast<std::size_t>(T), static_cast<std::size_t>(B));
    AssignBetweenLevels(p, yield, p.BetweenVariableLevels, B, NB);

    host.setStatusText("Formating Output...");
    yield.now();
    {
        ListingFileWriter out(betweenFile, ListingFileWriter::Mode::Append);
        for (std::int64_t i = 0; i < T; ++i) {
            p.OutputLine.clear();
            appendNumber(p.OutputLine, i + 1);
            const std::uint16_t* cells = p.DesignMatrix.row(static_cast<std::size_t>(i));
            for (int v = 0; v < B; ++v) {
                p.OutputLine += kSeparator;
                appendNumber(p.OutputLine, cells[v]);
                yield();
            }
            p.OutputLine += ',';
            out.writeLine(p.OutputLine);
            yield();
        }
        out.close();
    }
    p.DesignMatrix.release();

    // The within half.
    p.SplitPlotPart = 1;
    CalculateNumberOfConditions(p, yield);
    const std::int64_t NW = p.NumberOfWithinConditions;

    host.setStatusText("Generating Design...");
    yield.now();
    FillInOrder(p, yield, T, NW);

    host.setStatusText("Randomizing Columns...");
    yield.now();
    RandomizeColumns(p, context.random, yield, T, NW, p.DesignMatrix, p.ShuffledMatrix);

    FillConditionLevels(p, yield, p.WithinVariableLevels, W, NW);

    const auto conditions = static_cast<std::size_t>(NW);
    {
        ListingFileWriter out(withinFile, ListingFileWriter::Mode::Create);
        for (int v = 1; v <= W; ++v) {
            p.OutputLine.clear();
            if (v < W)
                p.OutputLine = "-,\t";
            const std::uint16_t* levels = p.ConditionLevels.row(static_cast<std::size_t>(v - 1));
            for (std::size_t k = 0; k < conditions; ++k) {
                appendCell(p.OutputLine, "WV", v, levels[k]);
                if (k + 1 < conditions)
                    p.OutputLine += kSeparator;
                yield();
            }
            out.writeLine(p.OutputLine);
            yield();
        }
        out.close();
    }

    host.setStatusText("Formating Output...");
    yield.now();
    {
        ListingFileWriter out(withinFile, ListingFileWriter::Mode::Append);
        p.OutputLine.reserve(conditions * 7);
        for (std::int64_t i = 0; i < T; ++i) {
            p.OutputLine.clear();
            const std::uint16_t* order = p.ShuffledMatrix.row(static_cast<std::size_t>(i));
            for (std::size_t j = 0; j < conditions; ++j) {
                if (j > 0)
                    p.OutputLine += kSeparator;
                appendNumber(p.OutputLine, order[j]);
                yield();
            }
            out.writeLine(p.OutputLine);
            yield.setProgress(static_cast<std::uint64_t>(i + 1), static_cast<std::uint64_t>(T));
            yield();
        }
        p.OutputLine.clear();
        out.close();
    }

    // The listing: its head, then the two halves joined line by line.
    {
        ListingFileReader between(betweenFile);
        ListingFileReader within(withinFile);
        ListingFileWriter out(listing, ListingFileWriter::Mode::Create);

        p.DesignTitle.clear();
        for (int x = 0; x < B; ++x) {
            appendNumber(p.DesignTitle, p.BetweenVariableLevels[x]);
            p.DesignTitle += " x ";
        }
        for (int v = 0; v < W; ++v) {
            appendNumber(p.DesignTitle, p.WithinVariableLevels[v]);
            if (v < W - 1)
                p.DesignTitle += " x ";
        }
        p.DesignTitle += " Split Plot Design";
        out.writeLine(p.DesignTitle);
        out.writeLine("");
        out.writeLine("SS = Participant Number");
        for (int x = 0; x < B; ++x)
            out.writeLine(LegendLine(p.BetweenVariableLabels[x], p.BetweenVariableLevels[x]));
        for (int v = 0; v < W; ++v)
            out.writeLine(LegendLine(p.WithinVariableLabels[v], p.WithinVariableLevels[v]));
        out.writeLine("");

        int counter = 1;
        while (!between.atEnd()) {
            between.readLine(p.BetweenPartLine);
            within.readLine(p.WithinPartLine);
            p.OutputLine = p.BetweenPartLine;
            if (counter > W - 1)
                p.OutputLine += '\t';
            p.OutputLine += p.WithinPartLine;
            out.writeLine(p.OutputLine);
            ++counter;
        }
        p.OutputLine.clear();
        out.close();
    }
    std::error_code ignored;
    std::filesystem::remove(betweenFile, ignored);
    std::filesystem::remove(withinFile, ignored);

    HandOverListing(context, listing);
}

} // namespace vexmo
