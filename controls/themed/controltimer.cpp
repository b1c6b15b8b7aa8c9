// ControlTimer: a control's timer.

#include "tessellink/controltimer.h"

#include <algorithm>

namespace tessellink {

ControlTimer::ControlTimer(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &ControlTimer::fire);
}

void ControlTimer::setInterval(int milliseconds)
{
    m_interval = std::clamp(milliseconds, 0, 65535);
    apply();
}

void ControlTimer::setEnabled(bool enabled)
{
    // Enabling a running timer leaves its count alone.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    apply();
}

void ControlTimer::fire()
{
    if (isRunning())
        emit tick();
}

void ControlTimer::apply()
{
    if (isRunning())
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

} // namespace tessellink
