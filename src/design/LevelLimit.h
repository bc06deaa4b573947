#pragma once

#include <span>

#include "design/DesignLimits.h"

namespace vexmo {

// The limit on level counts (kDesignLimits.levelProduct), as the wizard's variable
// screens apply it.

// LevelProduct of a variable screen: the product of the loop's level counts as they
// stand (the current variable and those after it still at 2), times the factor,
// divided by 2.
double LevelProductFor(std::span<const int> levels, int participantFactor);

// MaxLevels for a LevelProduct: the largest m up to the highest level count with
// LevelProduct x m below the limit, and never less than the lowest.
int MaxLevelsFor(double levelProduct);

// The largest level count the wizard offers for variable `index` (from 0) of a loop
// of `variableCount` variables whose earlier variables have the levels in `entered`.
int MaxLevelsOffered(std::span<const int> entered, int variableCount, int participantFactor);

} // namespace vexmo
