/*
 * Splits typed text into labels at its unescaped commas and checks them. The check starts from the
 * same split, so it judges the labels as they will be used, with escapes resolved and blanks
 * trimmed.
 */
#include "design/LevelLabelText.h"

#include "design/LevelLabels.h"

namespace vexmo {

std::vector<std::string> SplitLevelLabels(std::string_view text)
{
    // Starting with one empty label makes empty text give one empty label, and "a,,b" three
    // labels.
    std::vector<std::string> labels(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == ',' || text[i + 1] == '\\')) {
            // Taking the escaped character here keeps its comma from splitting: "a\,b,c" gives
            // "a,b" and "c".
            labels.back() += text[++i];
        } else if (c == ',') {
            labels.emplace_back();
        } else {
            labels.back() += c;
        }
    }
    // "low, medium, high" as typed after the commas.
    for (std::string& label : labels) {
        const std::size_t first = label.find_first_not_of(" \t");
        const std::size_t last = label.find_last_not_of(" \t");
        label = first == std::string::npos ? std::string() : label.substr(first, last - first + 1);
    }
    return labels;
}

std::optional<std::string> LevelLabelTextProblem(std::string_view text)
{
    const std::vector<std::string> labels = SplitLevelLabels(text);
    if (auto problem = LevelLabelsProblem(labels))
        return problem;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i].find('=') != std::string::npos)
            return "label " + std::to_string(i + 1) + " holds \"=\"";
    }
    return std::nullopt;
}

} // namespace vexmo
