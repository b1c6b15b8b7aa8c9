// ControlTimer: a control's timer, fired directly by tests.

#pragma once

#include "tessellink/tessellink.h"

#include <QObject>
#include <QTimer>

namespace tessellink {

// A timer of a control: interval 0..65535 ms; with interval 0 it never
// fires, even while enabled. Tests fire ticks directly with fire().
class TESSELLINK_EXPORT ControlTimer : public QObject
{
    Q_OBJECT
public:
    explicit ControlTimer(QObject *parent = nullptr);

    int interval() const { return m_interval; }
    // Values outside 0..65535 are clamped into it.
    void setInterval(int milliseconds);
    bool isEnabled() const { return m_enabled; }
    // Enabling an enabled timer does not restart its count.
    void setEnabled(bool enabled);
    // Whether ticks come now: enabled with an interval above 0.
    bool isRunning() const { return m_enabled && m_interval > 0; }
    // Milliseconds to the next tick while running, else -1.
    int remainingTime() const { return isRunning() ? m_timer.remainingTime() : -1; }

    // One tick, as the running timer would give it; nothing while not running.
    void fire();

signals:
    void tick();

private:
    void apply();

    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = true;
};

} // namespace tessellink
