// SEngine: the flat skin of a form's combo boxes.

#include "tessellink/sengine.h"

#include "tessellink/classfactory.h"
#include "tessellink/colors.h"
#include "controls/themed/winxpcengine.h"

#include <QComboBox>
#include <QPainter>

namespace tessellink {

namespace {
// Key in the property bag and name in change notifications.
const char kEngineStarted[] = "EngineStarted";

// Colours of one frame of the combo skin.
struct SkinLook
{
    RgbColor rim;
    RgbColor faceTop;
    RgbColor faceBottom;
    RgbColor triangle;
};

// Channel-wise mix: a + (b - a) * step / steps.
RgbColor mix(RgbColor a, RgbColor b, int step, int steps)
{
    // Integer division truncates: a step of 1 of 2 from 158 toward 255 gives 158 + 97 / 2 = 206.
    auto channel = [&](int ca, int cb) { return ca + (cb - ca) * step / steps; };
    return rgb(channel(redOf(a), redOf(b)), channel(greenOf(a), greenOf(b)), channel(blueOf(a), blueOf(b)));
}

RgbColor darker(RgbColor c, int percent)
{
    // Each channel keeps (100 - percent)%, so darker(c, 3) turns 245 into 237.
    return rgb(redOf(c) * (100 - percent) / 100, greenOf(c) * (100 - percent) / 100, blueOf(c) * (100 - percent) / 100);
}

// Draws four 15×17 frames side by side in a 60×17 image, with frame n starting at x = n * 15.
QImage makeComboSkin()
{
    const SkinLook looks[4] = {
        {hex(0x9E9E9E), hex(0xF5F5F5), hex(0xECECED), hex(0x3C3C3C)},
        {hex(0x3C7FB1), hex(0xE8F6FD), hex(0xD1E7F4), hex(0x0E2E3F)},
        {hex(0x18598A), hex(0xD6F0FB), hex(0xB2DEF0), hex(0x0F2632)},
        {hex(0xC9C9C9), hex(0xF9F9F9), hex(0xF4F4F4), hex(0x939393)},
    };
    QImage skin(60, 17, QImage::Format_RGB32);
    skin.fill(Qt::white);
    for (int frame = 0; frame < 4; ++frame) {
        const SkinLook &look = looks[frame];
        const int left = frame * 15;
        // The face, shaded from top to bottom, its right part a little
        // darker than its left.
        for (int y = 1; y < 16; ++y) {
            // y runs from 1 to 15, so the step runs from 0 to 14 of 14: the first face row is
            // exactly faceTop and the last is exactly faceBottom.
            const RgbColor row = mix(look.faceTop, look.faceBottom, y - 1, 14);
            for (int x = 1; x < 14; ++x)
                skin.setPixel(left + x, y, toQRgb(x >= 8 ? darker(row, 3) : row));
        }
        // The rim, its corners softened.
        for (int x = 0; x < 15; ++x) {
            skin.setPixel(left + x, 0, toQRgb(look.rim));
            skin.setPixel(left + x, 16, toQRgb(look.rim));
        }
        for (int y = 0; y < 17; ++y) {
            skin.setPixel(left, y, toQRgb(look.rim));
            skin.setPixel(left + 14, y, toQRgb(look.rim));
        }
        // Halfway to white, so a rim channel of 158 gives a corner of 206.
        const RgbColor corner = mix(look.rim, hex(0xFFFFFF), 1, 2);
        for (const QPoint p : {QPoint(0, 0), QPoint(14, 0), QPoint(0, 16), QPoint(14, 16)})
            skin.setPixel(left + p.x(), p.y(), toQRgb(corner));
        // The downward triangle in the middle.
        for (int row = 0; row < 4; ++row) {
            // Rows 7 to 10 span 7, 5, 3 and 1 pixels, all centred on column 7.
            for (int x = 4 + row; x <= 10 - row; ++x)
                skin.setPixel(left + x, 7 + row, toQRgb(look.triangle));
        }
    }
    return skin;
}
} // namespace

const ClassInfo &SEngine::staticClassInfo()
{
    // Built once on first use and shared by every later call.
    static const ClassInfo info{
        "SEngine",
        QUuid(QStringLiteral("{D658BE8D-BAB8-465B-B0D4-07838FC0A88D}")),
        QUuid(QStringLiteral("{B088D7B8-AF79-4DD6-A394-E44C2FA2F5B3}")),
        QUuid(QStringLiteral("{3861FE48-BF84-42B2-BAAC-448FDB5FBE01}")),
        0x20591,
        {
            {DISPID_EngineStarted, "EngineStarted"},
            {DISPID_InitSubClassing, "InitSubClassing", MemberKind::Method},
            {DISPID_EndWinXPCSubClassing, "EndWinXPCSubClassing", MemberKind::Method},
        },
        {},
        {kEngineStarted},
    };
    return info;
}

SEngine::SEngine(QObject *parent)
    : QObject(parent)
    , ComObject(this)
{
}

// Engines are deleted here before QObject deletes the remaining children.
SEngine::~SEngine()
{
    // Engines are children of this object; unhooking happens as they go.
    qDeleteAll(m_engines);
    m_engines.clear();
}

const QImage &SEngine::comboSkin()
{
    // Built on first call. Every engine gets a pointer to this one static image, which stays valid
    // for the program's lifetime.
    static const QImage skin = makeComboSkin();
    return skin;
}

void SEngine::InitSubClassing()
{
    // Works only when the parent is a QWidget; otherwise nothing is themed.
    auto *form = qobject_cast<QWidget *>(parent());
    if (!form)
        return;
    // findChildren searches recursively, so combo boxes nested at any depth are included.
    const QList<QComboBox *> combos = form->findChildren<QComboBox *>();
    for (QComboBox *combo : combos) {
        try {
            // Combos that already have an engine are skipped, so a repeated call themes only newly
            // added combo boxes.
            bool served = false;
            for (const cWinXPCEngine *engine : std::as_const(m_engines))
                served = served || engine->control() == combo;
            if (served)
                continue;
            // Set directly, so no propertyChanged is emitted here. It is set before the engine is
            // built, so it stays true if a later step throws.
            m_engineStarted = true;
            auto *engine = new cWinXPCEngine(this);
            m_engines.append(engine);
            engine->setSchemeColor(2);
            engine->setActiveScaleMode(3); // forms measure in pixels
            engine->setIdeSubClass(false);
            engine->setPicHDC(&comboSkin());
            engine->Attach(combo);
        } catch (...) {
            // a combo box that cannot be themed keeps its own look
        }
    }
}

void SEngine::EndWinXPCSubClassing()
{
    // Nothing is unloaded unless InitSubClassing ran or EngineStarted was read as true.
    if (!m_engineStarted)
        return;
    for (cWinXPCEngine *engine : std::as_const(m_engines)) {
        engine->UnloadEngine();
        delete engine;
    }
    m_engines.clear();
    // Goes through the setter so that the change is announced.
    setEngineStarted(false);
}

void SEngine::setEngineStarted(bool value)
{
    m_engineStarted = value;
    emit propertyChanged(QLatin1String(kEngineStarted));
}

void SEngine::readProperties(const PropertyBag &bag)
{
    // A missing key reads as false; a value stored as another type is converted to bool. Either
    // way propertyChanged is emitted.
    setEngineStarted(bag.read(QLatin1String(kEngineStarted), false));
}

void SEngine::writeProperties(PropertyBag &bag) const
{
    // Stored only when true, because write() skips values equal to the default.
    bag.write(QLatin1String(kEngineStarted), m_engineStarted, false);
}

TESSELLINK_REGISTER_CLASS(SEngine)

} // namespace tessellink
