// Whether the windows will find a display, asked before the toolkit starts.

#include "platform/ui/desktopsession.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>

#ifdef SW_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace sw::platform {

namespace {

// The value of an option of the toolkit's command line ("-platform xcb"),
// else the environment's; null when neither gives one.
QByteArray chosen(int argc, char **argv, const char *option, const char *variable)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0)
            return QByteArray(argv[i + 1]);
    }
    return qgetenv(variable);
}

} // namespace

QString missingDisplay(int argc, char **argv)
{
    const QByteArray platform = chosen(argc, argv, "-platform", "QT_QPA_PLATFORM");
    const bool x = platform.startsWith("xcb");
    if (!platform.isEmpty() && !x && !platform.startsWith("wayland"))
        return {};
    if (!x && !qgetenv("WAYLAND_DISPLAY").isEmpty())
        return {};
    const QByteArray display = chosen(argc, argv, "-display", "DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("es ist keine Anzeige angegeben (DISPLAY ist leer)");
#ifdef SW_HAVE_XCB
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!reached)
        return QStringLiteral("die Anzeige \"%1\" ist nicht erreichbar").arg(QString::fromLocal8Bit(display));
#endif
    return {};
}

} // namespace sw::platform
