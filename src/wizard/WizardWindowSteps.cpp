// The wizard's step machine (Next, Back, the double-clicks) and its step screens.
#include <algorithm>
#include <memory>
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
#include "vexmo/Version.h"
#include "wizard/GenerationRandomness.h"
#include "wizard/WizardGenerationHost.h"
#include "wizard/WizardWindow.h"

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
const char* const kSquareSizePrompt = "Select the size of the Latin square to create.";
const char* const kSquareFormatPrompt = "Select the output format for the Latin square.";
const char* const kBetweenFinishPrompt = "That's all the information needed. Click the Finish "
                                         "button to generate the between subjects design.";
const char* const kWithinFinishPrompt = "That's all the information needed. Click the Finish "
                                        "button to generate the within subjects design.";
const char* const kSplitPlotFinishPrompt = "That's all the information needed. Click the Finish "
                                           "button to generate the split plot design.";
const char* const kLatinSquareFinishPrompt = "That's all the information needed. Click the Finish "
                                             "button to generate the Latin square.";
// The most variables a loop has, for the longest caption and prompt of its screens.
constexpr int kMostVariables = kDesignLimits.variables.high;

template <std::size_t N> QRadioButton* checkedOption(const std::array<QRadioButton*, N>& options)
{
    for (QRadioButton* option : options) {
        if (option->isChecked())
            return option;
    }
    return options[0];
}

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

QStringList WizardWindow::allPrompts()
{
    QStringList prompts;
    for (const char* prompt :
         {kDesignChoicePrompt, kParticipantsPrompt, kBetweenCountPrompt, kWithinCountPrompt,
          kSquareSizePrompt, kSquareFormatPrompt, kBetweenFinishPrompt, kWithinFinishPrompt,
          kSplitPlotFinishPrompt, kLatinSquareFinishPrompt})
        prompts << QString::fromUtf8(prompt);
    for (const char* prompt : {kBetweenPrompt, kWithinPrompt})
        prompts << QString::fromUtf8(prompt) + QString::number(kMostVariables) + QLatin1Char('.');
    return prompts;
}

QString WizardWindow::longestVariableCaption(bool between)
{
    return QString::fromUtf8(between ? kBetweenCaption : kWithinCaption) +
           QString::number(kMostVariables);
}

int WizardWindow::numberShown(const QComboBox* list)
{
    return list->currentText().toInt();
}

void WizardWindow::setStepLabel()
{
    m_stepLabel->setText(QStringLiteral("Step %1").arg(m_currentStep));
}

void WizardWindow::storeVariable(int k, QComboBox* levelsList, QLineEdit* nameBox,
                                 std::vector<DesignVariable>& variables)
{
    // The variables were made for the loop's count when its first screen was shown.
    if (k < 1 || k > static_cast<int>(variables.size()))
        return;
    m_entry.CurrentLevels = numberShown(levelsList);
    variables[static_cast<std::size_t>(k - 1)].levels = m_entry.CurrentLevels;
    variables[static_cast<std::size_t>(k - 1)].name = nameBox->text().toStdString();
}

