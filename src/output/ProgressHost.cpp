#include "output/ProgressHost.h"

#include <algorithm>

namespace vexmo {

ProgressHost::ProgressHost(UserDialogs::Progress& progress, int steps)
    : m_progress(progress), m_steps(std::max(steps, 0))
{}

void ProgressHost::processEvents(const GenerationProgress& progress)
{
    int done = 0;
    if (progress.total > 0) {
        // In floating point: done times the steps can pass 64 bits.
        const double part =
            double(std::min(progress.done, progress.total)) / double(progress.total);
        done = int(part * m_steps);
    }
    if (!m_progress.setProgress(done))
        throw GenerationCancelled();
}

} // namespace vexmo
