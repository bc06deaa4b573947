#include "cli/CommandLineTool.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "cli/CliError.h"
#include "cli/CommandLine.h"
#include "cli/CsvWriter.h"
#include "cli/DesignTable.h"
#include "cli/Interruption.h"
#include "cli/JsonDocument.h"
#include "cli/ListingHandOver.h"
#include "cli/OptionValues.h"
#include "cli/OutputFile.h"
#include "design/RandomSource.h"
#include "generation/DesignSize.h"
#include "generation/GenerateDesign.h"
#include "generation/GenerationError.h"
#include "platform/GenerationHost.h"

namespace vexmo::cli {

namespace {

void printError(const std::string& message)
{
    std::fprintf(stderr, "vexmo-cli: %s\n", singleLine(message).c_str());
}

void writeDesign(const DesignRequest& request, std::uint64_t seed, OutputFile& out)
{
    const bool listingWanted = request.format == OutputFormat::Listing;
    std::string listing;
    {
        // The record and its tables live only as long as the generation.
        DesignParameters parameters = toDesignParameters(request);
        SeededRandomSource random(seed);
        ListingHandOver host(listingWanted ? &out : nullptr);
        GenerateDesign(parameters, random, host);
        listing = host.takeListing();
    }
    if (listingWanted)
        return;
    const DesignTable table = readDesignTable(request, listing);
    std::string().swap(listing);
    if (request.format == OutputFormat::Csv)
        CsvWriter::write(request, table, out);
    else
        out.write(JsonDocument::build(request, seed, table));
}

} // namespace

int CommandLineTool::run(int argc, const char* const* argv)
{
    try {
        const ParsedCommandLine commandLine = CommandLine::parse(argc, argv);
        if (!commandLine.information.empty()) {
            OutputFile out;
            out.write(commandLine.information);
            out.commit();
            return kExitSuccess;
        }
        const DesignRequest& request = commandLine.request;
        try {
            // The core's own check: above all, the size limit of the output.
            CheckDesign(toDesignParameters(request));
        } catch (const DesignError& error) {
            throw usageError(error.what());
        }

        const std::uint64_t seed = request.seed ? *request.seed : seedFromOperatingSystem();
        Interruption::install();
        {
            OutputFile out = request.output ? OutputFile(*request.output) : OutputFile();
            writeDesign(request, seed, out);
            out.commit();
        }
        if (!request.seed)
            std::fprintf(stderr, "seed: %llu\n", static_cast<unsigned long long>(seed));
        return kExitSuccess;
    } catch (const GenerationCancelled&) {
        // Everything temporary is gone by now.
        Interruption::endBySignal();
    } catch (const CliError& error) {
        printError(error.what());
        return error.exitCode();
    } catch (const GenerationError& error) {
        printError(error.what());
        return kExitOutputFailed;
    } catch (const std::bad_alloc&) {
        printError("not enough memory for this design");
        return kExitOutputFailed;
    } catch (const std::exception& error) {
        printError(error.what());
        return kExitOutputFailed;
    }
}

} // namespace vexmo::cli
