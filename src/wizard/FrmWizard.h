#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>

#include "wizard/VariableEntry.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;

namespace vexmo {

struct DesignParameters;
struct DesignVariable;
class ModSubMain;

// The step-by-step dialog that collects the design and starts its generation.
// Creating it is loading it: it fills its lists, shows itself and displays step 1.
class FrmWizard : public QDialog
{
    Q_OBJECT

public:
    FrmWizard(DesignParameters& parameters, ModSubMain& program, QWidget* parent = nullptr);
    ~FrmWizard() override;

    std::int16_t currentStep() const { return CurrentStep; }

    // Navigation reads these flags, so they are kept exactly (tab focus on or off).
    static bool isTabStop(const QWidget* control);

    void StepVisibility();
    void RemoveTabStops();
    void StartFeedbackDuringGeneration();
    void EndFeedbackDuringGeneration();

    // Panel 1 of the status bar.
    void setStatusText(const QString& text);
    QString statusText() const;
    // The progress bar beside the phase text, shown from the first call on.
    void showProgress(std::uint64_t done, std::uint64_t total);
    // Exit was pressed while a generation runs; the generation stops at its next yield.
    bool isCancelRequested() const { return m_cancelRequested; }
    bool isGenerating() const { return m_generating; }
    const VariableEntry& variableEntry() const { return m_entry; }

public slots:
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void Option1_DblClick();
    void Option2_DblClick();
    void txtBetweenVariableName_GotFocus();
    void txtWithinVariableName_GotFocus();

signals:
    // The Help button; the program's help window answers it.
    void helpRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // One per-variable entry loop of the step screens.
    struct VariableLoop
    {
        QGroupBox* frame;
        QLineEdit* nameBox;
        QComboBox* levelsList;
        std::vector<DesignVariable>* variables;
        const char* captionText;
        const char* promptText;
        const char* defaultNameText;
        bool participantsCount;
    };

    void createControls();
    void setTabOrderByIndex();
    void fillLists();
    void updateClock();
    void setStepLabel();

    void storeVariable(int k, QComboBox* levelsList, QLineEdit* nameBox,
                       std::vector<DesignVariable>& variables);
    static int numberShown(const QComboBox* list);
    static void setTabStop(QWidget* control, bool on);
    static void selectWholeText(QLineEdit* box);

    void showDesignChoice();
    void showSingleList(QGroupBox* frame, QComboBox* list, const char* prompt,
                        bool asksNumberOfVariables);
    void showOutputFormat();
    void showVariableEntry(const VariableLoop& loop);
    void showFinish(const char* prompt);
    void generate();

    DesignParameters& m_parameters;
    VariableEntry m_entry;
    ModSubMain& m_program;
    std::int16_t CurrentStep = 1;
    bool m_generating = false;
    bool m_cancelRequested = false;
    QLineEdit* m_swallowNextPress = nullptr;

    QLabel* lblStep = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QGroupBox* Frame7 = nullptr;
    QGroupBox* Frame8 = nullptr;
    QGroupBox* Frame9 = nullptr;
    QGroupBox* Frame10 = nullptr;
    std::array<QRadioButton*, 4> Option1{};
    std::array<QRadioButton*, 2> Option2{};
    std::array<QLabel*, 9> Label2{};
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QComboBox* Combo3 = nullptr;
    QComboBox* Combo4 = nullptr;
    QComboBox* Combo5 = nullptr;
    QComboBox* Combo6 = nullptr;
    QComboBox* Combo7 = nullptr;
    QLineEdit* txtBetweenVariableName = nullptr;
    QLineEdit* txtWithinVariableName = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* m_statusText = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_time = nullptr;
    QTimer* m_clockTimer = nullptr;
};

} // namespace vexmo
