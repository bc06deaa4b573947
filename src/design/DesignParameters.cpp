#include "design/DesignParameters.h"

#include "platform/Yield.h"

namespace vexmo {

namespace {

std::int64_t productOf(const std::vector<int>& levels, int count, Yield& yield)
{
    std::int64_t product = 1;
    for (int i = 0; i < count; ++i) {
        product *= levels.at(static_cast<std::size_t>(i));
        yield();
    }
    return product;
}

} // namespace

void CalculateNumberOfConditions(DesignParameters& p, Yield& yield)
{
    switch (p.DesignType) {
    case BetweenSubjects:
    case WithinSubjects:
        p.NumberOfConditions = productOf(p.VariableLevels, p.NumberOfVariables, yield);
        break;
    case SplitPlot:
        if (p.SplitPlotPart == 0)
            p.NumberOfBetweenConditions =
                productOf(p.BetweenVariableLevels, p.NumberOfBetweenVariables, yield);
        else if (p.SplitPlotPart == 1)
            p.NumberOfWithinConditions =
                productOf(p.WithinVariableLevels, p.NumberOfWithinVariables, yield);
        break;
    default:
        break;
    }
}

std::string VariableLabel(const char* prefix, int number, const std::string& name)
{
    return prefix + std::to_string(number) + " = " + name;
}

} // namespace vexmo
