#pragma once

#include <string>

#include "report/BinnedCounts.h"
#include "report/Figure.h"

namespace vexmo {

// How often each pair of an axis (condition x position, or condition x next condition)
// occurs, as a grid of coloured cells with the colour scale beside it. Cells are coloured
// by their count per cell against the even count, so a balanced design is one flat colour
// and an unbalanced one shows where it leans.
class HeatMapFigure final : public Figure
{
public:
    // What an axis counts: "Condition"/"Conditions", used in the labels and titles.
    struct Axis
    {
        std::string singular;
        std::string plural;
    };

    HeatMapFigure(BinnedCounts counts, Axis rows, Axis columns, std::string scaleTitle);

    double width() const override;
    double height() const override;
    std::string description() const override;
    void draw(cairo_t* cr, std::vector<FigureRegion>* regions) const override;

    const BinnedCounts& counts() const { return m_counts; }
    // The title of one cell: "Condition 3, position 5: 12" or, binned,
    // "Conditions 1-98, positions 99-196: 96040 (mean 10 per cell)".
    std::string cellTitle(std::int64_t rowBin, std::int64_t columnBin) const;
    // The deviation (-1 .. 1) a mean count is coloured by, and the half-width of the scale.
    double deviation(double mean) const;
    double scaleHalfWidth() const { return m_halfWidth; }
    // Every cell holds the even count.
    bool flat() const { return m_flat; }
    // Where the grid lies in the figure.
    double gridLeft() const;
    double gridTop() const;
    double cellSize() const { return m_cell; }

private:
    BinnedCounts m_counts;
    Axis m_rows;
    Axis m_columns;
    std::string m_scaleTitle;
    double m_cell;
    double m_centre;
    double m_halfWidth;
    bool m_flat;
};

} // namespace vexmo
