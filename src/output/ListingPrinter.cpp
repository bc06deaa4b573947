#include "output/ListingPrinter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "output/FixedLineWrap.h"
#include "platform/qt/SaveFile.h"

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

QString noRoomMessage()
{
    return tr("The margins leave no room for the text on the page.");
}

// How the box's text falls on the pages: the same for counting them and for printing.
struct PageLayout
{
    TextRect rect;
    // The box's layout resolution; lines are laid out in its pixels.
    qreal resolution = 0;
    int lineWidth = 0;
    // In printer pixels.
    qreal lineSpacing = 0;
    qint64 linesPerPage = 0;
    QTextOption option;
};

std::optional<PageLayout> pageLayoutFor(QPrinter& printer, const QPlainTextEdit& box,
                                        qint32 left, qint32 top, qint32 right, qint32 bottom,
                                        QString* errorMessage)
{
    if (!printer.isValid()) {
        fail(errorMessage, tr("No printer is available."));
        return std::nullopt;
    }
    const Sheet sheet = measureSheet(printer);
    const auto rect = textRectFor(sheet, left, top, right, bottom);
    if (!rect) {
        fail(errorMessage, tr("The print margins are out of range."));
        return std::nullopt;
    }
    PageLayout page;
    page.rect = *rect;
    page.resolution = layoutResolution(box);
    page.lineWidth = twipsToLayoutPixels(rect->width(), page.resolution);
    // Lines break as on screen, but pages are counted in the printer font's own line
    // spacing: at the printer's resolution a font can be hinted differently, or the
    // family be another face, and the screen's spacing would overfill or waste a page.
    page.lineSpacing = QFontMetricsF(box.document()->defaultFont(), &printer).lineSpacing();
    const double pageHeight = double(rect->height()) * printer.resolution() / kTwipsPerInch;
    page.linesPerPage =
        page.lineSpacing > 0 ? qint64(std::floor(pageHeight / page.lineSpacing + 1e-9)) : 0;
    // Refused before anything is printed: margins that leave no room for one line.
    if (page.lineWidth < 1 || page.linesPerPage < 1) {
        fail(errorMessage, noRoomMessage());
        return std::nullopt;
    }
    page.option = box.document()->defaultTextOption();
    // Paper has no horizontal scroll bar: a word longer than the line is broken too.
    page.option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    page.option.setTabStopDistance(double(ListingPrinter::kTabStopTwips) * page.resolution /
                                   kTwipsPerInch);
    return page;
}

// Walks the box's lines in the order they are printed: `onBlock(blocksDone)` before each
// block, `onNewPage()` before each page after the first, `onLine(line, lineOnPage)` for
// each line. Any of them returning false stops the walk, which then returns false.
template <typename OnBlock, typename OnLine, typename OnNewPage>
bool walkPages(const QPlainTextEdit& box, const PageLayout& page, OnBlock onBlock,
               OnLine onLine, OnNewPage onNewPage)
{
    const QTextDocument& document = *box.document();
    const QFont font = document.defaultFont();
    const QPaintDevice* device = document.documentLayout()->paintDevice();
    qint64 lineOnPage = 0;
    qint64 blocksDone = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!onBlock(blocksDone++))
            return false;
        if (!block.isVisible())
            continue;
        // Only the empty line after the last line end holds no character: it never
        // needs a page of its own.
        const bool trailingEmptyLine = !block.next().isValid() && block.text().isEmpty();
        QTextLayout layout(block.text(), font, device);
        layOutBlock(layout, block, page.option, page.lineWidth);
        for (int i = 0; i < layout.lineCount(); ++i) {
            if (lineOnPage == page.linesPerPage) {
                if (trailingEmptyLine)
                    break;
                if (!onNewPage())
                    return false;
                lineOnPage = 0;
            }
            if (!onLine(layout.lineAt(i), lineOnPage))
                return false;
            ++lineOnPage;
        }
    }
    return true;
}

// A PDF printer writes its file as it goes and cannot abort: a cancelled or failed
// document would leave part of a file, in place of the one that was there. Its pages go
// to a temporary file instead, which replaces the named file, as a saved file does,
// only once the document is complete. Other printers are left as they are.
class PdfFileGuard
{
public:
    explicit PdfFileGuard(QPrinter& printer) : m_printer(printer) {}
    ~PdfFileGuard() { restoreName(); }
    PdfFileGuard(const PdfFileGuard&) = delete;
    PdfFileGuard& operator=(const PdfFileGuard&) = delete;

