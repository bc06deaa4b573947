#include "generation/ListingCheck.h"

#include <cstdint>
#include <optional>
#include <regex>

#include "design/CounterbalancedOrders.h"

namespace vexmo {

namespace {

// Thrown by fail() and caught in Checker::run(), so it does not leave this translation unit.
// Checks can stop deep inside nested loops without passing an error back through each caller.
struct Fault
{
    // Counted from 1 as in a text editor; 0 when no single line is to blame, such as unequal group
    // sizes, and report() then names no line.
    std::size_t line;
    std::string message;
};

// Being noreturn, it lets callers go on to use a value they have just tested, as numberIn() does
// with its optional. Call it only from code that runs inside the try block of Checker::run();
// recognize() runs before that block and returns false instead.
[[noreturn]] void fail(std::size_t line, std::string message)
{
    throw Fault{line, std::move(message)};
}

// A line or field as the message shows it: TABs made visible, long texts cut.
std::string shown(std::string_view text)
{
    // The limit of 60 counts characters of the source text, before a TAB grows to the five
    // characters of <TAB>, so the message itself can be longer than 60.
    std::string result;
    for (const char c : text.substr(0, 60)) {
        if (c == '\t')
            result += "<TAB>";
        else
            result += c;
    }
    if (text.size() > 60)
        result += "...";
    return "\"" + result + "\"";
}

// Accepts plain decimal digits only: no sign, no blank, no leading zero, so "0" passes and "07"
// does not. This strictness gives a number exactly one accepted spelling.
std::optional<std::int64_t> parseNumber(std::string_view text)
{
    // With nine digits at most the value stays at or below 999999999, so the loop cannot overflow
    // and results fit a 32-bit int where callers narrow them.
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Builds "V2(3)" from "V", 2 and 3. In column headers the inner number is the variable's level
// count; in key lines and group names it is one level.
std::string numbered(const char* prefix, std::int64_t number, std::int64_t inner)
{
    return prefix + std::to_string(number) + "(" + std::to_string(inner) + ")";
}

// The first variable changes slowest: its run is the product of the levels after it.
std::vector<std::int64_t> runLengths(const std::vector<std::int64_t>& levels)
{
    // Levels {2, 3, 4} give runs {12, 4, 1}. The level of variable v in condition c, counted from
    // 0, is then c / runs[v] % levels[v] + 1; condition 17 has levels 2, 2, 2. groupsOf() goes the
    // other way: 1 * 12 + 1 * 4 + 1 * 1 = 17.
    std::vector<std::int64_t> runs(levels.size(), 1);
    // Runs from the back, since a run needs the one after it. The last variable keeps its run of
    // 1, and an empty list never enters the loop.
    for (std::size_t v = levels.size(); v-- > 1;)
        runs[v - 1] = runs[v] * levels[v];
    return runs;
}

// The number of conditions the levels make; 1 for an empty list. Callers run checkTitleLevels()
// first, which holds the product below kDesignLimits.levelProduct, because the result sizes
// tables.
std::int64_t product(const std::vector<std::int64_t>& levels)
{
    std::int64_t result = 1;
    for (const auto l : levels)
        result *= l;
    return result;
}

// C x C flags, for "at most once" and "at most twice" per block of rows.
class PairFlags
{
public:
    explicit PairFlags(std::int64_t size)
        : m_once(static_cast<std::size_t>(size * size / 64 + 1)), m_twice(m_once.size())
    {}
    void clear()
    {
        std::fill(m_once.begin(), m_once.end(), 0);
        std::fill(m_twice.begin(), m_twice.end(), 0);
    }
    // Counts one more; false when that exceeds `limit` (1 or 2).
    bool add(std::int64_t index, int limit)
    {
        const auto word = static_cast<std::size_t>(index / 64);
        const std::uint64_t bit = std::uint64_t(1) << (index % 64);
        if (!(m_once[word] & bit)) {
            m_once[word] |= bit;
            return true;
        }
        if (limit == 1 || (m_twice[word] & bit))
            return false;
        m_twice[word] |= bit;
        return true;
    }

private:
    std::vector<std::uint64_t> m_once;
    std::vector<std::uint64_t> m_twice;
};

// Words a count for the messages: 1 is "once", 2 is "twice", 3 is "3 times".
std::string times(std::int64_t count)
{
    return count == 1 ? "once" : count == 2 ? "twice" : std::to_string(count) + " times";
}

class Checker
{
public:
    // Splits the text into views of its lines without copying, so the text must stay alive as long
    // as the Checker.
    explicit Checker(std::string_view text)
    {
        // A UTF-8 byte order mark would otherwise be part of the title, which must begin with a
        // digit.
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(start, end - start);
            // Accepts lines ending in CR LF as well as in LF alone.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            m_lines.push_back(line);
            start = end + 1;
        }
        // The data is taken to run to the last line, so blank lines at the end must go before they
        // are read as participants. Blank lines further up stay and are reported. Text of blank
        // lines only leaves no lines at all, and run() returns at once.
        while (!m_lines.empty() && m_lines.back().empty())
            m_lines.pop_back();
    }

    ListingCheckResult run()
    {
        ListingCheckResult result;
        if (m_lines.empty() || !recognize(result))
            return result;
        try {
            switch (result.kind) {
            case ListingKind::BetweenSubjects:
                checkBetween();
                break;
            case ListingKind::WithinSubjects:
                checkWithin();
                break;
            case ListingKind::SplitPlot:
                checkSplitPlot();
                break;
            case ListingKind::LatinSquare:
                checkLatinSquare();
                break;
            case ListingKind::Unknown:
                break;
            }
            result.verdict = ListingCheckResult::Verdict::Holds;
            result.summary = std::move(m_summary);
        } catch (const Fault& fault) {
            result.verdict = ListingCheckResult::Verdict::Fault;
            result.faultLine = fault.line;
            result.fault = fault.message;
        }
        return result;
    }

private:
    enum class Orders
    {
        Random,
        Latin,
        Balanced
    };
    enum class Square
    {
        Cyclic,
        Uniform,
        Balanced
    };

    bool recognize(ListingCheckResult& result)
    {
        const std::string title(m_lines[0]);
        result.title = title;
        static const std::regex oneWay(R"(^(\d+) way (Between|Within) Subjects Design(.*)$)");
        static const std::regex manyWay(
            R"(^(\d+(?: x \d+)+) (Between|Within|Split Plot) (?:Subjects )?Design(.*)$)");
        static const std::regex latin(
            R"(^(\d+) x (\d+)( Uniform| Balanced)? Latin Square Design$)");
        std::smatch m;
        if (std::regex_match(title, m, latin)) {
            const auto rows = parseNumber(m[1].str());
            const auto size = parseNumber(m[2].str());
            if (!rows || !size)
                return false;
            m_square = m[3] == " Uniform"    ? Square::Uniform
                       : m[3] == " Balanced" ? Square::Balanced
                                             : Square::Cyclic;
            m_rows = *rows;
            m_size = *size;
            result.kind = ListingKind::LatinSquare;
            result.kindName = m_square == Square::Uniform    ? "uniform Latin square"
                              : m_square == Square::Balanced ? "balanced Latin square"
                                                             : "Latin square";
            return true;
        }
        std::string kind;
        std::string levels;
        std::string suffix;
        if (std::regex_match(title, m, oneWay)) {
            kind = m[2];
            levels = m[1];
            suffix = m[3];
        } else if (std::regex_match(title, m, manyWay)) {
            kind = m[2];
            levels = m[1];
            suffix = m[3];
            // "Split Plot Subjects Design" or "Between Design" are no titles of ours.
            const bool subjects = title.find(" Subjects Design") != std::string::npos;
            if ((kind == "Split Plot") == subjects)
                return false;
        } else {
            return false;
        }
        for (std::size_t at = 0; at <= levels.size();) {
            std::size_t end = levels.find(" x ", at);
            if (end == std::string::npos)
                end = levels.size();
            const auto level = parseNumber(std::string_view(levels).substr(at, end - at));
            if (!level)
                return false;
            m_titleLevels.push_back(*level);
            at = end + 3;
        }
        if (kind == "Between") {
            if (!suffix.empty())
                return false;
            result.kind = ListingKind::BetweenSubjects;
            result.kindName = "between-subjects design";
        } else if (kind == "Within") {
            if (suffix == " in Latin Square Orders")
                m_orders = Orders::Latin;
            else if (suffix == " in Balanced Latin Square Orders")
                m_orders = Orders::Balanced;
            else if (!suffix.empty())
                return false;
            result.kind = ListingKind::WithinSubjects;
            result.kindName = m_orders == Orders::Latin ? "within-subjects design in Latin "
                                                          "square orders"
                              : m_orders == Orders::Balanced
                                  ? "within-subjects design in balanced Latin square orders"
                                  : "within-subjects design";
        } else {
            if (!suffix.empty() || m_titleLevels.size() < 2)
                return false;
            result.kind = ListingKind::SplitPlot;
            result.kindName = "split-plot design";
        }
        return true;
    }

    // Numbers count from 1, while m_lines counts from 0. Asking beyond the end is a fault placed
    // on the last line there is, which lets the callers walk ahead without testing the length.
    std::string_view line(std::size_t number) const
    {
        if (number > m_lines.size())
            fail(m_lines.size(),
                 "the listing ends early: line " + std::to_string(number) + " is missing");
        return m_lines[number - 1];
    }

    // The line must match to the character, blanks included. An empty text is put into words, as a
    // pair of quotes with nothing between would be hard to read.
    void expectLine(std::size_t number, std::string_view expected, const char* what)
    {
        const std::string_view actual = line(number);
        if (actual != expected) {
            fail(number, std::string(what) + " expected, " +
                             (expected.empty() ? std::string("an empty line") : shown(expected)) +
                             ", found " + (actual.empty() ? "an empty line" : shown(actual)));
        }
    }

    // The fields of a header or data line, each free of separator characters.
    std::vector<std::string_view> fields(std::size_t number) const
    {
        // "1,\t2,\t4" gives three fields. An empty line gives one empty field, which is refused
        // like any other empty field.
        const std::string_view text = line(number);
        std::vector<std::string_view> result;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = text.find(",\t", start);
            // At the last field `end` is npos, which substr() takes as "up to the end".
            result.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
            if (end == std::string_view::npos)
                break;
            start = end + 2;
        }
        for (std::size_t i = 0; i < result.size(); ++i) {
            const std::string_view field = result[i];
            if (field.empty())
                fail(number, "field " + std::to_string(i + 1) +
                                 " is empty: a separator stands at the start, at the end or "
                                 "twice in a row");
            // Splitting looks for comma plus TAB, so a comma followed by a blank, or a lone TAB,
            // stays inside a field. Catching it here names the real cause; otherwise the reader
            // would see only a wrong field count.
            if (field.find_first_of(",\t") != std::string_view::npos)
                fail(number, "broken separator in field " + std::to_string(i + 1) + ", " +
                                 shown(field) + ": fields are separated by a comma and one TAB");
        }
        return result;
    }

