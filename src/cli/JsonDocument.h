#pragma once

#include <cstdint>
#include <string>

namespace vexmo::cli {

struct DesignRequest;
struct DesignTable;

// The design as one JSON object: program and version, the design kind, the seed,
// every parameter (counts, names, labels, levels), the listing's title and the design.
class JsonDocument
{
public:
    static std::string build(const DesignRequest& request, std::uint64_t seed,
                             const DesignTable& table);
};

} // namespace vexmo::cli
