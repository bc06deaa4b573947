/*
 * Draws binned counts as a grid of coloured cells, with axis numbers, titles and a colour scale
 * beside it. The constructor fixes the cell size, the centre (the overall mean) and the half-width
 * of the scale; the other methods only read them. draw() turns a bin's mean into a colour through
 * deviation(), and the scale is laid out from the same centre and half-width, so cells and scale
 * agree. width() and height() rest on the same margins as draw(), so a changed margin has to fit
 * all three.
 */
#include "report/HeatMapFigure.h"

#include <algorithm>
#include <cmath>

#include "report/Colours.h"
#include "report/Drawing.h"

namespace vexmo {

namespace {

constexpr double kGridSide = 340.0; // the longer side of the grid
constexpr double kLargestCell = 40.0;
constexpr double kLeft = 58.0; // vertical axis title and labels
constexpr double kTop = 8.0;
constexpr double kBelow = 40.0; // horizontal axis labels and title
constexpr double kScaleGap = 18.0;
constexpr double kScaleBar = 12.0;
constexpr double kScaleLabels = 78.0;

std::string rangeText(const BinnedCounts::Range& range)
{
    // Ranges count from 0 and include both ends, while readers see numbers from 1: first 0 and
    // last 97 become "1–98", and a range of one bin gives a single number.
    if (range.first == range.last)
        return std::to_string(range.first + 1);
    return std::to_string(range.first + 1) + "\u2013" + std::to_string(range.last + 1);
}

std::string lowerFirst(std::string s)
{
    // Only an ASCII capital is changed, so an empty string or one that starts with a multi-byte
    // character comes back as it was.
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z')
        s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

} // namespace

HeatMapFigure::HeatMapFigure(BinnedCounts counts, Axis rows, Axis columns, std::string scaleTitle)
    : m_counts(std::move(counts)), m_rows(std::move(rows)), m_columns(std::move(columns)),
      m_scaleTitle(std::move(scaleTitle))
{
    const auto longer = static_cast<double>(std::max(m_counts.rowBins(), m_counts.columnBins()));
    // The longer side decides, so cells stay square and the grid fits in 340: 20 bins give cells
    // of 17, while 5 bins would give 68 and are held at 40.
    m_cell = std::min(kLargestCell, kGridSide / longer);
    m_centre = m_counts.overallMean();
    m_halfWidth = 0.0;
    // The half-width is the largest distance of a bin's mean from the centre. Bins without a
    // possible cell are left out, as they have no mean to compare.
    for (std::int64_t r = 0; r < m_counts.rowBins(); ++r)
        for (std::int64_t c = 0; c < m_counts.columnBins(); ++c)
            if (m_counts.cells(r, c) > 0)
                m_halfWidth = std::max(m_halfWidth, std::abs(m_counts.mean(r, c) - m_centre));
    // A flat map still gets a scale with some width, drawn in the centre colour.
    m_flat = m_halfWidth < 1e-9;
    // deviation() and the scale divide by the half-width, so it must not stay at 0. A centre of 12
    // gives 1.2; a centre of 10 or less gives 1.
    if (m_flat)
        m_halfWidth = std::max(1.0, m_centre * 0.1);
}

double HeatMapFigure::gridLeft() const
{
    return kLeft;
}

double HeatMapFigure::gridTop() const
{
    return kTop;
}

double HeatMapFigure::width() const
{
    return kLeft + m_cell * static_cast<double>(m_counts.columnBins()) + kScaleGap + kScaleBar +
           kScaleLabels;
}

double HeatMapFigure::height() const
{
    // The colour scale is at least 120 high even beside a lower grid, and draw() uses the same
    // minimum.
    return kTop + std::max(m_cell * static_cast<double>(m_counts.rowBins()), 120.0) + kBelow;
}

double HeatMapFigure::deviation(double mean) const
{
    // With a centre of 10 and a half-width of 4, a mean of 8 gives -0.5. The clamp keeps rounding,
    // or a mean from outside the map, within the range of the colours.
    return std::clamp((mean - m_centre) / m_halfWidth, -1.0, 1.0);
}

std::string HeatMapFigure::description() const
{
    std::string text = "Heat map of " + lowerFirst(m_rows.plural) + " (rows) by " +
                       lowerFirst(m_columns.plural) + " (columns)";
    if (m_counts.binned())
        text += ", " + std::to_string(m_counts.rows()) + " x " +
                std::to_string(m_counts.columns()) + " gathered into " +
                std::to_string(m_counts.rowBins()) + " x " + std::to_string(m_counts.columnBins()) +
                " cells";
    return text + "; an even count is " + FormatNumber(m_centre) + " per cell.";
}

std::string HeatMapFigure::cellTitle(std::int64_t rowBin, std::int64_t columnBin) const
{
    const BinnedCounts::Range rows = m_counts.rowRange(rowBin);
    const BinnedCounts::Range columns = m_counts.columnRange(columnBin);
    const bool singleRow = rows.first == rows.last;
    const bool singleColumn = columns.first == columns.last;
    std::string title = (singleRow ? m_rows.singular : m_rows.plural) + " " + rangeText(rows) +
                        ", " + lowerFirst(singleColumn ? m_columns.singular : m_columns.plural) +
                        " " + rangeText(columns) + ": ";
    const std::int64_t cells = m_counts.cells(rowBin, columnBin);
    // Returning here keeps the mean of a bin with no possible cell from being asked for.
    if (cells == 0)
        return title + "cannot occur";
    title += FormatCount(m_counts.sum(rowBin, columnBin));
    // With a single cell in the bin the sum is already its count, so a mean would only repeat it.
    if (cells > 1)
        title += " (mean " + FormatNumber(m_counts.mean(rowBin, columnBin)) + " per cell)";
    return title;
}

void HeatMapFigure::draw(cairo_t* cr, std::vector<FigureRegion>* regions) const
{
    const std::int64_t rowBins = m_counts.rowBins();
    const std::int64_t columnBins = m_counts.columnBins();
    const double gridWidth = m_cell * static_cast<double>(columnBins);
    const double gridHeight = m_cell * static_cast<double>(rowBins);

    // The save and restore confine the missing antialiasing to the cells; the frame and the text
    // are drawn with the caller's setting.
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE); // no hairline seams between cells
    for (std::int64_t r = 0; r < rowBins; ++r) {
        for (std::int64_t c = 0; c < columnBins; ++c) {
            const double x = kLeft + m_cell * static_cast<double>(c);
            const double y = kTop + m_cell * static_cast<double>(r);
            // A pair that cannot occur gets a colour of its own, so that it is not read as a count
            // of 0.
            const bool possible = m_counts.cells(r, c) > 0;
            UseColour(cr, possible ? DivergingColour(deviation(m_counts.mean(r, c)))
                                   : ImpossibleCellColour());
            cairo_rectangle(cr, x, y, m_cell, m_cell);
            cairo_fill(cr);
            if (regions)
                regions->push_back({x, y, m_cell, m_cell, cellTitle(r, c)});
        }
    }
    cairo_restore(cr);

