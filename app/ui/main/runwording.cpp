// The words of a verification's result.

#include "app/ui/main/runwording.h"

#include "app/core/language.h"
#include "app/engine/reasontexts.h"
#include "app/engine/task.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/main/formhelpers.h"

namespace runwording {

using formhelpers::crLf;
using formhelpers::text;

QString getSummary(const cFileHash::RunResult &result)
{
    // Without a task there are no save events, so the changed, deleted and new lines are all left
    // out and only the counts, time, errors and location notes remain.
    const auto save = result.task ? result.task->saveEvents() : nullptr;
    QString summary = text("Log.CheckedFiles", "Untersuchte Dateien") + QStringLiteral(": ")
                      + QString::number(result.fileCount) + crLf;
    // The elapsed time is already text; the doubled line break leaves a blank line between the
    // time and the kinds that follow.
    summary += text("Messages.TotalTime", "Benötigte Zeit") + QStringLiteral(": ") + result.elapsed + crLf + crLf;
    // Unlike the short summary, a kind the task records is listed even when its count is zero.
    if (save && save->changedFiles())
        summary += text("Log.ChangedFiles", "Geänderte Dateien") + QStringLiteral(": ")
                   + QString::number(result.changedCount()) + crLf;
    if (save && save->deletedFiles())
        summary += text("Log.DeletedFiles", "Gelöschte Dateien") + QStringLiteral(": ")
                   + QString::number(result.deletedCount()) + crLf;
    // A list of full paths names no folder to search: said, not counted as none found.
    if (save && save->newFiles())
        summary += text("Log.NewFiles", "Neue Dateien") + QStringLiteral(": ")
                   + (result.newFilesNotSearched.isEmpty()
                          ? QString::number(result.newCount())
                          : text("Log.NewFilesNotSearched", "nicht gesucht (%1)")
                                .replace(QStringLiteral("%1"), result.newFilesNotSearched))
                   + crLf;
    // Errors do not depend on the task: the line appears whenever the count is above zero, with or
    // without save events.
    if (result.errorCount() > 0)
        summary += text("Log.Errors", "Fehler") + QStringLiteral(": ") + QString::number(result.errorCount()) + crLf;
    if (result.fewerThreads)
        summary += crLf + fewerThreadsText() + crLf;
    // Each missing location gets its own paragraph, with a blank line before it, so two missing
    // locations give two separate notes.
    for (const QString &location : result.missingLocations)
        summary += crLf
                   + text("Log.LocationMissing", "Der Ort \"%1\" wurde nicht gefunden (umbenannt oder gelöscht?). "
                                                 "Seine Einträge bleiben im Auftrag erhalten.")
                         .replace(QStringLiteral("%1"), location)
                   + crLf;
    // Only the number of outside entries is given, not their paths.
    if (!result.outside.isEmpty())
        summary += crLf
                   + text("Log.OutsideEntries", "Einträge außerhalb des Ordners der Checkfile (trotzdem geprüft): %1")
                         .replace(QStringLiteral("%1"), QString::number(result.outside.size()))
                   + crLf;
    // Every line above ends in a line break, so chop(2) takes off only the last one and the text
    // ends on its last item.
    summary.chop(2);
    return summary;
}

QString getShortSummary(const cFileHash::RunResult &result)
{
    const auto save = result.task ? result.task->saveEvents() : nullptr;
    // Every item is followed by a separator of two characters, which the final chop(2) removes
    // from whichever item came last.
    const QString comma = QStringLiteral(", ");
    const auto item = [](const QString &label, qint32 count) {
        return label + QStringLiteral(": ") + QString::number(count);
    };
    QString summary = item(text("Log.CheckedFilesShort", "Untersucht"), result.fileCount) + comma;
    // Zero counts are left out here, so a clean run reads e.g. "Untersucht: 12" after the chop.
    if (save && save->changedFiles() && result.changedCount() > 0)
        summary += item(text("Log.ChangedFilesShort", "Geändert"), result.changedCount()) + comma;
    if (save && save->deletedFiles() && result.deletedCount() > 0)
        summary += item(text("Log.DeletedFilesShort", "Gelöscht"), result.deletedCount()) + comma;
    if (save && save->newFiles() && result.newCount() > 0)
        summary += item(text("Log.NewFilesShort", "Neu"), result.newCount()) + comma;
    // Errors close the line with crLf rather than a comma; with 12 files and 2 errors the text is
    // "Untersucht: 12, Fehler: 2" once chopped.
    if (result.errorCount() > 0)
        summary += item(text("Log.Errors", "Fehler"), result.errorCount()) + crLf;
    summary.chop(2);
    return summary;
}

CompletedMessage completedMessage(const cFileHash::RunResult &result, const RunVerdict &verdict)
{
    CompletedMessage message;
    message.title = text("Messages.ProcessCompletedCaption", "Checkfile überprüfen");
    // The summary follows the completion line after a blank line.
    message.text = text("Messages.ProcessCompleted", "Vorgang abgeschlossen!") + crLf + crLf + getSummary(result);
    // A run that could not look everywhere, or that counts errors ("Fehler"
    // above 0), says so with a warning, as the create page's box does.
    message.icon = verdict.warns() ? msgExclamation : msgInformation;
    return message;
}

} // namespace runwording
