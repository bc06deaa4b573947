#pragma once

#include "platform/GenerationHost.h"
#include "platform/qt/UserDialogs.h"

namespace vexmo {

// A long task of the core (a save in a format made from the design) shown in a
// progress dialog: each time the task yields, the dialog shows how far it has come
// and the windows repaint; Cancel ends the task by GenerationCancelled.
class ProgressHost final : public GenerationHost
{
public:
    // The steps the dialog was shown with.
    ProgressHost(UserDialogs::Progress& progress, int steps);

    void processEvents(const GenerationProgress& progress) override;
    // Nothing is handed over: the task writes its own file.
    void handOver(const std::filesystem::path&) override {}

private:
    UserDialogs::Progress& m_progress;
    int m_steps;
};

} // namespace vexmo
