// How one run was asked for, as one value: RunRequest.

#pragma once

// How one run was asked for, as one value: who started it, on which file or
// folder, and the inputs its starter chose for it. The starter hands it to
// RunController::run(), which keeps it for that run only; nothing of it is
// left for the next run.

#include <QString>

struct RunRequest
{
    enum class Origin {
        none,       // no run (between runs)
        page,       // the verify page's or the create page's button
        command,    // a file a second start or the command line handed over
        tasksPage,  // the tasks page's start button
        tray,       // the tray menu's standard task
        scheduler,  // a due task of the scheduler
        taskEditor, // the task editor's finish: the task file is written or updated
        singleFile, // the single-file page hashes its new rows
    };

    Origin origin = Origin::none;
    // The file to verify, the folder to hash, the task file the task editor
    // writes, or the first file of the single-file page's rows.
    QString path;
    // A scheduled run announces its findings in the tray popup.
    bool showMessage = false;
    // The folder a verification resolves its entries against ("" for the
    // check file's own root).
    QString customFolder;
    // The check file a folder run writes instead of "checksum.md5" in the folder.
    QString customOutput;
    // A folder run (the create page's): the extension filter, and whether
    // subfolders and hidden files count; whether the user picks the check
    // file to write (customOutput) before the run.
    QString typePattern = QStringLiteral("*");
    bool subfolders = false;
    bool hidden = false;
    bool chooseOutput = false;

    static RunRequest from(Origin origin, const QString &path, bool showMessage = false)
    {
        RunRequest request;
        request.origin = origin;
        request.path = path;
        request.showMessage = showMessage;
        return request;
    }

    // Started from a page: its lines go into that page's box.
    bool isPageRun() const { return origin == Origin::page || origin == Origin::command; }
    // Started by the scheduler.
    bool isScheduled() const { return origin == Origin::scheduler; }
};