    // Broken separators are reported before the count, since they are the usual reason for a wrong
    // count.
    std::vector<std::string_view> fieldsCounted(std::size_t number, std::size_t count,
                                                const char* what) const
    {
        auto result = fields(number);
        if (result.size() != count)
            fail(number, std::string(what) + " has " + std::to_string(result.size()) + " fields, " +
                             std::to_string(count) + " expected");
        return result;
    }

    std::int64_t numberIn(std::size_t number, std::size_t field, std::string_view text,
                          std::int64_t low, std::int64_t high, const char* what) const
    {
        const auto value = parseNumber(text);
        if (!value)
            fail(number, "field " + std::to_string(field + 1) + ", " + shown(text) +
                             ", is not a plain whole number");
        if (*value < low || *value > high)
            fail(number, std::string(what) + " " + std::to_string(*value) +
                             " is outside the range " + std::to_string(low) + " to " +
                             std::to_string(high));
        return *value;
    }

    void checkTitleLevels(std::size_t from, std::size_t count) const
    {
        if (count < 1 || count > 10)
            fail(1,
                 "the title names " + std::to_string(count) + " variables; a design has 1 to 10");
        for (std::size_t v = from; v < from + count; ++v) {
            if (m_titleLevels[v] < 2 || m_titleLevels[v] > 10)
                fail(1, "the title gives a variable " + std::to_string(m_titleLevels[v]) +
                            " levels; a variable has 2 to 10");
        }
    }

