#pragma once

#include "design/DesignParameters.h"
#include "design/DesignValidation.h"

namespace vexmo {

// What the wizard's lists offer while a design is entered one variable at a time: only
// counts that keep the design within both the limit on level counts and the size of the
// largest design (kDesignLimits.designCells), so that ValidateDesign accepts whatever
// the lists allowed.
//
// `design` holds what has been entered so far. The variables of `loop` from `index` on
// count at the lowest level count; while the between variables of a split plot are
// entered, its within loop counts as what it takes at least (one variable at the lowest
// level count).

// The most levels offered for variable `index` (from 0) of `loop`; never fewer than the
// lowest level count.
int LevelsOffered(const DesignParameters& design, VariableLoop loop, int index);

// The most variables offered for `loop`; never fewer than the lowest number.
int VariablesOffered(const DesignParameters& design, VariableLoop loop);

} // namespace vexmo
