/*
 * Builds and runs the wizard's dialog around ten equally sized group boxes stacked at one spot,
 * where raising a box is what makes its step visible. The constructor creates the controls, fills
 * five of the seven lists, selects their first entries and only then shows the dialog with the
 * design choice in front. After that the buttons work through connected slots, while double clicks
 * on options and focus changes of the name boxes come in through the event filter. Exit, Esc and
 * the close box meet in one handler, which looks at the generating flag to choose between ending
 * the program and asking a running generation to stop.
 */
#include "wizard/FrmWizard.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

#include "design/DesignLimits.h"
#include "design/DesignParameters.h"
#include "platform/qt/EventPump.h"
#include "platform/qt/Twips.h"
#include "startup/ModSubMain.h"
#include "vexmo/Version.h"

namespace vexmo {

namespace {

// Outer window size in twips, title bar and borders included; the constructor takes the frame's
// share off before it fixes the size.
constexpr int kOuterWidth = 6660;
constexpr int kOuterHeight = 3240;

// Labels beside a list start at the frame's inner margin, so that the longest of
// them ("Number of participants:") fits in front of its list at 8 point.
constexpr int kInputLabelLeft = 120;

// A frame's caption sits above its border line, not on it: the contents move down
// by the difference so that they clear the border.
constexpr int kFrameContentOffset = 5;

QRect twipsRect(int left, int top, int width, int height)
{
    return {twips(left), twips(top), twips(width), twips(height)};
}

QRect frameContentRect(int left, int top, int width, int height)
{
    // The offset is added after the conversion, so it is 5 pixels rather than 5 twips, and it
    // moves the rectangle without changing its size.
    return twipsRect(left, top, width, height).translated(0, kFrameContentOffset);
}

QGroupBox* makeFrame(QWidget* parent, const char* name, const char* caption)
{
    auto* frame = new QGroupBox(QString::fromUtf8(caption), parent);
    frame->setObjectName(QString::fromUtf8(name));
    // Only the size is set here. All frames get their common position at the end of
    // createControls.
    frame->resize(twips(4455), twips(1515));
    // Frames lie on top of each other; each hides the ones behind it completely.
    frame->setAutoFillBackground(true);
    return frame;
}

QComboBox* makeList(QWidget* parent, const char* name, int top)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setEditable(false);
    // The position is relative to the parent frame. All lists share the left edge and width, so
    // only the top varies: 600 where the list is alone, 840 where a name box sits above it.
    list->setGeometry(frameContentRect(2160, top, 2055, 315));
    list->setMaxVisibleItems(12);
    return list;
}

QLabel* makeInputLabel(QWidget* parent, int index, const char* text, const QWidget* buddy)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QStringLiteral("Label2_%1").arg(index));
    // The label copies top and height from the field, so the field must have its geometry before
    // this is called. The width works out so that the label ends 4 pixels before the field's left
    // edge. No Qt buddy link is set; the index goes only into the object name.
    const QRect field = buddy->geometry();
    label->setGeometry(twips(kInputLabelLeft), field.top(),
                       field.left() - twips(kInputLabelLeft) - 4, field.height());
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLineEdit* makeNameBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(frameContentRect(2160, 480, 2055, 285));
    return box;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, const char* tooltip,
                        int left)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setToolTip(QString::fromUtf8(tooltip));
    button->setGeometry(twipsRect(left, 2040, 975, 375));
    // Enter always means Next; only the default button takes it.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The dialog keeps references to the parameters and the program, so both must outlive it.
