// Opening a file with the desktop's program for its type.

#pragma once

// Opening a file with the program the desktop associates with its type.

#include <QString>

class QWidget;

// When the desktop has none (or no handler could be started), a message box
// owned by `owner` says so and names the file's path; false then.
bool shellOpenFile(const QString &path, QWidget *owner = nullptr);
