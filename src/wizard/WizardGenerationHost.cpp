#include "wizard/WizardGenerationHost.h"

#include <utility>

#include <QCoreApplication>
#include <QString>

#include "wizard/WizardWindow.h"

namespace vexmo {

WizardGenerationHost::WizardGenerationHost(WizardWindow& wizard, HandOver handOver)
    : m_wizard(wizard), m_handOver(std::move(handOver))
{}

void WizardGenerationHost::startFeedback()
{
    m_wizard.startFeedbackDuringGeneration();
    m_clock.start();
}

void WizardGenerationHost::endFeedback()
{
    m_wizard.endFeedbackDuringGeneration();
}

void WizardGenerationHost::setStatusText(std::string_view text)
{
    m_wizard.setStatusText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void WizardGenerationHost::processEvents(const GenerationProgress& progress)
{
    if (progress.total > 0 && m_clock.isValid() &&
        m_clock.elapsed() >= kProgressDelayMilliseconds) {
        m_wizard.showProgress(progress.done, progress.total);
    }
    QCoreApplication::processEvents();
    // Exit was pressed meanwhile: unwinding removes the generator's files.
    if (m_wizard.isCancelRequested())
        throw GenerationCancelled();
}

void WizardGenerationHost::handOver(const std::filesystem::path& listingFile)
{
    m_handOver(listingFile);
}

} // namespace vexmo