    // The frame comes after the cells, which would otherwise cover the inner half of its line.
    cairo_set_line_width(cr, 0.6);
    UseColour(cr, {0.3, 0.3, 0.3});
    cairo_rectangle(cr, kLeft, kTop, gridWidth, gridHeight);
    cairo_stroke(cr);

    // Axis labels at the numbers the ticks name, placed where that row or column lies.
    UseFont(cr, FontRole::Small);
    UseColour(cr, {0, 0, 0});
    // The step is the height of one original row, not of one bin: 100 rows in a grid 340 high are
    // 3.4 apart, so the label 50 sits 168.3 below the grid's top.
    const double rowStep = gridHeight / static_cast<double>(m_counts.rows());
    for (std::int64_t t :
         AxisTicks(1, m_counts.rows(), std::max(2, static_cast<int>(gridHeight / 16.0)))) {
        const double y = kTop + (static_cast<double>(t) - 0.5) * rowStep;
        DrawText(cr, kLeft - 4.0, y + 3.0, std::to_string(t), Align::Right);
    }
    // Column numbers lie side by side and need more room than stacked row numbers, hence 28 units
    // for a label here against 16 above.
    const double columnStep = gridWidth / static_cast<double>(m_counts.columns());
    for (std::int64_t t :
         AxisTicks(1, m_counts.columns(), std::max(2, static_cast<int>(gridWidth / 28.0)))) {
        const double x = kLeft + (static_cast<double>(t) - 0.5) * columnStep;
        DrawText(cr, x, kTop + gridHeight + 11.0, std::to_string(t), Align::Centre);
    }
    UseFont(cr, FontRole::Body);
    DrawText(cr, kLeft + gridWidth / 2.0, kTop + gridHeight + 28.0, m_columns.singular,
             Align::Centre);
    DrawVerticalText(cr, 14.0, kTop + gridHeight / 2.0, m_rows.singular);

    // The colour scale: the even count in the middle, the extremes at the ends; counts
    // are never negative, so the bar stops at 0 where 0 lies inside the scale.
    const double scaleX = kLeft + gridWidth + kScaleGap;
    const double scaleHeight = std::max(gridHeight, 120.0);
    const double scaleMiddle = kTop + scaleHeight / 2.0;
    // The centre lies at the middle and centre plus half-width at the top. With a centre of 10, a
    // half-width of 4 and a height of 340, the value 12 lies 85 above the middle.
    auto scaleY = [&](double value) {
        return scaleMiddle - scaleHeight / 2.0 * (value - m_centre) / m_halfWidth;
    };
    // A mean above twice the centre makes the half-width larger than the centre. A centre of 2 and
    // a half-width of 5 would start at -3, so the bar is cut at 0.
    const double low = std::max(0.0, m_centre - m_halfWidth);
    const double high = m_centre + m_halfWidth;
    // The gradient spans the full scale, bottom to top, even where the bar is cut short; tying it
    // to the bar's length would shift the colours away from those of the cells.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, kTop + scaleHeight, 0.0, kTop);
    for (int i = 0; i <= 10; ++i) {
        const Rgb colour = DivergingColour(-1.0 + 0.2 * i);
        cairo_pattern_add_color_stop_rgb(gradient, i / 10.0, colour.red, colour.green, colour.blue);
    }
    cairo_set_source(cr, gradient);
    cairo_rectangle(cr, scaleX, kTop, kScaleBar, scaleY(low) - kTop);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    UseColour(cr, {0.3, 0.3, 0.3});
    cairo_rectangle(cr, scaleX, kTop, kScaleBar, scaleY(low) - kTop);
    cairo_stroke(cr);

    UseFont(cr, FontRole::Small);
    UseColour(cr, {0, 0, 0});
    const double labelX = scaleX + kScaleBar + 4.0;
    if (m_flat) {
        DrawText(cr, labelX, scaleMiddle + 3.0, "every cell " + FormatNumber(m_centre));
    } else {
        DrawText(cr, labelX, kTop + 6.0, FormatNumber(high));
        DrawText(cr, labelX, scaleMiddle + 3.0, FormatNumber(m_centre) + " even");
        DrawText(cr, labelX, scaleY(low), FormatNumber(low));
    }
    DrawVerticalText(cr, labelX + 60.0, kTop + scaleHeight / 2.0, m_scaleTitle);
}

} // namespace vexmo
