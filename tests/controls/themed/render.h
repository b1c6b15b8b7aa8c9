#pragma once

// Reading what a control paints.

#include "tessellink/colors.h"

#include <QImage>
#include <QWidget>

namespace rendertest {

// The colour of one pixel.
inline tessellink::RgbColor at(const QImage &image, int x, int y)
{
    return tessellink::fromQRgb(image.pixel(x, y));
}

// The widget painted onto a magenta canvas: what it leaves unpainted stays magenta.
inline QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

} // namespace rendertest
