#pragma once

#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPrinter>

namespace vexmo::test {

// How many lines of `font` a text area `inches` high holds on paper, spaced as the
// printer's own font spaces them (the screen's spacing may differ).
inline int linesPerPage(const QFont& font, const QPrinter& printer, double inches)
{
    const double spacing = QFontMetricsF(font, &printer).lineSpacing();
    return int(std::floor(inches * printer.resolution() / spacing + 1e-9));
}

} // namespace vexmo::test