    // Lines 2 and 3, then one legend line per variable ("V1 = name (2 Levels)").
    std::size_t checkHead(const std::vector<std::pair<const char*, std::int64_t>>& variables)
    {
        expectLine(2, "", "an empty line after the title");
        expectLine(3, "SS = Participant Number", "the participant legend");
        std::size_t number = 4;
        std::string previousPrefix;
        int index = 0;
        for (const auto& [prefix, levels] : variables) {
            index = previousPrefix == prefix ? index + 1 : 1;
            previousPrefix = prefix;
            const std::string start = std::string(prefix) + std::to_string(index) + " = ";
            const std::string end = " (" + std::to_string(levels) + " Levels)";
            const std::string_view text = line(number);
            if (text.substr(0, start.size()) != start)
                fail(number, "the legend of " + std::string(prefix) + std::to_string(index) +
                                 " expected, starting " + shown(start) + ", found " + shown(text));
            if (text.size() < start.size() + end.size() ||
                text.substr(text.size() - end.size()) != end)
                fail(number, "the legend of " + std::string(prefix) + std::to_string(index) +
                                 " should end " + shown(end) + " as the title gives " +
                                 std::to_string(levels) + " levels, found " + shown(text));
            ++number;
        }
        expectLine(number, "", "an empty line after the legend");
        return number + 1;
    }

