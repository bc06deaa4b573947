#pragma once

#include <cstdint>
#include <string>

namespace vexmo {

struct DesignParameters;

// The vexmo-cli command line that regenerates this design from this seed, byte for
// byte: the kind, its counts and variables (names as typed) and the seed, each word
// quoted for a POSIX shell where it needs it.
std::string DesignCommand(const DesignParameters& parameters, std::uint64_t seed);

// One word for a POSIX shell: as it is when it holds only characters no shell treats
// specially, otherwise in single quotes (a quote inside written as '\'').
std::string ShellWord(const std::string& word);

// What the output window's status line says of a design: its seed, kind and size,
// e.g. "Seed 1234 · 5 x 5 Latin square · 5 rows".
std::string DesignSummary(const DesignParameters& parameters, std::uint64_t seed);

} // namespace vexmo
