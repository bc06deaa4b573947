#pragma once

#include <string>

namespace vexmo {

struct DesignParameters;
class GenerationHost;
class RandomSource;

// Generates the design the record describes (by DesignType) and hands its listing to
// the host. Refuses a design the wizard could not produce, or one too large, with
// DesignError before anything is taken or written; a file-system failure raises
// GenerationError, a cancelling host GenerationCancelled. Whatever happens, no
// temporary file remains and the host's feedback is ended.
void GenerateDesign(DesignParameters& parameters, RandomSource& random, GenerationHost& host);

// The same without a window: the listing's text, exactly as the output window shows it.
std::string GenerateListing(DesignParameters& parameters, RandomSource& random);

} // namespace vexmo