    // The data lines from `first` to the end, at least one.
    std::size_t dataLines(std::size_t first) const
    {
        if (m_lines.size() < first)
            fail(m_lines.size(), "the listing has no participant lines");
        return m_lines.size() - first + 1;
    }

    // Key lines of within conditions: `dashes` "-" cells (or, on the last line, the
    // given header cells), then "V<v>(<level>)" per condition, as enumerated.
    void checkKeyLine(std::size_t number, const std::vector<std::string>& leading,
                      const char* prefix, std::size_t variable,
                      const std::vector<std::int64_t>& levels)
    {
        // `variable` counts from 0 and is shown from 1. For levels {2, 3} the cells of variable 0
        // read V1(1) three times and then V1(2) three times; those of variable 1 read V2(1),
        // V2(2), V2(3) twice over.
        const auto runs = runLengths(levels);
        const std::int64_t conditions = product(levels);
        const auto cells = fieldsCounted(
            number, leading.size() + static_cast<std::size_t>(conditions), "the key line");
        // The leading cells are compared before the conditions, so a header with a wrong first
        // column is reported there.
        for (std::size_t i = 0; i < leading.size(); ++i) {
            if (cells[i] != leading[i])
                fail(number, "field " + std::to_string(i + 1) + " should read " +
                                 shown(leading[i]) + ", found " + shown(cells[i]));
        }
        for (std::int64_t c = 0; c < conditions; ++c) {
            const std::int64_t level = c / runs[variable] % levels[variable] + 1;
            const std::string expected =
                numbered(prefix, static_cast<std::int64_t>(variable + 1), level);
            const std::string_view actual = cells[leading.size() + static_cast<std::size_t>(c)];
            if (actual != expected)
                fail(number, "condition " + std::to_string(c + 1) + " should read " +
                                 shown(expected) + " in the key, found " + shown(actual));
        }
    }

