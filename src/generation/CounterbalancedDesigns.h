#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexmo {

struct DesignParameters;
class GenerationHost;
class RandomSource;

// How the Latin-square design draws its square.
enum class LatinSquareMethod
{
    Cyclic,   // the cyclic square with shuffled columns and rows (the desktop program's)
    Uniform,  // uniformly from all Latin squares of the order
    Balanced, // a Williams design: n rows for even n, 2n for odd n
};

// How the within-subjects design orders the conditions of each participant.
enum class WithinSubjectsOrder
{
    Random,   // an independent random order per participant (the desktop program's)
    Latin,    // participant p takes row p of a randomized cyclic square
    Balanced, // participant p takes row p of a randomized Williams square
};

std::optional<LatinSquareMethod> LatinSquareMethodFromName(std::string_view name);
std::optional<WithinSubjectsOrder> WithinSubjectsOrderFromName(std::string_view name);

// For the help of the command-line tool: what each method does and when to use it.
std::string_view LatinSquareMethodHelp();
std::string_view WithinSubjectsOrderHelp();

// The warning for counterbalanced orders whose participants do not run through the
// square's rows a whole number of times (nothing for random orders or a multiple).
std::optional<std::string> CounterbalancingWarning(const DesignParameters& parameters,
                                                   WithinSubjectsOrder order);

// The title line: "5 x 5 Latin Square Design", "5 x 5 Uniform Latin Square Design",
// "4 x 4 Balanced Latin Square Design", "10 x 5 Balanced Latin Square Design".
std::string LatinSquareTitle(LatinSquareMethod method, int size);

// What the title of a within-subjects listing ends with for counterbalanced orders
// (nothing for random orders).
std::string_view WithinSubjectsOrderSuffix(WithinSubjectsOrder order);

// GenerateDesign for a Latin square (DesignType 3) drawn by `method`, in the same
// frame: checked first, a private folder, status texts, hand-over to the host.
// Cyclic is exactly GenerateDesign. For Uniform and Balanced the square (values
// 0 .. n - 1, 2n rows for an odd balanced one) stays in ShuffledMatrix afterwards.
void GenerateLatinSquare(DesignParameters& parameters, LatinSquareMethod method,
                         RandomSource& random, GenerationHost& host);
std::string GenerateLatinSquareListing(DesignParameters& parameters, LatinSquareMethod method,
                                       RandomSource& random);

// GenerateDesign for a within-subjects design (DesignType 1) whose orders follow
// `order`. Random is exactly GenerateDesign. Counterbalanced orders are computed one
// participant at a time; ShuffledMatrix holds them afterwards, as after random orders.
void GenerateWithinSubjects(DesignParameters& parameters, WithinSubjectsOrder order,
                            RandomSource& random, GenerationHost& host);
std::string GenerateWithinSubjectsListing(DesignParameters& parameters, WithinSubjectsOrder order,
                                          RandomSource& random);

} // namespace vexmo
