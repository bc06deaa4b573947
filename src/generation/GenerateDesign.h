#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/GenerationHost.h"

namespace vexmo {

struct DesignParameters;
struct GenerationContext;
class RandomSource;

// Generates the design the record describes (by DesignType) and hands its listing to
// the host. Refuses a design the wizard could not produce, or one too large, with
// DesignError before anything is taken or written; a file-system failure raises
// GenerationError, a cancelling host GenerationCancelled. Whatever happens, no
// temporary file remains and the host's feedback is ended.
void GenerateDesign(DesignParameters& parameters, RandomSource& random, GenerationHost& host);

// The same without a window: the listing's text, exactly as the output window shows it.
std::string GenerateListing(DesignParameters& parameters, RandomSource& random);

// The frame every generator runs in: the design checked, a private temporary folder,
// the yield; on any failure the working tables released, the status text emptied and
// the feedback ended before the exception goes on.
void RunGeneration(DesignParameters& parameters, RandomSource& random, GenerationHost& host,
                   const std::function<void(GenerationContext&)>& generate);

// A host without a window that keeps the listing's text.
class ListingCapture final : public GenerationHost
{
public:
    void handOver(const std::filesystem::path& listingFile) override;
    std::string listing;
};

} // namespace vexmo
