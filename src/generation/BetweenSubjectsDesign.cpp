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

    AssignBetweenLevels(p, yield, p.VariableLevels, p.NumberOfVariables, p.NumberOfConditions);

    host.setStatusText("Formating Output...");
    yield.now();
    {
        ListingFileWriter out(listing, ListingFileWriter::Mode::Append);
        WriteNumberedRows(p, yield, out, p.DesignMatrix);
        out.close();
    }

    p.DesignMatrix.release();
    HandOverListing(context, listing);
}

} // namespace vexmo
