#pragma once

#include <span>

namespace vexmo {

// Level counts above 2 are offered only while the design stays below this many
// cells: the product of the level counts (variables not yet entered counted at 2,
// times the participants per condition where they multiply the design).
inline constexpr double kLevelProductLimit = 10000.0;

// LevelProduct of a variable screen: the product of the loop's level counts as they
// stand (the current variable and those after it still at 2), times the factor,
// divided by 2.
double LevelProductFor(std::span<const int> levels, int participantFactor);

// MaxLevels for a LevelProduct: the largest m from 3 to 10 with LevelProduct x m
// below the limit, and never less than 2.
int MaxLevelsFor(double levelProduct);

// The largest level count the wizard offers for variable `index` (from 0) of a loop
// of `variableCount` variables whose earlier variables have the levels in `entered`.
int MaxLevelsOffered(std::span<const int> entered, int variableCount, int participantFactor);

} // namespace vexmo
