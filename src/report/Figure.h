#pragma once

#include <cairo.h>
#include <string>
#include <vector>

namespace vexmo {

// A part of a figure that carries a text of its own, such as a cell and its count;
// the SVG gives each one a <title>, which browsers show on hover and screen readers read.
struct FigureRegion
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    std::string title;
};

// A picture of a design drawn with cairo, in points, from its top left corner. The same
// drawing goes into the SVG of the HTML report, the PDF and (later) the desktop window.
class Figure
{
public:
    virtual ~Figure() = default;

    virtual double width() const = 0;
    virtual double height() const = 0;
    // One sentence saying what the picture shows, for readers who cannot see it.
    virtual std::string description() const = 0;
    // Draws the picture; when regions is given, also lists its titled regions.
    virtual void draw(cairo_t* cr, std::vector<FigureRegion>* regions) const = 0;
};

} // namespace vexmo
