// The pictures the scroll bars draw with, drawn in code once per scheme and
// role.

#include "controls/grid/scrollbar_art.h"

#include "controls/themed/boundedcache.h"
#include "tessellink/colors.h"

#include <QPainter>

#include <algorithm>

namespace tessellink::scrollart {

namespace {

// Colours as written in the artwork tables: 0xRRGGBB.
QRgb c(quint32 rrggbb)
{
    return qRgb(int((rrggbb >> 16) & 0xFF), int((rrggbb >> 8) & 0xFF), int(rrggbb & 0xFF));
}

QRgb mix(QRgb a, QRgb b, double t)
{
    auto ch = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
    return qRgb(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)));
}

// The look of one button or thumb end in one state.
struct Face
{
    QRgb top; // face colour at the outer edge where the shading starts
    QRgb bottom; // and at the opposite edge
    QRgb border;
    QRgb glyph;
    bool sunken = false; // classic pressed look
    bool classic = false; // classic raised edges instead of a one-colour border
};

// A w x h image shaded across the bar: from `from` to `to` along y for a
// horizontal bar, along x for a vertical one.
QImage shaded(int w, int h, bool horizontal, QRgb from, QRgb to)
{
    QImage image(w, h, QImage::Format_RGB32);
    const int n = horizontal ? h : w;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int i = horizontal ? y : x;
            image.setPixel(x, y, mix(from, to, n > 1 ? double(i) / (n - 1) : 0.0));
        }
    }
    return image;
}

void classicEdges(QImage &image, bool sunken)
{
    const int w = image.width();
    const int h = image.height();
    const QRgb light = c(0xFFFFFF), face = c(0xECE9D8), shadow = c(0xACA899), dark = c(0x716F64);
    for (int x = 0; x < w; ++x) {
        image.setPixel(x, 0, sunken ? shadow : face);
        image.setPixel(x, h - 1, sunken ? shadow : dark);
        if (h > 2) {
            image.setPixel(x, 1, sunken ? face : light);
            image.setPixel(x, h - 2, sunken ? face : shadow);
        }
    }
    for (int y = 0; y < h; ++y) {
        image.setPixel(0, y, sunken ? shadow : face);
        image.setPixel(w - 1, y, sunken ? shadow : dark);
        if (w > 2 && y > 0 && y < h - 1) {
            image.setPixel(1, y, sunken ? face : light);
            image.setPixel(w - 2, y, sunken ? face : shadow);
        }
    }
}

// An arrow button pointing to `direction` (0 left, 1 right, 2 up, 3 down).
QImage button(int w, int h, bool horizontal, const Face &face, int direction)
{
    QImage image = shaded(w, h, horizontal, face.top, face.bottom);
    if (face.classic) {
        classicEdges(image, face.sunken);
    } else {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, 0, face.border);
            image.setPixel(x, h - 1, face.border);
        }
        for (int y = 0; y < h; ++y) {
            image.setPixel(0, y, face.border);
            image.setPixel(w - 1, y, face.border);
        }
        // Rounded corners show the face's lighter colour.
        const QRgb corner = mix(face.border, face.top, 0.6);
        image.setPixel(0, 0, corner);
        image.setPixel(w - 1, 0, corner);
        image.setPixel(0, h - 1, corner);
        image.setPixel(w - 1, h - 1, corner);
    }
    // A triangle of runs 7, 5, 3 and 1 pixels, centred.
    const int shift = face.sunken ? 1 : 0;
    const int cx = (w - 1) / 2 + shift;
    const int cy = (h - 1) / 2 + shift;
    for (int i = 0; i < 4; ++i) {
        const int half = 3 - i;
        for (int j = -half; j <= half; ++j) {
            int x = 0, y = 0;
            switch (direction) {
            case 0: // left: the tip at the left
                x = cx - 2 + (3 - i);
                y = cy + j;
                break;
            case 1:
                x = cx + 1 - (3 - i);
                y = cy + j;
                break;
            case 2: // up: the tip at the top
                x = cx + j;
                y = cy - 2 + (3 - i);
                break;
            default:
                x = cx + j;
                y = cy + 1 - (3 - i);
                break;
            }
            if (x >= 0 && y >= 0 && x < w && y < h)
                image.setPixel(x, y, face.glyph);
        }
    }
    return image;
}

