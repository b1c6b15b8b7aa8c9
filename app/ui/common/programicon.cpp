#include "app/ui/common/programicon.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QStyle>

QIcon programIcon()
{
    const QString builtIn = QStringLiteral(":/qt-project.org/styles/commonstyle/images/harddrive-16.png");
    if (QFile::exists(builtIn))
        return QIcon(builtIn);
    return QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
}

QPixmap builtInPicture(QStyle::StandardPixmap which, int size)
{
    // The style asks the icon theme first only while the program follows the
    // desktop's settings; for this one picture it does not.
    const bool followDesktop = QGuiApplication::desktopSettingsAware();
    QGuiApplication::setDesktopSettingsAware(false);
    const QPixmap picture = QApplication::style()->standardIcon(which).pixmap(size, size);
    QGuiApplication::setDesktopSettingsAware(followDesktop);
    return picture;
}
