#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "design/DesignParameters.h"
#include "generation/DesignWriters.h"

namespace vexmo::cli {

// What one vexmo-cli run asks for: the design, already checked against what the
// wizard allows, and where and how to write it.
struct DesignRequest
{
    DesignParameters design;
    std::optional<std::uint64_t> seed;
    std::optional<std::filesystem::path> output;
    DesignFormat format = DesignFormat::Listing;
};

} // namespace vexmo::cli
