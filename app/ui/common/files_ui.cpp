#include "app/ui/common/files_ui.h"

#include "app/core/globals.h"
#include "app/core/programstate.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/shell.h"

#include <QApplication>
#include <QComboBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

QString browseFolder(const QString &title)
{
    qint32 state = beginFileAccess();
    const QString folder = sw::platform::FileDialogs::instance().chooseFolder(QApplication::activeWindow(), title);
    endFileAccess(state);
    return folder;
}

QIcon getFileIcon(quint32 flags, const QString &path)
{
    Q_UNUSED(flags);
    qint32 state = beginFileAccess();
    QIcon icon;
    const QFileInfo info(path);
    if (!path.isEmpty() && info.exists()) {
        static QFileIconProvider provider;
        icon = provider.icon(info);
    }
    endFileAccess(state);
    return icon;
}

void shellOpenFile(const QString &path)
{
    sw::platform::Shell::instance().open(path);
}

bool isValidTypePattern(const QComboBox *combo, const QString &pattern)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries.append(combo->itemText(i));
    return programState().texts.isValidTypePattern(combo->currentText(), entries, pattern);
}

void fitIntoBorder(QWidget *control, const QWidget *border)
{
    // 15 twips are one pixel at 96 dots per inch.
    constexpr int inset = 1;
    control->setGeometry(inset, inset, border->width() - 2 * inset, border->height() - 2 * inset);
}
