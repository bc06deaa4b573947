#pragma once

#include <filesystem>
#include <string>

#include "platform/GenerationHost.h"

namespace vexmo::cli {

class OutputFile;

// Takes the finished listing from the generator: streamed straight into the output
// when the listing itself is wanted (the largest run to tens of megabytes), or kept
// as text for the CSV and JSON forms, which are read from it.
class ListingHandOver final : public GenerationHost
{
public:
    // With `out`, the listing goes there; without it, it is kept.
    explicit ListingHandOver(OutputFile* out) : m_out(out) {}

    void handOver(const std::filesystem::path& listingFile) override;
    // Ends the generation when vexmo-cli is interrupted.
    void processEvents(const GenerationProgress& progress) override;

    std::string takeListing() { return std::move(m_listing); }

private:
    OutputFile* m_out;
    std::string m_listing;
};

} // namespace vexmo::cli
