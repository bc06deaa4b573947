#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "design/DesignParameters.h"
#include "generation/CounterbalancedDesigns.h"

namespace vexmo::cli {

enum class OutputFormat
{
    Listing,
    Csv,
    Json,
};

struct VariableChoice
{
    std::string name; // as typed, possibly empty
    int levels = 0;
};

// What one vexmo-cli run asks for, already checked against what the wizard allows.
struct DesignRequest
{
    std::int16_t designType = BetweenSubjects;
    std::string command; // the sub-command, which names the design kind

    int participants = 0;
    std::vector<VariableChoice> variables;                   // between and within subjects
    std::vector<VariableChoice> betweenVariables;            // split plot
    std::vector<VariableChoice> withinVariables;             // split plot
    int size = 0;                                            // Latin square
    bool letters = false;                                    // Latin square shown in letters
    LatinSquareMethod method = LatinSquareMethod::Cyclic;    // Latin square
    WithinSubjectsOrder order = WithinSubjectsOrder::Random; // within subjects

    std::optional<std::uint64_t> seed;
    std::optional<std::filesystem::path> output;
    OutputFormat format = OutputFormat::Listing;
};

// The rows of the Latin square: its size, twice that for a balanced square of odd size.
int squareRows(const DesignRequest& request);

// The design-parameters record filled as the wizard fills it for the same choices.
DesignParameters toDesignParameters(const DesignRequest& request);

// The column name of a variable in CSV and JSON: its name, or its label prefix and
// number ("V1", "BV2", "WV1") when the name is empty.
std::string columnName(const char* prefix, int number, const VariableChoice& variable);

} // namespace vexmo::cli
