#include "platform/ui/shell.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace sw::platform {

SW_SERVICE_SLOT_DEFINE(Shell, Shell)
SW_SERVICE_SLOT_DEFINE(Clipboard, Clipboard)

bool Shell::open(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void Clipboard::setText(const QString &text)
{
    if (QClipboard *board = QGuiApplication::clipboard())
        board->setText(text);
}

QString Clipboard::text() const
{
    if (QClipboard *board = QGuiApplication::clipboard())
        return board->text();
    return {};
}

} // namespace sw::platform