void WizardWindow::onNextClicked()
{
    if (m_generating)
        return;
    DesignParameters& p = m_parameters;
    if (m_designOptions[0]->isChecked() || m_designOptions[1]->isChecked()) {
        const bool between = m_designOptions[0]->isChecked();
        p.DesignType = between ? DesignKind::BetweenSubjects : DesignKind::WithinSubjects;
        p.Variables.resize(static_cast<std::size_t>(
            numberShown(between ? m_betweenCountList : m_withinCountList)));
        p.NumberOfParticipants =
            numberShown(between ? m_participantsPerConditionList : m_participantsList);
        QComboBox* levelsList = between ? m_betweenLevelCountList : m_withinLevelCountList;
        QLineEdit* nameBox = between ? m_betweenNameBox : m_withinNameBox;
        const int k = m_entry.CurrentVariable;
        const int n = p.NumberOfVariables();
        if (k > 0 && k < n) {
            storeVariable(k, levelsList, nameBox, p.Variables);
        } else if (k == n && k > 0) {
            storeVariable(k, levelsList, nameBox, p.Variables);
            if (m_currentStep != generationStep(p.DesignType))
                ++m_currentStep;
        } else {
            ++m_currentStep;
        }
    } else if (m_designOptions[2]->isChecked()) {
        p.DesignType = DesignKind::SplitPlot;
        p.BetweenVariables.resize(static_cast<std::size_t>(numberShown(m_betweenCountList)));
        p.WithinVariables.resize(static_cast<std::size_t>(numberShown(m_withinCountList)));
        p.NumberOfParticipants = numberShown(m_participantsPerConditionList);
        const int k = m_entry.CurrentVariable;
        const int b = p.NumberOfBetweenVariables();
        const int w = p.NumberOfWithinVariables();
        // Which loop is on screen shows in the tab stops of the two levels lists.
        const bool betweenOnScreen = isTabStop(m_betweenLevelCountList);
        const bool withinOnScreen = isTabStop(m_withinLevelCountList);
        if (k > 0 && k < b && betweenOnScreen) {
            storeVariable(k, m_betweenLevelCountList, m_betweenNameBox, p.BetweenVariables);
        } else if (k == b && k > 0 && betweenOnScreen) {
            storeVariable(k, m_betweenLevelCountList, m_betweenNameBox, p.BetweenVariables);
            ++m_currentStep;
        } else if (k > 0 && k < w && withinOnScreen) {
            storeVariable(k, m_withinLevelCountList, m_withinNameBox, p.WithinVariables);
        } else if (k == w && k > 0 && withinOnScreen) {
            storeVariable(k, m_withinLevelCountList, m_withinNameBox, p.WithinVariables);
            if (m_currentStep != kSplitPlotGenerationStep)
                ++m_currentStep;
        } else {
            ++m_currentStep;
        }
    } else if (m_designOptions[3]->isChecked()) {
        p.DesignType = DesignKind::LatinSquare;
        p.LatinSquareSize = m_squareSizeList->currentIndex() + kDesignLimits.squareSize.low;
        if (m_formatOptions[0]->isChecked())
            p.LatinSquareFormat = LatinSquareSymbols::Letters;
        else if (m_formatOptions[1]->isChecked())
            p.LatinSquareFormat = LatinSquareSymbols::Numbers;
        if (p.LatinSquareSize > kLargestLetterSquare)
            p.LatinSquareFormat = LatinSquareSymbols::Numbers;
        if (m_currentStep == 2)
            m_currentStep = p.LatinSquareSize > kLargestLetterSquare ? 4 : 3;
        else if (m_currentStep >= 1 && m_currentStep <= 4)
            ++m_currentStep;
    }
    setStepLabel();
    stepVisibility();
}

void WizardWindow::onBackClicked()
{
    if (m_generating)
        return;
    if (m_currentStep == 1) {
        // stays on step 1; the screen is drawn again
    } else if (m_designOptions[3]->isChecked() &&
               m_parameters.LatinSquareSize > kLargestLetterSquare && m_currentStep == 4) {
        m_currentStep = 2;
    } else {
        --m_currentStep;
    }
    setStepLabel();
    stepVisibility();
}

void WizardWindow::onDesignOptionDoubleClicked()
{
    onNextClicked();
}

void WizardWindow::onFormatOptionDoubleClicked()
{
    onNextClicked();
}