    // A participant's order of `conditions` conditions from field `from`; repeats named.
    void checkOrder(std::size_t number, const std::vector<std::string_view>& cells,
                    std::size_t from, std::int64_t conditions, std::vector<std::int64_t>& order)
    {
        order.assign(static_cast<std::size_t>(conditions), 0);
        if (m_seen.size() < static_cast<std::size_t>(conditions + 1))
            m_seen.assign(static_cast<std::size_t>(conditions + 1), 0);
        ++m_stamp;
        for (std::int64_t j = 0; j < conditions; ++j) {
            const std::size_t field = from + static_cast<std::size_t>(j);
            const std::int64_t c =
                numberIn(number, field, cells[field], 1, conditions, "condition");
            if (m_seen[static_cast<std::size_t>(c)] == m_stamp)
                fail(number, "condition " + std::to_string(c) +
                                 " appears twice in the order: it is not a permutation of 1 "
                                 "to " +
                                 std::to_string(conditions));
            m_seen[static_cast<std::size_t>(c)] = m_stamp;
            order[static_cast<std::size_t>(j)] = c;
        }
    }

    // Participants must be numbered 1, 2, 3 and so on without a gap, so a line lost, doubled or
    // moved shows up at the first number that is off.
    void checkNumbering(std::size_t number, std::string_view field, std::int64_t expected) const
    {
        const auto value = parseNumber(field);
        if (!value || *value != expected)
            fail(number, "participant number " + std::to_string(expected) + " expected, found " +
                             shown(field));
    }

    void checkEqualGroups(const std::vector<std::int64_t>& counts,
                          const std::vector<std::int64_t>& levels, const char* prefix,
                          const char* groupName)
    {
        const auto runs = runLengths(levels);
        auto describe = [&](std::size_t c) {
            std::string text;
            for (std::size_t v = 0; v < levels.size(); ++v) {
                text += v ? ", " : "";
                text += numbered(prefix, static_cast<std::int64_t>(v + 1),
                                 static_cast<std::int64_t>(c) / runs[v] % levels[v] + 1);
            }
            return text;
        };
        for (std::size_t c = 1; c < counts.size(); ++c) {
            if (counts[c] != counts[0])
                fail(0, std::string("the ") + groupName + " are not of equal size: " + describe(0) +
                            " has " + std::to_string(counts[0]) + ", " + describe(c) + " has " +
                            std::to_string(counts[c]) + " participants");
        }
        m_summary.push_back(std::to_string(counts.size()) + " " + groupName + " of " +
                            std::to_string(counts[0]) + " participants each");
    }

    void checkBetween()
    {
        const std::size_t k = m_titleLevels.size();
        checkTitleLevels(0, k);
        std::vector<std::pair<const char*, std::int64_t>> variables;
        std::string header = "SS";
        for (std::size_t v = 0; v < k; ++v) {
            variables.emplace_back("V", m_titleLevels[v]);
            header += ",\t" + numbered("V", static_cast<std::int64_t>(v + 1), m_titleLevels[v]);
        }
        const std::size_t headerLine = checkHead(variables);
        fields(headerLine);
        expectLine(headerLine, header, "the column header");

        const auto runs = runLengths(m_titleLevels);
        std::vector<std::int64_t> counts(static_cast<std::size_t>(product(m_titleLevels)));
        const std::size_t participants = dataLines(headerLine + 1);
        for (std::size_t q = 0; q < participants; ++q) {
            const std::size_t number = headerLine + 1 + q;
            const auto cells = fieldsCounted(number, k + 1, "the participant line");
            checkNumbering(number, cells[0], static_cast<std::int64_t>(q + 1));
            std::int64_t condition = 0;
            for (std::size_t v = 0; v < k; ++v) {
                const std::int64_t level =
                    numberIn(number, v + 1, cells[v + 1], 1, m_titleLevels[v], "the level");
                condition += (level - 1) * runs[v];
            }
            ++counts[static_cast<std::size_t>(condition)];
        }
        m_summary.push_back(std::to_string(participants) + " participants, numbered 1 to " +
                            std::to_string(participants));
        checkEqualGroups(counts, m_titleLevels, "V", "conditions");
    }

