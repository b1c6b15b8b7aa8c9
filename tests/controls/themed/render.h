#pragma once

// Reading what a control paints.

#include "tessellink/colors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>

namespace rendertest {

// The colour of one pixel.
inline tessellink::RgbColor at(const QImage &image, int x, int y)
{
    return tessellink::fromQRgb(image.pixel(x, y));
}

// The darkest pixel inside `area`, by the sum of its channels.
inline tessellink::RgbColor darkest(const QImage &image, const QRect &area)
{
    tessellink::RgbColor best = tessellink::rgb(255, 255, 255);
    int bestSum = 3 * 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const tessellink::RgbColor c = at(image, x, y);
            const int sum = tessellink::redOf(c) + tessellink::greenOf(c) + tessellink::blueOf(c);
            if (sum < bestSum) {
                bestSum = sum;
                best = c;
            }
        }
    }
    return best;
}

// The widget painted onto a magenta canvas: what it leaves unpainted stays magenta.
inline QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

// A control shown in a window of the given width, beside a small widget that
// holds the focus, with the pointer parked in the window's far corner.
// `pointerMoves` is false where the platform cannot move the pointer.
template<class Control>
struct ShownControl
{
    QWidget window;
    QWidget other;
    std::unique_ptr<Control> control;
    bool pointerMoves = false;

    template<class Make>
    ShownControl(int width, Make make)
    {
        window.setGeometry(100, 100, width, 100);
        control = make(&window);
        control->move(20, 20);
        other.setParent(&window);
        other.setFocusPolicy(Qt::StrongFocus);
        other.setGeometry(width - 50, 0, 10, 10);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        other.setFocus();
        QApplication::processEvents();
        pointerAway();
        pointerMoves = QCursor::pos() == parking();
    }
    QPoint parking() const { return window.mapToGlobal(QPoint(window.width() - 10, 90)); }
    void pointerAway() { QCursor::setPos(parking()); }
};

} // namespace rendertest
