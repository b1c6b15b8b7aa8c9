#include "app/ui/common/filedialog.h"

#include "app/core/globals.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString g_lastFolder;

} // namespace

QString lastDialogFolder()
{
    return g_lastFolder;
}

void rememberDialogFolder(const QString &folder)
{
    if (!folder.isEmpty())
        g_lastFolder = folder;
}

void forgetDialogFolder()
{
    g_lastFolder.clear();
}

QString dialogStartFolder()
{
    if (!g_lastFolder.isEmpty() && QFileInfo(g_lastFolder).isDir())
        return g_lastFolder;
    return QDir::homePath();
}

QString showFileDialog(QWidget *owner, const QString &kind, const QString &title, const QString &fileName,
                       const QString &filter, qint32 &flags, const QString &startFolder)
{
    const bool save = kind == QLatin1String("save");
    if (save)
        flags |= fdOverwritePrompt;
    // Without a folder of its own the dialog would open in the folder the
    // program was started from.
    const QFileInfo named(fileName);
    QString start = dialogStartFolder();
    if (named.isAbsolute())
        start = named.absolutePath();
    else if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
        start = startFolder;
    const qint32 state = beginFileAccess();
    const QString answer =
        sw::platform::FileDialogs::instance().fileDialog(owner, save, title, fileName, filter, int(flags), start);
    endFileAccess(state);
    // Several files come as the folder, then the names, separated by NUL.
    const qsizetype nul = answer.indexOf(QChar(0));
    if (nul >= 0)
        rememberDialogFolder(answer.left(nul));
    else if (!answer.isEmpty())
        rememberDialogFolder(QFileInfo(answer).absolutePath());
    return answer;
}
