/*
 * Works out how many cells a design would fill and refuses, with a DesignError that says why, a
 * design whose parameters are out of range or whose table would be too large. CheckDesign() first
 * tests the counts that belong to the design's kind, has checkLoop() test each variable, and then
 * measures the whole with SizeOfDesign(). The size comes last because it multiplies values that
 * the earlier tests have bounded.
 */
#include "generation/DesignSize.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "design/DesignParameters.h"
#include "design/LevelLimit.h"
#include "generation/GenerationError.h"

namespace vexmo {

namespace {

// Ceiling for a count of conditions, 2^40. As the product is cut after every factor, levels of 2
// to 10 never take it past ten times this, which fits in 64 bits.
constexpr std::uint64_t kCap = std::uint64_t(1) << 40;

// Levels of 2, 3 and 4 give 24. The loop stops at the shorter of count and the list, a level below
// 1 counts as 1, and no levels at all give 1.
std::uint64_t cappedProduct(const std::vector<int>& levels, int count)
{
    std::uint64_t product = 1;
    for (int i = 0; i < count && i < static_cast<int>(levels.size()); ++i)
        product = std::min(kCap, product * static_cast<std::uint64_t>(std::max(levels[i], 1)));
    return product;
}

std::string withSeparators(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    // Goes from right to left, so a comma put in does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. With three digits or fewer nothing is added.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

void requireRange(const char* what, std::int64_t value, std::int64_t low, std::int64_t high)
{
    if (value < low || value > high) {
        throw DesignError(std::string("The ") + what + " must be between " + std::to_string(low) +
                          " and " + std::to_string(high) + ", not " + std::to_string(value) + ".");
    }
}

void checkLoop(const char* kind, const std::vector<int>& levels,
               const std::vector<std::string>& labels, int count, int participantFactor)
{
    // The count and the list lengths are tested before the loop, which indexes both lists up to
    // count. kind is empty or ends in a space, so that it runs into "variable".
    requireRange((std::string("number of ") + kind + "variables").c_str(), count, 1, 10);
    if (static_cast<int>(levels.size()) < count || static_cast<int>(labels.size()) < count)
        throw DesignError(std::string("Not every ") + kind + "variable has its levels and label.");
    for (int i = 0; i < count; ++i) {
        const int level = levels[static_cast<std::size_t>(i)];
        const std::string name = std::string(kind) + "variable " + std::to_string(i + 1);
        // A name is typed into a single-line box; a line break would split a listing line.
        if (labels[static_cast<std::size_t>(i)].find_first_of(std::string_view("\r\n\0", 3)) !=
            std::string::npos)
            throw DesignError("The name of " + name + " cannot hold a line break.");
        requireRange(("number of levels of " + name).c_str(), level, 2, 10);
        // The limit for variable i follows from the levels before it, which this loop has already
        // passed, the number of variables and the participant factor. For the first variable the
        // span is empty.
        const int offered =
            MaxLevelsOffered(std::span<const int>(levels.data(), static_cast<std::size_t>(i)),
                             count, participantFactor);
        if (level > offered) {
            throw DesignError("The number of levels of " + name + " can be at most " +
                              std::to_string(offered) + " here, not " + std::to_string(level) +
                              ": the design would reach 10000 cells.");
        }
    }
}

} // namespace

DesignSize SizeOfDesign(const DesignParameters& p)
{
    const auto participants = static_cast<std::uint64_t>(std::max(p.NumberOfParticipants, 0));
    switch (p.DesignType) {
    case BetweenSubjects: {
        const std::uint64_t conditions = cappedProduct(p.VariableLevels, p.NumberOfVariables);
        return {participants * conditions, 1 + static_cast<std::uint64_t>(p.NumberOfVariables)};
    }
    case WithinSubjects: {
        const std::uint64_t conditions = cappedProduct(p.VariableLevels, p.NumberOfVariables);
        return {participants, 1 + conditions};
    }
    case SplitPlot: {
        // Ten participants per condition, one between variable of 2 levels and within variables of
        // 2 and 3 levels give 20 rows and 1 + 1 + 6 = 8 columns.
        const std::uint64_t between =
            cappedProduct(p.BetweenVariableLevels, p.NumberOfBetweenVariables);
        const std::uint64_t within =
            cappedProduct(p.WithinVariableLevels, p.NumberOfWithinVariables);
        return {participants * between,
                1 + static_cast<std::uint64_t>(p.NumberOfBetweenVariables) + within};
    }
    case LatinSquare: {
        const auto size = static_cast<std::uint64_t>(std::max<int>(p.LatinSquareSize, 0));
        return {size, size};
    }
    default:
        return {};
    }
}

void CheckDesign(const DesignParameters& p)
{
    switch (p.DesignType) {
    case BetweenSubjects:
        requireRange("number of participants per condition", p.NumberOfParticipants, 1, 100);
        // The participants count as a factor here because each combination of levels has its own.
        // Within subjects they do not multiply the conditions, and the factor is 1.
        checkLoop("", p.VariableLevels, p.VariableLabels, p.NumberOfVariables,
                  p.NumberOfParticipants);
        break;
    case WithinSubjects:
        requireRange("number of participants", p.NumberOfParticipants, 1, 1000);
        checkLoop("", p.VariableLevels, p.VariableLabels, p.NumberOfVariables, 1);
        break;
    case SplitPlot:
        requireRange("number of participants per condition", p.NumberOfParticipants, 1, 100);
        checkLoop("between subject ", p.BetweenVariableLevels, p.BetweenVariableLabels,
                  p.NumberOfBetweenVariables, p.NumberOfParticipants);
        checkLoop("within subject ", p.WithinVariableLevels, p.WithinVariableLabels,
                  p.NumberOfWithinVariables, 1);
        break;
    case LatinSquare:
        requireRange("size of the Latin square", p.LatinSquareSize, 2, 500);
        requireRange("output format of the Latin square", p.LatinSquareFormat, 0, 1);
        if (p.LatinSquareFormat == 0 && p.LatinSquareSize > 26)
            throw DesignError("A Latin square larger than 26 x 26 can only be shown in numbers.");
        break;
    default:
        throw DesignError("Unknown design type " + std::to_string(p.DesignType) + ".");
    }

    // Needed after the tests by variable: a split plot's two lists are each checked on their own,
    // and only here do they count together.
    const DesignSize size = SizeOfDesign(p);
    if (size.cells() > kMaxDesignCells) {
        throw DesignError("This design is too large to generate: " + withSeparators(size.rows) +
                          " participants x " + withSeparators(size.columns) + " fields make " +
                          withSeparators(size.cells()) + " cells, and Vexmo generates at most " +
                          withSeparators(kMaxDesignCells) +
                          ". Choose fewer participants, variables or levels.");
    }
}

} // namespace vexmo
