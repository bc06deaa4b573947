#include "design/LevelLimit.h"

namespace vexmo {

double LevelProductFor(std::span<const int> levels, int participantFactor)
{
    double product = 1.0;
    for (const int level : levels)
        product *= level;
    return product * participantFactor / 2.0;
}

int MaxLevelsFor(double levelProduct)
{
    int maxLevels = 2;
    for (int m = 3; m <= 10; ++m) {
        if (levelProduct * m < kLevelProductLimit)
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
        product *= 2.0;
    return MaxLevelsFor(product * participantFactor / 2.0);
}

} // namespace vexmo
