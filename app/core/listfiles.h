// The list files "tasks.dat" and "log.dat": their lines, reading and writing.

#pragma once

// The task list "tasks.dat" and the report list "log.dat" in the data folder:
// the line formats, reading and writing the files, the display text of their
// times and the age filter of the report list. The routines that move the
// lines into and out of the main window's grids are in app/ui/common/listgrids.h.
//
// Both files hold one line per grid row, fields separated by TAB, each line
// ended by CR LF, no header. The encoding is decided line by line: a line
// that is valid UTF-8 is UTF-8, any other one Windows-1252 (a line of a list
// made on Windows), so that one damaged line garbles no other. A line is
// written back in the encoding it was read in; new lines are UTF-8.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The encoding a list line was read in, and is written back in.
enum class ListEncoding {
    Utf8,
    Windows1252,
};

// One line of a list file as read: its text without the line end, its
// number in the file (from 1) and its encoding.
struct ListFileLine
{
    QString text;
    int number = 0;
    ListEncoding encoding = ListEncoding::Utf8;
};

// A line a list's reading left out, by its number in the file, and why.
struct LeftOutLine
{
    enum Kind {
        Unreadable, // no entry can be read from it
        Repeated,   // it names a file an earlier line names
    };
    int number = 0;
    QString reason;
    Kind kind = Unreadable;
};

// One line of "tasks.dat".
struct TaskListLine
{
    bool active = false; // "1" when the task's row is ticked, else "0"
    QString name;
    QString schedule; // the schedule text shown in the grid
    QString taskFile;
    QString createdKey; // creation date-time key
    QString lastRun; // last run's date-time key; empty for none
};

// One line of "log.dat".
struct ReportListLine
{
    QString name;
    QString result;
    QString reportFile;
    QString runKey; // run date-time key
};

// dataFolder + "/tasks.dat" and dataFolder + "/log.dat".
QString taskListFile();
QString reportListFile();

// A line split into its fields. No line is made of a text without TAB or
// with fewer fields than the format has (six and four); fields beyond them
// are ignored.
std::optional<TaskListLine> parseTaskListLine(const QString &line);
std::optional<ReportListLine> parseReportListLine(const QString &line);

// The line without its line end. TAB, CR and LF inside a field become a
// blank, so that every field stays in its place and every row on one line.
QString formatTaskListLine(const TaskListLine &line);
QString formatReportListLine(const ReportListLine &line);

// How a file the program keeps for itself (a list, the settings) was read.
enum class OwnFileRead {
    Read,
    Missing, // there is none
    Refused, // it is not the user's own regular file, or cannot be read
};
// Reads such a file whole as the user's own regular file: a link is not
// followed (not even the user's own), and a folder, a device, a FIFO or a
// file of another user is not read. `reason` (when given) gets the words of
// a refusal.
OwnFileRead readOwnFile(const QString &path, QByteArray &bytes, QString *reason = nullptr);

// The lines of a list file, without their line ends (CR LF or LF). A missing
// file gives no lines; `ok` (when given) becomes false only when an existing
// file cannot be read or is not the user's own regular file (readOwnFile). Every line the program writes ends with its line end:
// a last line without one was cut. With `lastLineCut` given, such a line is
// left out (its bytes do not decide the file's encoding either) and
// `lastLineCut` says whether there was one; without it, the line is read as
// the others.
QStringList readListFile(const QString &path, bool *ok = nullptr, bool *lastLineCut = nullptr);
// The same with each line's number and encoding; `cutLine` (when given)
// becomes the number of a cut last line, left out, or 0.
QList<ListFileLine> readListLines(const QString &path, bool *ok = nullptr, int *cutLine = nullptr);

// The bytes of a list line, in `encoding` when the text reads back the same
// from them (every character has its byte in Windows-1252 and the bytes are
// not taken for UTF-8), else in UTF-8.
QByteArray encodeListLine(const QString &text, ListEncoding encoding);

// Replaces the list file by the lines, each ended by CR LF, in one step: a
// failure leaves the old file as it was and returns false. No lines remove
// the file (true when no file is left), unless `keepEmptyFile`: an existing
// file is then replaced by an empty one. `error` (when given) receives the
// reason of a failure.
bool writeListFile(const QString &path, const QStringList &lines, QString *error = nullptr,
                   bool keepEmptyFile = false);
// writeListFile with each line in its own encoding (encodeListLine).
bool writeListLines(const QString &path, const QList<ListFileLine> &lines, QString *error = nullptr,
                   bool keepEmptyFile = false);

// A data file that could not be read whole (a list with lines in another
// encoding, cut lines or a task file that became a folder; settings that are
// no settings file): before anything writes it, the file is kept beside it
// as "<name>.beschädigt-<yyyyMMdd-HHmmss>" (a number added when that name is
// taken, so that a second damaged load in the same second keeps the first
// copy), byte for byte. Returns the copy's path; empty (and `error` set) when
// no copy could be made.
QString keepDamagedFileCopy(const QString &path, QString *error = nullptr);

// The words for a list read at start that lost entries: how many lines could
// not be read and how many name a file a second time, then each such line by
// its number with why (at most ten and how many more); the entries whose file
// (a task file, a report) is gone, named by their files, at most ten of them
// and how many more; then where the copy of the list lies (or why there is
// none). `entries` names what the list holds ("Aufträge", "Berichte").
QString listLossText(const QString &path, const QList<LeftOutLine> &leftOut, const QStringList &missing,
                     const QString &entries, const QString &copy, const QString &copyError);

// The words for a list file that exists but cannot be read at all (a folder
// in its place, no right to read it), with `reason`, and what became of the
// copy.
QString unreadableListText(const QString &path, const QString &reason, const QString &copy,
                           const QString &copyError);

// The paragraph that says where the copy of a damaged file lies, or why there
// is none and that `notSaved` (what is not saved, with its verb: "wird die
// Liste") is not saved in this session.
QString damagedCopyText(const QString &copy, const QString &copyError, const QString &notSaved);

// The display text of a list time: the locale's short date, " - " and the
// time of day (formatTimeOfDay).
QString listTimeText(const QDateTime &moment);

// The report list's age filter: true when more day boundaries lie between
// the run and now than the limit allows (a limit of 1 keeps yesterday's runs
// and drops those of the day before).
bool isReportTooOld(const QDateTime &runTime, const QDateTime &now, int dayLimit);

// Deletes the file of a report that leaves the report list for its age. Only
// a report file of our own is deleted: a regular file (no link, no folder)
// ending in ".txt" that lies directly in one of `reportFolders`; anything
// else is left on disk. True when the report may leave the list: its file
// was deleted, was already gone, or is none of ours. False when it is ours
// and could not be deleted (the report stays listed, so it can be reached).
bool removeOldReportFile(const QString &reportFile, const QStringList &reportFolders);
