#include "cli/DesignTable.h"

#include <charconv>
#include <stdexcept>

#include "design/DesignParameters.h"

namespace vexmo::cli {

namespace {

constexpr std::string_view kSeparator = ",\t";

class ListingLines
{
public:
    explicit ListingLines(std::string_view text) : m_text(text) {}

    std::string_view next()
    {
        const std::size_t end = m_text.find("\r\n", m_position);
        if (end == std::string_view::npos)
            fault("the listing ends early");
        const std::string_view line = m_text.substr(m_position, end - m_position);
        m_position = end + 2;
        ++m_lineNumber;
        return line;
    }

    void skip(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            next();
    }

    void expectEnd() const
    {
        if (m_position != m_text.size())
            fault("the listing has more lines than the design");
    }

    [[noreturn]] void fault(const std::string& what) const
    {
        throw std::runtime_error("cannot read the generated listing at line " +
                                 std::to_string(m_lineNumber) + ": " + what);
    }

private:
    std::string_view m_text;
    std::size_t m_position = 0;
    std::size_t m_lineNumber = 0;
};

// The fields of a column-header or data line.
class Fields
{
public:
    Fields(std::string_view line, const ListingLines& lines) : m_line(line), m_lines(lines) {}

    std::string_view next()
    {
        if (m_done)
            m_lines.fault("a line has too few fields");
        const std::size_t end = m_line.find(kSeparator, m_position);
        std::string_view field;
        if (end == std::string_view::npos) {
            field = m_line.substr(m_position);
            m_done = true;
        } else {
            field = m_line.substr(m_position, end - m_position);
            m_position = end + kSeparator.size();
        }
        return field;
    }

    std::uint16_t number(std::size_t low, std::size_t high) { return toNumber(next(), low, high); }

    // A key or header cell such as "WV2(3)": the number in parentheses.
    std::uint16_t levelIn(std::string_view prefix, std::size_t high)
    {
        const std::string_view field = next();
        if (!field.starts_with(prefix) || field.size() < prefix.size() + 3 ||
            field[prefix.size()] != '(' || field.back() != ')')
            m_lines.fault("a key cell reads \"" + std::string(field) + "\"");
        return toNumber(field.substr(prefix.size() + 1, field.size() - prefix.size() - 2), 1, high);
    }

    void expect(std::string_view text)
    {
        if (next() != text)
            m_lines.fault("a line does not start as the design's lines do");
    }

    void expectEnd() const
    {
        if (!m_done)
            m_lines.fault("a line has too many fields");
    }