void WizardWindow::stepVisibility()
{
    DesignParameters& p = m_parameters;
    switch (p.DesignType) {
    case DesignKind::BetweenSubjects:
        switch (m_currentStep) {
        case 1:
            return showDesignChoice();
        case 2:
            return showSingleList(m_participantsPerConditionFrame, m_participantsPerConditionList,
                                  kParticipantsPrompt, false);
        case 3:
            return showSingleList(m_betweenCountFrame, m_betweenCountList, kBetweenCountPrompt,
                                  true);
        case 4:
            return showVariableEntry({m_betweenVariableFrame, m_betweenNameBox,
                                      m_betweenLevelCountList, &p.Variables, kBetweenCaption,
                                      kBetweenPrompt, kBetweenDefaultName, true});
        case 5:
            return showFinish(kBetweenFinishPrompt);
        case kBetweenGenerationStep:
            return generate();
        }
        break;
    case DesignKind::WithinSubjects:
        switch (m_currentStep) {
        case 1:
            return showDesignChoice();
        case 2:
            return showSingleList(m_participantsFrame, m_participantsList, kParticipantsPrompt,
                                  false);
        case 3:
            return showSingleList(m_withinCountFrame, m_withinCountList, kWithinCountPrompt, true);
        case 4:
            return showVariableEntry({m_withinVariableFrame, m_withinNameBox,
                                      m_withinLevelCountList, &p.Variables, kWithinCaption,
                                      kWithinPrompt, kWithinDefaultName, false});
        case 5:
            return showFinish(kWithinFinishPrompt);
        case kWithinGenerationStep:
            return generate();
        }
        break;
    case DesignKind::SplitPlot:
        switch (m_currentStep) {
        case 1:
            return showDesignChoice();
        case 2:
            return showSingleList(m_participantsPerConditionFrame, m_participantsPerConditionList,
                                  kParticipantsPrompt, false);
        case 3:
            return showSingleList(m_betweenCountFrame, m_betweenCountList, kBetweenCountPrompt,
                                  true);
        case 4:
            return showVariableEntry({m_betweenVariableFrame, m_betweenNameBox,
                                      m_betweenLevelCountList, &p.BetweenVariables, kBetweenCaption,
                                      kBetweenPrompt, kBetweenDefaultName, true});
        case 5:
            return showSingleList(m_withinCountFrame, m_withinCountList, kWithinCountPrompt, true);
        case 6:
            return showVariableEntry({m_withinVariableFrame, m_withinNameBox,
                                      m_withinLevelCountList, &p.WithinVariables, kWithinCaption,
                                      kWithinPrompt, kWithinDefaultName, false});
        case 7:
            return showFinish(kSplitPlotFinishPrompt);
        case kSplitPlotGenerationStep:
            return generate();
        }
        break;
    case DesignKind::LatinSquare:
        switch (m_currentStep) {
        case 1:
            return showDesignChoice();
        case 2:
            return showSingleList(m_squareSizeFrame, m_squareSizeList, kSquareSizePrompt, false);
        case 3:
            return showOutputFormat();
        case 4:
            return showFinish(kLatinSquareFinishPrompt);
        case kLatinSquareGenerationStep:
            return generate();
        }
        break;
    }
}

void WizardWindow::showDesignChoice()
{
    removeTabStops();
    for (QRadioButton* option : m_designOptions)
        setTabStop(option, true);
    // The focus on the chosen option, so that the arrow keys move the choice.
    checkedOption(m_designOptions)->setFocus();
    m_designFrame->raise();
    m_promptLabel->setText(QString::fromUtf8(kDesignChoicePrompt));
    m_backButton->setEnabled(false);
    m_nextButton->setText(QStringLiteral("&Next"));
}

void WizardWindow::showSingleList(QGroupBox* frame, QComboBox* list, const char* prompt,
                                  bool asksNumberOfVariables)
{
    list->setFocus();
    removeTabStops();
    setTabStop(list, true);
    frame->raise();
    m_promptLabel->setText(QString::fromUtf8(prompt));
    m_backButton->setEnabled(true);
    if (asksNumberOfVariables)
        m_entry.CurrentVariable = -1;
    m_nextButton->setText(QStringLiteral("&Next"));
}

void WizardWindow::showOutputFormat()
{
    checkedOption(m_formatOptions)->setFocus();
    removeTabStops();
    setTabStop(m_formatOptions[0], true);
    setTabStop(m_formatOptions[1], true);
    m_squareFormatFrame->raise();
    m_promptLabel->setText(QString::fromUtf8(kSquareFormatPrompt));
    m_backButton->setEnabled(true);
    m_nextButton->setText(QStringLiteral("&Next"));
}

