// The program's open and save dialogs and its folder browser.

#include "app/ui/common/filedialog.h"

#include "app/core/programstate.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

QString lastDialogFolder()
{
    return programState().settings.lastDialogFolder();
}

void rememberDialogFolder(const QString &folder)
{
    programState().settings.rememberDialogFolder(folder);
}

void forgetDialogFolder()
{
    programState().settings.forgetDialogFolder();
}

QString dialogStartFolder()
{
    const QString last = lastDialogFolder();
    // A remembered folder that has since been removed or renamed is no folder any more, so the
    // dialog falls back to the home folder.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

QString showFileDialog(QWidget *owner, const QString &kind, const QString &title, const QString &fileName,
                       const QString &filter, qint32 &flags, const QString &startFolder)
{
    // The comparison is case-sensitive: "Save" or "SAVE" opens an open dialog.
    const bool save = kind == QLatin1String("save");
    // `flags` is taken by reference, so the caller sees the overwrite-prompt bit that was added.
    if (save)
        flags |= fdOverwritePrompt;
    // Without a folder of its own the dialog would open in the folder the
    // program was started from.
    const QFileInfo named(fileName);
    QString start = dialogStartFolder();
    // An absolute file name wins over `startFolder`: "/home/u/a.txt" opens the dialog in
    // "/home/u".
    if (named.isAbsolute())
        start = named.absolutePath();
    else if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
        start = startFolder;
    const QString answer =
        sw::platform::FileDialogs::instance().fileDialog(owner, save, title, fileName, filter, int(flags), start);
    // Several files come as the folder, then the names, separated by NUL.
    const qsizetype nul = answer.indexOf(QChar(0));
    // "/docs" NUL "a.txt" NUL "b.txt" remembers "/docs"; a single "/docs/a.txt" also remembers
    // "/docs"; a cancelled, empty answer keeps the last folder.
    if (nul >= 0)
        rememberDialogFolder(answer.left(nul));
    else if (!answer.isEmpty())
        rememberDialogFolder(QFileInfo(answer).absolutePath());
    return answer;
}

QString browseFolder(const QString &title, const QString &startFolder)
{
    const QString start = !startFolder.isEmpty() && QFileInfo(startFolder).isDir() ? startFolder : dialogStartFolder();
    const QString folder =
        sw::platform::FileDialogs::instance().chooseFolder(QApplication::activeWindow(), title, start);
    rememberDialogFolder(folder);
    return folder;
}

QString withDefaultExtension(const QString &path, const QString &extension)
{
    // Without any slash, lastIndexOf gives -1, so the name starts at 0.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // For "/a/list.md5", nameStart is 3 and dot is 7, so the path is kept. For "/a/.list" the dot
    // equals nameStart, and for "list." dot + 1 equals the size, so both get the extension
    // ("list." becomes "list..txt"). A dot only in a folder part lies before nameStart.
    if (dot > nameStart && dot + 1 < path.size())
        return path;
    return path + extension;
}
