#pragma once

#include <filesystem>
#include <functional>

#include <QElapsedTimer>

#include "platform/GenerationHost.h"

namespace vexmo {

class WizardWindow;

// The wizard's side of a generation: feedback on the wizard, phase texts and a
// progress bar in its status bar, events processed while the generator works,
// and the listing handed over to the output window.
class WizardGenerationHost final : public GenerationHost
{
public:
    using HandOver = std::function<void(const std::filesystem::path&)>;

    // The progress bar appears only for generations that take longer than this.
    static constexpr qint64 kProgressDelayMilliseconds = 500;

    WizardGenerationHost(WizardWindow& wizard, HandOver handOver);

    void startFeedback() override;
    void endFeedback() override;
    void setStatusText(std::string_view text) override;
    void processEvents(const GenerationProgress& progress) override;
    void handOver(const std::filesystem::path& listingFile) override;

private:
    WizardWindow& m_wizard;
    HandOver m_handOver;
    QElapsedTimer m_clock;
};

} // namespace vexmo
