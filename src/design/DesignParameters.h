#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "design/Matrix.h"

namespace vexmo {

class Yield;

enum DesignTypeValue : std::int16_t
{
    BetweenSubjects = 0,
    WithinSubjects = 1,
    SplitPlot = 2,
    LatinSquare = 3,
};

// The one record of the chosen design: what the wizard (or the command line)
// captured, the counts derived from it and the generators' working tables.
// Field names are those every part of the program refers to.
struct DesignParameters
{
    std::int16_t DesignType = BetweenSubjects;
    int NumberOfVariables = 0;
    int NumberOfBetweenVariables = 0;
    int NumberOfWithinVariables = 0;
    std::int64_t NumberOfConditions = 0;
    std::int64_t NumberOfBetweenConditions = 0;
    std::int64_t NumberOfWithinConditions = 0;
    std::int16_t LatinSquareSize = 0;
    int NumberOfParticipants = 0;
    int CurrentLevels = 0;
    std::int64_t LevelSpan = 0;
    std::int64_t TotalParticipants = 0;
    std::int64_t LevelRun = 0;
    std::int64_t RandomDraw = 0;
    std::string OutputLine;
    int SplitPlotPart = 0;
    std::int64_t OrderCount = 0;
    std::int64_t SlotIndex = 0;
    std::string BetweenPartLine;
    std::string WithinPartLine;
    CellMatrix DesignMatrix;
    CellMatrix ColumnShuffledMatrix;
    CellMatrix ShuffledMatrix;
    std::vector<int> VariableLevels;
    CellMatrix ConditionLevels;
    std::vector<std::int32_t> RandomOrder;
    std::vector<std::uint8_t> UsedValues;
    std::vector<int> BetweenVariableLevels;
    std::vector<int> WithinVariableLevels;
    int MaxLevels = 2;
    double LevelProduct = 0.0;
    std::int16_t LatinSquareFormat = 0;
    std::int16_t CurrentVariable = 0;
    std::vector<std::string> VariableLabels;
    std::string DesignTitle;
    std::vector<std::string> BetweenVariableLabels;
    std::vector<std::string> WithinVariableLabels;
};

// Sets NumberOfConditions, NumberOfBetweenConditions or NumberOfWithinConditions
// (by DesignType and SplitPlotPart) to the product of the level counts.
void CalculateNumberOfConditions(DesignParameters& parameters, Yield& yield);

// The label a variable carries in the legend: prefix ("V", "BV", "WV"), its number
// from 1, " = " and the name as typed.
std::string VariableLabel(const char* prefix, int number, const std::string& name);

} // namespace vexmo
