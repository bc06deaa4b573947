// The wizard's step machine (Next, Back, the double-clicks) and its step screens.
#include <new>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "design/DesignLimits.h"
#include "design/DesignParameters.h"
#include "design/LevelLimit.h"
#include "generation/GenerateDesign.h"
#include "generation/GenerationError.h"
#include "platform/qt/UserDialogs.h"
#include "platform/qt/WizardGenerationHost.h"
#include "startup/ModSubMain.h"
#include "vexmo/Version.h"
#include "wizard/FrmWizard.h"

namespace vexmo {

namespace {

constexpr std::int16_t kBetweenGenerationStep = 6;
constexpr std::int16_t kWithinGenerationStep = 6;
constexpr std::int16_t kSplitPlotGenerationStep = 8;
constexpr std::int16_t kLatinSquareGenerationStep = 5;
constexpr int kLargestLetterSquare = kDesignLimits.largestLetterSquare;

const char* const kBetweenCaption = "Number of levels for between variable ";
const char* const kBetweenPrompt =
    "Enter a name and select the number of levels for between subject variable ";
const char* const kBetweenDefaultName = "Between Variable ";
const char* const kWithinCaption = "Number of levels for within variable ";
const char* const kWithinPrompt =
    "Enter a name and select the number of levels for within subject variable ";
const char* const kWithinDefaultName = "Within Variable ";

const char* const kDesignChoicePrompt = "Select the type of experimental design to create.";
const char* const kParticipantsPrompt = "Select the number of participants in each condition.";
const char* const kBetweenCountPrompt =
    "Select the number of between subject variables in the design.";
const char* const kWithinCountPrompt =
    "Select the number of within subject variables in the design.";

std::int16_t generationStep(DesignKind designType)
{
    switch (designType) {
    case DesignKind::WithinSubjects:
        return kWithinGenerationStep;
    case DesignKind::SplitPlot:
        return kSplitPlotGenerationStep;
    case DesignKind::LatinSquare:
        return kLatinSquareGenerationStep;
    case DesignKind::BetweenSubjects:
        break;
    }
    return kBetweenGenerationStep;
}

} // namespace

int FrmWizard::numberShown(const QComboBox* list)
{
    return list->currentText().toInt();
}

void FrmWizard::setStepLabel()
{
    lblStep->setText(QStringLiteral("Step %1").arg(CurrentStep));
}

void FrmWizard::storeVariable(int k, QComboBox* levelsList, QLineEdit* nameBox,
                              std::vector<DesignVariable>& variables)
{
    // The variables were made for the loop's count when its first screen was shown.
    if (k < 1 || k > static_cast<int>(variables.size()))
        return;
    m_entry.CurrentLevels = numberShown(levelsList);
    variables[static_cast<std::size_t>(k - 1)].levels = m_entry.CurrentLevels;
    variables[static_cast<std::size_t>(k - 1)].name = nameBox->text().toStdString();
}

void FrmWizard::cmdNext_Click()
{
    if (m_generating)
        return;
    DesignParameters& p = m_parameters;
    if (Option1[0]->isChecked() || Option1[1]->isChecked()) {
        const bool between = Option1[0]->isChecked();
        p.DesignType = between ? DesignKind::BetweenSubjects : DesignKind::WithinSubjects;
        p.Variables.resize(static_cast<std::size_t>(numberShown(between ? Combo2 : Combo4)));
        p.NumberOfParticipants = numberShown(between ? Combo6 : Combo7);
        QComboBox* levelsList = between ? Combo3 : Combo5;
        QLineEdit* nameBox = between ? txtBetweenVariableName : txtWithinVariableName;
        const int k = m_entry.CurrentVariable;
        const int n = p.NumberOfVariables();
        if (k > 0 && k < n) {
            storeVariable(k, levelsList, nameBox, p.Variables);
        } else if (k == n && k > 0) {
            storeVariable(k, levelsList, nameBox, p.Variables);
            if (CurrentStep != generationStep(p.DesignType))
                ++CurrentStep;
        } else {
            ++CurrentStep;
        }
    } else if (Option1[2]->isChecked()) {
        p.DesignType = DesignKind::SplitPlot;
        p.BetweenVariables.resize(static_cast<std::size_t>(numberShown(Combo2)));
        p.WithinVariables.resize(static_cast<std::size_t>(numberShown(Combo4)));
        p.NumberOfParticipants = numberShown(Combo6);
        const int k = m_entry.CurrentVariable;
        const int b = p.NumberOfBetweenVariables();
        const int w = p.NumberOfWithinVariables();
        // Which loop is on screen shows in the tab stops of the two levels lists.
        const bool betweenOnScreen = isTabStop(Combo3);
        const bool withinOnScreen = isTabStop(Combo5);
        if (k > 0 && k < b && betweenOnScreen) {
            storeVariable(k, Combo3, txtBetweenVariableName, p.BetweenVariables);
        } else if (k == b && k > 0 && betweenOnScreen) {
            storeVariable(k, Combo3, txtBetweenVariableName, p.BetweenVariables);
            ++CurrentStep;
        } else if (k > 0 && k < w && withinOnScreen) {
            storeVariable(k, Combo5, txtWithinVariableName, p.WithinVariables);
        } else if (k == w && k > 0 && withinOnScreen) {
            storeVariable(k, Combo5, txtWithinVariableName, p.WithinVariables);
            if (CurrentStep != kSplitPlotGenerationStep)
                ++CurrentStep;
        } else {
            ++CurrentStep;
        }
    } else if (Option1[3]->isChecked()) {
        p.DesignType = DesignKind::LatinSquare;
        p.LatinSquareSize = Combo1->currentIndex() + kDesignLimits.squareSize.low;
        if (Option2[0]->isChecked())
            p.LatinSquareFormat = LatinSquareSymbols::Letters;
        else if (Option2[1]->isChecked())
            p.LatinSquareFormat = LatinSquareSymbols::Numbers;
        if (p.LatinSquareSize > kLargestLetterSquare)
            p.LatinSquareFormat = LatinSquareSymbols::Numbers;
        if (CurrentStep == 2)
            CurrentStep = p.LatinSquareSize > kLargestLetterSquare ? 4 : 3;
        else if (CurrentStep >= 1 && CurrentStep <= 4)
            ++CurrentStep;
    }
    setStepLabel();
    StepVisibility();
}

void FrmWizard::cmdBack_Click()
{
    if (m_generating)
        return;
    if (CurrentStep == 1) {
        // stays on step 1; the screen is drawn again
    } else if (Option1[3]->isChecked() && m_parameters.LatinSquareSize > kLargestLetterSquare &&
               CurrentStep == 4) {
        CurrentStep = 2;
    } else {
        --CurrentStep;
    }
    setStepLabel();
    StepVisibility();
}

void FrmWizard::Option1_DblClick()
{
    cmdNext_Click();
}

void FrmWizard::Option2_DblClick()
{
    cmdNext_Click();
}

void FrmWizard::StepVisibility()
{
    DesignParameters& p = m_parameters;
    switch (p.DesignType) {
    case DesignKind::BetweenSubjects:
        switch (CurrentStep) {
        case 1:
            return showDesignChoice();
        case 2:
            return showSingleList(Frame8, Combo6, kParticipantsPrompt, false);
        case 3:
            return showSingleList(Frame4, Combo2, kBetweenCountPrompt, true);
        case 4:
            return showVariableEntry({Frame5, txtBetweenVariableName, Combo3, &p.Variables,
                                      kBetweenCaption, kBetweenPrompt, kBetweenDefaultName, true});
        case 5:
            return showFinish("That's all the information needed. Click the Finish button to "
                              "generate the between subjects design.");
        case kBetweenGenerationStep:
            return generate();
        }
        break;
    case DesignKind::WithinSubjects:
        switch (CurrentStep) {
        case 1:
            return showDesignChoice();
        case 2:
            return showSingleList(Frame9, Combo7, kParticipantsPrompt, false);
        case 3:
            return showSingleList(Frame6, Combo4, kWithinCountPrompt, true);
        case 4:
            return showVariableEntry({Frame7, txtWithinVariableName, Combo5, &p.Variables,
                                      kWithinCaption, kWithinPrompt, kWithinDefaultName, false});
        case 5:
            return showFinish("That's all the information needed. Click the Finish button to "
                              "generate the within subjects design.");
        case kWithinGenerationStep:
            return generate();
        }
        break;
    case DesignKind::SplitPlot:
        switch (CurrentStep) {
        case 1:
            return showDesignChoice();
        case 2:
            return showSingleList(Frame8, Combo6, kParticipantsPrompt, false);
        case 3:
            return showSingleList(Frame4, Combo2, kBetweenCountPrompt, true);
        case 4:
            return showVariableEntry({Frame5, txtBetweenVariableName, Combo3, &p.BetweenVariables,
                                      kBetweenCaption, kBetweenPrompt, kBetweenDefaultName, true});
        case 5:
            return showSingleList(Frame6, Combo4, kWithinCountPrompt, true);
        case 6:
            return showVariableEntry({Frame7, txtWithinVariableName, Combo5, &p.WithinVariables,
                                      kWithinCaption, kWithinPrompt, kWithinDefaultName, false});
        case 7:
            return showFinish("That's all the information needed. Click the Finish button to "
                              "generate the split plot design.");
        case kSplitPlotGenerationStep:
            return generate();
        }
        break;
    case DesignKind::LatinSquare:
        switch (CurrentStep) {
        case 1:
            return showDesignChoice();
        case 2:
            return showSingleList(Frame2, Combo1, "Select the size of the Latin square to create.",
                                  false);
        case 3:
            return showOutputFormat();
        case 4:
            return showFinish("That's all the information needed. Click the Finish button to "
                              "generate the Latin square.");
        case kLatinSquareGenerationStep:
            return generate();
        }
        break;
    }
}

void FrmWizard::showDesignChoice()
{
    RemoveTabStops();
    for (QRadioButton* option : Option1)
        setTabStop(option, true);
    Option1[0]->setFocus();
    Frame1->raise();
    Label1->setText(QString::fromUtf8(kDesignChoicePrompt));
    cmdBack->setEnabled(false);
    cmdNext->setText(QStringLiteral("&Next"));
}

void FrmWizard::showSingleList(QGroupBox* frame, QComboBox* list, const char* prompt,
                               bool asksNumberOfVariables)
{
    list->setFocus();
    RemoveTabStops();
    setTabStop(list, true);
    frame->raise();
    Label1->setText(QString::fromUtf8(prompt));
    cmdBack->setEnabled(true);
    if (asksNumberOfVariables)
        m_entry.CurrentVariable = -1;
    cmdNext->setText(QStringLiteral("&Next"));
}

void FrmWizard::showOutputFormat()
{
    Option2[0]->setFocus();
    RemoveTabStops();
    setTabStop(Option2[0], true);
    setTabStop(Option2[1], true);
    Frame3->raise();
    Label1->setText(QStringLiteral("Select the output format for the Latin square."));
    cmdBack->setEnabled(true);
    cmdNext->setText(QStringLiteral("&Next"));
}

void FrmWizard::showVariableEntry(const VariableLoop& loop)
{
    DesignParameters& p = m_parameters;
    VariableEntry& entry = m_entry;
    const int count = static_cast<int>(loop.variables->size());
    cmdNext->setText(QStringLiteral("&Next"));
    RemoveTabStops();
    setTabStop(loop.nameBox, true);
    setTabStop(loop.levelsList, true);
    loop.frame->raise();
    cmdBack->setEnabled(true);
    if (entry.CurrentVariable == -1) {
        loop.variables->assign(static_cast<std::size_t>(count),
                               DesignVariable{{}, kDesignLimits.levels.low, {}});
        entry.CurrentVariable = 0;
    }
    const QString prompt = QString::fromUtf8(loop.promptText);
    if (count > entry.CurrentVariable) {
        const int k = entry.CurrentVariable + 1;
        loop.frame->setTitle(QString::fromUtf8(loop.captionText) + QString::number(k));
        std::vector<int> levels;
        for (const DesignVariable& variable : *loop.variables)
            levels.push_back(variable.levels);
        entry.LevelProduct =
            LevelProductFor(levels, loop.participantsCount ? p.NumberOfParticipants : 1);
        entry.MaxLevels = MaxLevelsFor(entry.LevelProduct);
        loop.levelsList->clear();
        for (int m = kDesignLimits.levels.low; m <= entry.MaxLevels; ++m)
            loop.levelsList->addItem(QString::number(m));
        loop.levelsList->setCurrentIndex(0);
        loop.nameBox->setFocus();
        Label1->setText(prompt + QString::number(k) + QLatin1Char('.'));
        entry.CurrentVariable = static_cast<std::int16_t>(k);
        loop.nameBox->setText(QString::fromUtf8(loop.defaultNameText) + QString::number(k));
        // The box took the focus before its new text arrived; typing replaces the name.
        if (loop.nameBox->hasFocus())
            selectWholeText(loop.nameBox);
    } else {
        // Back from the Finish step: the last variable again, as it was entered.
        Label1->setText(prompt + QString::number(entry.CurrentVariable) + QLatin1Char('.'));
    }
}

void FrmWizard::showFinish(const char* prompt)
{
    RemoveTabStops();
    Frame10->raise();
    Label1->setText(QString::fromUtf8(prompt));
    cmdBack->setEnabled(true);
    cmdNext->setText(QStringLiteral("&Finish"));
    cmdNext->setFocus();
}

void FrmWizard::generate()
{
    m_generating = true;
    m_cancelRequested = false;
    WizardGenerationHost host(*this, [this](const std::filesystem::path& listingFile) {
        m_program.handOverListing(listingFile);
    });
    QString failure;
    try {
        GenerateDesign(m_parameters, m_program.randomSource(), host);
    } catch (const GenerationCancelled&) {
        // Exit was pressed; handled below.
    } catch (const DesignError& error) {
        failure = QString::fromUtf8(error.what());
    } catch (const GenerationError& error) {
        failure = QString::fromUtf8(error.what());
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("There is not enough memory to generate this design.");
    }
    m_generating = false;
    if (m_cancelRequested) {
        m_program.endProgram();
        return;
    }
    if (!failure.isEmpty()) {
        // Nothing was shown; the user is back on the Finish step to change the design.
        --CurrentStep;
        setStepLabel();
        cmdNext->setFocus();
        m_program.dialogs().showError(this, QString::fromUtf8(kApplicationTitle), failure);
    }
}

} // namespace vexmo
