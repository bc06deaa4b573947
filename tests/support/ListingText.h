#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexmo::test {

// Splits a listing into its lines. Returns false if any line is not ended by CR LF
// or holds a lone CR or LF.
inline bool splitListingLines(std::string_view text, std::vector<std::string>& lines)
{
    lines.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos)
            return false;
        const std::string_view line = text.substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string_view::npos)
            return false;
        lines.emplace_back(line);
        start = end + 2;
    }
    return true;
}

// The fields of a header or data line, split at ",<TAB>". Returns false when a comma
// or a TAB stands anywhere but in a separator, or a field is empty.
inline bool splitFields(std::string_view line, std::vector<std::string>& fields)
{
    fields.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(",\t", start);
        const std::string_view field = line.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (field.empty() || field.find_first_of(",\t") != std::string_view::npos)
            return false;
        fields.emplace_back(field);
        if (end == std::string_view::npos)
            return true;
        start = end + 2;
    }
}

} // namespace vexmo::test
