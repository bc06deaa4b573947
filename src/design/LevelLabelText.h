#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexmo {

// Level labels typed as one text, as vexmo-cli takes them after NAME= and the wizard's
// "Level names" box takes them.

// LABEL,LABEL,...: "\," is a comma and "\\" a backslash inside a label, any other
// backslash is itself; blanks around a label are dropped.
std::vector<std::string> SplitLevelLabels(std::string_view text);

// What is wrong with the labels of such a text, as the end of a sentence, or nothing:
// LevelLabelsProblem, and a label holding "=", which NAME=LABELS could not pass on
// (it splits at the last "=").
std::optional<std::string> LevelLabelTextProblem(std::string_view text);

} // namespace vexmo
