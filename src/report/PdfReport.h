#pragma once

#include <string>

#include "report/Paper.h"

namespace vexmo {

class ReportDocument;

// The report laid out on pages of the given paper with 2 cm margins and "Page n of N" at
// the foot of each, drawn by cairo's PDF surface; the figures are the same drawings as
// in the HTML report, scaled down where a page is too small for them.
std::string WritePdfReport(const ReportDocument& document, Paper paper);

} // namespace vexmo
