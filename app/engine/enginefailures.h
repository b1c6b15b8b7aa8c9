// The engine-wide channel for unexpected failures: reporting one, and the
// lists that collect them around a call.

#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Unexpected failures inside the engine's classes are reported as one text
// in the user's words, from the language texts: what failed, with which
// file, and why (never an error number, nor the name of a class or a
// function, which say nothing to the user). Reporting shows nothing: the text is recorded
// as a value, in the newest EngineFailures that lives (from any thread), and
// whoever made that list shows its texts once the call it wrapped has
// returned. A text reported while no list lives goes to the sink (the
// program hands it on to the window, which shows it later, from its event
// loop); without a sink to qWarning.
using EngineErrorSink = std::function<void(const QString &text)>;
void setEngineErrorSink(EngineErrorSink sink);
void reportEngineError(const QString &text);

// The failures reported while it lives, in the order reported. Lists may
// nest: a text goes to the newest one alive.
class EngineFailures
{
public:
    EngineFailures();
    ~EngineFailures();
    EngineFailures(const EngineFailures &) = delete;
    EngineFailures &operator=(const EngineFailures &) = delete;

    // The texts so far; take() also empties the list.
    QStringList texts() const;
    QStringList take();

private:
    friend void reportEngineError(const QString &);
    QStringList m_texts; // guarded by the lists' common lock
};
