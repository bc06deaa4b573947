/*
 * Runs the splash, wizard, output and help windows and ends the program. Main() replaces the
 * wizard, and handOverListing() brings the output window forward in its place. The wizard and the
 * output window are handed a reference to this object, and the destructor deletes whichever of
 * them still exist.
 */
#include "startup/ModSubMain.h"

#include <QCoreApplication>

#include "output/FrmOutput.h"
#include "platform/qt/HelpWindow.h"
#include "startup/FrmSplash.h"
#include "wizard/FrmWizard.h"

namespace vexmo {

ModSubMain::ModSubMain(DesignParameters& parameters, RandomSource& random, UserDialogs& dialogs,
                       QObject* parent)
    : QObject(parent), m_parameters(parameters), m_random(random), m_dialogs(dialogs)
{}

ModSubMain::~ModSubMain()
{
    delete m_wizard;
    delete m_output;
    delete m_help;
}

void ModSubMain::Main()
{
    auto* splash = new FrmSplash([this] { return isOutputVisible(); });
    // The splash may go while events are processed or the wizard is built; the guard then reads
    // null and the delete is skipped.
    QPointer<FrmSplash> guard(splash);
    splash->show();
    QCoreApplication::processEvents();
    unloadWizard();
    m_wizard = new FrmWizard(m_parameters, *this);
    connect(m_wizard, &FrmWizard::helpRequested, this, &ModSubMain::showHelp);
    if (guard)
        delete splash;
}

FrmWizard* ModSubMain::wizard() const
{
    return m_wizard;
}

FrmOutput* ModSubMain::existingOutput() const
{
    return m_output;
}

FrmOutput& ModSubMain::frmOutput()
{
    if (!m_output) {
        m_output = new FrmOutput(*this);
        connect(m_output, &FrmOutput::Form_Unload, this, [this] { endProgram(); });
    }
    return *m_output;
}

bool ModSubMain::isOutputVisible() const
{
    return m_output && m_output->isVisible();
}

void ModSubMain::handOverListing(const std::filesystem::path& listingFile)
{
    // An exception from loading passes to the caller before the output window is shown or the
    // wizard hidden, so the wizard stays on screen.
    FrmOutput& output = frmOutput();
    output.loadListingFile(listingFile);
    output.showWindow();
    if (m_wizard)
        m_wizard->hide();
}

void ModSubMain::showHelp()
{
    if (!m_help)
        m_help = new HelpWindow;
    m_help->showHelp();
}

HelpWindow* ModSubMain::helpWindow() const
{
    return m_help;
}

void ModSubMain::unloadWizard()
{
    if (!m_wizard)
        return;
    m_wizard->hide();
    // Unloading may be asked from inside one of the wizard's own handlers.
    m_wizard->deleteLater();
    // Cleared by hand because deletion is deferred; otherwise wizard() would still return the
    // outgoing window.
    m_wizard = nullptr;
}

void ModSubMain::endProgram()
{
    // A repeated call does nothing, so programEnded is emitted once.
    if (m_ended)
        return;
    m_ended = true;
    unloadWizard();
    if (m_output) {
        m_output->hide();
        m_output->deleteLater();
        m_output = nullptr;
    }
    if (m_help) {
        m_help->hide();
        m_help->deleteLater();
        m_help = nullptr;
    }
    emit programEnded();
    QCoreApplication::exit(0);
}

} // namespace vexmo
