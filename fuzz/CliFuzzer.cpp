// Arbitrary command lines for vexmo-cli, one argument per NUL-separated piece of the
// input. Each must end as the tool promises: help or version text, a usage error
// (status 2) with one line that says what is wrong, or a design the wizard could have
// produced, whose listing keeps the line rules and reads back as a table.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliError.h"
#include "cli/CommandLine.h"
#include "cli/DesignRequest.h"
#include "cli/DesignTable.h"
#include "cli/JsonDocument.h"
#include "cli/OptionValues.h"
#include "design/RandomSource.h"
#include "generation/DesignSize.h"
#include "generation/GenerateDesign.h"
#include "generation/GenerationError.h"

using namespace vexmo;
using namespace vexmo::cli;

namespace {

// Generating takes a temporary folder and time; larger designs are only checked.
constexpr std::uint64_t kMaxGeneratedCells = 5000;
constexpr std::size_t kMaxArguments = 64;

[[noreturn]] void fault(const std::string& what)
{
    std::fprintf(stderr, "cli fault: %s\n", what.c_str());
    std::abort();
}

bool within(int value, int low, int high)
{
    return value >= low && value <= high;
}

void checkVariables(const std::vector<VariableChoice>& variables, const char* kind)
{
    if (variables.empty() || variables.size() > 10)
        fault(std::string("accepted ") + std::to_string(variables.size()) + " " + kind +
              " variables");
    for (const VariableChoice& variable : variables) {
        if (!within(variable.levels, 2, 10))
            fault("accepted " + std::to_string(variable.levels) + " levels");
        if (variable.name.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            fault("accepted a name with a line break");
        if (!isValidUtf8(variable.name))
            fault("accepted a name that is not UTF-8");
    }
}

// What the wizard could have produced, checked without the parser's own code.
void checkRequest(const DesignRequest& request)
{
    switch (request.designType) {
    case BetweenSubjects:
        if (!within(request.participants, 1, 100))
            fault("accepted " + std::to_string(request.participants) + " participants");
        checkVariables(request.variables, "");
        break;
    case WithinSubjects:
        if (!within(request.participants, 1, 1000))
            fault("accepted " + std::to_string(request.participants) + " participants");
        checkVariables(request.variables, "");
        break;
    case SplitPlot:
        if (!within(request.participants, 1, 100))
            fault("accepted " + std::to_string(request.participants) + " participants");
        checkVariables(request.betweenVariables, "between");
        checkVariables(request.withinVariables, "within");
        break;
    case LatinSquare:
        if (!within(request.size, 2, 500))
            fault("accepted size " + std::to_string(request.size));
        if (request.letters && request.size > 26)
            fault("accepted letters for size " + std::to_string(request.size));
        break;
    default:
        fault("accepted design type " + std::to_string(request.designType));
    }
    if (request.output && request.output->empty())
        fault("accepted an empty output name");
}

void checkListing(const std::string& listing, std::uint64_t rows)
{
    std::uint64_t lines = 0;
    for (std::size_t start = 0; start < listing.size();) {
        const std::size_t end = listing.find("\r\n", start);
        if (end == std::string::npos)
            fault("a listing line without CR LF");
        if (listing.find_first_of("\r\n", start) != end)
            fault("a lone CR or LF inside a listing line");
        ++lines;
        start = end + 2;
    }
    if (lines < rows + 2)
        fault("a listing shorter than its data lines");
}

void generate(const DesignRequest& request)
{
    DesignParameters parameters = toDesignParameters(request);
    try {
        CheckDesign(parameters);
    } catch (const DesignError& error) {
        // vexmo-cli turns this into a usage error.
        if (std::string_view(error.what()).empty())
            fault("a refused design without a message");
        return;
    }
    const DesignSize size = SizeOfDesign(parameters);
    if (size.cells() > kMaxGeneratedCells)
        return;
    const std::uint64_t seed = request.seed.value_or(1);
    SeededRandomSource random(seed);
    const std::string listing = GenerateListing(parameters, random);
    checkListing(listing, size.rows);
    const DesignTable table = readDesignTable(request, listing);
    if (table.rows != size.rows)
        fault("the table read back has " + std::to_string(table.rows) + " rows, not " +
              std::to_string(size.rows));
    if (JsonDocument::build(request, seed, table).empty())
        fault("an empty JSON document");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments{"vexmo-cli"};
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= input.size() && arguments.size() <= kMaxArguments;) {
        std::size_t end = input.find('\0', start);
        if (end == std::string_view::npos)
            end = input.size();
        arguments.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    if (input.empty())
        arguments.pop_back();
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);

    try {
        const ParsedCommandLine parsed =
            CommandLine::parse(static_cast<int>(arguments.size()), argv.data());
        // `check` names a file and no design; checking files is the check fuzzer's part.
        if (!parsed.information.empty() || parsed.checkFile)
            return 0;
        checkRequest(parsed.request);
        generate(parsed.request);
    } catch (const CliError& error) {
        if (error.exitCode() != kExitUsage)
            fault("the command line gave exit status " + std::to_string(error.exitCode()));
        const std::string line = singleLine(error.what());
        if (line.empty() || line.find_first_of("\r\n") != std::string::npos)
            fault("a usage error that is not one line: " + line);
    } catch (const GenerationError& error) {
        fault(std::string("a valid design failed to generate: ") + error.what());
    } catch (const std::exception& error) {
        fault(std::string("an unexpected exception: ") + error.what());
    }
    return 0;
}
