#include "cli/DesignRequest.h"

namespace vexmo::cli {

namespace {

// What Next stores for each confirmed variable screen.
void storeVariables(const std::vector<VariableChoice>& variables, const char* prefix,
                    std::vector<int>& levels, std::vector<std::string>& labels, DesignParameters& p)
{
    levels.clear();
    labels.clear();
    for (std::size_t i = 0; i < variables.size(); ++i) {
        levels.push_back(variables[i].levels);
        labels.push_back(VariableLabel(prefix, static_cast<int>(i + 1), variables[i].name));
        p.CurrentLevels = variables[i].levels;
    }
    p.CurrentVariable = static_cast<std::int16_t>(variables.size());
}

} // namespace

DesignParameters toDesignParameters(const DesignRequest& request)
{
    DesignParameters p;
    p.DesignType = request.designType;
    switch (request.designType) {
    case BetweenSubjects:
    case WithinSubjects:
        p.NumberOfParticipants = request.participants;
        p.NumberOfVariables = static_cast<int>(request.variables.size());
        storeVariables(request.variables, "V", p.VariableLevels, p.VariableLabels, p);
        break;
    case SplitPlot:
        p.NumberOfParticipants = request.participants;
        p.NumberOfBetweenVariables = static_cast<int>(request.betweenVariables.size());
        p.NumberOfWithinVariables = static_cast<int>(request.withinVariables.size());
        storeVariables(request.betweenVariables, "BV", p.BetweenVariableLevels,
                       p.BetweenVariableLabels, p);
        storeVariables(request.withinVariables, "WV", p.WithinVariableLevels,
                       p.WithinVariableLabels, p);
        break;
    case LatinSquare:
        p.LatinSquareSize = static_cast<std::int16_t>(request.size);
        p.LatinSquareFormat = request.letters ? 0 : 1;
        break;
    default:
        break;
    }
    return p;
}

int squareRows(const DesignRequest& request)
{
    const bool twoSquares = request.method == LatinSquareMethod::Balanced && request.size % 2 == 1;
    return twoSquares ? 2 * request.size : request.size;
}

std::string columnName(const char* prefix, int number, const VariableChoice& variable)
{
    if (!variable.name.empty())
        return variable.name;
    return prefix + std::to_string(number);
}

} // namespace vexmo::cli
