// Small helpers for building the main window's pages.

#pragma once

#include "app/core/language.h"
#include "app/ui/common/buttonpicture.h"
#include "app/ui/common/newcontrol.h"
#include "app/ui/common/windowfit.h"

#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <initializer_list>

class QAction;
class QMenu;

namespace tessellink {
class Check;
class VistaButton;
class XPText;
}

// Small helpers shared by the code that builds the main window's pages.
namespace formhelpers {

// Twips to pixels (15 twips per pixel at 96 dots per inch), grown with a
// font larger than the one the forms were laid out for (formScale()).
inline int px(int twips)
{
    return qRound(twips * formScale() / 15.0);
}

// The line break of the texts the windows compose.
inline const QString crLf = QStringLiteral("\r\n");

// A language text with its German default.
inline QString text(const char *key, const char *german)
{
    return getText(QLatin1String(key), QString::fromUtf8(german));
}

// The language's caption of a control or menu command of the main window
// ("MainCaptions." and its name; empty when the language has none), named
// or by its object name.
inline QString mainCaption(const char *name)
{
    return getText(QStringLiteral("MainCaptions.") + QLatin1String(name), QString());
}
inline QString mainCaption(const QObject *control)
{
    return getText(QStringLiteral("MainCaptions.") + control->objectName(), QString());
}
// Its tool tip ("MainToolTips." and its object name).
inline QString mainToolTip(const QObject *control)
{
    return getText(QStringLiteral("MainToolTips.") + control->objectName(), QString());
}

// A file name for a line of text: a CR or LF in it shown as "<CR>" or "<LF>".
inline QString visibleLineBreaks(QString name)
{
    return name.replace(QLatin1Char('\r'), QStringLiteral("<CR>")).replace(QLatin1Char('\n'), QStringLiteral("<LF>"));
}

// A control of the library as a new instance (app/ui/common/newcontrol.h).
using ::newControl;

// A label that shows its caption as plain text (captions may hold file names).
inline QLabel *newLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A check box of a page: its caption and value on the pages' white.
tessellink::Check *newPageCheck(QWidget *parent, const char *name, const QString &caption, qint32 value);

// The three options of the create and verify pages, placed where both pages
// have them: two side by side on the first row, the third below the second.
void placePageOptions(tessellink::Check *first, tessellink::Check *second, tessellink::Check *third);
// The same three after their captions changed: the first as wide as its
// caption, the other two moved along.
void fitPageOptions(tessellink::Check *first, tessellink::Check *second, tessellink::Check *third);

// The controls in this order in the window's Tab order (the order on
// screen: top to bottom, left to right).
void tabInOrder(std::initializer_list<QWidget *> controls);

// The run log at the foot of the create and verify pages: read-only lines
// that files can be dropped on, always showing the last line.
tessellink::XPText *newPageLog(QWidget *parent, const char *name);

// A button of a page that shows only `picture`, with the tool tip `toolTip`.
tessellink::VistaButton *newPictureButton(QWidget *parent, const char *name, const QPixmap &picture,
                                          const QString &toolTip);

// A command added at the end of `menu`, named `name`.
QAction *newAction(QMenu *menu, const char *name, const QString &caption);
// A separator added at the end of `menu`, named `name`.
QAction *newSeparator(QMenu *menu, const char *name);

// A picture as the library's buttons take it (app/ui/common/buttonpicture.h).
using ::buttonPictureStrip;

} // namespace formhelpers