// A thumb end: the edge line on the outer side, the face shaded across.
QImage cap(int w, int h, bool horizontal, const Face &face, bool start)
{
    QImage image = shaded(w, h, horizontal, face.top, face.bottom);
    if (face.classic) {
        const QRgb light = c(0xFFFFFF), edge = c(0xECE9D8), shadow = c(0xACA899), dark = c(0x716F64);
        const QRgb outer = face.sunken ? face.top : (start ? edge : dark);
        const QRgb inner = face.sunken ? face.top : (start ? light : shadow);
        const int along = horizontal ? w : h;
        const int first = start ? 0 : along - 1;
        const int second = start ? 1 : along - 2;
        for (int i = 0; i < (horizontal ? h : w); ++i) {
            if (horizontal) {
                image.setPixel(first, i, outer);
                if (second >= 0 && second < w)
                    image.setPixel(second, i, inner);
            } else {
                image.setPixel(i, first, outer);
                if (second >= 0 && second < h)
                    image.setPixel(i, second, inner);
            }
        }
        return image;
    }
    const int along = horizontal ? w : h;
    const int across = horizontal ? h : w;
    const int edge = start ? 0 : along - 1;
    for (int i = 0; i < across; ++i) {
        const QRgb colour = (i == 0 || i == across - 1) ? mix(face.border, face.top, 0.5) : face.border;
        if (horizontal)
            image.setPixel(edge, i, colour);
        else
            image.setPixel(i, edge, colour);
    }
    // The edges across the bar, one pixel in from the outer ends.
    for (int a = 0; a < along; ++a) {
        if (a == edge)
            continue;
        if (horizontal) {
            image.setPixel(a, 0, face.border);
            image.setPixel(a, h - 1, face.border);
        } else {
            image.setPixel(0, a, face.border);
            image.setPixel(w - 1, a, face.border);
        }
    }
    return image;
}

// Three short bars across the thumb.
QImage gripper(int w, int h, bool horizontal, QRgb dark, QRgb light, QRgb back)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(back);
    for (int bar = 0; bar < 3; ++bar) {
        const int at = 1 + bar * 3;
        for (int i = 1; i < (horizontal ? h : w) - 1; ++i) {
            if (horizontal) {
                image.setPixel(at, i, dark);
                image.setPixel(at + 1, i, light);
            } else {
                image.setPixel(i, at, dark);
                image.setPixel(i, at + 1, light);
            }
        }
    }
    return image;
}

// Button faces of the schemes drawn from their own pictures, by state.
Face blueFace(int s)
{
    static const Face faces[3] = {
        {c(0xDDE7FD), c(0xB9CBF3), c(0x9FB5D2), c(0x4D6185)},
        {c(0xEEF4FF), c(0xCAE0FF), c(0x9FB5D2), c(0x4D6185)},
        {c(0xB4C6F2), c(0x98B0EE), c(0x839BD4), c(0x2E4370)},
    };
    return faces[s];
}
Face oliveFace(int s)
{
    static const Face faces[3] = {
        {c(0xC4D0A8), c(0x96A871), c(0x8B9377), c(0xFFFFFF)},
        {c(0xDCE6C0), c(0xBCC797), c(0x8B9377), c(0xFFFFFF)},
        {c(0xA8B88E), c(0x8EA271), c(0x7E9164), c(0xFFFFFF)},
    };
    return faces[s];
}
Face silverFace(int s)
{
    static const Face faces[3] = {
        {c(0xFAFAFB), c(0xCCCDDB), c(0x9495A2), c(0x4D4D5A)},
        {c(0xFFFFFF), c(0xD3D4E3), c(0x5B6665), c(0x30303A)},
        {c(0xC5C7D8), c(0xFFFFFF), c(0x434848), c(0x30303A)},
    };
    return faces[s];
}
Face glossyFace(int s)
{
    static const Face faces[3] = {
        {c(0xF3F3F3), c(0xCECED1), c(0x959595), c(0x4D4D4D)},
        {c(0xE3F4FC), c(0xA9DBF6), c(0x3C7FB1), c(0x1E3F5A)},
        {c(0xCEEDFA), c(0x6FCAF0), c(0x18598A), c(0x0D2D46)},
    };
    return faces[s];
}
Face beigeFace(int s)
{
    Face face{c(0xECE9D8), c(0xECE9D8), c(0x716F64), c(0x000000)};
    face.classic = true;
    face.sunken = s == 2;
    return face;
}
Face darkBeigeFace(int s)
{
    Face face = beigeFace(s);
    face.sunken = false;
    if (s == 2) {
        face.top = face.bottom = c(0x808080);
        face.glyph = c(0xFFFFFF);
    }
    return face;
}
Face disabledFace()
{
    return Face{c(0xF4F4F4), c(0xE4E4E4), c(0xC8C8C8), c(0xB0B0B0)};
}

