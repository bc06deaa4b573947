#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vexmo {

// Level labels name a variable's levels in the exports (the listing keeps the numbers).
inline constexpr int kMinLevelLabels = 2;
inline constexpr int kMaxLevelLabels = 10;

// What is wrong with a variable's labels, as the end of a sentence ("give 2 to 10
// labels, not 1"), or nothing when they can be used: 2 to 10 of them, none empty,
// no two alike, none holding a line break.
std::optional<std::string> LevelLabelsProblem(const std::vector<std::string>& labels);

} // namespace vexmo
