#pragma once

#include "app/core/programstate.h"
#include "environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <utility>

// A test with the program's own German texts (no language file, 24-hour
// clock) and an empty folder of its own in the sandbox, named by the test.
class DefaultTextsWithFolder : public ::testing::Test
{
protected:
    explicit DefaultTextsWithFolder(QString name)
        : m_name(std::move(name))
    {
    }
    void SetUp() override
    {
        programState().texts.setLanguageLoaded(false);
        programState().texts.languageTexts().clear();
        programState().settings.setClockUsesAmPm(false);
        programState().texts.initSharedTexts();
        folder = sw::test::sandboxRoot() + QLatin1Char('/') + m_name;
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override { programState().texts.clearDataTypes(); }
    QString folder;

private:
    QString m_name;
};
