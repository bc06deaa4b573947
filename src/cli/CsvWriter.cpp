/*
 * Turns a generated design into CSV text, one row at a time, and passes each row to the output
 * file; committing that file is left to the caller. The design type picks the header and the loop
 * that follows it. Within-subjects and split-plot designs share one loop, which looks up each
 * condition's levels in a table. Header and rows are built separately, so their columns must be
 * kept in the same order and number.
 */
#include "cli/CsvWriter.h"

#include <charconv>

#include "cli/DesignRequest.h"
#include "cli/DesignTable.h"
#include "cli/OutputFile.h"

namespace vexmo::cli {

namespace {

constexpr std::string_view kRowEnd = "\r\n";

void appendNumber(std::string& row, std::size_t value)
{
    // A 64-bit value has at most 20 digits, so the conversion cannot run out of room. It writes no
    // terminating zero, hence the append up to result.ptr.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    row.append(digits, result.ptr);
}

// Puts a comma before each name, so the row must already hold its first column. Names pass through
// field() because a comma or quote in one would otherwise shift the columns.
void appendNames(std::string& row, const std::vector<VariableChoice>& variables, const char* prefix)
{
    for (std::size_t i = 0; i < variables.size(); ++i) {
        row += ',';
        row += CsvWriter::field(columnName(prefix, static_cast<int>(i + 1), variables[i]));
    }
}

void appendValues(std::string& row, const std::uint16_t* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        row += ',';
        appendNumber(row, values[i]);
    }
}

// One row per participant and position; `between` adds the participant's between
// levels (split plot) after the participant number.
void writeOrders(const DesignTable& table, bool between, OutputFile& out)
{
    std::string row;
    for (std::size_t p = 0; p < table.rows; ++p) {
        for (std::size_t j = 0; j < table.conditions; ++j) {
            row.clear();
            appendNumber(row, p + 1);
            if (between)
                appendValues(row, &table.betweenLevels[p * table.betweenColumns],
                             table.betweenColumns);
            row += ',';
            appendNumber(row, j + 1);
            // Orders are stored participant after participant: with 4 conditions, p = 1 and j = 2
            // read index 6, written as participant 2, position 3.
            const std::uint16_t condition = table.orders[p * table.conditions + j];
            row += ',';
            appendNumber(row, condition);
            // Conditions count from 1, table rows from 0: with 2 within columns, condition 3
            // starts at index 4.
            appendValues(row, &table.conditionLevels[(condition - 1u) * table.withinColumns],
                         table.withinColumns);
            row += kRowEnd;
            out.write(row);
        }
    }
}

} // namespace

std::string CsvWriter::field(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quotedField = "\"";
    for (const char c : text) {
        // A quote inside the field is doubled, so a"b becomes "a""b".
        if (c == '"')
            quotedField += '"';
        quotedField += c;
    }
    quotedField += '"';
    return quotedField;
}

void CsvWriter::write(const DesignRequest& request, const DesignTable& table, OutputFile& out)
{
    std::string row;
    switch (request.designType) {
    case BetweenSubjects:
        row = "participant";
        appendNames(row, request.variables, "V");
        row += kRowEnd;
        out.write(row);
        for (std::size_t q = 0; q < table.rows; ++q) {
            row.clear();
            appendNumber(row, q + 1);
            appendValues(row, &table.betweenLevels[q * table.betweenColumns], table.betweenColumns);
            row += kRowEnd;
            out.write(row);
        }
        break;
    case WithinSubjects:
        row = "participant,position,condition";
        appendNames(row, request.variables, "V");
        row += kRowEnd;
        out.write(row);
        writeOrders(table, false, out);
        break;
    case SplitPlot:
        row = "participant";
        appendNames(row, request.betweenVariables, "BV");
        // The between columns come before position and condition, matching the order in which
        // writeOrders fills a row.
        row += ",position,condition";
        appendNames(row, request.withinVariables, "WV");
        row += kRowEnd;
        out.write(row);
        writeOrders(table, true, out);
        break;
    case LatinSquare: {
        out.write("row,column,symbol\r\n");
        const auto size = static_cast<std::size_t>(request.size);
        for (std::size_t i = 0; i < table.rows; ++i) {
            for (std::size_t j = 0; j < size; ++j) {
                row.clear();
                appendNumber(row, i + 1);
                row += ',';
                appendNumber(row, j + 1);
                row += ',';
                const std::uint16_t value = table.square[i * size + j];
                // Symbols count from 1, so 1 becomes A and 3 becomes C.
                if (request.letters)
                    row += static_cast<char>('A' + value - 1);
                else
                    appendNumber(row, value);
                row += kRowEnd;
                out.write(row);
            }
        }
        break;
    }
    default:
        break;
    }
}

} // namespace vexmo::cli
