#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "design/DesignParameters.h"

namespace vexmo {

std::optional<LatinSquareMethod> LatinSquareMethodFromName(std::string_view name);
std::optional<WithinSubjectsOrder> WithinSubjectsOrderFromName(std::string_view name);

// For the help of the command-line tool: what each method does and when to use it.
std::string_view LatinSquareMethodHelp();
std::string_view WithinSubjectsOrderHelp();
std::string_view SplitPlotOrderHelp();

// The warning for counterbalanced orders (WithinOrder) whose participants do not run
// through the square's rows a whole number of times: within subjects all participants,
// a split plot the participants of each between condition, which each run through a
// square of their own (nothing for random orders, a multiple, or another kind of design).
std::optional<std::string> CounterbalancingWarning(const DesignParameters& parameters);

// The title line: "5 x 5 Latin Square Design", "5 x 5 Uniform Latin Square Design",
// "4 x 4 Balanced Latin Square Design", "10 x 5 Balanced Latin Square Design".
std::string LatinSquareTitle(LatinSquareMethod method, int size);

// What the title of a within-subjects or split-plot listing ends with for
// counterbalanced orders (nothing for random orders).
std::string_view WithinSubjectsOrderSuffix(WithinSubjectsOrder order);

} // namespace vexmo
