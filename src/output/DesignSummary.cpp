#include "output/DesignSummary.h"

#include <vector>

#include "design/DesignParameters.h"

namespace vexmo {

namespace {

std::string joinedLevels(const std::vector<const std::vector<DesignVariable>*>& loops)
{
    std::string text;
    int count = 0;
    for (const auto* variables : loops) {
        for (const DesignVariable& variable : *variables) {
            if (count++ > 0)
                text += " x ";
            text += std::to_string(variable.levels);
        }
    }
    // As the listing's title reads a design of one variable: "3 way".
    return count == 1 ? text + " way" : text;
}

std::string counted(std::int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::string DesignSummary(const DesignParameters& parameters, std::uint64_t seed)
{
    std::string design;
    std::string size;
    switch (parameters.DesignType) {
    case DesignKind::BetweenSubjects:
        design = joinedLevels({&parameters.Variables}) + " between subjects";
        size = counted(parameters.TotalParticipants(), "participant", "participants");
        break;
    case DesignKind::WithinSubjects:
        design = joinedLevels({&parameters.Variables}) + " within subjects";
        size = counted(parameters.TotalParticipants(), "participant", "participants");
        break;
    case DesignKind::SplitPlot:
        design = joinedLevels({&parameters.BetweenVariables, &parameters.WithinVariables}) +
                 " split plot";
        size = counted(parameters.TotalParticipants(), "participant", "participants");
        break;
    case DesignKind::LatinSquare: {
        const std::string n = std::to_string(parameters.LatinSquareSize);
        design = n + " x " + n + " Latin square";
        size = counted(parameters.RowCount(), "row", "rows");
        break;
    }
    }
    return "Seed " + std::to_string(seed) + " \u00B7 " + design + " \u00B7 " + size;
}

} // namespace vexmo
