#pragma once

#include <string>
#include <string_view>

namespace vexmo {

class Figure;

// The figure as an <svg> element to place inline in an HTML page: drawn by cairo's SVG
// surface, then given what that surface cannot write. Its ids (glyphs, gradients, images)
// get `idPrefix`, since every cairo SVG names them alike and inline SVGs share one
// id space, where a second figure would otherwise borrow the first one's glyphs. A <title>
// with the figure's description comes first, and the titled regions follow the drawing
// as transparent rectangles, each with its own <title>.
std::string RenderSvg(const Figure& figure, std::string_view idPrefix);

// Text made safe for XML character data and attribute values.
std::string EscapeXml(std::string_view text);

} // namespace vexmo
