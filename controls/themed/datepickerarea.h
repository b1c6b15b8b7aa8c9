// The date picker's picture areas: child widgets that repaint from an image of
// their own.

#pragma once

// A picture area of the date picker: a child widget that keeps a persistent
// image of itself, repaints from it and reports its mouse events.

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace tessellink::datepicker {

class Area : public QWidget
{
    Q_OBJECT
public:
    explicit Area(QWidget *parent, QRgb background = qRgb(255, 255, 255))
        : QWidget(parent)
        , m_background(background)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // The persistent image, as large as the area.
    QImage &image()
    {
        if (m_image.size() != size().expandedTo(QSize(1, 1))) {
            QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
            grown.fill(m_background);
            QPainter copy(&grown);
            copy.drawImage(0, 0, m_image);
            copy.end();
            m_image = grown;
        }
        return m_image;
    }
    void clear() { image().fill(m_background); }
    QRgb background() const { return m_background; }

signals:
    void pressed(const QPoint &point);
    void moved(const QPoint &point);
    void released(const QPoint &point);
    void doubleClicked(const QPoint &point);

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, image());
    }
    void mousePressEvent(QMouseEvent *event) override { emit pressed(event->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent *event) override { emit moved(event->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent *event) override { emit released(event->position().toPoint()); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { emit doubleClicked(event->position().toPoint()); }

private:
    QImage m_image;
    QRgb m_background;
};

} // namespace tessellink::datepicker
