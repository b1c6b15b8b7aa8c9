// The path of the report file of a task run.

#pragma once

#include <QDateTime>
#include <QString>

// The path of the report file of a task run: in `logFolder`, the run's start
// as "yyyy-MM-dd_hh-mm-ss", "_", the task name, "_", the number of reports
// listed at that moment and ".txt" (2014-06-13_09-05-07_Backup_3.txt).
//
// The task name is the user's: it is made to stand as a part of one file name
// in that folder. "/" and control characters become "_", and a name too long
// for the file system is shortened, so the path never leaves `logFolder`.
QString reportFilePath(const QString &logFolder, const QDateTime &start, const QString &taskName, qint32 reportCount);
