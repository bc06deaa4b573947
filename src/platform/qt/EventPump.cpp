#include "platform/qt/EventPump.h"

#include <QCoreApplication>

namespace vexmo {

EventPump::EventPump(int intervalMilliseconds) : m_interval(intervalMilliseconds)
{
    m_clock.start();
}

void EventPump::pump()
{
    QCoreApplication::processEvents();
    m_clock.restart();
}

} // namespace vexmo
