#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

class QPlainTextEdit;
class QPrinter;

namespace vexmo {

// Prints the output window's listing view on one printer. Lengths are whole twips
// (1440 to the inch). The view's line breaks and the paper's are the same: the view
// lays its lines out at the printed line width, and printing draws those lines, page
// by page, into the rectangle the margins leave on the sheet.
//
// Failures come back as a message for the user; nothing is printed then. Printing to
// a QPrinter in PDF format is the same as printing to paper, which is how tests print.
class ListingPrinter
{
public:
    static constexpr qint32 kTwipsPerInch = 1440;

    explicit ListingPrinter(QPrinter& printer) : m_printer(printer) {}

    // Makes `view` break its lines, on screen and from now on for every text it holds,
    // at the width the printed lines have between the left and the right margin of a
    // sheet. Returns that width in twips; on failure (no printer, margins that leave
    // no room or are out of range) returns nothing, sets `errorMessage` and leaves the
    // view as it was.
    std::optional<qint32> fitTextToPrinterWidth(QPlainTextEdit& view, qint32 left, qint32 right,
                                                QString* errorMessage = nullptr);

    // Prints the view's whole text as one document, the lines laid out as the view lays
    // them out at the width between the margins, as many lines on each page as fit
    // between the top and bottom margins. An empty view prints one empty page. On
    // failure (the printer cannot start, a page fails, or not even one line fits on a
    // page) the document is aborted, `errorMessage` is set and false returned.
    bool printRichText(QPlainTextEdit& view, qint32 left, qint32 top, qint32 right, qint32 bottom,
                       QString* errorMessage = nullptr);

    // The Print command once the print dialog has been accepted: fit the view to the
    // printer with one-inch margins, then print it with one-inch margins.
    bool printWithInchMargins(QPlainTextEdit& view, QString* errorMessage = nullptr);

private:
    QPrinter& m_printer;
};

} // namespace vexmo