    void checkWithin()
    {
        const std::size_t k = m_titleLevels.size();
        checkTitleLevels(0, k);
        std::vector<std::pair<const char*, std::int64_t>> variables;
        for (std::size_t v = 0; v < k; ++v)
            variables.emplace_back("V", m_titleLevels[v]);
        std::size_t number = checkHead(variables);
        for (std::size_t v = 0; v < k; ++v, ++number)
            checkKeyLine(number, {v + 1 == k ? "SS" : "-"}, "V", v, m_titleLevels);

        const std::int64_t conditions = product(m_titleLevels);
        const std::size_t participants = dataLines(number);
        const std::int64_t rows =
            m_orders == Orders::Random
                ? 0
                : RowsForCompleteCounterbalancing(m_orders == Orders::Latin
                                                      ? CounterbalancingMethod::Latin
                                                      : CounterbalancingMethod::Balanced,
                                                  conditions);
        const int limit = rows ? static_cast<int>(rows / conditions) : 0;
        std::optional<PairFlags> positions;
        std::optional<PairFlags> carryOver;
        if (rows)
            positions.emplace(conditions);
        if (m_orders == Orders::Balanced)
            carryOver.emplace(conditions);

        std::vector<std::int64_t> order;
        for (std::size_t p = 0; p < participants; ++p, ++number) {
            const auto cells = fieldsCounted(number, static_cast<std::size_t>(conditions) + 1,
                                             "the participant line");
            checkNumbering(number, cells[0], static_cast<std::int64_t>(p + 1));
            checkOrder(number, cells, 1, conditions, order);
            if (!rows)
                continue;
            const auto inBlock = static_cast<std::int64_t>(p) % rows;
            if (inBlock == 0) {
                positions->clear();
                if (carryOver)
                    carryOver->clear();
            }
            const std::string block = "participants " + std::to_string(p - inBlock + 1) + " to " +
                                      std::to_string(p - inBlock + rows);
            for (std::int64_t j = 0; j < conditions; ++j) {
                const std::int64_t c = order[static_cast<std::size_t>(j)];
                if (!positions->add(j * conditions + c - 1, limit))
                    fail(number, "condition " + std::to_string(c) + " takes position " +
                                     std::to_string(j + 1) + " more than " + times(limit) +
                                     " among " + block);
                if (carryOver && j > 0) {
                    const std::int64_t before = order[static_cast<std::size_t>(j - 1)];
                    if (!carryOver->add((before - 1) * conditions + c - 1, limit))
                        fail(number, "condition " + std::to_string(c) + " follows condition " +
                                         std::to_string(before) + " more than " + times(limit) +
                                         " among " + block);
                }
            }
        }
        m_summary.push_back(std::to_string(participants) + " participants, numbered 1 to " +
                            std::to_string(participants));
        m_summary.push_back("every order is a permutation of the " + std::to_string(conditions) +
                            " conditions: each condition appears " + times(1) +
                            " per participant, " + std::to_string(participants) + " times in all");
        if (!rows)
            return;
        const auto complete = static_cast<std::int64_t>(participants) / rows;
        const auto rest = static_cast<std::int64_t>(participants) % rows;
        const std::string carry = m_orders == Orders::Balanced
                                      ? " and immediately follows every other " + times(limit)
                                      : "";
        if (complete > 0)
            m_summary.push_back("every condition takes every position " + times(limit) + carry +
                                (complete == 1 ? std::string(" in the one complete block of ")
                                               : " in each of the " + std::to_string(complete) +
                                                     " complete blocks of ") +
                                std::to_string(rows) + " participants");
        if (rest > 0)
            m_summary.push_back("not completely counterbalanced: " +
                                (rest == 1 ? std::string("the last participant fills 1")
                                           : "the last " + std::to_string(rest) +
                                                 " participants fill " + std::to_string(rest)) +
                                " of the " + std::to_string(rows) +
                                " rows of a block, no condition taking a position" +
                                (m_orders == Orders::Balanced ? " or following another" : "") +
                                " more than " + times(limit) +
                                " among them; complete counterbalancing takes a multiple of " +
                                std::to_string(rows) + " participants");
    }

