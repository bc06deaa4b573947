// The output window's Print command through the dialog seam, printing to PDF, read
// back with poppler-utils: the dialog's options, pages, every line once, the margins,
// and the box keeping the printed line width on screen afterwards.
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "PdfReader.h"
#include "PrintedPage.h"
#include "output/FixedLineWrap.h"
#include "output/OutputWindow.h"
#include "support/ProgramFixture.h"

using namespace vexmo;
using vexmo::test::ProgramFixture;

namespace {

constexpr double kPointsPerInch = 72.0;

// What the user picks in the print dialog: a PDF file on Letter paper.
std::function<bool(QPrinter&)> printToPdf(const QString& path)
{
    return [path](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Portrait);
        return true;
    };
}

void generateSmallDesign(ProgramFixture& f)
{
    f.next();
    f.next();
    f.next();
    f.enterVariable(QStringLiteral("Dose"), 3);
    f.next();
    QVERIFY(f.output() && f.output()->isVisible());
}

QList<QStringList> wordsOfLines(const QString& text)
{
    QList<QStringList> lines;
    for (const QString& line : text.split(u'\n')) {
        const QStringList words =
            line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (!words.isEmpty())
            lines << words;
    }
    return lines;
}

// The widths of the box's laid-out lines, block by block.
QList<int> screenLineLengths(QPlainTextEdit& box, int blocks)
{
    QList<int> lengths;
    QTextBlock block = box.document()->begin();
    for (int b = 0; b < blocks && block.isValid(); ++b, block = block.next()) {
        box.document()->documentLayout()->blockBoundingRect(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            lengths << block.layout()->lineAt(i).textLength();
    }
    return lengths;
}

int printedWidthPixels(const QPlainTextEdit& box)
{
    // Letter is 8.5 inches wide; one inch off each side.
    return int(std::floor(6.5 * box.viewport()->logicalDpiX()));
}

} // namespace

class OutputPrintTest : public QObject
{
    Q_OBJECT

private slots:
    void printsAOnePageListing();
    void printsThreePagesInsideTheMargins();
    void screenKeepsThePrintedWidth();
    void cancelPrintsNothing();
    void failureIsReported_data();
    void failureIsReported();

private:
    QTemporaryDir m_folder;
};

void OutputPrintTest::printsAOnePageListing()
{
    ProgramFixture f;
    generateSmallDesign(f);
    const QString path = m_folder.filePath(QStringLiteral("one.pdf"));
    f.dialogs.printAnswer = printToPdf(path);
    f.output()->onToolBarButtonClicked(QStringLiteral("Print"));

    QCOMPARE(f.dialogs.printOptions.size(), 1);
    const auto options = f.dialogs.printOptions[0];
    // No selection, no page range, no printing to a file.
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintSelection));
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintPageRange));
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintCurrentPage));
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintToFile));
    QVERIFY(options.testFlag(QAbstractPrintDialog::PrintCollateCopies));
    QVERIFY(f.dialogs.errors.isEmpty());

    QCOMPARE(PdfReader::pageCount(path), 1);
    QCOMPARE(PdfReader::lines(PdfReader::words(path)), wordsOfLines(f.outputBox()->toPlainText()));
}

void OutputPrintTest::printsThreePagesInsideTheMargins()
{
    ProgramFixture f;
    generateSmallDesign(f);
    QPlainTextEdit& box = *f.outputBox();
    // Two and a half pages of numbered lines: 9 inches of text height on Letter.
    QPrinter letter(QPrinter::HighResolution);
    (void)printToPdf(m_folder.filePath(QStringLiteral("unused.pdf")))(letter);
    const int perPage = vexmo::test::linesPerPage(box.font(), letter, 9.0);
    QVERIFY(perPage > 20);
    QString text;
    for (int i = 1; i <= perPage * 5 / 2; ++i)
        text += QStringLiteral("line %1,\tof the listing\n").arg(i);
    box.setPlainText(text);

    const QString path = m_folder.filePath(QStringLiteral("three.pdf"));
    f.dialogs.printAnswer = printToPdf(path);
    f.output()->onToolBarButtonClicked(QStringLiteral("Print"));
    QVERIFY(f.dialogs.errors.isEmpty());

    QCOMPARE(PdfReader::pageCount(path), 3);
    QList<PdfReader::Page> sheets;
    const QList<PdfReader::Word> words = PdfReader::words(path, &sheets);
    // Every line once, in order.
    QCOMPARE(PdfReader::lines(words), wordsOfLines(text));
    const double margin = kPointsPerInch, tolerance = 0.5;
    for (const PdfReader::Word& word : words) {
        const PdfReader::Page& sheet = sheets[word.page - 1];
        QVERIFY2(word.xMin >= margin - tolerance && word.xMax <= sheet.width - margin + tolerance,
                 qPrintable(word.text));
        QVERIFY2(word.yMin >= margin - tolerance && word.yMax <= sheet.height - margin + tolerance,
                 qPrintable(word.text));
    }
}