    std::uint16_t toNumber(std::string_view text, std::size_t low, std::size_t high) const
    {
        std::size_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
            m_lines.fault("\"" + std::string(text) + "\" is not a number from " +
                          std::to_string(low) + " to " + std::to_string(high));
        return static_cast<std::uint16_t>(value);
    }

private:
    std::string_view m_line;
    const ListingLines& m_lines;
    std::size_t m_position = 0;
    bool m_done = false;
};

std::size_t productOf(const std::vector<VariableChoice>& variables)
{
    std::size_t product = 1;
    for (const VariableChoice& variable : variables)
        product *= static_cast<std::size_t>(variable.levels);
    return product;
}

// The W key lines (W - 1 for a split plot, whose last within variable shares the
// header line) give each within condition's levels.
void readConditionKey(ListingLines& lines, DesignTable& table,
                      const std::vector<VariableChoice>& within, const std::string& prefix,
                      std::size_t leadingDashes, std::size_t betweenHeaderColumns,
                      const std::vector<VariableChoice>& between)
{
    table.conditions = productOf(within);
    table.withinColumns = within.size();
    table.conditionLevels.assign(table.conditions * table.withinColumns, 0);
    for (std::size_t v = 0; v < within.size(); ++v) {
        Fields fields(lines.next(), lines);
        const bool header = v + 1 == within.size();
        if (header) {
            fields.expect("SS");
            for (std::size_t b = 0; b < betweenHeaderColumns; ++b) {
                const auto levels = static_cast<std::size_t>(between[b].levels);
                if (fields.levelIn("BV" + std::to_string(b + 1), 10) != levels)
                    lines.fault("a header cell does not give the variable's levels");
            }
        } else {
            for (std::size_t d = 0; d < leadingDashes; ++d)
                fields.expect("-");
        }
        const std::string cellPrefix = prefix + std::to_string(v + 1);
        const auto levels = static_cast<std::size_t>(within[v].levels);
        for (std::size_t c = 0; c < table.conditions; ++c)
            table.conditionLevels[c * table.withinColumns + v] = fields.levelIn(cellPrefix, levels);
        fields.expectEnd();
    }
}

void readOrders(Fields& fields, DesignTable& table, std::size_t row)
{
    for (std::size_t j = 0; j < table.conditions; ++j)
        table.orders[row * table.conditions + j] = fields.number(1, table.conditions);
}

void readBetweenLevels(Fields& fields, DesignTable& table, std::size_t row,
                       const std::vector<VariableChoice>& between)
{
    for (std::size_t b = 0; b < between.size(); ++b) {
        table.betweenLevels[row * table.betweenColumns + b] =
            fields.number(1, static_cast<std::size_t>(between[b].levels));
    }
}

std::size_t legendLines(const DesignRequest& request)
{
    return request.variables.size() + request.betweenVariables.size() +
           request.withinVariables.size();
}

} // namespace

DesignTable readDesignTable(const DesignRequest& request, std::string_view listing)
{
    DesignTable table;
    ListingLines lines(listing);
    table.title = std::string(lines.next());

    switch (request.designType) {
    case BetweenSubjects: {
        // blank, "SS = ...", legend, blank, column header
        lines.skip(4 + legendLines(request));
        table.betweenColumns = request.variables.size();
        table.rows = productOf(request.variables) * static_cast<std::size_t>(request.participants);
        table.betweenLevels.assign(table.rows * table.betweenColumns, 0);
        for (std::size_t q = 0; q < table.rows; ++q) {
            Fields fields(lines.next(), lines);
            fields.number(q + 1, q + 1);
            readBetweenLevels(fields, table, q, request.variables);
            fields.expectEnd();
        }
        break;
    }
    case WithinSubjects: {
        lines.skip(3 + legendLines(request));
        readConditionKey(lines, table, request.variables, "V", 1, 0, {});
        table.rows = static_cast<std::size_t>(request.participants);
        table.orders.assign(table.rows * table.conditions, 0);
        for (std::size_t p = 0; p < table.rows; ++p) {
            Fields fields(lines.next(), lines);
            fields.number(p + 1, p + 1);
            readOrders(fields, table, p);
            fields.expectEnd();
        }
        break;
    }
    case SplitPlot: {
        lines.skip(3 + legendLines(request));
        readConditionKey(lines, table, request.withinVariables, "WV",
                         request.betweenVariables.size() + 1, request.betweenVariables.size(),
                         request.betweenVariables);
        table.betweenColumns = request.betweenVariables.size();
        table.rows =
            productOf(request.betweenVariables) * static_cast<std::size_t>(request.participants);
        table.betweenLevels.assign(table.rows * table.betweenColumns, 0);
        table.orders.assign(table.rows * table.conditions, 0);
        for (std::size_t p = 0; p < table.rows; ++p) {
            Fields fields(lines.next(), lines);
            fields.number(p + 1, p + 1);
            readBetweenLevels(fields, table, p, request.betweenVariables);
            readOrders(fields, table, p);
            fields.expectEnd();
        }
        break;
    }
    case LatinSquare: {
        lines.skip(1);
        const auto n = static_cast<std::size_t>(request.size);
        table.rows = static_cast<std::size_t>(squareRows(request));
        table.square.assign(table.rows * n, 0);
        for (std::size_t i = 0; i < table.rows; ++i) {
            Fields fields(lines.next(), lines);
            for (std::size_t j = 0; j < n; ++j) {
                std::uint16_t value = 0;
                if (request.letters) {
                    const std::string_view cell = fields.next();
                    if (cell.size() != 1 || cell[0] < 'A' ||
                        static_cast<std::size_t>(cell[0] - 'A') >= n)
                        lines.fault("a cell of the square reads \"" + std::string(cell) + "\"");
                    value = static_cast<std::uint16_t>(cell[0] - 'A' + 1);
                } else {
                    value = fields.number(1, n);
                }
                table.square[i * n + j] = value;
            }
            fields.expectEnd();
        }
        break;
    }
    default:
        break;
    }
    lines.expectEnd();
    return table;
}

} // namespace vexmo::cli
