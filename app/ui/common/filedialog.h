// The program's open and save dialogs and its folder browser.

#pragma once

// The open and save dialogs and the folder browser of the program. The dialogs are shown in this
// process through the platform's dialog service (platform/ui/dialogs.h), so
// that tests answer them with a fake.

#include <QString>

class QWidget;

// Flags of showFileDialog (the open-file-name bits that the program uses).
enum FileDialogFlags : qint32 {
    fdOverwritePrompt = 0x2,
    fdAllowMultiSelect = 0x200,
    fdFileMustExist = 0x1000,
    fdExplorer = 0x80000,
    fdNoDereferenceLinks = 0x100000,
    // What the callers pass that ask for several existing files.
    fdOpenSeveralFiles = fdAllowMultiSelect | fdFileMustExist | fdExplorer | fdNoDereferenceLinks,
};

// Asks for a file to open (`kind` anything but "save") or a file name to save
// under (`kind` exactly "save", which also sets fdOverwritePrompt in `flags`
// for the caller to see). `filter` lists display texts and patterns, all
// separated by "|" ("Alle Dateien (*.*)|*.*"). The answer is empty when the
// dialog was cancelled, one full path, or for several files the folder and
// then each chosen name, separated by NUL characters (splitMultiSelection in
// app/core/files.h gives the full paths).
//
// The dialog opens in the folder of an absolute `fileName`, else in
// `startFolder` when that is a folder, else in the folder last used in any
// of the program's dialogs, or in the home folder before the first. The
// answer's folder becomes the last used one.
QString showFileDialog(QWidget *owner, const QString &kind, const QString &title, const QString &fileName,
                       const QString &filter, qint32 &flags, const QString &startFolder = QString());

// The folder browser, owned by the program's active window, with the title;
// it opens in `startFolder` when that is a folder, else where the last
// dialog was (dialogStartFolder below). The chosen folder's path (which
// becomes the last used one), or an empty text when cancelled.
QString browseFolder(const QString &title, const QString &startFolder = QString());

// A file name chosen in a save dialog with `extension` (".txt") added when its
// last part has none of its own; a name typed with its own ("list.md5") is
// kept as typed. A dot that only begins the name (".list") or ends it
// ("list.") is no extension.
QString withDefaultExtension(const QString &path, const QString &extension);

// The folder last used in a file or folder dialog (empty before the first;
// the program's state keeps it, AppSettings::lastDialogFolder), and where a
// dialog opens when its caller names no folder: that one, else the home
// folder.
QString lastDialogFolder();
void rememberDialogFolder(const QString &folder);
QString dialogStartFolder();

// Forgets the last used folder (tests).
void forgetDialogFolder();
