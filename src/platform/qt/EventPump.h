#pragma once

#include <QElapsedTimer>

namespace vexmo {

// Lets the window system process pending events while a long loop runs on the user
// interface thread. Called after every element, it looks at a cheap clock and
// processes events at most every few milliseconds.
class EventPump
{
public:
    explicit EventPump(int intervalMilliseconds = 15);

    void operator()()
    {
        if (m_clock.elapsed() >= m_interval)
            pump();
    }

private:
    void pump();

    QElapsedTimer m_clock;
    qint64 m_interval;
};

} // namespace vexmo
