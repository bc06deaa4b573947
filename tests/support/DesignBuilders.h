#pragma once

#include <string>
#include <utility>
#include <vector>

#include "design/DesignParameters.h"

namespace vexmo::test {

// Records as the wizard leaves them before Finish. Names default to "Variable k".
inline void fillLoop(std::vector<int>& levels, std::vector<std::string>& labels, const char* prefix,
                     const std::vector<int>& levelCounts, const std::vector<std::string>& names)
{
    levels = levelCounts;
    labels.clear();
    for (std::size_t i = 0; i < levelCounts.size(); ++i) {
        const std::string name = i < names.size() ? names[i] : "Variable " + std::to_string(i + 1);
        labels.push_back(VariableLabel(prefix, static_cast<int>(i + 1), name));
    }
}

// The same from (name, levels) pairs.
inline void setVariables(std::vector<int>& levels, std::vector<std::string>& labels,
                         const char* prefix,
                         const std::vector<std::pair<std::string, int>>& variables)
{
    levels.clear();
    labels.clear();
    for (std::size_t i = 0; i < variables.size(); ++i) {
        levels.push_back(variables[i].second);
        labels.push_back(VariableLabel(prefix, static_cast<int>(i + 1), variables[i].first));
    }
}

inline DesignParameters betweenDesign(int participants, const std::vector<int>& levels,
                                      const std::vector<std::string>& names = {})
{
    DesignParameters p;
    p.DesignType = BetweenSubjects;
    p.NumberOfParticipants = participants;
    p.NumberOfVariables = static_cast<int>(levels.size());
    fillLoop(p.VariableLevels, p.VariableLabels, "V", levels, names);
    return p;
}

inline DesignParameters withinDesign(int participants, const std::vector<int>& levels,
                                     const std::vector<std::string>& names = {})
{
    DesignParameters p = betweenDesign(participants, levels, names);
    p.DesignType = WithinSubjects;
    return p;
}

inline DesignParameters splitPlotDesign(int participants, const std::vector<int>& between,
                                        const std::vector<int>& within,
                                        const std::vector<std::string>& names = {})
{
    DesignParameters p;
    p.DesignType = SplitPlot;
    p.NumberOfParticipants = participants;
    p.NumberOfBetweenVariables = static_cast<int>(between.size());
    p.NumberOfWithinVariables = static_cast<int>(within.size());
    fillLoop(p.BetweenVariableLevels, p.BetweenVariableLabels, "BV", between, names);
    fillLoop(p.WithinVariableLevels, p.WithinVariableLabels, "WV", within, names);
    return p;
}

inline DesignParameters latinSquareDesign(int size, int format)
{
    DesignParameters p;
    p.DesignType = LatinSquare;
    p.LatinSquareSize = static_cast<std::int16_t>(size);
    p.LatinSquareFormat = static_cast<std::int16_t>(format);
    return p;
}

} // namespace vexmo::test
