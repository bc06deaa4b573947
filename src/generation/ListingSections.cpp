// Pieces that several generators share: the slot assignment of between-subject
// levels, and the sections of the listings they write alike.
#include "design/DesignParameters.h"
#include "generation/GenerationContext.h"
#include "generation/ListingFile.h"
#include "platform/Yield.h"

namespace vexmo {

// Fills DesignMatrix one column per variable, the first variable changing slowest. `conditions`
// must be the product of the levels, and RandomOrder needs NumberOfParticipants * conditions
// zero-based rows, since each block covers one full set of combinations. With levels {2, 3} and 6
// conditions, the first variable has runs of 3 and one repeat, giving 1 1 1 2 2 2; the second has
// runs of 1 and two repeats, giving 1 2 3 1 2 3.
void AssignBetweenLevels(DesignParameters& p, Yield& yield, const std::vector<int>& levels,
                         int count, std::int64_t conditions)
{
    // Slot s carries combination s mod `conditions`; participant RandomOrder(s) + 1
    // receives it. Variable v's levels run in blocks of LevelRun slots.
    p.LevelSpan = conditions;
    for (int v = 0; v < count; ++v) {
        const int levelCount = levels[v];
        // Every variable walks the same slots from 0, so one slot's levels all land in the same
        // participant's row and the combination stays whole.
        p.SlotIndex = 0;
        p.LevelRun = p.LevelSpan / levelCount;
        const std::int64_t repeats = (conditions / levelCount) / p.LevelRun;
        for (int block = 0; block < p.NumberOfParticipants; ++block) {
            for (std::int64_t k = 0; k < repeats; ++k) {
                for (int m = 1; m <= levelCount; ++m) {
                    for (std::int64_t r = 0; r < p.LevelRun; ++r) {
                        const auto row = static_cast<std::size_t>(p.RandomOrder[p.SlotIndex]);
                        p.DesignMatrix(row, static_cast<std::size_t>(v)) =
                            static_cast<std::uint16_t>(m);
                        ++p.SlotIndex;
                        yield();
                    }
                    yield();
                }
                yield();
            }
            yield();
        }
        // The next variable splits this one's run, which nests its levels inside each level of
        // this one.
        p.LevelSpan = p.LevelRun;
        yield.setProgress(static_cast<std::uint64_t>(v + 1), static_cast<std::uint64_t>(count));
        yield();
    }
}

void WriteWithinSubjectsHead(DesignParameters& p, Yield& yield, ListingFileWriter& out)
{
    out.writeLine("");
    out.writeLine("SS = Participant Number");
    for (int v = 0; v < p.NumberOfVariables; ++v)
        out.writeLine(LegendLine(p.VariableLabels[v], p.VariableLevels[v]));
    out.writeLine("");
    // The key: one line per variable, column j naming the levels of condition j.
    // The last key line doubles as the column header.
    const std::size_t conditions = p.ConditionLevels.columns();
    for (int v = 0; v < p.NumberOfVariables; ++v) {
        // For the second of two variables with levels 1 2 1 2 the line reads SS, V2(1), V2(2),
        // V2(1), V2(2), with a TAB after each comma.
        p.OutputLine = v == p.NumberOfVariables - 1 ? "SS,\t" : "-,\t";
        const std::uint16_t* levels = p.ConditionLevels.row(static_cast<std::size_t>(v));
        for (std::size_t c = 0; c < conditions; ++c) {
            p.OutputLine += 'V';
            appendNumber(p.OutputLine, v + 1);
            p.OutputLine += '(';
            appendNumber(p.OutputLine, levels[c]);
            p.OutputLine += ')';
            if (c + 1 < conditions)
                p.OutputLine += kSeparator;
            yield();
        }
        out.writeLine(p.OutputLine);
        yield();
    }
    p.OutputLine.clear();
}

// Cells are printed as they stand, so they must already count from 1: a first row of 2 1 3 becomes
// 1, 2, 1, 3, led by its row number.
void WriteNumberedRows(DesignParameters& p, Yield& yield, ListingFileWriter& out,
                       const CellMatrix& rows)
{
    const std::size_t columns = rows.columns();
    // A 16-bit cell takes at most 5 digits plus the 2-character separator, hence 7 per column; the
    // 8 is room for the row number.
    p.OutputLine.reserve(columns * 7 + 8);
    for (std::size_t i = 0; i < rows.rows(); ++i) {
        p.OutputLine.clear();
        appendNumber(p.OutputLine, static_cast<std::int64_t>(i + 1));
        const std::uint16_t* cells = rows.row(i);
        for (std::size_t j = 0; j < columns; ++j) {
            p.OutputLine += kSeparator;
            appendNumber(p.OutputLine, cells[j]);
            yield();
        }
        out.writeLine(p.OutputLine);
        yield.setProgress(i + 1, rows.rows());
        yield();
    }
    p.OutputLine.clear();
}

// Unlike the numbered rows, cells here count from 0 and no row number is written: 0 2 1 becomes A,
// C, B or 1, 3, 2.
void WriteLatinSquareRows(DesignParameters& p, Yield& yield, ListingFileWriter& out,
                          const CellMatrix& square)
{
    const bool letters = p.LatinSquareFormat == 0;
    for (std::size_t i = 0; i < square.rows(); ++i) {
        p.OutputLine.clear();
        const std::uint16_t* cells = square.row(i);
        for (std::size_t j = 0; j < square.columns(); ++j) {
            if (j > 0)
                p.OutputLine += kSeparator;
            if (letters)
                p.OutputLine += static_cast<char>('A' + cells[j]);
            else
                appendNumber(p.OutputLine, cells[j] + 1);
            yield();
        }
        out.writeLine(p.OutputLine);
        yield.setProgress(i + 1, square.rows());
        yield();
    }
    // OutputLine belongs to the shared parameters, so it is left empty for whoever builds the next
    // line.
    p.OutputLine.clear();
}

} // namespace vexmo
