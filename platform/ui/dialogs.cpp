// The open, save and folder dialogs as a replaceable service.

#include "platform/ui/dialogs.h"
#include "platform/ui/taskbar.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QStringList>

#include <algorithm>

namespace sw::platform {

SW_SERVICE_SLOT_DEFINE(FileDialogs, FileDialogs)

QString qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // "*.*" matches every file on Windows, names without a dot included.
        QStringList patterns;
        for (const QString &piece : parts.at(i + 1).split(QLatin1Char(';'))) {
            const QString pattern = piece.trimmed();
            if (pattern == QLatin1String("*.*"))
                patterns << QStringLiteral("*");
            else if (!pattern.isEmpty())
                patterns << pattern;
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        // A display text usually names its patterns already ("Text (*.txt)"); the
        // dialog shows the patterns it filters by, so they are named once.
        QString label = parts.at(i).trimmed();
        if (label.endsWith(QLatin1Char(')'))) {
            const qsizetype open = label.lastIndexOf(QLatin1Char('('));
            if (open > 0 && label.indexOf(QLatin1Char('*'), open) > 0)
                label = label.left(open).trimmed();
        }
        filters << label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QPoint dialogPosition(const QSize &size, const QRect &ownerFrame, const QMargins &frame, const QRect &area)
{
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(ownerFrame.center());
    if (area.isValid()) {
        outer.moveRight(std::min(outer.right(), area.right()));
        outer.moveLeft(std::max(outer.left(), area.left()));
        outer.moveBottom(std::min(outer.bottom(), area.bottom()));
        outer.moveTop(std::max(outer.top(), area.top()));
    }
    return outer.topLeft() + QPoint(frame.left(), frame.top());
}

QPoint ownedWindowPosition(const QSize &size, const QRect &ownerFrame, const QMargins &frame,
                           const QMargins &ownerMargins, const QRect &area)
{
    return dialogPosition(size, ownerFrame, frame.isNull() ? ownerMargins : frame, area);
}

QMargins frameMargins(const QWidget &window)
{
    const QRect client = window.geometry();
    const QRect frame = window.frameGeometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

void placeOverOwner(QWidget &window, const QWidget &owner)
{
    // The client area is placed: before the first showing the window's frame
    // is not known, and a frame position would put the client there instead.
    const QScreen *screen = owner.screen();
    const QPoint client = ownedWindowPosition(window.size(), owner.frameGeometry(), frameMargins(window),
                                              frameMargins(owner), screen ? screen->availableGeometry() : QRect());
    window.setGeometry(QRect(client, window.size()));
}

namespace {

// Places `dialog` over its owner's window (a dialog that Qt centres itself
// can put its title bar above the screen when the owner stands at the
// screen's top).
void placeDialogOverOwner(QDialog &dialog, QWidget *owner)
{
    QWidget *top = owner ? owner->window() : nullptr;
    if (!top || !top->isVisible())
        return;
    dialog.adjustSize();
    placeOverOwner(dialog, *top);
    // Reached through the window it serves, it gets no taskbar button of its
    // own.
    dialog.winId();
    setOnTaskbar(dialog, false);
}

// The dialog's file model with its size and date columns in the default
// locale.
class DefaultLocaleDates : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Columns 1 and 3 of the file model are a file's size and its last
        // change.
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 1)
            return files->isDir(source) ? QIdentityProxyModel::data(index, role)
                                        : QVariant(QLocale().formattedDataSize(files->size(source)));
        const QDateTime changed = files->lastModified(source);
        return changed.isValid() ? QLocale().toString(changed, QLocale::ShortFormat) : QString();
    }
};

} // namespace

void showDatesInDefaultLocale(QFileDialog &dialog)
{
    dialog.setProxyModel(new DefaultLocaleDates(&dialog));
}

QString FileDialogs::fileDialog(QWidget *owner, bool save, const QString &title, const QString &fileName,
                                const QString &filter, int flags, const QString &startFolder)
{
    QFileDialog dialog(owner, title, QString(), qtNameFilters(filter));
    showDatesInDefaultLocale(dialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save) {
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!(flags & OverwritePrompt))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setFileMode((flags & AllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
        dialog.setDirectory(startFolder);
    if (!fileName.isEmpty()) {
        const QFileInfo info(fileName);
        if (info.isAbsolute())
            dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    placeDialogOverOwner(dialog, owner);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return {};
    if (files.size() == 1)
        return files.first();
    QString answer = QFileInfo(files.first()).absolutePath();
    for (const QString &file : files)
        answer += QChar(0) + QFileInfo(file).fileName();
    return answer;
}

QString FileDialogs::chooseFolder(QWidget *owner, const QString &title, const QString &startFolder)
{
    const QString start = !startFolder.isEmpty() && QFileInfo(startFolder).isDir() ? startFolder : QDir::homePath();
    QFileDialog dialog(owner, title, start);
    showDatesInDefaultLocale(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    placeDialogOverOwner(dialog, owner);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace sw::platform
