/*
 * Turns design parameters and a seed into two texts: a vexmo-cli command line and a one-line
 * summary. Both choose their parts by design kind. DesignCommand passes each variable through
 * addVariables, which has ShellWord quote the finished option, while DesignSummary puts its text
 * together from joinedLevels and counted.
 */
#include "output/DesignCommand.h"

#include <vector>

#include "design/DesignParameters.h"

namespace vexmo {

namespace {

// Tests explicit ASCII ranges, so the answer does not depend on the locale; a space, a quote, "$",
// "~" or a byte of a non-ASCII character makes ShellWord quote the word.
bool isPlainShellCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '/' || c == '=' || c == ':' || c == ',' || c == '+' ||
           c == '@' || c == '%';
}

void addVariables(std::string& command, const char* option,
                  const std::vector<DesignVariable>& variables)
{
    // The joined form: a name that starts with "-" is not read as an option.
    for (const DesignVariable& variable : variables) {
        command += ' ';
        // The whole option is quoted as one word: a variable "Font size" with 3 levels becomes
        // '--variable=Font size=3'.
        command += ShellWord(std::string(option) + "=" + variable.name + "=" +
                             std::to_string(variable.levels));
    }
}

std::string joinedLevels(const std::vector<const std::vector<DesignVariable>*>& loops)
{
    std::string text;
    for (const auto* variables : loops) {
        for (const DesignVariable& variable : *variables) {
            // Numbers are never empty text, so an empty string means the first variable; lists {2,
            // 3} and {4} give "2 x 3 x 4" with no break between the lists.
            if (!text.empty())
                text += " x ";
            text += std::to_string(variable.levels);
        }
    }
    return text;
}

std::string counted(std::int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::string ShellWord(const std::string& word)
{
    // An empty word is not plain: it must come out as '' or the shell would drop the argument.
    bool plain = !word.empty();
    for (const char c : word)
        plain = plain && isPlainShellCharacter(c);
    if (plain)
        return word;
    std::string quoted = "'";
    for (const char c : word) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added and the quote opened again: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string DesignCommand(const DesignParameters& parameters, std::uint64_t seed)
{
    std::string command = "vexmo-cli ";
    command += DesignKindName(parameters.DesignType);
    switch (parameters.DesignType) {
    case DesignKind::BetweenSubjects:
        command += " --participants " + std::to_string(parameters.NumberOfParticipants);
        addVariables(command, "--variable", parameters.Variables);
        break;
    case DesignKind::WithinSubjects:
        command += " --participants " + std::to_string(parameters.NumberOfParticipants);
        addVariables(command, "--variable", parameters.Variables);
        // The order is written only when it is not Random, so a command without --order stands for
        // the random order.
        if (parameters.WithinOrder != WithinSubjectsOrder::Random)
            command += std::string(" --order ") + WithinSubjectsOrderName(parameters.WithinOrder);
        break;
    case DesignKind::SplitPlot:
        command += " --participants " + std::to_string(parameters.NumberOfParticipants);
        addVariables(command, "--between", parameters.BetweenVariables);
        addVariables(command, "--within", parameters.WithinVariables);
        break;
    case DesignKind::LatinSquare:
        command += " --size " + std::to_string(parameters.LatinSquareSize);
        // The symbols are written for either choice, whereas the method below is left out when it
        // is Cyclic.
        command += parameters.LatinSquareFormat == LatinSquareSymbols::Letters
                       ? " --symbols letters"
                       : " --symbols numbers";
        if (parameters.SquareMethod != LatinSquareMethod::Cyclic)
            command += std::string(" --method ") + LatinSquareMethodName(parameters.SquareMethod);
        break;
    }
    command += " --seed " + std::to_string(seed);
    return command;
}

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
        // Between-subjects variables come first, the same order in which DesignCommand writes
        // their options.
        design = joinedLevels({&parameters.BetweenVariables, &parameters.WithinVariables}) +
                 " split plot";
        size = counted(parameters.TotalParticipants(), "participant", "participants");
        break;
    // The braces give n a scope of its own within the switch.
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
