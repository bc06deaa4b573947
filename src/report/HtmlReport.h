#pragma once

#include <string>

namespace vexmo {

class ReportDocument;

// The report as one self-contained HTML page: its style inline, every figure an inline
// SVG, no script and no reference to anything outside the page. The page is also
// well-formed XML, so it reads back with an XML parser as well as an HTML one.
std::string WriteHtmlReport(const ReportDocument& document);

} // namespace vexmo
