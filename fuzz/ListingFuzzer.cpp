// Arbitrary design records, names and counts: each must be refused with a message or
// give a listing that keeps the line rules and has the lines its size says.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "design/DesignParameters.h"
#include "design/RandomSource.h"
#include "generation/DesignSize.h"
#include "generation/GenerateDesign.h"
#include "generation/GenerationError.h"

using namespace vexmo;

namespace {

void fillLoop(FuzzedDataProvider& in, int count, std::vector<int>& levels,
              std::vector<std::string>& labels, const char* prefix)
{
    const int entries = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < entries; ++i) {
        levels.push_back(in.ConsumeIntegralInRange(-1, 12));
        labels.push_back(VariableLabel(prefix, i + 1, in.ConsumeRandomLengthString(24)));
    }
    (void)count;
}

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "listing fault: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    DesignParameters p;
    p.DesignType = in.ConsumeIntegralInRange<std::int16_t>(-1, 4);
    p.NumberOfParticipants = in.ConsumeIntegralInRange(-1, 1001);
    p.NumberOfVariables = in.ConsumeIntegralInRange(-1, 11);
    p.NumberOfBetweenVariables = in.ConsumeIntegralInRange(-1, 11);
    p.NumberOfWithinVariables = in.ConsumeIntegralInRange(-1, 11);
    p.LatinSquareSize = in.ConsumeIntegralInRange<std::int16_t>(-1, 501);
    p.LatinSquareFormat = in.ConsumeIntegralInRange<std::int16_t>(-1, 2);
    fillLoop(in, p.NumberOfVariables, p.VariableLevels, p.VariableLabels, "V");
    fillLoop(in, p.NumberOfBetweenVariables, p.BetweenVariableLevels, p.BetweenVariableLabels,
             "BV");
    fillLoop(in, p.NumberOfWithinVariables, p.WithinVariableLevels, p.WithinVariableLabels, "WV");
    const auto seed = in.ConsumeIntegral<std::uint64_t>();

    try {
        CheckDesign(p);
    } catch (const DesignError& error) {
        if (std::string(error.what()).empty())
            fault("a refusal without a message");
        return 0;
    }

    SeededRandomSource random(seed);
    const std::string listing = GenerateListing(p, random);

    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < listing.size()) {
        const std::size_t end = listing.find("\r\n", start);
        if (end == std::string::npos)
            fault("a line without CR LF");
        if (listing.find_first_of("\r\n", start) != end)
            fault("a lone CR or LF inside a line");
        ++lines;
        start = end + 2;
    }

    const std::uint64_t rows = SizeOfDesign(p).rows;
    std::uint64_t head = 0;
    switch (p.DesignType) {
    case BetweenSubjects:
        head = 5 + static_cast<std::uint64_t>(p.NumberOfVariables);
        break;
    case WithinSubjects:
        head = 4 + 2 * static_cast<std::uint64_t>(p.NumberOfVariables);
        break;
    case SplitPlot:
        head = 4 + static_cast<std::uint64_t>(p.NumberOfBetweenVariables) +
               2 * static_cast<std::uint64_t>(p.NumberOfWithinVariables);
        break;
    case LatinSquare:
        head = 2;
        break;
    }
    if (lines != head + rows)
        fault("the listing does not have the lines its size says");
    return 0;
}
