#include "cli/CommandLineTool.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/CliError.h"
#include "cli/CommandLine.h"
#include "cli/Interruption.h"
#include "cli/ListingHandOver.h"
#include "cli/OptionValues.h"
#include "cli/OutputFile.h"
#include "cli/ReportCommand.h"
#include "design/RandomSource.h"
#include "generation/CounterbalancedDesigns.h"
#include "generation/DesignWriters.h"
#include "generation/GenerateDesign.h"
#include "generation/GenerationError.h"
#include "generation/ListingCheck.h"
#include "platform/GenerationHost.h"
#include "platform/Yield.h"

namespace vexmo::cli {

namespace {

void printError(const std::string& message)
{
    std::fprintf(stderr, "vexmo-cli: %s\n", singleLine(message).c_str());
}

// The listing is the desktop program's own: written by the generation frame into its
// temporary file and streamed from there. Every other format is written from the
// generated design.
void writeDesign(const DesignRequest& request, std::uint64_t seed, OutputFile& out)
{
    SeededRandomSource random(seed);
    ListingHandOver host(out);
    if (request.format == DesignFormat::Listing) {
        GenerateDesign(request.design, random, host);
        return;
    }
    const GeneratedDesign design = GenerateDesignData(request.design, random, host);
    Yield yield(&host);
    WriteDesign(request.format, design, RenderInfo{seed}, out, yield);
}

// The largest listing Vexmo writes is about 60 MB; anything over twice that is no
// listing, and reading it (or an endless device) whole would only exhaust the memory.
constexpr std::size_t kMaxListingBytes = std::size_t(128) << 20;

// A listing's bytes as read from its file.
struct ListingBytes
{
    std::unique_ptr<char[]> data; // a regular file's content, read in one piece
    std::string read;             // anything else's (a pipe, a device), read in chunks
    std::size_t size = 0;

    std::string_view text() const
    {
        return data ? std::string_view(data.get(), size) : std::string_view(read);
    }
};

ListingBytes readListingFile(const std::string& name)
{
    const std::string shown = quotedValue(name);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"),
                                                         &std::fclose);
    if (!file)
        throw usageError("cannot read " + shown + ": " + std::strerror(errno));
    const auto tooLarge = [&shown] {
        return usageError(shown + " is not a Vexmo listing: it is larger than " +
                          std::to_string(kMaxListingBytes >> 20) + " MB");
    };
    ListingBytes bytes;
    struct stat status
    {};
    const int descriptor = ::fileno(file.get());
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        // Its size is known: one buffer, filled by the kernel straight from the file.
        const auto size = static_cast<std::uint64_t>(status.st_size);
        if (size > kMaxListingBytes)
            throw tooLarge();
        bytes.data.reset(new char[size + 1]);
        for (;;) {
            // One byte more than the size, to see a file that grew meanwhile.
            const ssize_t got =
                ::read(descriptor, bytes.data.get() + bytes.size, size + 1 - bytes.size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw usageError("cannot read " + shown + ": " + std::strerror(errno));
            if (got == 0)
                return bytes;
            bytes.size += static_cast<std::size_t>(got);
            if (bytes.size > size)
                break; // it grows: read the rest in chunks below
        }
        bytes.read.assign(bytes.data.get(), bytes.size);
        bytes.data.reset();
    }
    char buffer[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.read.append(buffer, got);
        if (bytes.read.size() > kMaxListingBytes)
            throw tooLarge();
        if (got < sizeof buffer) {
            if (std::ferror(file.get()))
                throw usageError("cannot read " + shown + ": " + std::strerror(errno));
            break;
        }
    }
    bytes.size = bytes.read.size();
    return bytes;
}

// The verdict goes to standard output (it is the command's result); only a file that
// cannot be read or is no listing is an error on standard error.
int checkListingFile(const std::string& name)
{
    const ListingBytes listing = readListingFile(name);
    const ListingCheckResult result = CheckListing(listing.text());
    if (result.verdict == ListingCheckResult::Verdict::NotAListing) {
        std::string reason = result.report();
        if (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        throw usageError(quotedValue(name) + " is " + reason);
    }
    OutputFile out;
    out.write(result.report());
    out.commit();
    return result.exitStatus();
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
        if (commandLine.checkFile)
            return checkListingFile(*commandLine.checkFile);
        if (commandLine.report) {
            Interruption::install();
            WriteReport(*commandLine.report);
            return kExitSuccess;
        }
        const DesignRequest& request = commandLine.request;

        const std::uint64_t seed = request.seed ? *request.seed : seedFromOperatingSystem();
        Interruption::install();
        {
            OutputFile out = request.output ? OutputFile(*request.output) : OutputFile();
            writeDesign(request, seed, out);
            out.commit();
        }
        if (const auto warning = CounterbalancingWarning(request.design))
            std::fprintf(stderr, "vexmo-cli: %s\n", singleLine(*warning).c_str());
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