    // False, with the reason, when the named file cannot be written.
    bool begin(QString* reason)
    {
        if (m_printer.outputFormat() != QPrinter::PdfFormat ||
            m_printer.outputFileName().isEmpty())
            return true;
        m_target = m_printer.outputFileName();
        m_file = std::make_unique<SaveFile>(m_target);
        if (!m_file->open(QIODevice::WriteOnly)) {
            *reason = m_file->errorString();
            return false;
        }
        m_pages.setFileTemplate(QDir(QDir::tempPath()).filePath(QStringLiteral("vexmo-XXXXXX.pdf")));
        if (!m_pages.open()) {
            *reason = m_pages.errorString();
            return false;
        }
        m_pages.close();
        m_printer.setOutputFileName(m_pages.fileName());
        m_redirected = true;
        return true;
    }

    // Whether the pages go to a file that is dropped unless committed.
    bool guards() const { return m_file != nullptr; }

    // The document is complete: it replaces the named file.
    bool commit(QString* reason)
    {
        restoreName();
        if (!m_file)
            return true;
        if (!m_pages.open()) {
            *reason = m_pages.errorString();
            return false;
        }
        constexpr qint64 kChunk = qint64(1) << 20;
        while (!m_pages.atEnd()) {
            const QByteArray chunk = m_pages.read(kChunk);
            if (chunk.isEmpty() || m_file->write(chunk) != chunk.size()) {
                *reason = chunk.isEmpty() ? m_pages.errorString() : m_file->errorString();
                return false;
            }
        }
        if (!m_file->commit()) {
            *reason = m_file->errorString();
            return false;
        }
        return true;
    }

private:
    void restoreName()
    {
        if (m_redirected)
            m_printer.setOutputFileName(m_target);
        m_redirected = false;
    }

    QPrinter& m_printer;
    QString m_target;
    std::unique_ptr<SaveFile> m_file;
    QTemporaryFile m_pages;
    bool m_redirected = false;
};

// The whole listing is printed, whatever choice of pages a dialog left on the printer:
// the application's page range, and the page ranges and odd or even pages that Qt's
// dialog hands to the print server as options of its print engine.
void printEveryPage(QPrinter& printer)
{
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
    // The key under which Qt's engines keep the print server's options, as a list of
    // names and values.
    constexpr auto kServerOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    QPrintEngine* engine = printer.printEngine();
    const QVariant value = engine ? engine->property(kServerOptions) : QVariant();
    if (!value.isValid())
        return;
    const QStringList options = value.toStringList();
    QStringList kept;
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        if (options[i] != u"page-ranges" && options[i] != u"page-set")
            kept << options[i] << options[i + 1];
    }
    if (kept.size() != options.size())
        engine->setProperty(kServerOptions, kept);
}

// Ends a document begun on `painter`, so that nothing of it is printed where the
// printer can abort. Returns false when it cannot: Qt's PDF and print-server engines
// on Linux ignore abort(), and ending their document hands what was drawn on.
bool abandonDocument(QPainter& painter, QPrinter& printer)
{
    const bool aborted = printer.abort();
    if (painter.isActive())
        painter.end();
    return aborted;
}

} // namespace

void ListingPrinter::setListingTabStops(QPlainTextEdit& box)
{
    box.setTabStopDistance(double(kTabStopTwips) * layoutResolution(box) / kTwipsPerInch);
}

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
    setListingTabStops(box);
    FixedLineWrap::apply(box, pixels);
    return qint32(lineWidth);
}

qint64 ListingPrinter::blocksToCount(const QPlainTextEdit& box)
{
    return box.document()->blockCount();
}

std::optional<qint64> ListingPrinter::countPages(const QPlainTextEdit& box, qint32 left,
                                                 qint32 top, qint32 right, qint32 bottom,
                                                 QString* errorMessage,
                                                 const Progress& progress) const
{
    const auto page = pageLayoutFor(m_printer, box, left, top, right, bottom, errorMessage);
    if (!page)
        return std::nullopt;
    const qint64 step = std::max<qint64>(1, blocksToCount(box) / 100);
    qint64 pages = 1;
    const bool counted = walkPages(
        box, *page,
        [&](qint64 blocksDone) {
            return !progress || blocksDone % step != 0 || progress(blocksDone);
        },
        [](const QTextLine&, qint64) { return true; },
        [&pages] {
            ++pages;
            return true;
        });
    if (!counted) {
        fail(errorMessage, QString());
        return std::nullopt;
    }
    return pages;
}

