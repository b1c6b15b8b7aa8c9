#pragma once

#include "app/core/language.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>

// Small helpers shared by the code that builds the main window's pages.
namespace formhelpers {

// Twips to pixels (15 twips per pixel at 96 dots per inch).
inline int px(int twips)
{
    return qRound(twips / 15.0);
}

// A language text with its German default.
inline QString text(const char *key, const char *german)
{
    return getText(QLatin1String(key), QString::fromUtf8(german));
}

// A control of the library as a new instance with its default properties
// (a bare control object is disabled until its properties are set).
template<typename T>
T *newControl(QWidget *parent, const char *name)
{
    auto *control = new T(parent);
    control->initProperties();
    control->setObjectName(QLatin1String(name));
    return control;
}

// A label that shows its caption as plain text (captions may hold file names).
inline QLabel *newLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A picture as the library's buttons take it: two frames side by side, as
// drawn and greyed (the disabled button's), on the mask colour pure green.
// Pixels less than half opaque become the mask; a pure green pixel of the
// picture is kept as a green one shade darker.
inline QPixmap buttonPictureStrip(const QPixmap &picture)
{
    const QImage source = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const int w = source.width();
    QImage strip(2 * w, source.height(), QImage::Format_RGB32);
    const QRgb mask = qRgb(0, 255, 0);
    strip.fill(mask);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = source.pixel(x, y);
            if (qAlpha(pixel) < 128)
                continue;
            QRgb colour = qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
            if (colour == mask)
                colour = qRgb(0, 254, 0);
            strip.setPixel(x, y, colour);
            const int grey = 128 + qGray(colour) / 2;
            strip.setPixel(w + x, y, qRgb(grey, grey, grey));
        }
    }
    return QPixmap::fromImage(strip);
}

} // namespace formhelpers
