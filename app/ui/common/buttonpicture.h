// Pictures made into the library buttons' two-frame form.

#pragma once

#include <QImage>
#include <QPixmap>

// A picture as the library's buttons take it: two frames side by side, as
// drawn and greyed (the disabled button's), on the mask colour pure green.
// Pixels less than half opaque become the mask; a pure green pixel of the
// picture is kept as a green one shade darker. The strip keeps the
// picture's device pixel ratio: a picture made for a scaled screen (twice
// the pixels for the same size) stays that size on the button.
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
    strip.setDevicePixelRatio(picture.devicePixelRatio());
    return QPixmap::fromImage(strip);
}
