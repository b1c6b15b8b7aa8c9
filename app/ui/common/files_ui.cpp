/*
 * Desktop-facing file helpers: the folder browser, file icons from QFileIconProvider, opening a
 * file through the platform shell with a message box when that fails, a type-pattern check that
 * hands a combo box's texts to the program's shared texts, and placing a control inside its border
 * box. The folder browser and the icon lookup wrap their desktop calls in beginFileAccess and
 * endFileAccess, handing the state from the begin back to the matching end.
 */
#include "app/ui/common/files_ui.h"

#include "app/core/globals.h"
#include "app/core/programstate.h"
#include "app/core/language.h"
#include "app/ui/common/filedialog.h"
#include "app/ui/common/messagebox.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/shell.h"

#include <QApplication>
#include <QComboBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

QString browseFolder(const QString &title, const QString &startFolder)
{
    const QString start = !startFolder.isEmpty() && QFileInfo(startFolder).isDir() ? startFolder : dialogStartFolder();
    qint32 state = beginFileAccess();
    const QString folder =
        sw::platform::FileDialogs::instance().chooseFolder(QApplication::activeWindow(), title, start);
    endFileAccess(state);
    rememberDialogFolder(folder);
    return folder;
}

QIcon getFileIcon(quint32 flags, const QString &path)
{
    Q_UNUSED(flags);
    qint32 state = beginFileAccess();
    QIcon icon;
    const QFileInfo info(path);
    // An empty or missing path returns a null QIcon, though the file-access bracket still runs.
    if (!path.isEmpty() && info.exists()) {
        // One provider is made on the first call that finds an existing path and is reused for
        // every later icon.
        static QFileIconProvider provider;
        icon = provider.icon(info);
    }
    endFileAccess(state);
    return icon;
}

bool shellOpenFile(const QString &path, QWidget *owner)
{
    if (sw::platform::Shell::instance().open(path))
        return true;
    // Every "%1" in the looked-up text is replaced with the path; the message box is owned by
    // `owner` when one is given.
    msgBox(getText(QStringLiteral("Messages.NoFileHandler"),
                   QStringLiteral("Die Datei konnte nicht geöffnet werden, weil kein Programm zum Öffnen "
                                  "eingerichtet ist. Sie liegt hier:\r\n%1"))
               .replace(QStringLiteral("%1"), path),
           msgOKOnly | msgExclamation, std::nullopt, owner);
    return false;
}

bool isValidTypePattern(const QComboBox *combo, const QString &pattern)
{
    QStringList entries;
    // Every item of the list is passed, in order, together with the combo box's current text.
    for (int i = 0; i < combo->count(); ++i)
        entries.append(combo->itemText(i));
    return programState().texts.isValidTypePattern(combo->currentText(), entries, pattern);
}

void fitIntoBorder(QWidget *control, const QWidget *border)
{
    // 15 twips are one pixel at 96 dots per inch.
    constexpr int inset = 1;
    // With a border of 100×40 pixels, the control sits at (1,1) and is 98×38.
    control->setGeometry(inset, inset, border->width() - 2 * inset, border->height() - 2 * inset);
}
