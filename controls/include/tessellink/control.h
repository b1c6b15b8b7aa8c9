// Control, the base of the visible controls, and how the controls follow the
// desktop font.

#pragma once

// Base class of the library's visible controls.
//
// How a new control joins the library (see framexp.h / .cpp for a complete
// small example):
//
//  1. Derive from tessellink::Control (a control that is invisible at run
//     time, or a plain public class, derives from QObject and ComObject
//     instead; see cpu.h). Declare its members as Q_PROPERTY / Q_INVOKABLE,
//     its events as signals and its enumerations with Q_ENUM, under their
//     interface names.
//  2. Give it the one table of its identity: a static
//         static const ClassInfo &staticClassInfo();
//     holding the class id, the ids of its default and event interfaces, its
//     OLE miscellaneous status, every member as {dispatch id, name, kind},
//     its events {dispatch id, signal name} and its property-bag keys; and
//         const ClassInfo &classInfo() const override { return staticClassInfo(); }
//     ComObject::propertyGet / propertyLet / invoke then reach each member by
//     dispatch id through that table (properties by Q_PROPERTY name, methods
//     and indexed properties by Q_INVOKABLE name, see MemberKind).
//  3. Register it in its .cpp file:
//         TESSELLINK_REGISTER_CLASS(FrameXP)
//     The class id must be new: a second class with a registered id is
//     refused with a critical message (registerClass). From then on the exported class factory creates it by class id
//     (DllGetClassObject, tessellink::createObject) and DllRegisterServer
//     lists it in the registration file.
//  4. Override initProperties() (a new instance), readProperties() and
//     writeProperties() with the keys of its table; read every key with its
//     default and write with PropertyBag::write(key, value, default).
//  5. Never declare a member named like one of QWidget's (setEnabled,
//     setFont, repaint, update, setStyle, ...): code that holds the control
//     as a QWidget * would bypass it. A property that is widget state
//     (Enabled, Font, Visible) is backed by QWidget's own state, e.g.
//         Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
//     and the control follows changes in changeEvent (EnabledChange,
//     FontChange), wherever they come from (a disabled parent, a form's font).
//  6. Compute where the control's parts lie in one function of its size and
//     properties (FrameXP::parts(), VistaButton::shape()); sizing, painting
//     and hit tests all take their rectangles from it. Paint with GdiPainter
//     into surface() (the persistent image that serves every repaint), then
//     call present(). Setters that the host sees change
//     call notifyPropertyChanged(bag key). Errors are thrown as
//     tessellink::Error with their run-time error number. Timers are
//     ControlTimer (interval 0 never fires; tests call fire()).

#include "tessellink/colors.h"
#include "tessellink/comobject.h"
#include "tessellink/tessellink.h"

#include <QFont>
#include <QImage>
#include <QWidget>

class QPainter;
class QRegion;

namespace tessellink {

// Whether the widget directly under the mouse pointer is `window` itself (a
// child widget over it, or another window covering it, gives false).
TESSELLINK_EXPORT bool IsMouseOver(const QWidget *window);

// The controls' own fonts (the 8.25-point captions of buttons, tab heads and
// the calendar) are made for a desktop font of 9 points. With a larger
// application font they grow by the ratio of the two, as the forms around
// them do; never below 1, so the 9-point desktop draws them as made, unless
// the host shrinks its forms and their font to fit a small screen
// (followSmallerFonts): then they shrink alike, to 0.6 at the least.
TESSELLINK_EXPORT double desktopFontRatio();
TESSELLINK_EXPORT void followSmallerFonts(bool follow);
// The application font's size in points (a font given in pixels converted
// at the primary screen's dots per inch).
TESSELLINK_EXPORT double applicationFontPoints();
// `font` grown by desktopFontRatio() (its point or pixel size).
TESSELLINK_EXPORT QFont followDesktopFont(const QFont &font);
// `pixels` of a control's own geometry grown by desktopFontRatio().
TESSELLINK_EXPORT int grownByDesktopFont(int pixels);

// Lays `image` (placed at the widget's origin) on the parts of `exposed`, one
// rectangle at a time, each under a clip of just that rectangle, so that
// the toolkit copies it whole on the painting thread. Through a clip of
// several rectangles it blends an image span by span and hands the spans
// of a large area to its global thread pool; where no thread can be started
// for that pool (an address-space or process limit) the spans are never
// drawn and the paint waits for them for ever: a window that neither paints
// nor ends. No report of this upstream is known; the rectangles can go when
// the toolkit draws the spans of a pool thread it could not start itself,
// which the test PaintThreads shows when it passes with one plain draw.
TESSELLINK_EXPORT void drawExposed(QPainter &painter, const QRegion &exposed, const QImage &image);

class TESSELLINK_EXPORT Control : public QWidget, public ComObject
{
    Q_OBJECT
public:
    explicit Control(QWidget *parent = nullptr);
    ~Control() override;

    // The persistent image of the client area, as large as the widget and
    // filled with surfaceColor() where nothing was drawn yet.
    QImage &surface();
    // Shows what was drawn into surface().
    void present();

    // The background colour of the control's own surface (an OLE colour).
    // Setting it clears the surface to the new colour.
    OleColor surfaceColor() const { return m_surfaceColor; }
    void setSurfaceColor(OleColor colour);
    // Fills the whole surface with surfaceColor().
    void clearSurface();

    // The control's own Enabled setting: false only when the control itself
    // was disabled, whatever its parents' state (isEnabled() is false under
    // a disabled parent too). This is what a property bag keeps.
    bool enabledSetting() const { return !testAttribute(Qt::WA_ForceDisabled); }

    // Whether the pointer is over this control itself.
    bool IsMouseOver() const { return tessellink::IsMouseOver(this); }

    // Width and height in twips, as the host's extender reports them.
    double widthTwips() const;
    double heightTwips() const;

signals:
    // The host is told that a persistent property changed; `name` is the
    // property's bag key.
    void propertyChanged(const QString &name);

protected:
    void notifyPropertyChanged(const QString &name);

    // A plain modal message box (button and icon codes as the program's own
    // message box takes them: 0 OK, 64 information, ...); answered by the
    // installed sw::platform::MessageBoxHook when there is one. Returns the
    // code of the button pressed (1 OK).
    int messageBox(const QString &prompt, int buttons, const QString &title);

    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_surface;
    OleColor m_surfaceColor = kButtonFace;
};

} // namespace tessellink
