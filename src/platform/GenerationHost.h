#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string_view>

namespace vexmo {

// How far the running phase has come, in the phase's own units (rows, draws, lines).
struct GenerationProgress
{
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};

// What a generator sees of the program around it. The desktop program shows the
// feedback in its wizard and the listing in its output window; the command-line
// tool and the tests take the listing file's text.
class GenerationHost
{
public:
    virtual ~GenerationHost() = default;

    // Back and Next disabled, busy pointer; and the opposite. endFeedback also runs
    // when a generation ends by an error.
    virtual void startFeedback() {}
    virtual void endFeedback() {}

    // The phase text ("Generating Design..."), or the empty text.
    virtual void setStatusText(std::string_view text) { (void)text; }

    // Let pending events be processed. Called at most every few milliseconds, however
    // often the generator yields. May throw GenerationCancelled to end the generation.
    virtual void processEvents(const GenerationProgress& progress) { (void)progress; }

    // The finished listing, in a file that exists until this call returns.
    virtual void handOver(const std::filesystem::path& listingFile) = 0;
};

// Thrown from GenerationHost::processEvents to stop a generation midway. The
// generator's temporary files are removed while it unwinds.
class GenerationCancelled : public std::exception
{
public:
    const char* what() const noexcept override { return "The generation was cancelled."; }
};

} // namespace vexmo
