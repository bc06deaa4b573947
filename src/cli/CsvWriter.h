#pragma once

#include <string>
#include <string_view>

namespace vexmo::cli {

struct DesignRequest;
struct DesignTable;
class OutputFile;

// The design as a tidy table (RFC 4180: a header row, fields quoted where they must
// be, CR LF after every row; UTF-8). One row per participant (between subjects), per
// participant and position (within subjects, split plot) or per cell (Latin square).
class CsvWriter
{
public:
    static void write(const DesignRequest& request, const DesignTable& table, OutputFile& out);

    // A field quoted when it holds a comma, a double quote or a line break.
    static std::string field(std::string_view text);
};

} // namespace vexmo::cli
