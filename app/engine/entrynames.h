// Reading check-file and task-file lines that are not valid UTF-8.

#pragma once

// How the engine reads the lines of check files and task files that are not
// valid UTF-8.
//
// Such a line has two readings: the bytes of a file name made here, which is
// not valid UTF-8 (decodeFileName keeps every byte), and Windows-1252, the
// text of a file made on Windows. An entry line ("digest", TAB, path) takes
// the reading under which its file exists: the bytes first, then
// Windows-1252. When the file exists under neither (it was deleted), the
// reading that the file's other entries show holds: the first of them in the
// file that exists under one of the readings decides for the whole file;
// when none does, Windows-1252 holds.
//
// Lines may be read on several threads at once, in any order: the file's
// reading is searched once, by whichever thread first needs it.
//
// How relative entries separate their folders is decided for the whole file
// before its lines are read (decideSeparator): a file one of whose relative
// entries holds "/" was made here, and "\" in its names is part of the name;
// one whose relative entries hold "\" and never "/" was made on Windows or
// lists a folder without subfolders whose names hold "\". There the first
// such entry whose file exists decides, as its name stands first, then with
// "\" as "/"; when none exists, "\" is part of the name.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <mutex>

class EntryReadings
{
public:
    // `file` is the check file or task file; `resolve` gives the full path
    // under which the reader looks up an entry's path text.
    EntryReadings(QString file, std::function<QString(const QString &pathText)> resolve);

    // The text of a line: as usual when it is valid UTF-8; an entry line by
    // the rule above; any other line with its bytes kept (decodeFileName).
    // `asBytes` (when given) tells whether the text is the bytes' own, which
    // encodeFileName gives back unchanged (not a Windows-1252 reading).
    QString lineText(QByteArrayView line, bool *asBytes = nullptr);

    // True when a file (anything but a folder) exists for the path text,
    // looked up where `resolve` points.
    bool entryExists(const QString &pathText) const;

    // Decides by the rule above whether "\" separates the folders of the
    // file's relative entries, from what its census saw of them; the search
    // of a file that leaves it open looks entries up through `resolve`,
    // which must not yet read "\" as "/".
    bool decideSeparator(bool relativeWithSlash, bool relativeWithBackslash) const;

private:
    enum Reading {
        Unknown,
        Bytes,
        Windows
    };

    QString textOf(QByteArrayView line, bool &asBytes);
    // The reading the file's entries show, searched once.
    Reading fileReading();
    Reading searchFile() const;

    QString m_file;
    std::function<QString(const QString &)> m_resolve;
    std::once_flag m_searched;
    Reading m_reading = Unknown;
};
