// The listing: the plain-text view of a generated design that the output window
// shows, saves and prints.
#include "design/DesignParameters.h"
#include "generation/DesignWriters.h"
#include "generation/GeneratedDesign.h"
#include "generation/ListingFile.h"
#include "platform/Yield.h"

namespace vexmo {

namespace {

class ListingWriter
{
public:
    ListingWriter(const GeneratedDesign& design, TextSink& out, Yield& yield)
        : m_design(design), m_p(design.parameters), m_out(out), m_yield(yield)
    {}

    void write()
    {
        line(m_design.title);
        switch (m_p.DesignType) {
        case DesignKind::BetweenSubjects:
            legend();
            betweenHeader();
            participantRows();
            break;
        case DesignKind::WithinSubjects:
            legend();
            conditionKey(m_p.Variables, "V", 0);
            participantRows();
            break;
        case DesignKind::SplitPlot:
            legend();
            conditionKey(m_p.WithinVariables, "WV", m_p.BetweenVariables.size());
            participantRows();
            break;
        case DesignKind::LatinSquare:
            line("");
            squareRows();
            break;
        }
    }

private:
    void line(std::string_view text)
    {
        m_line.assign(text);
        endLine();
    }

    void endLine()
    {
        m_line += kLineEnd;
        m_out.write(m_line);
        m_line.clear();
    }

    void cell(const char* prefix, std::size_t variable, int value)
    {
        m_line += prefix;
        appendNumber(m_line, static_cast<std::int64_t>(variable));
        m_line += '(';
        appendNumber(m_line, value);
        m_line += ')';
    }

    // Blank, the participant legend, one line per variable, blank.
    void legend()
    {
        line("");
        line("SS = Participant Number");
        legendLines(m_p.GroupVariables(), GroupVariablePrefix(m_p.DesignType));
        legendLines(m_p.ConditionVariables(), ConditionVariablePrefix(m_p.DesignType));
        line("");
    }

    void legendLines(const std::vector<DesignVariable>& variables, const char* prefix)
    {
        for (std::size_t v = 0; v < variables.size(); ++v) {
            m_line = VariableLabel(prefix, static_cast<int>(v + 1), variables[v].name);
            m_line += " (";
            appendNumber(m_line, variables[v].levels);
            m_line += " Levels)";
            endLine();
        }
    }

    // "SS", then each variable's number and level count.
    void betweenHeader()
    {
        m_line = "SS";
        for (std::size_t v = 0; v < m_p.Variables.size(); ++v) {
            m_line += kSeparator;
            cell("V", v + 1, m_p.Variables[v].levels);
            m_yield();
        }
        endLine();
    }

    // One line per condition variable, column c + 1 naming its level in condition
    // c + 1. All but the last line start with "-" for the participant column and
    // each group column; the last doubles as the column header.
    void conditionKey(const std::vector<DesignVariable>& variables, const char* prefix,
                      std::size_t groupColumns)
    {
        const CellMatrix& levels = m_design.conditionLevels;
        for (std::size_t v = 0; v < variables.size(); ++v) {
            const bool header = v + 1 == variables.size();
            if (header) {
                m_line = "SS";
                for (std::size_t x = 0; x < groupColumns; ++x) {
                    m_line += kSeparator;
                    cell("BV", x + 1, m_p.BetweenVariables[x].levels);
                    m_yield();
                }
            } else {
                m_line = "-";
                for (std::size_t x = 0; x < groupColumns; ++x) {
                    m_line += kSeparator;
                    m_line += '-';
                    m_yield();
                }
            }
            const std::uint16_t* row = levels.row(v);
            for (std::size_t c = 0; c < levels.columns(); ++c) {
                m_line += kSeparator;
                cell(prefix, v + 1, row[c]);
                m_yield();
            }
            endLine();
            m_yield();
        }
    }

    // The participant's number, levels of the group variables, order of conditions.
    void participantRows()
    {
        const CellMatrix& groups = m_design.groupLevels;
        const CellMatrix& orders = m_design.orders;
        const std::size_t rows = m_design.rowCount();
        m_line.reserve((groups.columns() + orders.columns()) * 7 + 8);
        for (std::size_t i = 0; i < rows; ++i) {
            appendNumber(m_line, static_cast<std::int64_t>(i + 1));
            if (!groups.empty()) {
                const std::uint16_t* levels = groups.row(i);
                for (std::size_t v = 0; v < groups.columns(); ++v) {
                    m_line += kSeparator;
                    appendNumber(m_line, levels[v]);
                    m_yield();
                }
            }
            if (!orders.empty()) {
                const std::uint16_t* order = orders.row(i);
                for (std::size_t j = 0; j < orders.columns(); ++j) {
                    m_line += kSeparator;
                    appendNumber(m_line, order[j]);
                    m_yield();
                }
            }
            endLine();
            m_yield.setProgress(i + 1, rows);
            m_yield();
        }
    }

    // The symbols of each row, in letters ("A" for 0) or numbers (1 for 0).
    void squareRows()
    {
        const CellMatrix& square = m_design.square;
        const bool letters = m_p.LatinSquareFormat == LatinSquareSymbols::Letters;
        for (std::size_t i = 0; i < square.rows(); ++i) {
            const std::uint16_t* cells = square.row(i);
            for (std::size_t j = 0; j < square.columns(); ++j) {
                if (j > 0)
                    m_line += kSeparator;
                if (letters)
                    m_line += static_cast<char>('A' + cells[j]);
                else
                    appendNumber(m_line, cells[j] + 1);
                m_yield();
            }
            endLine();
            m_yield.setProgress(i + 1, square.rows());
            m_yield();
        }
    }

    const GeneratedDesign& m_design;
    const DesignParameters& m_p;
    TextSink& m_out;
    Yield& m_yield;
    std::string m_line;
};

} // namespace

void WriteListing(const GeneratedDesign& design, TextSink& out, Yield& yield)
{
    ListingWriter(design, out, yield).write();
}

} // namespace vexmo
