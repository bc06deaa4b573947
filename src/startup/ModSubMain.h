#pragma once

#include <filesystem>

#include <QObject>
#include <QPointer>

class HelpWindow;

namespace vexmo {

struct DesignParameters;
class FrmOutput;
class FrmSplash;
class FrmWizard;
class RandomSource;
class UserDialogs;

// The program around its windows: starts it (Main), creates the output window on
// first use, and ends it. The design record, the random source and the dialogs are
// the caller's, so that a test can hand in its own.
class ModSubMain : public QObject
{
    Q_OBJECT

public:
    ModSubMain(DesignParameters& parameters, RandomSource& random, UserDialogs& dialogs,
               QObject* parent = nullptr);
    ~ModSubMain() override;

    // Shows the splash, loads the wizard (which shows itself at step 1), closes the
    // splash. Runs again for Start Over.
    void Main();

    DesignParameters& parameters() { return m_parameters; }
    RandomSource& randomSource() { return m_random; }
    UserDialogs& dialogs() { return m_dialogs; }

    // Null while no wizard is loaded.
    FrmWizard* wizard() const;
    // The output window, created the first time it is referred to.
    FrmOutput& frmOutput();
    FrmOutput* existingOutput() const;
    // False also for an output window that does not exist yet.
    bool isOutputVisible() const;

    // The end of a generation: the listing into the output window, the output window
    // shown, the wizard hidden.
    void handOverListing(const std::filesystem::path& listingFile);

    // The help window with the user guide, from the wizard or the output window.
    void showHelp();
    // Null until help was first asked for.
    HelpWindow* helpWindow() const;

    void unloadWizard();
    // Unloads every window and ends the program at once.
    void endProgram();
    bool hasEnded() const { return m_ended; }

signals:
    void programEnded();

private:
    DesignParameters& m_parameters;
    RandomSource& m_random;
    UserDialogs& m_dialogs;
    QPointer<FrmWizard> m_wizard;
    QPointer<FrmOutput> m_output;
    QPointer<HelpWindow> m_help;
    bool m_ended = false;
};

} // namespace vexmo
