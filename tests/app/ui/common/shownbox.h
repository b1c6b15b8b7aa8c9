#pragma once

#include "app/ui/common/messagebox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QTest>
#include <QTimer>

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

} // namespace sw::test