    void checkSplitPlot()
    {
        // The legend says where the between variables end and the within ones begin.
        std::size_t between = 0;
        while (3 + between < m_lines.size() && m_lines[3 + between].substr(0, 2) == "BV")
            ++between;
        const std::size_t within = m_titleLevels.size() - between;
        if (between == 0)
            fail(4, "the legend of BV1 expected, found " + shown(line(4)));
        if (within == 0)
            fail(4 + between - 1, "the title names no within-subject variable");
        checkTitleLevels(0, between);
        checkTitleLevels(between, within);
        const std::vector<std::int64_t> betweenLevels(
            m_titleLevels.begin(), m_titleLevels.begin() + static_cast<std::ptrdiff_t>(between));
        const std::vector<std::int64_t> withinLevels(
            m_titleLevels.begin() + static_cast<std::ptrdiff_t>(between), m_titleLevels.end());
        std::vector<std::pair<const char*, std::int64_t>> variables;
        for (const auto l : betweenLevels)
            variables.emplace_back("BV", l);
        for (const auto l : withinLevels)
            variables.emplace_back("WV", l);
        std::size_t number = checkHead(variables);

        std::vector<std::string> dashes(between + 1, "-");
        for (std::size_t v = 0; v + 1 < within; ++v, ++number)
            checkKeyLine(number, dashes, "WV", v, withinLevels);
        std::vector<std::string> header{"SS"};
        for (std::size_t x = 0; x < between; ++x)
            header.push_back(numbered("BV", static_cast<std::int64_t>(x + 1), betweenLevels[x]));
        checkKeyLine(number, header, "WV", within - 1, withinLevels);
        ++number;

        const std::int64_t conditions = product(withinLevels);
        const auto runs = runLengths(betweenLevels);
        std::vector<std::int64_t> counts(static_cast<std::size_t>(product(betweenLevels)));
        const std::size_t participants = dataLines(number);
        std::vector<std::int64_t> order;
        for (std::size_t p = 0; p < participants; ++p, ++number) {
            const auto cells = fieldsCounted(
                number, 1 + between + static_cast<std::size_t>(conditions), "the participant line");
            checkNumbering(number, cells[0], static_cast<std::int64_t>(p + 1));
            std::int64_t group = 0;
            for (std::size_t x = 0; x < between; ++x)
                group +=
                    (numberIn(number, x + 1, cells[x + 1], 1, betweenLevels[x], "the level") - 1) *
                    runs[x];
            ++counts[static_cast<std::size_t>(group)];
            checkOrder(number, cells, 1 + between, conditions, order);
        }
        m_summary.push_back(std::to_string(participants) + " participants, numbered 1 to " +
                            std::to_string(participants));
        checkEqualGroups(counts, betweenLevels, "BV", "between-subject groups");
        m_summary.push_back("every order is a permutation of the " + std::to_string(conditions) +
                            " within-subject conditions");
    }