void OutputPrintTest::screenKeepsThePrintedWidth()
{
    ProgramFixture f;
    generateSmallDesign(f);
    QPlainTextEdit& box = *f.outputBox();
    f.dialogs.printAnswer = printToPdf(m_folder.filePath(QStringLiteral("width.pdf")));
    f.output()->onToolBarButtonClicked(QStringLiteral("Print"));
    QVERIFY(f.dialogs.errors.isEmpty());
    const int width = printedWidthPixels(box);
    QCOMPARE(FixedLineWrap::lineWidthOf(box), width);

    // A later listing, after Start Over, in a window made narrow: a line of 400 digits
    // breaks where the printed width ends, not at the box's edge.
    f.output()->onToolBarButtonClicked(QStringLiteral("StartOver"));
    f.wizardWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.wizardWindow()));
    generateSmallDesign(f);
    f.output()->resize(300, 300);
    QVERIFY(box.viewport()->width() < width);
    box.setPlainText(QString(400, u'7') + u'\n');
    const int perLine = int(width / QFontMetricsF(box.font()).horizontalAdvance(u'7'));
    const QList<int> lengths = screenLineLengths(box, 1);
    QVERIFY2(lengths.size() >= 2, "the long line was not broken");
    QVERIFY2(std::abs(lengths[0] - perLine) <= 1,
             qPrintable(QStringLiteral("%1 characters on the first line, %2 fit the printed width")
                            .arg(lengths[0])
                            .arg(perLine)));
}

void OutputPrintTest::cancelPrintsNothing()
{
    ProgramFixture f;
    generateSmallDesign(f);
    const QString path = m_folder.filePath(QStringLiteral("cancelled.pdf"));
    f.dialogs.printAnswer = [path](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return false;
    };
    f.output()->onToolBarButtonClicked(QStringLiteral("Print"));
    QCOMPARE(f.dialogs.printOptions.size(), 1);
    QVERIFY(f.dialogs.errors.isEmpty());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(FixedLineWrap::lineWidthOf(*f.outputBox()), 0);
}

void OutputPrintTest::failureIsReported_data()
{
    QTest::addColumn<bool>("noPrinter");
    QTest::addColumn<QString>("reason");
    QTest::addRow("a PDF in a folder that does not exist") << false << "could not be started";
    QTest::addRow("no printer chosen") << true << "No printer is set up";
}

void OutputPrintTest::failureIsReported()
{
    QFETCH(bool, noPrinter);
    QFETCH(QString, reason);
    ProgramFixture f;
    generateSmallDesign(f);
    const QString path = m_folder.filePath(QStringLiteral("missing/listing.pdf"));
    if (noPrinter) {
        f.dialogs.printAnswer = [](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName(QString());
            return true;
        };
    } else {
        f.dialogs.printAnswer = printToPdf(path);
    }
    f.output()->onToolBarButtonClicked(QStringLiteral("Print"));
    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY2(f.dialogs.errors[0].contains(QStringLiteral("could not be printed")) &&
                 f.dialogs.errors[0].contains(reason),
             qPrintable(f.dialogs.errors[0]));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QGuiApplication::overrideCursor());
    if (noPrinter)
        QCOMPARE(FixedLineWrap::lineWidthOf(*f.outputBox()), 0);
}

QTEST_MAIN(OutputPrintTest)
#include "OutputPrintTest.moc"
