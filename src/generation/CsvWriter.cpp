// The design as a tidy table, one row per participant, per participant and position,
// or per cell of a square: the long table of the exports, its columns named as typed.
#include "generation/DesignExports.h"
#include "generation/DesignWriters.h"
#include "generation/GeneratedDesign.h"
#include "platform/Yield.h"

namespace vexmo {

std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

void WriteCsv(const GeneratedDesign& design, TextSink& out)
{
    Yield yield;
    WriteCsvRows(design, ColumnsOf(design.parameters, ColumnNaming::AsTyped), 0, design.rowCount(),
                 true, out, yield);
}

} // namespace vexmo
