#pragma once

// Headers that nearly every test translation unit reads and that change only
// with the system: compiled once per build folder and used by every test
// target. Only GoogleTest, Qt and the standard library belong here; headers of
// our own change too often. Every test still includes what it uses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>
