// How the program's windows fit the desktop they run on.

#pragma once

// How the program's windows fit the desktop they run on: readable colours on
// the fixed backgrounds, windows that belong to the window they serve, forms
// that grow with the font, and combo lists that act only on a confirmed
// choice.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QComboBox;
class QWidget;

// Fills `widget` with the fixed colour `background` and gives the text drawn
// on it a fixed colour that contrasts with it (black on light, white on dark),
// so that a dark or light desktop palette cannot leave text in its own colour
// on a background it does not set. Children inherit both colours.
void setFixedBackground(QWidget *widget, const QColor &background);

// The text colour setFixedBackground pairs with `background`.
QColor textColourOn(const QColor &background);

// Places the control inside its border box: 15 twips (1 pixel) from its left
// and top edges, the border's width and height less twice that.
void fitIntoBorder(QWidget *control, const QWidget *border);

// Makes `window` belong to `owner`'s window (the window system keeps it above
// its owner and knows whom it serves) and centres it on that window, inside
// the owner's screen (sw::platform::placeOverOwner). Without an owner, the window the user works in (the
// active modal window, else the active window) is taken; with none, nothing
// changes.
void ownWindow(QWidget *window, QWidget *owner);

// The window `window` belongs to (its transient parent's widget), or null.
QWidget *windowOwner(const QWidget *window);

// The forms are laid out for a 9-point font. With a larger application font
// every specified size and position grows by the ratio of the two, as far as
// the largest form (the main window, 656 x 480 pixels as laid out) still fits
// the screen's free area. A free area smaller than that form shrinks the
// forms (below 1, and the font a little more) as far as 0.6.
double formScale();
// `pixels` as laid out, scaled by formScale().
int scaled(int pixels);
QRect scaled(const QRect &pixels);
// The scale for a font of `points` on a screen whose free area is
// `freeArea`.
double formScaleFor(double points, const QSize &freeArea);
// Computes formScale() anew (after the application font changed), or, with
// a scale given, lays the forms out at that scale whatever the screen
// (tests of the forms at a larger font).
void resetFormScale(double scale = 0.0);
// Lays the forms out for the application font on the screen they open on
// (at the start, before any window is made). Where the screen stops the
// forms short of the font's size, the application font is made as large as
// the forms grew, so that no text outgrows the room its form gives it.
void fitFormsToScreen();
// The same for a screen whose free area is `freeArea`.
void fitFormsTo(const QSize &freeArea);
// Makes an application font larger than the forms were scaled for as large
// as they were scaled.
void holdFontToFormScale();
// While `context` lives, a font the desktop sets later (a desktop theme
// applies its settings once the program runs) is held to the forms' scale.
void keepFontWithinForms(QObject *context);

// A window that is disabled while another one holds it (a dialog, the
// about window) loses its focus; once it is enabled again the focus goes
// back to the control of `window` that had it last (the one that opened the
// other window), not to the first control of the window. While it is held,
// its activation (a click on its title bar) passes on to the window holding
// it.
void returnFocusOnEnable(QWidget *window);

// Escape and Enter that no control of `window` took close it (a window
// whose only button closes it).
void closeOnEscapeAndEnter(QWidget *window);

// A closed combo list that adds or chooses something on activation would act
// on every arrow key or wheel step; after this call those keys open the list
// and the wheel does nothing while it is closed: only a confirmed choice
// (Enter or a click in the open list) activates it.
void actOnConfirmedChoiceOnly(QComboBox *combo);

// The title bar is the window manager's, drawn in a font the program cannot
// ask for. The application's font, bold and a third larger (title bars
// commonly use about 12 points beside 9-point forms), stands for it.
QFont titleBarFont();
// The room for the title text in the title bar of a window `windowWidth`
// pixels wide: 100 pixels are left for the frame's icon, its buttons (up to
// four of about 20 pixels) and its borders.
int titleRoom(int windowWidth);
// `name` followed by `tail`, with `name` cut at its end ("…") so that the
// whole title fits titleRoom(windowWidth) in titleBarFont(); `tail` (a
// percentage) always shows whole. `roomTail` is the widest tail the name
// must leave room for, so that the name does not change as the tail does.
QString titleThatFits(const QString &name, const QString &tail, const QString &roomTail, int windowWidth);