    void checkLatinSquare()
    {
        const std::int64_t n = m_size;
        if (n < 2 || n > 500)
            fail(1, "a Latin square has order 2 to 500, not " + std::to_string(n));
        const std::int64_t rows = m_square == Square::Balanced && n % 2 == 1 ? 2 * n : n;
        if (m_rows != rows)
            fail(1, "the title gives " + std::to_string(m_rows) + " rows; a " +
                        (m_square == Square::Balanced ? "balanced " : "") + "square of order " +
                        std::to_string(n) + " has " + std::to_string(rows));
        expectLine(2, "", "an empty line after the title");
        if (m_lines.size() < static_cast<std::size_t>(rows) + 2)
            fail(m_lines.size(), "the square has " + std::to_string(m_lines.size() - 2) +
                                     " rows, " + std::to_string(rows) + " expected");
        if (m_lines.size() > static_cast<std::size_t>(rows) + 2)
            fail(static_cast<std::size_t>(rows) + 3,
                 "the square has more than its " + std::to_string(rows) + " rows");

        const bool letters = !m_lines[2].empty() && m_lines[2][0] >= 'A' && m_lines[2][0] <= 'Z';
        if (letters && n > 26)
            fail(3, "a square of order " + std::to_string(n) + " is written in numbers");
        const int limit = static_cast<int>(rows / n);
        PairFlags columns(n);
        PairFlags carryOver(n);
        std::vector<std::int64_t> row(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < rows; ++i) {
            const auto number = static_cast<std::size_t>(i) + 3;
            const auto cells = fieldsCounted(number, static_cast<std::size_t>(n), "the row");
            std::vector<bool> seen(static_cast<std::size_t>(n));
            for (std::int64_t j = 0; j < n; ++j) {
                const std::string_view cell = cells[static_cast<std::size_t>(j)];
                std::int64_t symbol = 0;
                if (letters) {
                    if (cell.size() != 1 || cell[0] < 'A' || cell[0] >= 'A' + n)
                        fail(number, "field " + std::to_string(j + 1) + ", " + shown(cell) +
                                         ", is not one of the letters A to " +
                                         std::string(1, static_cast<char>('A' + n - 1)));
                    symbol = cell[0] - 'A';
                } else {
                    symbol =
                        numberIn(number, static_cast<std::size_t>(j), cell, 1, n, "the symbol") - 1;
                }
                const std::string name =
                    letters ? std::string(1, cell[0]) : std::to_string(symbol + 1);
                if (seen[static_cast<std::size_t>(symbol)])
                    fail(number,
                         "symbol " + name + " appears twice in the row: it is not a permutation");
                seen[static_cast<std::size_t>(symbol)] = true;
                if (!columns.add(j * n + symbol, limit))
                    fail(number, "symbol " + name + " appears more than " + times(limit) +
                                     " in column " + std::to_string(j + 1));
                if (m_square == Square::Balanced && j > 0 &&
                    !carryOver.add(row[static_cast<std::size_t>(j - 1)] * n + symbol, limit))
                    fail(number, "symbol " + name + " follows the symbol before it more than " +
                                     times(limit) + ": the carry-over is not balanced");
                row[static_cast<std::size_t>(j)] = symbol;
            }
        }
        m_summary.push_back(std::to_string(rows) + " rows of " + std::to_string(n) +
                            " symbols, in " + (letters ? "letters" : "numbers"));
        m_summary.push_back("every row holds each symbol once; every column holds each symbol " +
                            times(limit) + "; each symbol appears " + std::to_string(rows) +
                            " times in all");
        if (m_square == Square::Balanced)
            m_summary.push_back("every symbol immediately follows every other " + times(limit));
    }

    std::vector<std::string_view> m_lines;
    std::vector<std::int64_t> m_titleLevels;
    Orders m_orders = Orders::Random;
    Square m_square = Square::Cyclic;
    std::int64_t m_rows = 0;
    std::int64_t m_size = 0;
    std::vector<std::string> m_summary;
    std::vector<std::uint32_t> m_seen;
    std::uint32_t m_stamp = 0;
};

} // namespace

// Gives text that ends with a line break for all three verdicts. When the design holds, the
// summary follows the title, one indented line per statement.
std::string ListingCheckResult::report() const
{
    switch (verdict) {
    case Verdict::NotAListing:
        return "not a Vexmo listing: the first line is no title of a design\n";
    case Verdict::Fault:
        // A fault line of 0 means the fault belongs to the design as a whole, and the words "line
        // N" are then left out.
        return title + ": " + (faultLine ? "line " + std::to_string(faultLine) + ": " : "") +
               fault + "\n";
    case Verdict::Holds:
        break;
    }
    std::string text = title + ": a " + kindName + "\n";
    for (const auto& line : summary)
        text += "  " + line + "\n";
    return text;
}

// The text is only viewed while the call runs; the title and the variable names in the result are
// copies. When the verdict is Holds, the result also carries the design read from the text.
ListingCheckResult CheckListing(std::string_view text)
{
    return Checker(text).run();
}

} // namespace vexmo
