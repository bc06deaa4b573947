#include "output/FrmOutput.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

#include "generation/GenerationError.h"
#include "platform/qt/Twips.h"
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
    QStyle::StandardPixmap fallbackIcon;
};

} // namespace

FrmOutput::FrmOutput(QWidget* parent) : QWidget(parent, Qt::Window)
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
        {"Save", "Save", "document-save", QStyle::SP_DialogSaveButton},
        {"Print", "Print", "document-print", QStyle::SP_FileIcon},
        {"Start Over", "StartOver", "edit-undo", QStyle::SP_ArrowBack},
        {nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
        {"Cut", "Cut", "edit-cut", QStyle::SP_TrashIcon},
        {"Copy", "Copy", "edit-copy", QStyle::SP_FileDialogContentsView},
        {"Paste", "Paste", "edit-paste", QStyle::SP_DialogApplyButton},
        {nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
        {"Help", "Help", "help-contents", QStyle::SP_DialogHelpButton},
    };
    for (const ToolButton& button : buttons) {
        if (!button.caption) {
            tbToolBar->addSeparator();
            continue;
        }
        const QString key = QString::fromUtf8(button.key);
        const QIcon icon = QIcon::fromTheme(QString::fromUtf8(button.themeIcon),
                                            style()->standardIcon(button.fallbackIcon));
        QAction* action = tbToolBar->addAction(icon, QString::fromUtf8(button.caption));
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(QString::fromUtf8(button.caption));
        connect(action, &QAction::triggered, this,
                [this, key] { emit tbToolBar_ButtonClick(key); });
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

void FrmOutput::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit Form_Unload();
}

} // namespace vexmo
