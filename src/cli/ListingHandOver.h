#pragma once

#include <filesystem>

#include "platform/GenerationHost.h"

namespace vexmo::cli {

class OutputFile;

// Takes the finished listing from the generator and streams it straight into the
// output (the largest run to tens of megabytes).
class ListingHandOver final : public GenerationHost
{
public:
    explicit ListingHandOver(OutputFile& out) : m_out(out) {}

    void handOver(const std::filesystem::path& listingFile) override;
    // Ends the generation when vexmo-cli is interrupted.
    void processEvents(const GenerationProgress& progress) override;

private:
    OutputFile& m_out;
};

} // namespace vexmo::cli
