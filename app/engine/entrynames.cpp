// Reading check-file and task-file lines that are not valid UTF-8.

#include "app/engine/entrynames.h"

#include "app/core/checkfileformat.h"
#include "app/core/checkfilereader.h"
#include "app/core/files.h"
#include "app/core/textcodec.h"
#include "app/engine/engineyield.h"
#include "app/engine/runfiles.h"

#include <QFile>

#include <algorithm>

#include <utility>

namespace {

// The bytes and the Windows-1252 text of the path of an entry line.
struct Readings
{
    QString bytes;
    QString windows;
};

Readings readingsOf(QByteArrayView line)
{
    const QByteArrayView path = line.sliced(33);
    return {decodeFileName(path), fromWindows1252(QByteArray::fromRawData(path.data(), path.size()))};
}

} // namespace

EntryReadings::EntryReadings(QString file, std::function<QString(const QString &)> resolve)
    : m_file(std::move(file))
    , m_resolve(std::move(resolve))
{
}

bool EntryReadings::entryExists(const QString &pathText) const
{
    return existsAsNoFolder(m_resolve(pathText));
}

bool EntryReadings::decideSeparator(bool relativeWithSlash, bool relativeWithBackslash) const
{
    if (relativeWithSlash || !relativeWithBackslash)
        return false;
    QFile file;
    if (!openRegularFile(file, m_file))
        return false;
    checkfile::Reader reader(file);
    QByteArrayView line;
    while (reader.next(line)) {
        // A long file is searched with the windows' events running.
        if (reader.lines() % 4096 == 0)
            engineYield();
        const qsizetype tab = line.indexOf('\t');
        if (!reader.entriesBegun() || tab < 0)
            continue;
        const QByteArrayView path = line.sliced(tab + 1);
        if (path.startsWith('/') || !path.contains('\\'))
            continue;
        // Under each reading of its bytes: the name as it stands first.
        QStringList texts{decodeFileName(path)};
        if (!isValidUtf8(QByteArray::fromRawData(path.data(), path.size())))
            texts << fromWindows1252(path.toByteArray());
        for (const QString &text : std::as_const(texts)) {
            if (entryExists(text))
                return false;
        }
        for (QString &text : texts) {
            if (entryExists(text.replace(QLatin1Char('\\'), QLatin1Char('/'))))
                return true;
        }
    }
    return false;
}

QString EntryReadings::lineText(QByteArrayView line, bool *asBytes)
{
    bool bytes = true;
    const QString text = textOf(line, bytes);
    if (asBytes)
        *asBytes = bytes;
    return text;
}

QString EntryReadings::textOf(QByteArrayView line, bool &asBytes)
{
    // Most lines are ASCII, which reads the same every way.
    if (std::all_of(line.begin(), line.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(line);
    if (isValidUtf8(QByteArray::fromRawData(line.data(), line.size())))
        return QString::fromUtf8(line);
    if (!checkfile::isEntryBytes(line)) {
        // Kept byte for byte; read as Windows-1252 only where the kept text
        // would look like an entry line, which the bytes are not.
        const QString text = decodeFileName(line);
        if (!checkfile::isEntryLine(text))
            return text;
        asBytes = false;
        return fromWindows1252(line.toByteArray());
    }

    const QByteArrayView head = line.first(33);
    const Readings readings = readingsOf(line);
    auto bytesText = [&] { return decodeFileName(head) + readings.bytes; };
    auto windowsText = [&] {
        asBytes = false;
        return fromWindows1252(head.toByteArray()) + readings.windows;
    };
    if (entryExists(readings.bytes))
        return bytesText();
    if (entryExists(readings.windows))
        return windowsText();
    return fileReading() == Bytes ? bytesText() : windowsText();
}

EntryReadings::Reading EntryReadings::fileReading()
{
    std::call_once(m_searched, [this] { m_reading = searchFile(); });
    return m_reading;
}

EntryReadings::Reading EntryReadings::searchFile() const
{
    QFile file;
    if (!openRegularFile(file, m_file))
        return Windows;
    checkfile::LineReader reader(file, checkfile::kMaxLineBytes);
    QByteArrayView line;
    for (quint32 n = 1; reader.next(line); ++n) {
        // A long file is searched with the windows' events running.
        if (n % 4096 == 0)
            engineYield();
        if (!checkfile::isEntryBytes(line) || isValidUtf8(QByteArray::fromRawData(line.data(), line.size())))
            continue;
        const Readings readings = readingsOf(line);
        if (entryExists(readings.bytes))
            return Bytes;
        if (entryExists(readings.windows))
            return Windows;
    }
    return Windows;
}
