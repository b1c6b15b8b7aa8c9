// Control: the surface a control paints into and shows, the desktop-font
// helpers, the controls' box.

#include "tessellink/control.h"

#include "tessellink/units.h"

#include "platform/ui/messageboxhook.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

namespace tessellink {

// True only when the widget directly under the cursor is this exact widget; a child widget under
// the cursor, or a null window, gives false.
bool IsMouseOver(const QWidget *window)
{
    return window && QApplication::widgetAt(QCursor::pos()) == window;
}

double applicationFontPoints()
{
    const QFont font = QApplication::font();
    double points = font.pointSizeF();
    // A font sized in pixels has no point size, so points are derived from pixels at the primary
    // screen's logical DPI (96 without a screen): 12 px at 96 DPI gives 12 * 72 / 96 = 9 points. A
    // font with neither size set is returned as its non-positive point size.
    if (points <= 0 && font.pixelSize() > 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        points = font.pixelSize() * 72.0 / (screen ? screen->logicalDotsPerInchY() : 96.0);
    }
    return points;
}

namespace {
bool g_followSmallerFonts = false;
} // namespace

void followSmallerFonts(bool follow)
{
    g_followSmallerFonts = follow;
}

// Scale factor against a 9-point design font: 12 points gives 1.333. Smaller fonts keep 1.0 unless
// followSmallerFonts(true) was called, and then they are floored at 0.6, so 4.5 points gives
// max(0.5, 0.6) = 0.6. A non-positive size always gives 1.0.
double desktopFontRatio()
{
    constexpr double madeFor = 9.0;
    constexpr double smallest = 0.6;
    const double points = applicationFontPoints();
    if (points > madeFor)
        return points / madeFor;
    if (g_followSmallerFonts && points > 0)
        return std::max(points / madeFor, smallest);
    return 1.0;
}

// Keeps the font's own unit: point sizes scale exactly, pixel sizes are rounded. A font with
// neither size set comes back unchanged.
QFont followDesktopFont(const QFont &font)
{
    const double ratio = desktopFontRatio();
    if (ratio == 1.0)
        return font;
    QFont grown = font;
    if (font.pointSizeF() > 0)
        grown.setPointSizeF(font.pointSizeF() * ratio);
    else if (font.pixelSize() > 0)
        grown.setPixelSize(qRound(font.pixelSize() * ratio));
    return grown;
}

int grownByDesktopFont(int pixels)
{
    return qRound(pixels * desktopFontRatio());
}

Control::Control(QWidget *parent)
    : QWidget(parent)
    , ComObject(this)
{
    // paintEvent copies every exposed pixel from the surface, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Control::~Control() = default;

// Lazily matches the widget size, at least 1 x 1. New area is filled with the surface colour and
// the old image is copied at the top-left, so growing keeps earlier drawing and shrinking crops
// it.
QImage &Control::surface()
{
    const QSize wanted = size().expandedTo(QSize(1, 1));
    if (m_surface.size() != wanted) {
        QImage grown(wanted, QImage::Format_RGB32);
        grown.fill(toQRgb(TranslateColor(m_surfaceColor)));
        if (!m_surface.isNull()) {
            QPainter copy(&grown);
            copy.drawImage(0, 0, m_surface);
        }
        m_surface = grown;
    }
    return m_surface;
}

void Control::present()
{
    // Only schedules a repaint; paintEvent later copies the surface to the screen.
    update();
}

void Control::setSurfaceColor(OleColor colour)
{
    m_surfaceColor = colour;
    // Changing the colour wipes everything drawn, so callers must redraw afterwards.
    clearSurface();
}

void Control::clearSurface()
{
    surface().fill(toQRgb(TranslateColor(m_surfaceColor)));
    present();
}

double Control::widthTwips() const
{
    return pixelsToTwipsX(width());
}

double Control::heightTwips() const
{
    return pixelsToTwipsY(height());
}

void Control::notifyPropertyChanged(const QString &name)
{
    emit propertyChanged(name);
}

int Control::messageBox(const QString &prompt, int buttons, const QString &title)
{
    // An installed hook answers instead of showing a dialog, and its answer is returned as is.
    if (sw::platform::MessageBoxHook *hook = sw::platform::MessageBoxHook::installed())
        return hook->answer(prompt, buttons, title);

    QMessageBox box(this);
    // Plain text keeps markup-like characters in the prompt from being interpreted.
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt);
    box.setWindowTitle(title);
    // Bits 0x70 of buttons choose the icon: 16 Critical, 32 Question, 48 Warning, 64 Information;
    // any other value shows no icon.
    switch (buttons & 0x70) {
    case 16:
        box.setIcon(QMessageBox::Critical);
        break;
    case 32:
        box.setIcon(QMessageBox::Question);
        break;
    case 48:
        box.setIcon(QMessageBox::Warning);
        break;
    case 64:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    // The controls only ever ask with an OK button.
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    // The dialog's answer is not read; 1 is returned for every shown box.
    return 1;
}

void drawExposed(QPainter &painter, const QRegion &exposed, const QImage &image)
{
    // Each exposed rectangle is copied from the same rectangle of the image, clipped to it.
    for (const QRect &part : exposed) {
        painter.setClipRect(part);
        painter.drawImage(part, image, part);
    }
}

void Control::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    drawExposed(painter, event->region(), surface());
}

} // namespace tessellink
