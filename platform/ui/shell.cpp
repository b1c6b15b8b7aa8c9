// Opening a file or folder with the desktop's program.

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

bool isWebAddress(const QString &address)
{
    // The address is trimmed and parsed strictly, so surrounding spaces are allowed but malformed
    // text makes the address invalid.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Three conditions must all hold: the address is valid, it has a host, and its scheme is http
    // or https in any letter case.
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool Shell::openUrl(const QString &address)
{
    if (!isWebAddress(address))
        return false;
    // The same trimmed text is parsed in the same mode, so the address opened is the one just
    // checked.
    return QDesktopServices::openUrl(QUrl(address.trimmed(), QUrl::StrictMode));
}

void Clipboard::setText(const QString &text)
{
    if (QClipboard *board = QGuiApplication::clipboard())
        board->setText(text);
}

QString Clipboard::text() const
{
    // Without a clipboard the answer is empty text, as it is for an empty clipboard.
    if (QClipboard *board = QGuiApplication::clipboard())
        return board->text();
    return {};
}

} // namespace sw::platform
