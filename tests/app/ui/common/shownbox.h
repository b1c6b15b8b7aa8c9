#pragma once

#include "app/ui/common/messagebox.h"
#include "platform/ui/messageboxhook.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace sw::test {

// A message box laid out and shown as msgBox does, without its modal loop;
// the deferred focus has been given.
inline std::unique_ptr<frmMsg> shownBox(int code, const QString &prompt = QStringLiteral("Text"))
{
    auto box = std::make_unique<frmMsg>();
    box->setWindowTitle(QStringLiteral("Sumwright"));
    box->setButtons(code);
    box->setPrompt(prompt);
    box->Init();
    box->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box->Timer1()->isActive(); }, 2000));
    QCoreApplication::processEvents();
    return box;
}

// Runs `open`, which shows a real message box (no hook answers it), hands
// that box to `check` while it is open and then dismisses it. False when
// `open` showed no box.
inline bool withRealBox(const std::function<void()> &open, const std::function<void(frmMsg &box)> &check)
{
    platform::MessageBoxHook *hook = platform::MessageBoxHook::installed();
    platform::MessageBoxHook::install(nullptr);
    bool shown = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<frmMsg *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = true;
        check(*box);
        box->dismiss();
    });
    timer.start(0);
    open();
    timer.stop();
    platform::MessageBoxHook::install(hook);
    return shown;
}

} // namespace sw::test
