/*
 * Finds the largest level count or variable count that still leaves room for the rest of a design.
 * Both searches work on a copy of the design in which whatever is not yet entered stands at its
 * least, and step down from an upper bound until the copy fits the cell limit.
 */
#include "design/OfferedCounts.h"

#include <vector>

#include "design/DesignLimits.h"
#include "design/LevelLimit.h"

namespace vexmo {

namespace {

const DesignVariable kLeastVariable{{}, kDesignLimits.levels.low, {}};

// The design as far as the loop has come, with what is still to come at its least.
DesignParameters designSoFar(const DesignParameters& design, VariableLoop loop)
{
    // The caller's design stays untouched; the searches overwrite parts of this copy.
    DesignParameters trial = design;
    if (design.DesignType == DesignKind::SplitPlot && loop == VariableLoop::Between)
        trial.WithinVariables.assign(1, kLeastVariable);
    return trial;
}

bool fits(const DesignParameters& design)
{
    return SizeOfDesign(design).cells() <= kDesignLimits.designCells;
}

} // namespace

int LevelsOffered(const DesignParameters& design, VariableLoop loop, int index)
{
    DesignParameters trial = designSoFar(design, loop);
    std::vector<DesignVariable>& variables = VariablesOf(trial, loop);
    // An index outside the loop's variables gets the lowest count instead of an access past the
    // end.
    if (index < 0 || index >= static_cast<int>(variables.size()))
        return kDesignLimits.levels.low;
    std::vector<int> entered;
    for (int i = 0; i < static_cast<int>(variables.size()); ++i) {
        DesignVariable& variable = variables[static_cast<std::size_t>(i)];
        if (i < index)
            entered.push_back(variable.levels);
        else
            variable = kLeastVariable;
    }
    // The same factor as the validation's: participants multiply the groups only.
    const bool grouping =
        loop == VariableLoop::Between ||
        (loop == VariableLoop::Variables && design.DesignType == DesignKind::BetweenSubjects);
    // This bound covers only the product within this loop; the search below also takes the size of
    // the whole design into account.
    int most = MaxLevelsOffered(entered, static_cast<int>(variables.size()),
                                grouping ? design.NumberOfParticipants : 1);
    // The lowest count ends the search untested, so it is returned even when it does not fit.
    for (; most > kDesignLimits.levels.low; --most) {
        variables[static_cast<std::size_t>(index)].levels = most;
        if (fits(trial))
            break;
    }
    return most;
}

int VariablesOffered(const DesignParameters& design, VariableLoop loop)
{
    DesignParameters trial = designSoFar(design, loop);
    std::vector<DesignVariable>& variables = VariablesOf(trial, loop);
    int most = kDesignLimits.variables.high;
    for (; most > kDesignLimits.variables.low; --most) {
        // Replaces the variables entered so far too, so the answer depends on their number alone
        // and not on their levels.
        variables.assign(static_cast<std::size_t>(most), kLeastVariable);
        if (fits(trial))
            break;
    }
    return most;
}

} // namespace vexmo
