#include "output/ListingPrinter.h"

#include <cmath>
#include <limits>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "output/FixedLineWrap.h"

namespace vexmo {
namespace {

constexpr qint32 kTwipsPerInch = ListingPrinter::kTwipsPerInch;

// The sheet as the printer reports it, in twips. Drawing starts at the corner of the
// printable area, which lies `offsetX`, `offsetY` from the sheet's corner.
struct Sheet
{
    qint64 width = 0;
    qint64 height = 0;
    qint64 offsetX = 0;
    qint64 offsetY = 0;
};

// Where the text goes, in twips from the printable area's corner.
struct TextRect
{
    qint64 left = 0;
    qint64 top = 0;
    qint64 right = 0;
    qint64 bottom = 0;
    qint64 width() const { return right - left; }
    qint64 height() const { return bottom - top; }
};

QString tr(const char* text)
{
    return QCoreApplication::translate("ListingPrinter", text);
}

bool fail(QString* errorMessage, const QString& message)
{
    if (errorMessage)
        *errorMessage = message;
    return false;
}

QString printerLabel(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName();
    return printer.printerName();
}

qint64 pixelsToTwips(qreal pixels, int resolution)
{
    return std::llround(pixels * kTwipsPerInch / resolution);
}

Sheet measureSheet(const QPrinter& printer)
{
    const int resolution = printer.resolution();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    Sheet sheet;
    sheet.width = pixelsToTwips(paper.width(), resolution);
    sheet.height = pixelsToTwips(paper.height(), resolution);
    if (!printer.fullPage()) {
        sheet.offsetX = pixelsToTwips(page.left() - paper.left(), resolution);
        sheet.offsetY = pixelsToTwips(page.top() - paper.top(), resolution);
    }
    return sheet;
}

bool fitsInt32(qint64 value)
{
    return value >= std::numeric_limits<qint32>::min() &&
           value <= std::numeric_limits<qint32>::max();
}

// The margins taken from the sheet's edges and moved to the printable area's corner.
std::optional<TextRect> textRectFor(const Sheet& sheet, qint32 left, qint32 top, qint32 right,
                                    qint32 bottom)
{
    TextRect rect;
    rect.left = qint64(left) - sheet.offsetX;
    rect.top = qint64(top) - sheet.offsetY;
    rect.right = (sheet.width - right) - sheet.offsetX;
    rect.bottom = (sheet.height - bottom) - sheet.offsetY;
    for (const qint64 edge :
         {rect.left, rect.top, rect.right, rect.bottom, rect.width(), rect.height()}) {
        if (!fitsInt32(edge))
            return std::nullopt;
    }
    return rect;
}

// The resolution the box lays its text out at: that of its document's paint device.
qreal layoutResolution(const QPlainTextEdit& box)
{
    if (const QPaintDevice* device = box.document()->documentLayout()->paintDevice())
        return device->logicalDpiY();
    return box.logicalDpiY();
}

int twipsToLayoutPixels(qint64 twips, qreal resolution)
{
    return int(std::floor(double(twips) * resolution / kTwipsPerInch));
}

QTextOption printTextOption(const QTextDocument& document)
{
    QTextOption option = document.defaultTextOption();
    // Paper has no horizontal scroll bar: a word longer than the line is broken too.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lays a block out exactly as the box's plain-text layout does at `lineWidth`, but in a
// layout of its own that is dropped after the block is printed: keeping the shaped
// text of a whole large listing in the box's blocks would take gigabytes.
void layOutBlock(QTextLayout& layout, const QTextBlock& block, const QTextOption& option,
                 qreal lineWidth)
{
    layout.setTextOption(option);
    layout.setFormats(block.textFormats());
    qreal extraMargin = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators) {
        extraMargin = QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    }
    qreal height = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(lineWidth - extraMargin);
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (line.leading() < 0)
            height += std::ceil(line.leading());
    }
    layout.endLayout();
}

// Ends a document begun on `painter` so that nothing of it is printed. A PDF printer
// cannot abort; its half-written file is removed instead.
void abandonDocument(QPainter& painter, QPrinter& printer)
{
    const bool aborted = printer.abort();
    if (painter.isActive())
        painter.end();
    if (!aborted && printer.outputFormat() == QPrinter::PdfFormat &&
        !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
}

QString noRoomMessage()
{
    return tr("The margins leave no room for the text on the page.");
}

} // namespace

std::optional<qint32> ListingPrinter::fitTextToPrinterWidth(QPlainTextEdit& box, qint32 left,
                                                            qint32 right, QString* errorMessage)
{
    QPrinter& printer = m_printer;
    if (!printer.isValid()) {
        fail(errorMessage, tr("No printer is available."));
        return std::nullopt;
    }
    const Sheet sheet = measureSheet(printer);
    const auto rect = textRectFor(sheet, left, 0, right, 0);
    if (!rect) {
        fail(errorMessage, tr("The print margins are out of range."));
        return std::nullopt;
    }
    const qint64 lineWidth = rect->width();
    const int pixels = twipsToLayoutPixels(lineWidth, layoutResolution(box));
    if (lineWidth <= 0 || pixels < 1) {
        fail(errorMessage, noRoomMessage());
        return std::nullopt;
    }
    FixedLineWrap::apply(box, pixels);
    return qint32(lineWidth);
}

bool ListingPrinter::printRichText(QPlainTextEdit& box, qint32 left, qint32 top, qint32 right,
                                   qint32 bottom, QString* errorMessage)
{
    QPrinter& printer = m_printer;
    if (!printer.isValid())
        return fail(errorMessage, tr("No printer is available."));
    const Sheet sheet = measureSheet(printer);
    const auto rect = textRectFor(sheet, left, top, right, bottom);
    if (!rect)
        return fail(errorMessage, tr("The print margins are out of range."));

    const QTextDocument& document = *box.document();
    const qreal resolution = layoutResolution(box);
    const int lineWidth = twipsToLayoutPixels(rect->width(), resolution);
    const QFont font = document.defaultFont();
    const QPaintDevice* device = document.documentLayout()->paintDevice();
    // Lines break as on screen, but pages are counted in the printer font's own line
    // spacing: at the printer's resolution a font can be hinted differently, or the
    // family be another face, and the screen's spacing would overfill or waste a page.
    const qreal lineSpacing = QFontMetricsF(font, &printer).lineSpacing();
    const double pageHeight = double(rect->height()) * printer.resolution() / kTwipsPerInch;
    const qint64 linesPerPage =
        lineSpacing > 0 ? qint64(std::floor(pageHeight / lineSpacing + 1e-9)) : 0;
    // Refused before anything is printed: margins that leave no room for one line.
    if (lineWidth < 1 || linesPerPage < 1)
        return fail(errorMessage, noRoomMessage());

    QPainter painter;
    if (!painter.begin(&printer)) {
        return fail(errorMessage,
                    tr("Printing on \"%1\" could not be started.").arg(printerLabel(printer)));
    }
    // The lines are drawn as the box lays them out, scaled from its resolution to the
    // printer's, so paper and screen break every line at the same character.
    const qreal scale = printer.resolution() / resolution;
    const qreal twipsToDevice = qreal(printer.resolution()) / kTwipsPerInch;
    painter.translate(double(rect->left) * twipsToDevice, double(rect->top) * twipsToDevice);
    painter.scale(scale, scale);
    painter.setPen(Qt::black);

    const QTextOption option = printTextOption(document);
    qint64 lineOnPage = 0;
    int pageNumber = 1;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        // Only the empty line after the last line end holds no character: it never
        // needs a page of its own.
        const bool trailingEmptyLine = !block.next().isValid() && block.text().isEmpty();
        QTextLayout layout(block.text(), font, device);
        layOutBlock(layout, block, option, lineWidth);
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (lineOnPage == linesPerPage) {
                if (trailingEmptyLine)
                    break;
                if (!printer.newPage()) {
                    abandonDocument(painter, printer);
                    return fail(errorMessage, tr("The printer \"%1\" failed to start page %2.")
                                                  .arg(printerLabel(printer))
                                                  .arg(pageNumber + 1));
                }
                ++pageNumber;
                lineOnPage = 0;
            }
            const qreal top = double(lineOnPage) * lineSpacing / scale;
            line.draw(&painter, QPointF(-line.x(), top - line.y()));
            ++lineOnPage;
        }
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        return fail(
            errorMessage,
            tr("The printer \"%1\" failed to finish the document.").arg(printerLabel(printer)));
    }
    return true;
}

bool ListingPrinter::printWithInchMargins(QPlainTextEdit& box, QString* errorMessage)
{
    if (!fitTextToPrinterWidth(box, kTwipsPerInch, kTwipsPerInch, errorMessage))
        return false;
    return printRichText(box, kTwipsPerInch, kTwipsPerInch, kTwipsPerInch, kTwipsPerInch,
                         errorMessage);
}

} // namespace vexmo
