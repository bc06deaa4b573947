#include "platform/Yield.h"

namespace vexmo {

Yield::Yield(GenerationHost* host, std::chrono::milliseconds interval)
    : m_host(host), m_interval(interval), m_last(std::chrono::steady_clock::now())
{}

void Yield::now()
{
    m_countdown = kCallsBetweenClockReads;
    m_last = std::chrono::steady_clock::now();
    if (m_host)
        m_host->processEvents(m_progress);
}

void Yield::slowPath()
{
    m_countdown = kCallsBetweenClockReads;
    if (!m_host)
        return;
    const auto current = std::chrono::steady_clock::now();
    if (current - m_last >= m_interval) {
        m_last = current;
        m_host->processEvents(m_progress);
    }
}

} // namespace vexmo
