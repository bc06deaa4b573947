#pragma once

#include <cstdint>

namespace vexmo {

// Where the wizard's variable screens stand. Not part of the design: the design keeps
// only what the screens stored.
struct VariableEntry
{
    // 0 after the wizard loads; -1 once a screen has asked for a number of variables;
    // otherwise the number (from 1) of the variable whose screen is showing.
    std::int16_t CurrentVariable = 0;
    // The level count of the variable whose screen was just confirmed.
    int CurrentLevels = 0;
    // The highest level count offered for the variable on screen, and the product
    // behind it (which need not be whole).
    int MaxLevels = 2;
    double LevelProduct = 0.0;
};

} // namespace vexmo
