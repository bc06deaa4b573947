#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/DesignRequest.h"

namespace vexmo::cli {

// Readers of option values. Each refuses a bad value with a usage error whose one line
// names the option, the value as given and what is allowed.

// A whole number written in decimal digits only, within [low, high]; `what` says what
// it counts ("the number of participants per condition").
int parseCount(std::string_view option, std::string_view value, int low, int high,
               std::string_view what);

// A seed: decimal digits, 0 to 2^64 - 1.
std::uint64_t parseSeed(std::string_view option, std::string_view value);

// NAME=LEVELS, split at the last "=": the name may be empty and hold blanks, commas,
// "=" and any UTF-8, but no line break; LEVELS is 2 to 10.
VariableChoice parseVariable(std::string_view option, std::string_view value);

// The value in double quotes for an error line: quotes, backslashes, control
// characters and bytes that are not UTF-8 are escaped, so the line stays one line.
std::string quotedValue(std::string_view value);

bool isValidUtf8(std::string_view text);

// The text with line breaks and other control characters escaped, for messages that
// quote what the user typed (CLI11's among them) and must stay one line.
std::string singleLine(std::string_view text);

} // namespace vexmo::cli
