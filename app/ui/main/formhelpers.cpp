// Small helpers for building the main window's pages.

#include "app/ui/main/formhelpers.h"

#include <tessellink/check.h>
#include <tessellink/vistabutton.h>
#include <tessellink/xptext.h>

#include <QFontMetrics>

#include <QAction>
#include <QMenu>

#include <limits>

namespace formhelpers {

tessellink::Check *newPageCheck(QWidget *parent, const char *name, const QString &caption, qint32 value)
{
    auto *check = newControl<tessellink::Check>(parent, name);
    check->setCaption(caption);
    check->setValue(value);
    // The white matches the page panels the check sits on, so no grey box shows behind its
    // caption.
    check->setBackColor(0xFFFFFF);
    return check;
}

void placePageOptions(tessellink::Check *first, tessellink::Check *second, tessellink::Check *third)
{
    // The second and third share the left edge 4080, which puts the third under the second, 360
    // twips lower.
    first->setGeometry(px(120), px(960), px(3600), px(255));
    second->setGeometry(px(4080), px(960), px(3600), px(255));
    third->setGeometry(px(4080), px(1320), px(3600), px(255));
}

void fitPageOptions(tessellink::Check *first, tessellink::Check *second, tessellink::Check *third)
{
    // Widths are measured in the top-level window's font, not the check's own.
    const QFontMetrics metrics(first->window()->font());
    // The first gets its caption's width plus 360 twips, 24 pixels at scale 1: a 100-pixel caption
    // gives a 124-pixel check.
    first->resize(metrics.horizontalAdvance(first->Caption()) + px(360), first->height());
    // The second starts 360 twips past the first's right edge on its own row, and the third takes
    // the same x so it stays under the second.
    second->move(first->x() + first->width() + px(360), second->y());
    third->move(second->x(), third->y());
}

void tabInOrder(std::initializer_list<QWidget *> controls)
{
    QWidget *before = nullptr;
    for (QWidget *control : controls) {
        // Each control is linked after the one before it; with fewer than two controls no order is
        // set.
        if (before)
            QWidget::setTabOrder(before, control);
        before = control;
    }
}

tessellink::XPText *newPageLog(QWidget *parent, const char *name)
{
    auto *log = newControl<tessellink::XPText>(parent, name);
    log->setMultiLine(true);
    log->setScrollBars(2);
    log->setLocked(true);
    log->setText(QString());
    log->setOLEDropMode(1);
    log->setGeometry(px(120), px(2160), px(9120), px(3480));
    // The log shows its last line; past the end is the end, so the box's
    // text is not copied to measure it.
    QObject::connect(log, &tessellink::XPText::Change, log, [log] {
        log->setSelStart(std::numeric_limits<qint32>::max());
        // A zero length leaves just the caret at the end, so nothing shows as selected.
        log->setSelLength(0);
    });
    return log;
}

tessellink::VistaButton *newPictureButton(QWidget *parent, const char *name, const QPixmap &picture,
                                          const QString &toolTip)
{
    auto *button = newControl<tessellink::VistaButton>(parent, name);
    button->setCaption(QString());
    button->setPicture(buttonPictureStrip(picture));
    button->setToolTip(toolTip);
    return button;
}

QAction *newAction(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    // The object name is what mainCaption and mainToolTip look up when given the object.
    action->setObjectName(QLatin1String(name));
    return action;
}

QAction *newSeparator(QMenu *menu, const char *name)
{
    QAction *separator = menu->addSeparator();
    separator->setObjectName(QLatin1String(name));
    return separator;
}

} // namespace formhelpers
