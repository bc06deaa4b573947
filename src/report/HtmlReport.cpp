/*
 * Builds the page by appending to one string: a head with the inline style, then the document's
 * blocks in their order, each turned into markup by its kind. Text from the document goes through
 * EscapeXml on its way in, while the style and the output of RenderSvg are inserted as they are.
 */
#include "report/HtmlReport.h"

#include "report/ReportDocument.h"
#include "report/SvgPicture.h"

namespace vexmo {

namespace {

// This goes into the page unescaped, so it must stay free of "<" and "&", which would break the
// page for an XML parser.
constexpr const char* kStyle =
    R"(body { font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 11pt;
  max-width: 50em; margin: 2em auto; padding: 0 1em; color: #111; line-height: 1.4; }
h1 { font-size: 18pt; margin-bottom: 0.3em; }
h2 { font-size: 13pt; margin-top: 1.6em; border-bottom: 1px solid #ccc; }
table.fields { border-collapse: collapse; }
table.fields th { text-align: left; vertical-align: top; padding: 0.15em 1.2em 0.15em 0; white-space: nowrap; }
table.fields td { padding: 0.15em 0; overflow-wrap: anywhere; }
pre.command { background: #f4f4f4; padding: 0.6em; white-space: pre-wrap; overflow-wrap: anywhere; }
figure { margin: 1.2em 0; }
figure svg { max-width: 100%; height: auto; }
figure svg image { image-rendering: pixelated; image-rendering: crisp-edges; }
figcaption { font-size: 10pt; color: #333; }
)";

} // namespace

std::string WriteHtmlReport(const ReportDocument& document)
{
    std::string html;
    // The namespace lets an XML parser recognise the elements as HTML, and the closed meta tag
    // suits both kinds of parser.
    html += "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
            "<meta charset=\"utf-8\"/>\n<title>";
    html += EscapeXml(document.title());
    html += "</title>\n<style>\n";
    html += kStyle;
    html += "</style>\n</head>\n<body>\n<h1>" + EscapeXml(document.title()) + "</h1>\n";
    // Counts figures only, so the names passed to RenderSvg run figure1, figure2 and so on,
    // whatever blocks lie between them, and no two figures share one.
    int figures = 0;
    for (const ReportBlock& block : document.blocks()) {
        switch (block.kind) {
        case ReportBlock::Kind::Heading:
            html += "<h2>" + EscapeXml(block.text) + "</h2>\n";
            break;
        case ReportBlock::Kind::Paragraph:
            html += "<p>" + EscapeXml(block.text) + "</p>\n";
            break;
        case ReportBlock::Kind::Fields:
            html += "<table class=\"fields\">\n";
            for (const auto& [name, value] : block.fields)
                html +=
                    "<tr><th>" + EscapeXml(name) + "</th><td>" + EscapeXml(value) + "</td></tr>\n";
            html += "</table>\n";
            break;
        case ReportBlock::Kind::List:
            html += "<ul>\n";
            for (const std::string& item : block.items)
                html += "<li>" + EscapeXml(item) + "</li>\n";
            html += "</ul>\n";
            break;
        case ReportBlock::Kind::Command: {
            std::string line;
            // The words are joined as they come, with one space between them and no quoting added;
            // escaping follows once, on the whole line.
            for (const std::string& word : block.items)
                line += (line.empty() ? "" : " ") + word;
            html += "<pre class=\"command\"><code>" + EscapeXml(line) + "</code></pre>\n";
            break;
        }
        case ReportBlock::Kind::Figure:
            ++figures;
            html += "<figure>\n";
            html += RenderSvg(*block.figure, "figure" + std::to_string(figures));
            html += "<figcaption>" + EscapeXml(block.text) + "</figcaption>\n</figure>\n";
            break;
        }
    }
    html += "</body>\n</html>\n";
    return html;
}

} // namespace vexmo
