/*
 * Finds how many levels one variable may have, given the level counts of the others. The products
 * count that variable at the lowest level count and divide it out again, so MaxLevelsFor can
 * multiply by each candidate.
 */
#include "design/LevelLimit.h"

namespace vexmo {

double LevelProductFor(std::span<const int> levels, int participantFactor)
{
    double product = 1.0;
    for (const int level : levels)
        product *= level;
    return product * participantFactor / kDesignLimits.levels.low;
}

int MaxLevelsFor(double levelProduct)
{
    const CountRange range = kDesignLimits.levels;
    int maxLevels = range.low;
    for (int m = range.low + 1; m <= range.high; ++m) {
        // The comparison is strict: a count that reaches the limit exactly is not offered.
        if (levelProduct * m < kDesignLimits.levelProduct)
            maxLevels = m;
    }
    return maxLevels;
}

int MaxLevelsOffered(std::span<const int> entered, int variableCount, int participantFactor)
{
    double product = 1.0;
    for (const int level : entered)
        product *= level;
    for (int i = static_cast<int>(entered.size()); i < variableCount; ++i)
        product *= kDesignLimits.levels.low;
    // With 3 entered, three variables and factor 1: 3 x 2 x 2 / 2 = 6, the product of the other
    // two.
    return MaxLevelsFor(product * participantFactor / kDesignLimits.levels.low);
}

} // namespace vexmo
