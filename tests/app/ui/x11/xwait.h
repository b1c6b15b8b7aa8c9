// Waiting for what the X server does with a window: shown on the screen,
// given the keyboard. Each wait ends at the event itself, or as soon as the
// window is hidden again (nothing more can come then); its bound is one that
// only a fault reaches, however busy the machine, and a failure names what it
// waited for.

#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace sw::test {

// Far beyond any showing or activation on a loaded machine: the X server of
// a test is one of many processes fighting for the processors.
constexpr int xEventBoundMs = 120000;

inline ::testing::AssertionResult waitedOnX(QWidget *widget, const char *what, const char *event,
                                            bool (*reached)(QWidget *))
{
    if (!widget)
        return ::testing::AssertionFailure() << what << ": there is no such window";
    QWidget *window = widget->window();
    [[maybe_unused]] const bool ended =
        QTest::qWaitFor([&] { return !window->isVisible() || reached(window); }, xEventBoundMs);
    if (reached(window))
        return ::testing::AssertionSuccess();
    if (!window->isVisible())
        return ::testing::AssertionFailure() << what << ": hidden again before it was " << event
                                             << " (the keyboard went to "
                                             << (QApplication::focusWidget()
                                                     ? QApplication::focusWidget()->objectName().toStdString()
                                                     : std::string("no widget"))
                                             << ")";
    return ::testing::AssertionFailure() << what << ": not " << event << " within " << xEventBoundMs / 1000 << " s";
}

// `widget`'s window shown by the X server (mapped and exposed).
inline ::testing::AssertionResult shownOnX(QWidget *widget, const char *what)
{
    return waitedOnX(widget, what, "shown by the X server",
                     [](QWidget *window) { return window->windowHandle() && window->windowHandle()->isExposed(); });
}

// `widget`'s window given the keyboard, the X server's focus event taken in.
inline ::testing::AssertionResult activeOnX(QWidget *widget, const char *what)
{
    return waitedOnX(widget, what, "given the keyboard", [](QWidget *window) {
        return window->isActiveWindow() && window->windowHandle() && window->windowHandle()->isActive();
    });
}

} // namespace sw::test