Face faceOf(int scheme, int state)
{
    switch (scheme) {
    case 0:
        return blueFace(state);
    case 1:
        return oliveFace(state);
    case 3:
        return glossyFace(state);
    case 4:
        return beigeFace(state);
    case 5:
        return darkBeigeFace(state);
    default:
        return silverFace(state);
    }
}

// Tracks by scheme: the colours across the bar (outer edge first).
std::pair<QRgb, QRgb> trackColours(int scheme, bool pressed)
{
    switch (scheme) {
    case 0:
        return pressed ? std::pair{c(0xA8BEF0), c(0xC6D6FB)} : std::pair{c(0xEEF2FC), c(0xFDFDFF)};
    case 1:
        return pressed ? std::pair{c(0xB8C49C), c(0xD2DBBA)} : std::pair{c(0xF4F5EC), c(0xFFFFF7)};
    case 3:
        return pressed ? std::pair{c(0xB8B8BA), c(0xD6D6D8)} : std::pair{c(0xE6E6E8), c(0xF6F6F6)};
    case 4:
    case 5:
        return pressed ? std::pair{c(0x202020), c(0x202020)} : std::pair{c(0xF6F5EE), c(0xF6F5EE)};
    default:
        return pressed ? std::pair{c(0xBBBCC8), c(0xD4D5E0)} : std::pair{c(0xF2F2F5), c(0xFDFDFE)};
    }
}

// Sizes given along x across the bar: horizontal pictures are w x h,
// vertical ones are mostly the same pictures turned.
QSize alongAcross(bool horizontal, int along, int across)
{
    return horizontal ? QSize(along, across) : QSize(across, along);
}

// A track, shaded from the middle of the bar out to both edges.
QImage trackPicture(bool horizontal, int scheme, bool pressed)
{
    const auto [from, to] = trackColours(scheme, pressed);
    QSize s = alongAcross(horizontal, 7, 17);
    if (scheme == 4 || scheme == 5)
        s = pressed ? QSize(17, 15) : QSize(18, 12);
    else if (!horizontal && scheme == 3)
        s = QSize(17, 5);
    QImage image(s, QImage::Format_RGB32);
    const int n = horizontal ? s.height() : s.width();
    for (int i = 0; i < n; ++i) {
        const double t = 1.0 - std::abs(2.0 * i / std::max(1, n - 1) - 1.0);
        const QRgb colour = mix(from, to, t);
        for (int j = 0; j < (horizontal ? s.width() : s.height()); ++j) {
            if (horizontal)
                image.setPixel(j, i, colour);
            else
                image.setPixel(i, j, colour);
        }
    }
    return image;
}

// An arrow button; schemes 0 to 2 have a disabled face.
QImage arrowPicture(bool horizontal, int scheme, bool start, Face face, bool enabled)
{
    const bool pictures = scheme >= 3 && scheme <= 5;
    if (!enabled && !pictures)
        face = disabledFace();
    const int direction = horizontal ? (start ? 0 : 1) : (start ? 2 : 3);
    const QSize s = scheme == 3 ? QSize(16, 16) : pictures ? QSize(17, 17) : alongAcross(horizontal, 17, 16);
    return button(s.width(), s.height(), horizontal, face, direction);
}

