// The list files "tasks.dat" and "log.dat": their lines, reading and writing.

#include "app/core/listfiles.h"
#include "app/core/programstate.h"

#include "app/core/datekeys.h"
#include "app/core/language.h"
#include "app/core/textcodec.h"
#include "platform/errortext.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <QScopeGuard>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QChar tab = QLatin1Char('\t');

// A field as it can stand in a TAB-separated line.
QString listField(QString text)
{
    // The text arrives as a copy and each character is replaced in place, one for one, so a field
    // keeps its length: "a\tb" is written as "a b".
    for (QChar &c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

QString taskListFile()
{
    return programState().settings.dataFolder() + QStringLiteral("/tasks.dat");
}

QString reportListFile()
{
    return programState().settings.dataFolder() + QStringLiteral("/log.dat");
}

std::optional<TaskListLine> parseTaskListLine(const QString &line)
{
    const QStringList fields = line.split(tab);
    if (fields.size() < 6)
        return std::nullopt;
    TaskListLine parsed;
    // Only the exact text "1" ticks the row; "0", an empty field or " 1" all read as not active.
    parsed.active = fields.at(0) == QLatin1String("1");
    parsed.name = fields.at(1);
    parsed.schedule = fields.at(2);
    parsed.taskFile = fields.at(3);
    parsed.createdKey = fields.at(4);
    parsed.lastRun = fields.at(5);
    return parsed;
}

std::optional<ReportListLine> parseReportListLine(const QString &line)
{
    const QStringList fields = line.split(tab);
    if (fields.size() < 4)
        return std::nullopt;
    return ReportListLine{fields.at(0), fields.at(1), fields.at(2), fields.at(3)};
}

QString formatTaskListLine(const TaskListLine &line)
{
    // The fields stand in the order parseTaskListLine reads them back; only the flag goes
    // unfiltered, as the choice here makes it "1" or "0".
    return QStringList{line.active ? QStringLiteral("1") : QStringLiteral("0"),
                       listField(line.name),
                       listField(line.schedule),
                       listField(line.taskFile),
                       listField(line.createdKey),
                       listField(line.lastRun)}
        .join(tab);
}

QString formatReportListLine(const ReportListLine &line)
{
    return QStringList{listField(line.name), listField(line.result), listField(line.reportFile), listField(line.runKey)}
        .join(tab);
}

OwnFileRead readOwnFile(const QString &path, QByteArray &bytes, QString *reason)
{
    // Cleared first, so a Missing or Refused result always leaves `bytes` empty; the read error
    // below clears it again for the same reason.
    bytes.clear();
    // Stores the words only when the caller asked for them and returns Refused, so each check
    // below ends in one return.
    const auto refuse = [reason](const QString &words) {
        if (reason)
            *reason = words;
        return OwnFileRead::Refused;
    };
    // O_NONBLOCK: a FIFO in the file's place does not hold the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A failed open. ENOENT means there is no file, which is no refusal and sets no reason.
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return OwnFileRead::Missing;
        struct stat st;
        // With O_NOFOLLOW a link in the last place makes open fail with ELOOP; lstat confirms that
        // case, so a link gets its own words and any other ELOOP or error the system's text.
        if (error == ELOOP && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return refuse(getText(QStringLiteral("Messages.OwnFileIsLink"),
                                  QStringLiteral("Sie ist eine symbolische Verknüpfung; ihr wird nicht gefolgt.")));
        return refuse(sw::platform::systemErrorText(error));
    }
    // From here on every return closes the descriptor, including those after QFile has used it.
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st;
    // The checks use fstat on the open descriptor, so they judge the very file that is read, not
    // whatever the path names a moment later.
    if (::fstat(fd, &st) != 0)
        return refuse(sw::platform::systemErrorText(errno));
    if (S_ISDIR(st.st_mode))
        return refuse(
            getText(QStringLiteral("Messages.OwnFileIsFolder"), QStringLiteral("An ihrer Stelle steht ein Ordner.")));
    if (!S_ISREG(st.st_mode))
        return refuse(
            getText(QStringLiteral("Messages.OwnFileNoFile"), QStringLiteral("Sie ist keine gewöhnliche Datei.")));
    if (st.st_uid != ::geteuid())
        return refuse(getText(QStringLiteral("Messages.OwnFileOfAnotherUser"),
                              QStringLiteral("Sie gehört einem anderen Benutzer.")));
    QFile file;
    // DontCloseHandle leaves the descriptor to the scope guard, so it is closed exactly once.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return refuse(file.errorString());
    bytes = file.readAll();
    // A failed read discards what came in, so partial content is never returned.
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return refuse(file.errorString());
    }
    return OwnFileRead::Read;
}

QList<ListFileLine> readListLines(const QString &path, bool *ok, int *cutLine)
{
    // Both outputs get their no-problem values first, so every return below leaves them set.
    if (ok)
        *ok = true;
    if (cutLine)
        *cutLine = 0;
    QByteArray bytes;
    // A missing file is an empty list with `ok` still true; only a refusal sets it false.
    switch (readOwnFile(path, bytes)) {
    case OwnFileRead::Missing:
        return {};
    case OwnFileRead::Refused:
        if (ok)
            *ok = false;
        return {};
    case OwnFileRead::Read:
        break;
    }
    // Counts LF bytes; once a cut tail is truncated it equals the number of complete lines.
    const auto lineCount = [&bytes] { return int(std::count(bytes.cbegin(), bytes.cend(), '\n')); };
    // Only when the caller asked and the file does not end in LF. `end` is the byte after the last
    // LF, 0 when there is none. Example: "a\r\nb" gives end 3, the tail "b" is text, so cutLine
    // becomes 1 + 1 = 2 and the bytes shrink to "a\r\n".
    if (cutLine && !bytes.isEmpty() && !bytes.endsWith('\n')) {
        const qsizetype end = bytes.lastIndexOf('\n') + 1;
        // Blanks and NULs (the end of a line in UTF-16) are no line.
        if (std::any_of(bytes.cbegin() + end, bytes.cend(),
                        [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\0'; }))
            *cutLine = lineCount() + 1;
        // The tail is dropped even when it held only blanks or NULs; `cutLine` then stays 0.
        bytes.truncate(end);
    }
    QList<ListFileLine> lines;
    // One more than the LF count covers a last line without LF, which is kept when no `cutLine`
    // was asked for.
    lines.reserve(lineCount() + 1);
    qsizetype begin = 0;
    int number = 0;
    while (begin < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', begin);
        const bool last = end < 0;
        if (last)
            end = bytes.size();
        QByteArray line = bytes.sliced(begin, end - begin);
        // Only one CR is taken off, so both CR LF and bare LF ends are accepted.
        if (line.endsWith('\r'))
            line.chop(1);
        ListFileLine read;
        read.number = ++number;
        // Each line is decoded on its own: a line that is no UTF-8 garbles
        // no other line.
        if (isValidUtf8(line)) {
            read.text = QString::fromUtf8(line);
        } else {
            read.text = fromWindows1252(line);
            // The encoding stays with the line so that writeListLines writes it back in the same
            // bytes.
            read.encoding = ListEncoding::Windows1252;
        }
        lines.append(read);
        begin = end + 1;
    }
    return lines;
}

QStringList readListFile(const QString &path, bool *ok, bool *lastLineCut)
{
    int cut = 0;
    QStringList texts;
    // The cut counter is passed only when `lastLineCut` is given; without it readListLines reads a
    // cut last line like the others.
    for (const ListFileLine &line : readListLines(path, ok, lastLineCut ? &cut : nullptr))
        texts.append(line.text);
    if (lastLineCut)
        *lastLineCut = cut > 0;
    return texts;
}

QByteArray encodeListLine(const QString &text, ListEncoding encoding)
{
    if (encoding == ListEncoding::Windows1252) {
        bool all = false;
        QByteArray bytes = toWindows1252(text, &all);
        // Read back as written: every character has its byte, and the bytes
        // are not taken for UTF-8 (only ASCII is both).
        bool ascii = true;
        for (const char c : std::as_const(bytes))
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        // Example: "Ã¤" becomes the bytes C3 A4, which are valid UTF-8 and would read back as "ä",
        // so UTF-8 is written instead; "Größe" gives bytes that are no UTF-8 and stays
        // Windows-1252.
        if (all && (ascii || !isValidUtf8(bytes)))
            return bytes;
    }
    // Reached by UTF-8 lines and by any text Windows-1252 cannot hold or would not read back.
    return text.toUtf8();
}

bool writeListFile(const QString &path, const QStringList &lines, QString *error, bool keepEmptyFile)
{
    QList<ListFileLine> utf8;
    utf8.reserve(lines.size());
    for (const QString &line : lines)
        utf8.append(ListFileLine{line, 0, ListEncoding::Utf8});
    return writeListLines(path, utf8, error, keepEmptyFile);
}

bool writeListLines(const QString &path, const QList<ListFileLine> &lines, QString *error, bool keepEmptyFile)
{
    // No lines: the file is removed, unless `keepEmptyFile` is set and a file exists, which then
    // falls through and is replaced by zero bytes. A missing file with `keepEmptyFile` stays
    // missing and gives true.
    if (lines.isEmpty() && !(keepEmptyFile && QFile::exists(path))) {
        QFile file(path);
        if (!file.exists() || file.remove())
            return true;
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes;
    for (const ListFileLine &line : lines) {
        bytes += encodeListLine(line.text, line.encoding);
        // The last line gets its CR LF too; readListLines takes a last line without one for a cut
        // line.
        bytes += "\r\n";
    }
    sw::platform::SaveFile file(path);
    file.useNewFileMode();
    // All bytes must be written before commit is tried; a short write returns false without
    // commit.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

QString keepDamagedFileCopy(const QString &path, QString *error)
{
    // Only the user's own file is copied: a link another user put there
    // would lead the copy to a file of the user's that they may not read.
    QByteArray bytes;
    QString refusal;
    const OwnFileRead read = readOwnFile(path, bytes, &refusal);
    if (read != OwnFileRead::Read) {
        if (error)
            *error = read == OwnFileRead::Missing ? sw::platform::systemErrorText(ENOENT) : refusal;
        return {};
    }
    const QString stamp = currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = path + QStringLiteral(".beschädigt-") + stamp;
    // While the name is taken, "-2", "-3" and so on are appended in turn; the loop ends at the
    // first free name or after "-99".
    for (int n = 2; QFile::exists(copy) && n < 100; ++n)
        copy = path + QStringLiteral(".beschädigt-") + stamp + QLatin1Char('-') + QString::number(n);
    sw::platform::SaveFile file(copy);
    file.useNewFileMode();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return copy;
    if (error)
        *error = file.errorString();
    return {};
}

QString listLossText(const QString &path, const QList<LeftOutLine> &leftOut, const QStringList &missing,
                     const QString &entries, const QString &copy, const QString &copyError)
{
    constexpr qsizetype namedAtMost = 10;
    const auto more = [](qsizetype count) {
        return QStringLiteral("\n")
               + getText(QStringLiteral("Messages.ListMore"), QStringLiteral("und %1 weitere"))
                     .replace(QStringLiteral("%1"), QString::number(count));
    };
    // Each left-out line is Unreadable or Repeated, so the repeated count is what remains.
    // Example: 12 left out with 3 unreadable gives 9 repeated; 10 lines are named, then "und 2
    // weitere".
    qsizetype unreadable = 0;
    for (const LeftOutLine &line : leftOut)
        unreadable += line.kind == LeftOutLine::Unreadable ? 1 : 0;
    const qsizetype repeated = leftOut.size() - unreadable;
    QString text;
    if (!leftOut.isEmpty()) {
        text = QStringLiteral("Die Liste \u201E%1\u201C ist beschädigt: ").arg(path);
        if (unreadable > 0)
            text +=
                unreadable == 1
                    ? QStringLiteral("1 Eintrag konnte nicht gelesen werden und wird übergangen.")
                    : QStringLiteral("%1 Einträge konnten nicht gelesen werden und werden übergangen.").arg(unreadable);
        if (repeated > 0) {
            if (unreadable > 0)
                text += QLatin1Char(' ');
            text += (repeated == 1 ? getText(QStringLiteral("Messages.ListRepeatedLine"),
                                             QStringLiteral("1 Eintrag nennt eine Datei ein zweites Mal und wird "
                                                            "übergangen."))
                                   : getText(QStringLiteral("Messages.ListRepeatedLines"),
                                             QStringLiteral("%1 Einträge nennen eine Datei ein zweites Mal und werden "
                                                            "übergangen.")))
                        .replace(QStringLiteral("%1"), QString::number(repeated));
        }
        text += QLatin1Char('\n');
        const QString linePattern = getText(QStringLiteral("Messages.ListLineLeftOut"), QStringLiteral("Zeile %1: %2"));
        for (qsizetype i = 0; i < leftOut.size() && i < namedAtMost; ++i) {
            QString line = linePattern;
            // %1 is replaced before the reason goes in for %2, so a "%1" inside a reason stays as
            // written.
            line.replace(QStringLiteral("%1"), QString::number(leftOut.at(i).number));
            text += QLatin1Char('\n') + line.replace(QStringLiteral("%2"), leftOut.at(i).reason);
        }
        if (leftOut.size() > namedAtMost)
            text += more(leftOut.size() - namedAtMost);
    }
    if (!missing.isEmpty()) {
        // After left-out lines the missing files follow as a second paragraph; without them their
        // sentence opens the text and names the list.
        if (!leftOut.isEmpty())
            text +=
                QStringLiteral("\n\nDie Dateien folgender %1 fehlen; sie werden nicht mehr aufgeführt:").arg(entries);
        else
            text = QStringLiteral("In der Liste \u201E%1\u201C fehlen die Dateien folgender %2; sie werden nicht "
                                  "mehr aufgeführt:")
                       .arg(path, entries);
        for (qsizetype i = 0; i < missing.size() && i < namedAtMost; ++i)
            text += QStringLiteral("\n\u201E%1\u201C").arg(missing.at(i));
        if (missing.size() > namedAtMost)
            text += QStringLiteral("\nund %1 weitere").arg(missing.size() - namedAtMost);
    }
    return text + damagedCopyText(copy, copyError, QStringLiteral("wird die Liste"));
}

QString unreadableListText(const QString &path, const QString &reason, const QString &copy, const QString &copyError)
{
    return QStringLiteral("Die Liste \u201E%1\u201C konnte nicht gelesen werden: %2").arg(path, reason)
           + damagedCopyText(copy, copyError, QStringLiteral("wird die Liste"));
}

QString damagedCopyText(const QString &copy, const QString &copyError, const QString &notSaved)
{
    // Both forms begin with an empty line, so they stand as their own paragraph after the text
    // before them.
    if (!copy.isEmpty())
        return QStringLiteral("\n\nDie Datei wurde unverändert als \u201E%1\u201C aufbewahrt.").arg(copy);
    return QStringLiteral("\n\nEine Kopie der Datei konnte nicht angelegt werden (%1). Damit nichts verloren "
                          "geht, %2 in dieser Sitzung nicht gespeichert.")
        .arg(copyError, notSaved);
}

QString listTimeText(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    return QLocale().toString(local.date(), QLocale::ShortFormat) + QStringLiteral(" - ") + formatTimeOfDay(local);
}

bool isReportTooOld(const QDateTime &runTime, const QDateTime &now, int dayLimit)
{
    // daysTo counts calendar days between the local dates, whatever the hours. Example: with a
    // limit of 0 any run before today is too old; a run at 23:59 yesterday checked at 00:01 gives
    // 1.
    return runTime.toLocalTime().date().daysTo(now.toLocalTime().date()) > dayLimit;
}

bool removeOldReportFile(const QString &reportFile, const QStringList &reportFolders)
{
    if (reportFile.isEmpty())
        return true;
    const QFileInfo report(reportFile);
    if (report.isSymLink())
        return true; // a link is none of ours, whatever it points at
    if (!report.exists())
        return true;
    // Anything that is not a file, and files not ending in ".txt", stay on disk but let the report
    // leave the list.
    if (!report.isFile() || !report.fileName().endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        return true;
    // The folder the file really lies in, links and ".." resolved.
    const QString folder = QFileInfo(report.absolutePath()).canonicalFilePath();
    // An empty canonical path means the folder could not be resolved; nothing is deleted.
    if (folder.isEmpty())
        return true;
    bool ours = false;
    for (const QString &reportFolder : reportFolders) {
        // Canonical paths make differently written names of one folder compare equal; a listed
        // folder that does not exist resolves to empty and matches nothing. Only the folder itself
        // matches, not its subfolders.
        const QString canonical = QFileInfo(reportFolder).canonicalFilePath();
        if (!canonical.isEmpty() && canonical == folder) {
            ours = true;
            break;
        }
    }
    if (!ours)
        return true;
    // Removed by its resolved place, so that nothing on the way can lead
    // the deletion elsewhere.
    return QFile::remove(folder + QLatin1Char('/') + report.fileName());
}
