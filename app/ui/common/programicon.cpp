// The program's own pictures: the window's icon and the help button's.

#include "app/ui/common/programicon.h"

#include <QApplication>
#include <QImageReader>
#include <QPixmap>
#include <QGuiApplication>
#include <QStyle>

QIcon programIcon()
{
    // Read as the PNG it is: a reader left to find out the format itself
    // would first load every image format plugin of the toolkit to ask them.
    QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/harddrive-16.png"), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage builtIn = reader.read();
    if (!builtIn.isNull())
        return QIcon(QPixmap::fromImage(builtIn));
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
