#include "generation/GenerateDesign.h"

#include <filesystem>

#include "design/DesignParameters.h"
#include "generation/DesignSize.h"
#include "generation/GenerationContext.h"
#include "generation/ListingFile.h"
#include "generation/TemporaryFolder.h"
#include "platform/GenerationHost.h"
#include "platform/Yield.h"

namespace vexmo {

std::string BuildDesignTitle(const std::vector<int>& levels, int count, const char* oneWayEnding,
                             const char* ending)
{
    std::string title;
    for (int v = 0; v < count; ++v) {
        appendNumber(title, levels[v]);
        if (v < count - 1)
            title += " x ";
    }
    title += count == 1 ? oneWayEnding : ending;
    return title;
}

std::string LegendLine(const std::string& label, int levels)
{
    std::string line = label;
    line += " (";
    appendNumber(line, levels);
    line += " Levels)";
    return line;
}

void HandOverListing(GenerationContext& context, const std::filesystem::path& listing)
{
    context.host.handOver(listing);
    context.host.setStatusText("");
    std::error_code ignored;
    std::filesystem::remove(listing, ignored);
    context.host.endFeedback();
}

void RunGeneration(DesignParameters& parameters, RandomSource& random, GenerationHost& host,
                   const std::function<void(GenerationContext&)>& generate)
{
    CheckDesign(parameters);
    TemporaryFolder folder;
    Yield yield(&host);
    GenerationContext context{parameters, random, host, yield, folder.path()};
    try {
        generate(context);
    } catch (...) {
        // The working tables of a broken-off generation are of no further use.
        parameters.DesignMatrix.release();
        parameters.ColumnShuffledMatrix.release();
        parameters.ShuffledMatrix.release();
        host.setStatusText("");
        host.endFeedback();
        throw;
    }
}

void GenerateDesign(DesignParameters& parameters, RandomSource& random, GenerationHost& host)
{
    RunGeneration(parameters, random, host, [](GenerationContext& context) {
        switch (context.parameters.DesignType) {
        case BetweenSubjects:
            GenerateBetweenSubjectsDesign(context);
            break;
        case WithinSubjects:
            GenerateWithinSubjectsDesign(context);
            break;
        case SplitPlot:
            GenerateSplitPlotDesign(context);
            break;
        case LatinSquare:
            GenerateLatinSquareDesign(context);
            break;
        }
    });
}

void ListingCapture::handOver(const std::filesystem::path& listingFile)
{
    listing = ReadWholeFile(listingFile);
}

std::string GenerateListing(DesignParameters& parameters, RandomSource& random)
{
    ListingCapture host;
    GenerateDesign(parameters, random, host);
    return std::move(host.listing);
}

} // namespace vexmo
