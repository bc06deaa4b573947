/*
 * Draws a figure with cairo's SVG surface into a string and rebuilds the result as an element that
 * can sit inline in a page. RenderSvg keeps cairo's opening tag and body, adds the accessible
 * name, passes the body through renameIds and lays the titled regions on top. Cairo failures and
 * output without a complete svg element end in std::runtime_error.
 */
#include "report/SvgPicture.h"

#include <cairo-svg.h>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "report/Drawing.h"
#include "report/Figure.h"

namespace vexmo {

namespace {

// Receives the output in pieces as cairo writes it, so each call appends; the closure is the
// caller's string, which must outlive the surface.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Every id="X", xlink:href="#X" and url(#X) cairo wrote, X renamed to the prefix and a
// number counted in the order the names first appear. cairo numbers some of its names
// (surface12) through the whole process, so a picture would otherwise come out with
// other names after other pictures had been drawn.
std::string renameIds(const std::string& svg, std::string_view prefix)
{
    std::string out;
    out.reserve(svg.size() + svg.size() / 16);
    std::unordered_map<std::string, std::string> names;
    static constexpr std::string_view kMarkers[] = {"id=\"", "href=\"#", "url(#"};
    std::size_t i = 0;
    while (i < svg.size()) {
        std::size_t next = std::string::npos;
        std::size_t markerLength = 0;
        // Finds the nearest of the three markers. npos is the largest size_t, so a marker that
        // doesn't occur never passes the comparison.
        for (std::string_view marker : kMarkers) {
            const std::size_t at = svg.find(marker, i);
            if (at < next) {
                next = at;
                markerLength = marker.size();
            }
        }
        if (next == std::string::npos) {
            out.append(svg, i, std::string::npos);
            break;
        }
        const std::size_t nameStart = next + markerLength;
        // url(#X) ends at the parenthesis, the other two forms at the quote.
        const std::size_t nameEnd = svg.find_first_of("\")", nameStart);
        if (nameEnd == std::string::npos) {
            out.append(svg, i, std::string::npos);
            break;
        }
        out.append(svg, i, nameStart - i);
        // A repeated name finds its earlier entry, so definition and uses stay linked whichever
        // comes first. The size already counts the new entry: with prefix "fig1-", the first name
        // becomes fig1-1 and the second fig1-2.
        auto [name, added] =
            names.try_emplace(svg.substr(nameStart, nameEnd - nameStart), std::string());
        if (added)
            name->second = std::string(prefix) + std::to_string(names.size());
        out += name->second;
        i = nameEnd;
    }
    return out;
}

} // namespace

// Bytes above 0x7F in UTF-8 text pass through unchanged; the cast keeps them from looking
// negative, and so below 0x20, where char is signed.
std::string EscapeXml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // Control characters other than TAB, LF and CR cannot appear in XML at all.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
    }
    return out;
}

std::string RenderSvg(const Figure& figure, std::string_view idPrefix)
{
    std::string svg;
    std::vector<FigureRegion> regions;
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(appendTo, &svg, figure.width(), figure.height());
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PT);
    cairo_t* cr = cairo_create(surface);
    figure.draw(cr, &regions);
    // The status is read before cr is destroyed. Finishing the surface writes out the remaining
    // SVG, so svg is complete, and write errors are known, only after that.
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t finished = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (drawn != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(
            std::string("drawing the picture failed: ") +
            cairo_status_to_string(drawn != CAIRO_STATUS_SUCCESS ? drawn : finished));

    const std::size_t start = svg.find("<svg");
    const std::size_t openEnd = svg.find('>', start);
    const std::size_t close = svg.rfind("</svg>");
    if (start == std::string::npos || openEnd == std::string::npos || close == std::string::npos)
        throw std::runtime_error("drawing the picture failed: no SVG came out");

    std::string out;
    out.reserve(svg.size() + regions.size() * 96 + 256);
    // Without the hyphen, name 11 under "fig1" and name 1 under "fig11" would both become fig111.
    std::string prefix(idPrefix);
    prefix += '-';
    // role and aria-label let screen readers announce the picture by its description.
    out.append(svg, start, openEnd - start);
    out += " role=\"img\" aria-label=\"" + EscapeXml(figure.description()) + "\">\n<title>" +
           EscapeXml(figure.description()) + "</title>";
    // Only cairo's own markup is renamed; the description and region titles stay outside, so a
    // "url(#" in their text is kept.
    out += renameIds(svg.substr(openEnd + 1, close - openEnd - 1), prefix);
    if (!regions.empty()) {
        // pointer-events lets the unfilled rectangles react to the pointer, which is what brings
        // up their titles.
        out += "<g class=\"regions\" fill=\"none\" pointer-events=\"all\">\n";
        for (const FigureRegion& r : regions) {
            out += "<rect x=\"" + FormatNumber(r.x, 3) + "\" y=\"" + FormatNumber(r.y, 3) +
                   "\" width=\"" + FormatNumber(r.width, 3) + "\" height=\"" +
                   FormatNumber(r.height, 3) + "\"><title>" + EscapeXml(r.title) +
                   "</title></rect>\n";
        }
        out += "</g>\n";
    }
    out += "</svg>\n";
    return out;
}

} // namespace vexmo