bool ListingPrinter::printRichText(const QPlainTextEdit& box, qint32 left, qint32 top,
                                   qint32 right, qint32 bottom, QString* errorMessage,
                                   const Progress& progress)
{
    m_cancelled = false;
    m_pagesSentAnyway = 0;
    QPrinter& printer = m_printer;
    const auto page = pageLayoutFor(printer, box, left, top, right, bottom, errorMessage);
    if (!page)
        return false;

    printEveryPage(printer);
    const QString label = printerLabel(printer);
    PdfFileGuard file(printer);
    QString reason;
    QPainter painter;
    if (!file.begin(&reason) || !painter.begin(&printer)) {
        QString message = tr("Printing on \"%1\" could not be started.").arg(label);
        if (!reason.isEmpty())
            message += u' ' + reason;
        return fail(errorMessage, message);
    }
    // The lines are drawn as the box lays them out, scaled from its resolution to the
    // printer's, so paper and screen break every line at the same character.
    const qreal scale = printer.resolution() / page->resolution;
    const qreal twipsToDevice = qreal(printer.resolution()) / kTwipsPerInch;
    painter.translate(double(page->rect.left) * twipsToDevice,
                      double(page->rect.top) * twipsToDevice);
    painter.scale(scale, scale);
    painter.setPen(Qt::black);

    qint64 pageNumber = 1;
    bool pageFailed = false;
    const bool walked = walkPages(
        box, *page, [](qint64) { return true; },
        [&](const QTextLine& line, qint64 lineOnPage) {
            const qreal y = double(lineOnPage) * page->lineSpacing / scale;
            line.draw(&painter, QPointF(-line.x(), y - line.y()));
            return true;
        },
        [&] {
            if (progress && !progress(pageNumber)) {
                m_cancelled = true;
                return false;
            }
            if (!printer.newPage()) {
                pageFailed = true;
                return false;
            }
            ++pageNumber;
            return true;
        });
    if (walked && progress && !progress(pageNumber))
        m_cancelled = true;
    if (!walked || m_cancelled) {
        if (!abandonDocument(painter, printer) && !file.guards())
            m_pagesSentAnyway = pageNumber;
        if (m_cancelled)
            return fail(errorMessage, tr("Printing was cancelled."));
        Q_ASSERT(pageFailed);
        return fail(errorMessage, tr("The printer \"%1\" failed to start page %2.")
                                      .arg(label)
                                      .arg(pageNumber + 1));
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error || !file.commit(&reason)) {
        QString message = tr("The printer \"%1\" failed to finish the document.").arg(label);
        if (!reason.isEmpty())
            message += u' ' + reason;
        return fail(errorMessage, message);
    }
    return true;
}

bool ListingPrinter::printWithInchMargins(QPlainTextEdit& box, QString* errorMessage,
                                          const Progress& progress)
{
    if (!fitTextToPrinterWidth(box, kTwipsPerInch, kTwipsPerInch, errorMessage))
        return false;
    return printRichText(box, kTwipsPerInch, kTwipsPerInch, kTwipsPerInch, kTwipsPerInch,
                         errorMessage, progress);
}

QPageSize::PageSizeId ListingPaperSize(const QLocale& locale)
{
    // Where Letter is the paper in use.
    static constexpr QLocale::Territory kLetterTerritories[] = {
        QLocale::UnitedStates, QLocale::Canada,     QLocale::Mexico,      QLocale::Belize,
        QLocale::Chile,        QLocale::Colombia,   QLocale::CostaRica,   QLocale::Guatemala,
        QLocale::Nicaragua,    QLocale::Panama,     QLocale::PuertoRico,  QLocale::ElSalvador,
        QLocale::Venezuela,    QLocale::Philippines,
    };
    if (locale.measurementSystem() == QLocale::ImperialUSSystem)
        return QPageSize::Letter;
    for (const QLocale::Territory territory : kLetterTerritories) {
        if (locale.territory() == territory)
            return QPageSize::Letter;
    }
    return QPageSize::A4;
}

bool WriteListingPdf(const QPlainTextEdit& view, const QString& fileName, QString* errorMessage)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageSize(QPageSize(ListingPaperSize(QLocale())));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setCreator(QCoreApplication::applicationName());
    printer.setDocName(QFileInfo(fileName).completeBaseName());
    constexpr qint32 inch = ListingPrinter::kTwipsPerInch;
    return ListingPrinter(printer).printRichText(view, inch, inch, inch, inch, errorMessage);
}

} // namespace vexmo