void WizardWindow::showVariableEntry(const VariableLoop& loop)
{
    DesignParameters& p = m_parameters;
    VariableEntry& entry = m_entry;
    const int count = static_cast<int>(loop.variables->size());
    m_nextButton->setText(QStringLiteral("&Next"));
    removeTabStops();
    setTabStop(loop.nameBox, true);
    setTabStop(loop.levelsList, true);
    loop.frame->raise();
    m_backButton->setEnabled(true);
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
        m_promptLabel->setText(prompt + QString::number(k) + QLatin1Char('.'));
        entry.CurrentVariable = static_cast<std::int16_t>(k);
        loop.nameBox->setText(QString::fromUtf8(loop.defaultNameText) + QString::number(k));
        // The box took the focus before its new text arrived; typing replaces the name.
        if (loop.nameBox->hasFocus())
            selectWholeText(loop.nameBox);
    } else {
        // Back from the Finish step: the last variable again, as it was entered.
        m_promptLabel->setText(prompt + QString::number(entry.CurrentVariable) + QLatin1Char('.'));
        loop.nameBox->setFocus();
        selectWholeText(loop.nameBox);
    }
}

void WizardWindow::showFinish(const char* prompt)
{
    removeTabStops();
    m_finishFrame->raise();
    m_promptLabel->setText(QString::fromUtf8(prompt));
    m_backButton->setEnabled(true);
    m_nextButton->setText(QStringLiteral("&Finish"));
    setTabStop(m_seedBox, true);
    m_nextButton->setFocus();
}

std::optional<std::uint64_t> WizardWindow::parseSeed(const QString& text, bool* valid)
{
    const QString digits = text.trimmed();
    *valid = true;
    if (digits.isEmpty())
        return std::nullopt;
    // Digits only: toULongLong alone would take a sign, and wraps nothing but says so.
    const bool allDigits =
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool ok = false;
    const qulonglong seed = allDigits ? digits.toULongLong(&ok, 10) : 0;
    *valid = allDigits && ok;
    if (!*valid)
        return std::nullopt;
    return static_cast<std::uint64_t>(seed);
}

void WizardWindow::generate()
{
    bool seedValid = false;
    const std::optional<std::uint64_t> chosenSeed = parseSeed(m_seedBox->text(), &seedValid);
    if (!seedValid) {
        // Nothing is generated; the box keeps what was typed, to be corrected.
        --m_currentStep;
        setStepLabel();
        m_dialogs.showError(this, QString::fromUtf8(kApplicationTitle),
                            QStringLiteral("The seed \"%1\" is not a whole number from 0 to "
                                           "18446744073709551615. Leave the box empty for a "
                                           "new design.")
                                .arg(m_seedBox->text().trimmed()));
        m_seedBox->setFocus();
        m_seedBox->selectAll();
        return;
    }
    m_seed = chosenSeed ? *chosenSeed : m_randomness.drawSeed();
    const std::unique_ptr<RandomSource> random = m_randomness.sourceFor(m_seed);
    m_generating = true;
    m_cancelRequested = false;
    m_refusedListing.clear();
    WizardGenerationHost host(*this, [this](const std::filesystem::path& listingFile) {
        emit listingReady(listingFile);
    });
    QString failure;
    std::shared_ptr<const GeneratedDesign> design;
    try {
        design = std::make_shared<const GeneratedDesign>(GenerateDesign(m_parameters, *random, host));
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
    if (failure.isEmpty())
        failure = m_refusedListing;
    if (m_cancelRequested) {
        emit exitRequested();
        return;
    }
    if (failure.isEmpty() && design) {
        emit designGenerated(std::move(design));
        return;
    }
    if (!failure.isEmpty()) {
        // Nothing was shown; the user is back on the Finish step to change the design.
        --m_currentStep;
        setStepLabel();
        m_nextButton->setFocus();
        m_dialogs.showError(this, QString::fromUtf8(kApplicationTitle), failure);
    }
}

} // namespace vexmo
