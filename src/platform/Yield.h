#pragma once

#include <chrono>
#include <cstdint>

#include "platform/GenerationHost.h"

namespace vexmo {

// The generators yield after every draw, cell and line. A yield has to cost almost
// nothing, since the largest designs yield about a hundred million times: it counts
// down, and only every few thousand calls looks at the clock and, if enough time has
// passed, lets the host process its events.
class Yield
{
public:
    explicit Yield(GenerationHost* host = nullptr,
                   std::chrono::milliseconds interval = std::chrono::milliseconds(15));

    void operator()()
    {
        if (--m_countdown == 0) [[unlikely]]
            slowPath();
    }

    // `calls` yields at once, for a tight loop that counts its steps in a register and
    // reports them in runs. The calls past the one that reaches the clock count towards
    // the next.
    void operator()(std::uint32_t calls)
    {
        if (calls < m_countdown) [[likely]] {
            m_countdown -= calls;
            return;
        }
        calls -= m_countdown;
        slowPath();
        m_countdown -= calls % kCallsBetweenClockReads;
    }

    // What the running phase has done so far; cheap, read on the slow path only.
    void setProgress(std::uint64_t done, std::uint64_t total)
    {
        m_progress.done = done;
        m_progress.total = total;
    }

    // Lets the host process its events now (at the start of a phase, say).
    void now();

private:
    static constexpr std::uint32_t kCallsBetweenClockReads = 4096;

    void slowPath();

    GenerationHost* m_host;
    std::chrono::steady_clock::duration m_interval;
    std::chrono::steady_clock::time_point m_last;
    std::uint32_t m_countdown = kCallsBetweenClockReads;
    GenerationProgress m_progress;
};

} // namespace vexmo