// A thumb end; scheme 5 pressed is plain grey, the vertical bars of
// schemes 0 to 2 have none.
QImage thumbEndPicture(bool horizontal, int scheme, int state, bool start, const Face &face)
{
    if (scheme == 3)
        return horizontal ? cap(start ? 4 : 3, 16, true, face, start) : cap(17, start ? 4 : 3, false, face, start);
    if (scheme == 4 || scheme == 5) {
        if (scheme == 5 && state == 2) {
            Face grey = face;
            grey.classic = false;
            grey.top = grey.bottom = grey.border = c(0x808080);
            return horizontal ? cap(3, 17, true, grey, start) : cap(18, start ? 2 : 4, false, grey, start);
        }
        return horizontal ? cap(3, 17, true, face, start) : cap(18, start ? 2 : 3, false, face, start);
    }
    if (!horizontal)
        return QImage(); // the vertical bar of these schemes has no thumb ends
    return cap(start ? 2 : 3, 16, true, face, start);
}

// The thumb body of schemes 4 and 5: beige, light above and a shadow
// below; scheme 5 pressed is plain grey.
QImage bodyPicture(bool horizontal, int scheme, int state)
{
    if (scheme != 4 && scheme != 5)
        return QImage();
    if (scheme == 5 && state == 2) {
        QImage grey(alongAcross(horizontal, 3, 17), QImage::Format_RGB32);
        grey.fill(c(0x808080));
        return grey;
    }
    QImage image(horizontal ? QSize(16, 17) : QSize(18, 6), QImage::Format_RGB32);
    image.fill(c(0xECE9D8));
    const int across = horizontal ? image.height() : image.width();
    const int along = horizontal ? image.width() : image.height();
    for (int a = 0; a < along; ++a) {
        const QRgb edges[4] = {c(0xECE9D8), c(0xFFFFFF), c(0xACA899), c(0x716F64)};
        const int at[4] = {0, 1, across - 2, across - 1};
        for (int k = 0; k < 4; ++k) {
            if (horizontal)
                image.setPixel(a, at[k], edges[k]);
            else
                image.setPixel(at[k], a, edges[k]);
        }
    }
    return image;
}

// The gripper on the thumb, scheme 3 only.
QImage gripperPicture(bool horizontal, int scheme, int state)
{
    if (scheme != 3)
        return QImage();
    static const QRgb dark[3] = {c(0x8A8A8C), c(0x3C7FB1), c(0x18598A)};
    static const QRgb light[3] = {c(0xFAFAFA), c(0xE3F4FC), c(0xCEEDFA)};
    static const QRgb back[3] = {c(0xE2E2E4), c(0xC6E8F9), c(0x9EDCF4)};
    return horizontal ? gripper(10, 9, true, dark[state], light[state], back[state])
                      : gripper(9, 10, false, dark[state], light[state], back[state]);
}

QImage make(bool horizontal, int scheme, Role role, int state, bool enabled)
{
    switch (role) {
    case Role::Track:
    case Role::TrackMiddle:
    case Role::PressedTrack:
        return trackPicture(horizontal, scheme, role == Role::PressedTrack);
    case Role::StartArrow:
    case Role::EndArrow:
        return arrowPicture(horizontal, scheme, role == Role::StartArrow, faceOf(scheme, state), enabled);
    case Role::StartCap:
    case Role::EndCap:
        return thumbEndPicture(horizontal, scheme, state, role == Role::StartCap, faceOf(scheme, state));
    case Role::Body:
        return bodyPicture(horizontal, scheme, state);
    case Role::Gripper:
        return gripperPicture(horizontal, scheme, state);
    }
    return QImage();
}

} // namespace

QImage picture(bool horizontal, int scheme, Role role, int state, bool enabled)
{
    if (scheme < 0 || scheme > 5 || state < 0 || state > 2)
        return QImage();
    // Arrows of schemes 0 to 2 have a disabled look; every other picture is
    // the same enabled or not.
    const bool disabledArrow = !enabled && scheme <= 2 && (role == Role::StartArrow || role == Role::EndArrow);
    const int shownState = disabledArrow ? 0 : state;
    // Both directions of two schemes in every state: the scroll bars of a
    // few grids of different schemes share it.
    static BoundedCache<quint32, QImage> cache(128);
    const quint32 key = (quint32(horizontal) << 16) | (quint32(scheme) << 12) | (quint32(role) << 4)
                        | (quint32(shownState) << 1) | quint32(disabledArrow);
    return cache.value(key, [&] { return make(horizontal, scheme, role, shownState, !disabledArrow); });
}

} // namespace tessellink::scrollart
