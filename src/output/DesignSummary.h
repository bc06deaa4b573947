#pragma once

#include <cstdint>
#include <string>

namespace vexmo {

struct DesignParameters;

// What the output window's status line says of a design: its seed, kind and size,
// e.g. "Seed 1234 · 5 x 5 Latin square · 5 rows".
std::string DesignSummary(const DesignParameters& parameters, std::uint64_t seed);

} // namespace vexmo
