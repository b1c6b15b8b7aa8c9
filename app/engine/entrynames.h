#pragma once

// How the engine reads the lines of check files and task files that are not
// valid UTF-8.
//
// Such a line has two readings: the bytes of a file name made here, which is
// not valid UTF-8 (decodeFileName keeps every byte), and Windows-1252, the
// text of a file made on Windows. An entry line ("digest", TAB, path) takes
// the reading under which its file exists: the bytes first, then
// Windows-1252. When the file exists under neither (it was deleted), the
// reading that the file's other entries show holds: the first of them that
// exists under one of the readings decides for the whole file; when none
// does, Windows-1252 holds.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class EntryReadings
{
public:
    // `file` is the check file or task file; `resolve` gives the full path
    // under which the reader looks up an entry's path text.
    EntryReadings(QString file, std::function<QString(const QString &pathText)> resolve);

    // The text of a line: as usual when it is valid UTF-8; an entry line by
    // the rule above; any other line with its bytes kept (decodeFileName).
    QString lineText(QByteArrayView line);

    // True when a file (anything but a folder) exists for the path text: as
    // it stands, or, when it holds "\", with "\" read as "/".
    bool entryExists(const QString &pathText) const;

private:
    enum Reading {
        Unknown,
        Bytes,
        Windows
    };

    // The reading the file's entries show, searched once.
    Reading searchFile();

    QString m_file;
    std::function<QString(const QString &)> m_resolve;
    Reading m_reading = Unknown;
};
