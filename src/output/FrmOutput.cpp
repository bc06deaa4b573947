#include "output/FrmOutput.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>

#include "design/DesignParameters.h"
#include "generation/GenerationError.h"
#include "output/ModPrintRTF.h"
#include "platform/qt/Twips.h"
#include "platform/qt/UserDialogs.h"
#include "startup/ModSubMain.h"
#include "vexmo/Version.h"

namespace vexmo {

namespace {

constexpr int kInitialClientWidth = 6675;
constexpr int kInitialClientHeight = 5505;
constexpr int kToolBarHeight = 630;
constexpr int kTextBoxLeft = 120;
constexpr int kTextBoxTop = 720;
// The box is the outer window less these amounts, which cover frame and margins.
constexpr int kTextBoxWidthAllowance = 360;
constexpr int kTextBoxHeightAllowance = 1320;

QFont listingFont()
{
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(8);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(8);
    }
    return font;
}

struct ToolButton
{
    const char* caption;
    const char* key;
    const char* themeIcon;
    // Our own drawing, for desktops whose icon theme lacks the icon.
    const char* bundledIcon;
};

QIcon toolBarIcon(const ToolButton& button)
{
    QIcon bundled;
    for (const int size : {16, 32}) {
        bundled.addFile(QStringLiteral(":/vexmo/toolbar/%1-%2.png")
                            .arg(QString::fromUtf8(button.bundledIcon))
                            .arg(size),
                        QSize(size, size));
    }
    return QIcon::fromTheme(QString::fromUtf8(button.themeIcon), bundled);
}

QString applicationTitle()
{
    return QString::fromUtf8(kApplicationTitle);
}

// The text a selection holds, with its paragraph breaks as plain line ends.
QString plainSelection(const QTextCursor& cursor)
{
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// Writes the box's text as it is saved: every line end CR LF, then one more CR LF, in
// UTF-8. Block by block, so that a large listing is not copied whole once more; the
// blocks' raw text keeps characters (a no-break space) that the plain-text export changes.
bool writeSavedText(const QTextDocument& document, QIODevice& device)
{
    constexpr qsizetype kChunk = qsizetype(1) << 20;
    QByteArray buffer;
    buffer.reserve(kChunk + 4096);
    // A full disk first takes part of a write without an error; the write of the rest
    // then fails with the reason.
    const auto flush = [&] {
        qsizetype done = 0;
        while (done < buffer.size()) {
            const qint64 written = device.write(buffer.constData() + done, buffer.size() - done);
            if (written <= 0)
                break;
            done += static_cast<qsizetype>(written);
        }
        const bool complete = done == buffer.size();
        buffer.clear();
        return complete;
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString text = block.text();
        text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
        buffer += text.toUtf8();
        // After the last block too: that is the one more line end.
        buffer += "\r\n";
        if (buffer.size() >= kChunk && !flush())
            return false;
    }
    return flush();
}

// The busy pointer for as long as it lives.
class BusyPointer
{
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace

QString FrmOutput::proposedFileName(int designType)
{
    switch (static_cast<DesignKind>(designType)) {
    case DesignKind::BetweenSubjects:
        return QStringLiteral("Between Subjects.txt");
    case DesignKind::WithinSubjects:
        return QStringLiteral("Within Subjects.txt");
    case DesignKind::SplitPlot:
        return QStringLiteral("Split Plot.txt");
    case DesignKind::LatinSquare:
        return QStringLiteral("Latin Square.txt");
    }
    return {};
}

FrmOutput::FrmOutput(ModSubMain& program, QWidget* parent)
    : QWidget(parent, Qt::Window), m_program(program)
{
    setObjectName(QStringLiteral("FrmOutput"));
    setWindowIcon(QIcon(QStringLiteral(":/vexmo/vexmo-icon.png")));
    createToolBar();

    RichTextBox1 = new QPlainTextEdit(this);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    // Lines break at the box's width: a listing line can be 55 000 characters long,
    // and laying such a line out unbroken makes every repaint slow.
    RichTextBox1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    RichTextBox1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    RichTextBox1->setUndoRedoEnabled(false);
    RichTextBox1->setFont(listingFont());
    RichTextBox1->setGeometry(twips(kTextBoxLeft), twips(kTextBoxTop), twips(6075), twips(2835));
    setTabOrder(RichTextBox1, tbToolBar);

    // Form_Load
    setWindowTitle(QStringLiteral("%1 Version %2.%3.%4")
                       .arg(QString::fromUtf8(kApplicationTitle))
                       .arg(kVersionMajor)
                       .arg(kVersionMinor)
                       .arg(kVersionRevision));
    setMinimumSize(twips(kMinimumOuterWidth) - kFrameExtraWidth,
                   twips(kMinimumOuterHeight) - kFrameExtraHeight);
    resize(twips(kInitialClientWidth), twips(kInitialClientHeight));
}

FrmOutput::~FrmOutput() = default;

void FrmOutput::createToolBar()
{
    tbToolBar = new QToolBar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setMovable(false);
    tbToolBar->setFloatable(false);
    tbToolBar->setIconSize(QSize(16, 16));
    tbToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const ToolButton buttons[] = {
        {"Save", "Save", "document-save", "save"},
        {"Print", "Print", "document-print", "print"},
        {"Start Over", "StartOver", "edit-undo", "undo"},
        {nullptr, nullptr, nullptr, nullptr},
        {"Cut", "Cut", "edit-cut", "cut"},
        {"Copy", "Copy", "edit-copy", "copy"},
        {"Paste", "Paste", "edit-paste", "paste"},
        {nullptr, nullptr, nullptr, nullptr},
        {"Help", "Help", "help-contents", "help"},
    };
    for (const ToolButton& button : buttons) {
        if (!button.caption) {
            tbToolBar->addSeparator();
            continue;
        }
        const QString key = QString::fromUtf8(button.key);
        QAction* action =
            tbToolBar->addAction(toolBarIcon(button), QString::fromUtf8(button.caption));
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(QString::fromUtf8(button.caption));
        connect(action, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
    }
    tbToolBar->setGeometry(0, 0, width(), twips(kToolBarHeight));
}

void FrmOutput::loadListingFile(const std::filesystem::path& file)
{
    QFile listing(QString::fromStdString(file.string()));
    if (!listing.open(QIODevice::ReadOnly)) {
        throw GenerationError("Cannot read the listing \"" + file.string() +
                              "\": " + listing.errorString().toStdString());
    }
    QString text;
    {
        // Read in one go and decode; the bytes go before the box takes the text.
        const QByteArray bytes = listing.readAll();
        if (listing.error() != QFileDevice::NoError) {
            throw GenerationError("Cannot read the listing \"" + file.string() +
                                  "\": " + listing.errorString().toStdString());
        }
        text = QString::fromUtf8(bytes);
    }
    RichTextBox1->setPlainText(text);
}

void FrmOutput::showWindow()
{
    if (!m_shownBefore) {
        m_shownBefore = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
}

void FrmOutput::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void FrmOutput::Form_Resize()
{
    // The minimum outer size is kept by the window's minimum size; the toolbar spans
    // the width and the box follows the outer size.
    tbToolBar->setGeometry(0, 0, width(), twips(kToolBarHeight));
    const int outerWidth = width() + kFrameExtraWidth;
    const int outerHeight = height() + kFrameExtraHeight;
    RichTextBox1->setGeometry(twips(kTextBoxLeft), twips(kTextBoxTop),
                              std::max(0, outerWidth - twips(kTextBoxWidthAllowance)),
                              std::max(0, outerHeight - twips(kTextBoxHeightAllowance)));
}

void FrmOutput::tbToolBar_ButtonClick(const QString& key)
{
    if (key == u"Save")
        saveListing();
    else if (key == u"Print")
        printListing();
    else if (key == u"StartOver")
        startOver();
    else if (key == u"Cut")
        cutSelection();
    else if (key == u"Copy")
        copySelection();
    else if (key == u"Paste")
        pasteClipboard();
    else if (key == u"Help")
        m_program.showHelp();
}

void FrmOutput::saveListing()
{
    // Another design type keeps the name proposed last time.
    const QString proposed = proposedFileName(static_cast<int>(m_program.parameters().DesignType));
    if (!proposed.isEmpty())
        m_proposedSaveName = proposed;

    UserDialogs& dialogs = m_program.dialogs();
    UserDialogs::SaveAsRequest request;
    request.caption = tr("Save As");
    request.proposedFile = m_proposedSaveName;
    request.filters =
        QStringList{QStringLiteral("All Files (*.*)"), QStringLiteral("Text Files(*.txt)")};
    request.selectedFilter = request.filters.at(1);
    for (;;) {
        const QString fileName = dialogs.chooseSaveFile(this, request);
        if (fileName.isEmpty())
            return;
        const QFileInfo file(fileName);
        const QString shown = file.fileName();
        // Replacing is the riskier answer: Enter keeps the file; creating is what was asked.
        const bool confirmed =
            file.exists()
                ? dialogs.askYesNo(this, request.caption,
                                   tr("%1 already exists.\nDo you want to replace it?").arg(shown),
                                   false)
                : dialogs.askYesNo(this, request.caption,
                                   tr("%1 does not exist.\nDo you want to create it?").arg(shown),
                                   true);
        if (confirmed) {
            writeListing(fileName);
            return;
        }
        // As in the dialog itself: No goes back to choosing a name.
        request.proposedFile = fileName;
    }
}

bool FrmOutput::writeListing(const QString& fileName)
{
    QString reason;
    {
        BusyPointer busy;
        QSaveFile file(fileName);
        // Nothing reaches the named file unless every byte was written: an existing
        // file stays as it was. Unbuffered, so that a write that fails (a full disk)
        // says why; a failure found only by commit() has no reason to give.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            reason = file.errorString();
        else if (!writeSavedText(*RichTextBox1->document(), file))
            reason = file.errorString();
        else if (!file.commit())
            reason = file.errorString();
    }
    if (reason.isEmpty())
        return true;
    m_program.dialogs().showError(this, applicationTitle(),
                                  tr("The listing could not be saved as \"%1\".\n\nReason: %2")
                                      .arg(QDir::toNativeSeparators(fileName), reason));
    return false;
}

void FrmOutput::printListing()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // No choice of a selection, of pages or of printing to a file; copies and collation
    // are left to the printer.
    const QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
    if (!m_program.dialogs().choosePrinter(this, *m_printer, options))
        return;
    QString error;
    bool printed = false;
    const bool noPrinter = m_printer->outputFormat() == QPrinter::PdfFormat
                               ? m_printer->outputFileName().isEmpty()
                               : m_printer->printerName().isEmpty();
    if (noPrinter) {
        // The dialog can be accepted with no printer in its list; the box keeps its layout.
        error = tr("No printer is set up on this computer.");
    } else {
        BusyPointer busy;
        printed = ModPrintRTF::PrintWithInchMargins(*RichTextBox1, *m_printer, &error);
    }
    if (!printed) {
        m_program.dialogs().showError(this, applicationTitle(),
                                      tr("The listing could not be printed.\n\n%1").arg(error));
    }
}

void FrmOutput::startOver()
{
    m_program.unloadWizard();
    hide();
    m_program.Main();
}

void FrmOutput::cutSelection()
{
    copySelection();
    QTextCursor cursor = RichTextBox1->textCursor();
    cursor.removeSelectedText();
    RichTextBox1->setTextCursor(cursor);
}

void FrmOutput::copySelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Also with nothing selected: the clipboard then holds an empty text.
    clipboard->setText(plainSelection(RichTextBox1->textCursor()));
}

void FrmOutput::pasteClipboard()
{
    // Empty when the clipboard holds no text, which removes the selection.
    const QString text = QGuiApplication::clipboard()->text();
    QTextCursor cursor = RichTextBox1->textCursor();
    cursor.insertText(text);
    RichTextBox1->setTextCursor(cursor);
}

void FrmOutput::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit Form_Unload();
}

} // namespace vexmo
