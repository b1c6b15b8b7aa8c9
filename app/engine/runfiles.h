// Reading and writing the lines of check files and work files in the engine's runs.

#pragma once

// Small pieces shared by the engine's verification, task update and report:
// reading and writing the lines of check files and work files. The reading
// ahead of a run's items is in lookahead.h.

#include "app/core/checkfileformat.h"
#include "app/core/checkfilereader.h"
#include "app/core/files.h"
#include "app/core/language.h"
#include "app/core/textcodec.h"
#include "app/engine/cfiles.h"
#include "app/engine/engineyield.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace runfiles {

inline const QByteArray &crLf()
{
    static const QByteArray bytes = QByteArrayLiteral("\r\n");
    return bytes;
}

// A line as read by readLine, without its CR LF or LF.
inline QByteArray chopLineEnd(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The engine's file error for a file that could not be written or saved:
// the reason (a full disk said as such) and the file.
inline QString notSavedText(const QString &path, const QString &reason)
{
    return getText(QStringLiteral("Messages.FileNotSaved"), QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden: %2"))
        .replace(QStringLiteral("%1"), path)
        .replace(QStringLiteral("%2"), reason);
}

[[noreturn]] inline void failSave(const QIODevice &out, const QString &path)
{
    throw cFilesError{kErrDeviceIO, notSavedText(path, out.errorString())};
}

// Writes the bytes or throws the engine's file error.
inline void put(QIODevice &out, const QByteArray &bytes, const QString &path)
{
    if (out.write(bytes) != bytes.size())
        failSave(out, path);
}

// Writes one line of text followed by CR LF: UTF-8, with the bytes of file
// names that are not valid UTF-8 as they are (see encodeFileName).
inline void putLine(QIODevice &out, const QString &text, const QString &path)
{
    QByteArray bytes = encodeFileName(text);
    bytes += crLf();
    put(out, bytes, path);
}

// Opens the file or throws the engine's file error.
inline void openOrFail(QFileDevice &file, QIODevice::OpenMode mode)
{
    if (!file.open(mode))
        throw fileFailure(kErrPathAccess, file.fileName());
}

// Opens the file of the path, also one named by bytes that are not valid
// UTF-8, or throws the engine's file error.
inline void openOrFail(QFile &file, const QString &path, QIODevice::OpenMode mode)
{
    if (!openFileByName(file, path, mode))
        throw fileFailure(kErrPathAccess, path);
}

inline QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// A path as it may stand on one line of a line-based work file or report: a
// line break in a file name would split the line, so it is written as the
// reports write every other control byte, "\x0D" and "\x0A" ("?" is a
// character a name may hold).
inline QString oneLine(QString path)
{
    path.replace(QLatin1Char('\r'), QLatin1String("\\x0D"));
    path.replace(QLatin1Char('\n'), QLatin1String("\\x0A"));
    return path;
}

// How a file begins and ends: its first line (at most its first kilobyte,
// without the line end), and whether its last line lost its line end. Every
// line the program writes ends with one: a file of the program's that does
// not was cut short.
struct FileEnds
{
    QByteArray firstLine;
    bool cut = false;
};

inline FileEnds fileEnds(const QString &path)
{
    FileEnds ends;
    QFile file;
    if (!openRegularFile(file, path))
        return ends;
    const qint64 size = file.size();
    if (size <= 0)
        return ends;
    ends.firstLine = chopLineEnd(file.readLine(1024));
    char byte = 0;
    ends.cut = file.seek(size - 1) && file.getChar(&byte) && byte != '\n';
    return ends;
}

// A check file's first line says the program made it: a header line that
// names the program.
inline bool madeByThisProgram(const FileEnds &ends)
{
    return checkfile::isHeaderStart(ends.firstLine) && ends.firstLine.contains("Sumwright");
}

// Opens the check file or task file given to verify as openRegularFile does
// (nothing but a regular file, opened without waiting), or throws the
// engine's file error.
inline void openGivenOrFail(QFile &file, const QString &path)
{
    if (!openRegularFile(file, path))
        throw fileFailure(kErrPathAccess, path);
}

// What a check file's or task file's entries are, read in one pass, or the
// engine's file error.
inline checkfile::EntryCensus entryCensus(const QString &path)
{
    QFile in;
    openOrFail(in, path, QIODevice::ReadOnly);
    // The task file under update: read whole, as it was refused when loaded
    // if a line was too long.
    checkfile::Reader reader(in, checkfile::Reader::Shape::checkFile, 0);
    QByteArrayView line;
    while (reader.next(line)) {
    }
    if (reader.failed())
        throw fileFailure(kErrDeviceIO, path);
    return reader.census();
}

// The census of the file given to verify, taken as the run goes: the
// windows' events run meanwhile and `cancel` stops it (the run then ends
// cancelled, the census left partial). False, the file read no further, at
// a line longer than any of a check file: the file is none.
inline bool givenFileCensus(const QString &path, const bool &cancel, checkfile::EntryCensus &census)
{
    QFile in;
    openGivenOrFail(in, path);
    checkfile::Reader reader(in);
    QByteArrayView line;
    while (!cancel && reader.next(line)) {
        if (reader.lines() % 4096 == 0)
            engineYield();
    }
    census = reader.census();
    if (reader.failed())
        throw fileFailure(kErrDeviceIO, path);
    return !reader.tooLong();
}

// A file of the file list as the hashing takes it: its path, and whether the
// path can stand on a line of a check file (one holding CR or LF cannot).
struct ListedFile
{
    QString path;
    bool listable = true;
    QByteArray bytes; // the path's bytes as the list holds them (a listable file's)
};

// The next file of the file list (read past its count line), empty lines
// skipped; false at the list's end.
inline bool nextListedFile(checkfile::LineReader &lines, ListedFile &file)
{
    QByteArrayView raw;
    while (lines.next(raw)) {
        if (raw.isEmpty())
            continue;
        file.path = cFiles::pathOfListLine(decodeFileName(raw), &file.listable);
        // The name's bytes stay as they are for the library: the path decoded
        // from them gives them back unchanged.
        file.bytes = file.listable ? raw.toByteArray() : QByteArray();
        return true;
    }
    return false;
}

// The path a listed file is named ahead by: none for one that is not hashed.
inline const QString &pathAhead(const ListedFile &file)
{
    static const QString none;
    return file.listable ? file.path : none;
}

} // namespace runfiles