FrmWizard::FrmWizard(DesignParameters& parameters, ModSubMain& program, QWidget* parent)
    : QDialog(parent), m_parameters(parameters), m_program(program)
{
    setObjectName(QStringLiteral("FrmWizard"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(QIcon(QStringLiteral(":/vexmo/vexmo-icon.png")));
    // Child widgets inherit this font, except lblStep, which gets a larger one of its own.
    QFont controlsFont = font();
    controlsFont.setPointSize(8);
    setFont(controlsFont);

    createControls();

    // Loading, in the order the wizard has always done it. The frames were placed on
    // top of each other when they were made.
    fillLists();
    // Index 0 stands for the lower limit of each list. Combo3 and Combo5 are left out because
    // fillLists adds nothing to them.
    Combo1->setCurrentIndex(0);
    Combo2->setCurrentIndex(0);
    Combo4->setCurrentIndex(0);
    Combo6->setCurrentIndex(0);
    Combo7->setCurrentIndex(0);
    m_entry.CurrentVariable = 0;
    cmdBack->setEnabled(false);
    Label1->setText(QStringLiteral("Select the type of experimental design to create."));
    setWindowTitle(QStringLiteral("%1 Version %2.%3.%4")
                       .arg(QString::fromUtf8(kApplicationTitle))
                       .arg(kVersionMajor)
                       .arg(kVersionMinor)
                       .arg(kVersionRevision));
    // setFixedSize counts the area inside the window frame, hence the subtraction. It has to come
    // before the next steps: the status bar is placed by hand from height() and width(), and the
    // centring uses rect().
    setFixedSize(twips(kOuterWidth) - kFrameExtraWidth, twips(kOuterHeight) - kFrameExtraHeight);
    StatusBar1->setGeometry(0, height() - StatusBar1->sizeHint().height(), width(),
                            StatusBar1->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Only the design options take the focus by Tab, as on every later visit of step 1.
    RemoveTabStops();
    for (QRadioButton* option : Option1)
        setTabStop(option, true);
    Option1[0]->setFocus();
    show();
    // Later siblings lie above earlier ones, so Frame1, made first, is at the bottom of the stack
    // until it is raised.
    Frame1->raise();
    CurrentStep = 1;
}

// Nothing needs deleting by hand: the controls and the clock timer have the dialog, or a widget
// inside it, as their Qt parent and go with it.
FrmWizard::~FrmWizard() = default;

void FrmWizard::createControls()
{
    lblStep = new QLabel(QStringLiteral("Step 1"), this);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    lblStep->setGeometry(twipsRect(120, 120, 1815, 495));
    QFont stepFont(QStringLiteral("Arial"));
    stepFont.setPointSize(18);
    stepFont.setBold(true);
    lblStep->setFont(stepFont);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(120, 720, 1815, 1695));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Frame1 = makeFrame(this, "Frame1", "Experimental design");
    const char* designs[] = {"Between Subjects", "Within Subjects", "Split Plot", "Latin Square"};
    for (int i = 0; i < 4; ++i) {
        // Radio buttons exclude each other within one parent, so having Frame1 here and Frame3 for
        // the output formats keeps the two choices independent.
        Option1[i] = new QRadioButton(QString::fromUtf8(designs[i]), Frame1);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        // The four options stand 300 twips apart, at 240, 540, 840 and 1140, which still fits the
        // frame's height of 1515.
        Option1[i]->setGeometry(frameContentRect(120, 240 + 300 * i, 4215, 255));
        Option1[i]->installEventFilter(this);
    }
    Option1[0]->setChecked(true);

    Frame2 = makeFrame(this, "Frame2", "Size of Latin square");
    Combo1 = makeList(Frame2, "Combo1", 600);
    // The index is the slot in Label2 and part of the object name. It does not follow the order of
    // creation, but the nine calls together fill slots 0 to 8 once each.
    Label2[8] = makeInputLabel(Frame2, 8, "Size of Latin square:", Combo1);

    Frame3 = makeFrame(this, "Frame3", "Output format");
    const char* formats[] = {"Letters", "Numbers"};
    for (int i = 0; i < 2; ++i) {
        Option2[i] = new QRadioButton(QString::fromUtf8(formats[i]), Frame3);
        Option2[i]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        Option2[i]->setGeometry(frameContentRect(2160, 480 + 300 * i, 2000, 255));
        Option2[i]->installEventFilter(this);
    }
    Option2[0]->setChecked(true);

    Frame4 = makeFrame(this, "Frame4", "Number of between subject variables");
    Combo2 = makeList(Frame4, "Combo2", 600);
    Label2[5] = makeInputLabel(Frame4, 5, "Number of variables:", Combo2);

    Frame5 = makeFrame(this, "Frame5", "Number of levels for between subject variable X");
    txtBetweenVariableName = makeNameBox(Frame5, "txtBetweenVariableName");
    Combo3 = makeList(Frame5, "Combo3", 840);
    Label2[0] = makeInputLabel(Frame5, 0, "Variable label:", txtBetweenVariableName);
    Label2[1] = makeInputLabel(Frame5, 1, "Number of levels:", Combo3);

    Frame6 = makeFrame(this, "Frame6", "Number of within subject variables");
    Combo4 = makeList(Frame6, "Combo4", 600);
    Label2[4] = makeInputLabel(Frame6, 4, "Number of variables:", Combo4);

    Frame7 = makeFrame(this, "Frame7", "Number of levels for within subject variable X");
    txtWithinVariableName = makeNameBox(Frame7, "txtWithinVariableName");
    Combo5 = makeList(Frame7, "Combo5", 840);
    Label2[2] = makeInputLabel(Frame7, 2, "Variable label:", txtWithinVariableName);
    Label2[3] = makeInputLabel(Frame7, 3, "Number of levels:", Combo5);

    Frame8 = makeFrame(this, "Frame8", "Number of participants per condition");
    Combo6 = makeList(Frame8, "Combo6", 600);
    Label2[7] = makeInputLabel(Frame8, 7, "Number of participants:", Combo6);

    Frame9 = makeFrame(this, "Frame9", "Number of participants");
    Combo7 = makeList(Frame9, "Combo7", 600);
    Label2[6] = makeInputLabel(Frame9, 6, "Number of participants:", Combo7);

    Frame10 = makeFrame(this, "Frame10", "Finished collecting design information");

    for (QGroupBox* frame :
         {Frame1, Frame2, Frame3, Frame4, Frame5, Frame6, Frame7, Frame8, Frame9, Frame10})
        frame->move(twips(2040), twips(240));

    // The filter is what calls the GotFocus handlers; no signal is connected for them.
    txtBetweenVariableName->installEventFilter(this);
    txtWithinVariableName->installEventFilter(this);

    // The last argument is the left edge. Buttons are 975 wide and start 1080 apart, which leaves
    // gaps of 105 twips.
    cmdBack = makeButton(this, "cmdBack", "&Back", "Go to the previous step", 2280);
    cmdNext = makeButton(this, "cmdNext", "&Next", "Go to the next step", 3360);
    cmdNext->setDefault(true);
    cmdHelp = makeButton(this, "cmdHelp", "&Help", "Help", 4440);
    cmdCancel = makeButton(this, "cmdCancel", "E&xit", "Quit using Vexmo", 5520);
    connect(cmdNext, &QPushButton::clicked, this, &FrmWizard::cmdNext_Click);
    connect(cmdBack, &QPushButton::clicked, this, &FrmWizard::cmdBack_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmWizard::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &FrmWizard::cmdHelp_Click);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    m_statusText = new QLabel(StatusBar1);
    m_statusText->setObjectName(QStringLiteral("StatusText"));
    m_progress = new QProgressBar(StatusBar1);
    m_progress->setObjectName(QStringLiteral("GenerationProgress"));
    // The range matches the thousandths that showProgress computes; change both together.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(90, 12);
    // Stays hidden until the first showProgress call; EndFeedbackDuringGeneration hides it again.
    m_progress->hide();
    m_date = new QLabel(StatusBar1);
    m_date->setObjectName(QStringLiteral("StatusDate"));
    m_time = new QLabel(StatusBar1);
    m_time->setObjectName(QStringLiteral("StatusTime"));
    // The stretch of 1 gives the phase text the spare width, while the permanent widgets keep date
    // and time at the right end.
    StatusBar1->addWidget(m_statusText, 1);
    StatusBar1->addWidget(m_progress);
    StatusBar1->addPermanentWidget(m_date);
    StatusBar1->addPermanentWidget(m_time);
    // Called once by hand so that date and time are not blank until the timer first fires.
    updateClock();
    m_clockTimer = new QTimer(this);
    connect(m_clockTimer, &QTimer::timeout, this, &FrmWizard::updateClock);
    m_clockTimer->start(1000);

    setTabOrderByIndex();
}

void FrmWizard::setTabOrderByIndex()
{
    // The Tab key visits the controls in the order of their tab indexes.
    const QWidget* chain[] = {Option1[0],
                              Option1[1],
                              Option1[2],
                              Option1[3],
                              Combo1,
                              Option2[0],
                              Combo2,
                              Combo4,
                              Combo6,
                              cmdNext,
                              cmdBack,
                              cmdCancel,
                              Option2[1],
                              txtWithinVariableName,
                              txtBetweenVariableName,
                              Combo3,
                              Combo5,
                              cmdHelp,
                              Combo7};
    // Each call puts one control directly behind its predecessor, so the pairs must be linked from
    // front to back. The order covers controls of all steps; whether Tab stops at one is decided
    // separately by setTabStop.
    for (std::size_t i = 1; i < std::size(chain); ++i)
        QWidget::setTabOrder(const_cast<QWidget*>(chain[i - 1]), const_cast<QWidget*>(chain[i]));
}

void FrmWizard::fillLists()
{
    EventPump yield;
    // Both limits are inclusive, so the entry at index i stands for low + i. The other loops here
    // follow the same rule.
    for (int n = kDesignLimits.squareSize.low; n <= kDesignLimits.squareSize.high; ++n) {
        // arg replaces both markers with the same number, so 5 gives "5 x 5".
        Combo1->addItem(QStringLiteral("%1 x %1").arg(n));
        yield();
    }
    for (QComboBox* list : {Combo2, Combo4}) {
        for (int n = kDesignLimits.variables.low; n <= kDesignLimits.variables.high; ++n) {
            list->addItem(QString::number(n));
            yield();
        }
    }
    for (int n = kDesignLimits.participantsPerCondition.low;
         n <= kDesignLimits.participantsPerCondition.high; ++n) {
        Combo6->addItem(QString::number(n));
        yield();
    }
    for (int n = kDesignLimits.participantsInAll.low; n <= kDesignLimits.participantsInAll.high;
         ++n) {
        Combo7->addItem(QString::number(n));
        yield();
    }
}

void FrmWizard::updateClock()
{
    // Uses the default locale's short formats. With a run every second, a new minute shows up
    // within about a second.
    const QLocale locale;
    m_date->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    m_time->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

namespace {
const char* const kTabStopProperty = "tabStop";
}

bool FrmWizard::isTabStop(const QWidget* control)
{
    // A control that setTabStop has never touched has no such property and counts as false.
    return control->property(kTabStopProperty).toBool();
}

void FrmWizard::setTabStop(QWidget* control, bool on)
{
    // The flag is kept as it was set: Qt itself takes tab focus from the unchecked
    // options of a group, so the focus policy alone would not tell it.
    control->setProperty(kTabStopProperty, on);
    // Without the tab stop a control can still be focused by a click or by setFocus.
    control->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

void FrmWizard::RemoveTabStops()
{
    // Covers the options, lists and name boxes. The four buttons are not in the list, so Tab still
    // reaches them.
    for (QWidget* control : std::initializer_list<QWidget*>{
             Option1[0], Option1[1], Option1[2], Option1[3], Option2[0], Option2[1], Combo1, Combo2,
             Combo3, Combo4, Combo5, Combo6, Combo7, txtBetweenVariableName, txtWithinVariableName})
        setTabStop(control, false);
}

void FrmWizard::StartFeedbackDuringGeneration()
{
    // Exit is deliberately not disabled: cmdCancel_Click needs it to request a stop while the
    // generation runs.
    cmdBack->setEnabled(false);
    cmdNext->setEnabled(false);
    setCursor(Qt::WaitCursor);
}

void FrmWizard::EndFeedbackDuringGeneration()
{
    // Enables both buttons whatever their state was before the generation. The generating and
    // cancel flags are not changed here.
    cmdBack->setEnabled(true);
    cmdNext->setEnabled(true);
    unsetCursor();
    m_progress->hide();
}

void FrmWizard::setStatusText(const QString& text)
{
    m_statusText->setText(text);
}

QString FrmWizard::statusText() const
{
    return m_statusText->text();
}

void FrmWizard::showProgress(std::uint64_t done, std::uint64_t total)
{
    // Avoids a division by zero and leaves the bar as it was.
    if (total == 0)
        return;
    // Capping done at total keeps the result within 0 to 1000. For example, 250 of 800 gives
    // 250000 / 800 = 312, rounded down.
    const auto permille = static_cast<int>(std::min<std::uint64_t>(done, total) * 1000 / total);
    m_progress->setValue(permille);
    m_progress->show();
}

void FrmWizard::selectWholeText(QLineEdit* box)
{
    // With the whole name selected, typing replaces it at once.
    box->setSelection(0, static_cast<int>(box->text().size()));
}

void FrmWizard::txtBetweenVariableName_GotFocus()
{
    selectWholeText(txtBetweenVariableName);
}

void FrmWizard::txtWithinVariableName_GotFocus()
{
    selectWholeText(txtWithinVariableName);
}

void FrmWizard::cmdHelp_Click()
{
    emit helpRequested();
}

void FrmWizard::cmdCancel_Click()
{
    // During a generation only the flag is set, which callers read through isCancelRequested.
    // Ending the program here would pull the dialog away from under the running generation.
    if (m_generating) {
        // The generator stops at its next yield; the program ends once it has unwound.
        m_cancelRequested = true;
        return;
    }
    m_program.endProgram();
}

void FrmWizard::reject()
{
    // QDialog calls this for Esc. The base version is not called, since it would hide the dialog;
    // Esc acts like Exit instead.
    cmdCancel_Click();
}

void FrmWizard::closeEvent(QCloseEvent* event)
{
    // The wizard closes alone only if the output window is visible and no generation runs. In all
    // other cases the close is refused and treated as Exit, so during a generation it becomes a
    // request to stop.
    if (m_program.isOutputVisible() && !m_generating) {
        // The output window carries on alone.
        event->accept();
        // Comes last on purpose: nothing of the dialog is used after it has been handed over for
        // unloading.
        m_program.unloadWizard();
        return;
    }
    // Nothing else would be left on screen.
    event->ignore();
    cmdCancel_Click();
}

bool FrmWizard::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here; breaking out of the switch passes it on to the watched
    // control as usual.
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        // The first click of the pair has already reached the button, so the option is checked by
        // the time the handler runs.
        if (std::find(Option1.begin(), Option1.end(), watched) != Option1.end()) {
            Option1_DblClick();
            return true;
        }
        if (std::find(Option2.begin(), Option2.end(), watched) != Option2.end()) {
            Option2_DblClick();
            return true;
        }
        break;
    case QEvent::FocusIn:
        if (watched == txtBetweenVariableName || watched == txtWithinVariableName) {
            // The cast is sound because watched was just found equal to one of the two line edits.
            auto* box = static_cast<QLineEdit*>(watched);
            if (box == txtBetweenVariableName)
                txtBetweenVariableName_GotFocus();
            else
                txtWithinVariableName_GotFocus();
            // A click that brought the focus would put the caret where it landed and
            // undo the selection.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                m_swallowNextPress = box;
        }
        break;
    case QEvent::MouseButtonPress:
        // Qt moves the focus before it delivers the press, so the press that brought the focus
        // arrives after FocusIn and is dropped here. The mark is cleared at once, so the next
        // click places the caret normally.
        if (watched == m_swallowNextPress) {
            m_swallowNextPress = nullptr;
            return true;
        }
        break;
    case QEvent::FocusOut:
        // If the focus leaves before the press arrives, the mark must go, or a later click into
        // the box would be lost.
        if (watched == m_swallowNextPress)
            m_swallowNextPress = nullptr;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vexmo
