// The group frame: geometry and colours of its drawing, the corner-size
// checks and its property bag.

#include "tessellink/classfactory.h"
#include "tessellink/framexp.h"
#include "tessellink/gdipainter.h"
#include "tessellink/units.h"

#include "fakes.h"
#include "render.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QSignalSpy>

#include <memory>

using namespace tessellink;
using namespace rendertest;

namespace {

// The colour read back wherever the frame draws nothing over its default back colour. kBlue is how
// the default border reads in the image: its stored OleColor 0xFF0000 keeps blue in the high byte,
// and the renderer turns that into rgb(0, 0, 255).
constexpr RgbColor kFace = rgb(240, 240, 240);
constexpr RgbColor kBlue = rgb(0, 0, 255);

// What the geometry checks derive from the font. tw is the caption's width in pixels and th the
// text height. y is the row the top edge runs on: half the text height plus 5, rounded half to
// even. For example, th 13 gives 6.5 + 5 = 11.5, which rounds to 12, and th 16 gives 13.
struct Metrics
{
    int tw;
    int th;
    int y;
};

Metrics metricsOf(const FrameXP &frame)
{
    // The frame's own font is measured, so every expectation follows whatever font the test
    // platform supplies instead of fixed numbers.
    const QFontMetrics fm(frame.font());
    const int th = fm.height();
    return {fm.horizontalAdvance(frame.Caption()), th, roundHalfEven(th / 2.0 + 5)};
}

// The ambient display name becomes the default caption, and an empty name leaves the caption
// empty. The 200 x 100 size fixes the pixel positions the tests read: the side edges fall on 5 and
// W - 6 = 194, and the bottom edge on H - 6 = 94.
std::unique_ptr<FrameXP> newFrame(const QString &name = QStringLiteral("FrameXP1"))
{
    Ambient ambient;
    ambient.displayName = name;
    std::unique_ptr<FrameXP> frame(createControl<FrameXP>(nullptr, ambient));
    frame->resize(200, 100);
    return frame;
}

TEST(FrameXP, NewInstanceDefaultsAndGeometry)
{
    auto frame = newFrame();
    EXPECT_EQ(frame->Caption(), QStringLiteral("FrameXP1"));
    EXPECT_EQ(frame->CaptionColor(), 0u);
    EXPECT_EQ(frame->BorderColor(), 0xFF0000u);
    EXPECT_EQ(frame->BackColor(), kButtonFace);
    EXPECT_EQ(frame->CornerCurveSize(), 8);

    const QImage image = render(*frame);
    const Metrics m = metricsOf(*frame);
    // Both corners of the surface lie outside the outline, so they keep the face colour.
    EXPECT_EQ(at(image, 2, 2), kFace);
    EXPECT_EQ(at(image, 199, 99), kFace);
    // Left and right edges, the right one ending at W - 6.
    EXPECT_EQ(at(image, 5, 60), kBlue);
    EXPECT_EQ(at(image, 4, 60), kFace);
    EXPECT_EQ(at(image, 194, 60), kBlue);
    EXPECT_EQ(at(image, 195, 60), kFace);
    // Bottom edge on H - 6, top edge on Y beyond the caption.
    EXPECT_EQ(at(image, 100, 94), kBlue);
    EXPECT_EQ(at(image, 100, 95), kFace);
    EXPECT_EQ(at(image, 150, m.y), kBlue);
    EXPECT_EQ(at(image, 150, m.y - 1), kFace);
    // Inside is not filled.
    EXPECT_EQ(at(image, 100, 60), kFace);
    // Rounded corners: the corner pixel itself stays clear.
    EXPECT_EQ(at(image, 5, m.y), kFace);
    EXPECT_EQ(at(image, 194, 94), kFace);
    // The gap behind the caption: 2 pixels either side of the text stay clear.
    EXPECT_EQ(at(image, 20, m.y), kBlue);
    EXPECT_EQ(at(image, 21, m.y), kFace);
    EXPECT_EQ(at(image, 22, m.y), kFace);
    EXPECT_EQ(at(image, m.tw + 23, m.y), kFace);
    EXPECT_EQ(at(image, m.tw + 24, m.y), kFace);
    EXPECT_EQ(at(image, m.tw + 25, m.y), kBlue);
}

TEST(FrameXP, CaptionIsDrawnInItsColourInsideItsRectangle)
{
    auto frame = newFrame();
    frame->setCaption(QStringLiteral("Optionen"));
    frame->setCaptionColor(0x0000FF); // red
    const QImage image = render(*frame);
    const Metrics m = metricsOf(*frame);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const RgbColor c = at(image, x, y);
            // Loose thresholds, so that antialiased text pixels count as well as pure red ones.
            const bool reddish = redOf(c) > 150 && greenOf(c) < 100 && blueOf(c) < 100;
            if (!reddish)
                continue;
            // The caption's rectangle: tw pixels wide from x 23, and th pixels high from y 5.
            if (x >= 23 && x < m.tw + 23 && y >= 5 && y < m.th + 5)
                ++inside;
            else
                ++outside;
        }
    }
    // Requiring more than 10 pixels keeps a render with no text at all from passing on the zero
    // outside.
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}

TEST(FrameXP, EmptyCaptionStillLeavesAGapFrom21To24)
{
    // With no caption tw is 0, so the clear gap shrinks to 21..24 (tw + 23 = 23, tw + 24 = 24) and
    // the border resumes at 25.
    auto frame = newFrame(QString());
    const Metrics m = metricsOf(*frame);
    const QImage image = render(*frame);
    EXPECT_EQ(at(image, 20, m.y), kBlue);
    for (int x = 21; x <= 24; ++x)
        EXPECT_EQ(at(image, x, m.y), kFace) << x;
    EXPECT_EQ(at(image, 25, m.y), kBlue);
}

TEST(FrameXP, BackColorRepaintsTheWholeSurface)
{
    auto frame = newFrame(QString());
    frame->setBackColor(0x00FFFF); // yellow
    const Metrics m = metricsOf(*frame);
    const QImage image = render(*frame);
    const RgbColor yellow = rgb(255, 255, 0);
    EXPECT_EQ(at(image, 0, 0), yellow);
    EXPECT_EQ(at(image, 100, 60), yellow);
    EXPECT_EQ(at(image, 22, m.y), yellow) << "the gap behind the caption";
    // The border is still drawn on top of the new back colour.
    EXPECT_EQ(at(image, 5, 60), kBlue);
}

TEST(FrameXP, CornerCurveSizeIsKeptWithin0To30WithAMessage)
{
    sw::test::FakeMessageBox box;
    auto frame = newFrame();
    struct Case
    {
        qint16 set;
        qint16 kept;
        QString message;
    };
    const Case cases[] = {
        {-1, 0, QStringLiteral("Below 0 is not allowed")},
        {31, 30, QStringLiteral("Max is set to 30.\r\nYou can change that in the source.")},
        {30, 30, QString()},
        {0, 0, QString()},
    };
    for (const Case &c : cases) {
        // Only calls made after this count, so each case checks just its own message.
        const size_t before = box.calls().size();
        // Queues the fake box's answer for the one message this case expects. The in-range cases
        // queue nothing and must raise nothing.
        if (!c.message.isEmpty())
            box.answerNext(1);
        frame->setCornerCurveSize(c.set);
        EXPECT_EQ(frame->CornerCurveSize(), c.kept) << c.set;
        if (c.message.isEmpty()) {
            EXPECT_EQ(box.calls().size(), before) << c.set;
        } else {
            ASSERT_EQ(box.calls().size(), before + 1) << c.set;
            EXPECT_EQ(box.calls().back().prompt, c.message);
            EXPECT_EQ(box.calls().back().title, QStringLiteral("Info"));
            EXPECT_EQ(box.calls().back().buttons, 64);
        }
    }
    // Square corners at 0: the corner pixel belongs to the outline.
    const Metrics m = metricsOf(*frame);
    const QImage image = render(*frame);
    EXPECT_EQ(at(image, 5, m.y), kBlue);
    EXPECT_EQ(at(image, 194, 94), kBlue);
}

TEST(FrameXP, LoadTakesStoredValuesWithoutChecks)
{
    sw::test::FakeMessageBox box; // any message would fail the test
    PropertyBag bag;
    // 50 lies beyond the 30 the setter allows, yet loading keeps it. The green back colour reads
    // the same in either byte order.
    bag.append(QStringLiteral("CornerCurveSize"), QVariant::fromValue<qint16>(50))
        .append(QStringLiteral("BackColor"), QVariant::fromValue<OleColor>(0x00FF00))
        .append(QStringLiteral("Caption"), QStringLiteral("Zeitplan"));
    std::unique_ptr<FrameXP> frame(createControl<FrameXP>(nullptr, {}, &bag));
    frame->resize(200, 100);
    EXPECT_EQ(frame->CornerCurveSize(), 50);
    EXPECT_EQ(frame->Caption(), QStringLiteral("Zeitplan"));
    EXPECT_EQ(frame->BorderColor(), 0xFF0000u);
    EXPECT_TRUE(box.calls().empty());
    // BackColor took effect though the load does not go through its setter.
    const QImage image = render(*frame);
    EXPECT_EQ(at(image, 1, 1), rgb(0, 255, 0));
    EXPECT_EQ(at(image, 100, 94), kBlue);
}

TEST(FrameXP, PropertyBagRoundTripStoresOnlyWhatDiffersFromDefaults)
{
    auto frame = newFrame(QString());
    PropertyBag defaults;
    // A fresh frame with an empty display name writes nothing, because every value equals its bag
    // default.
    frame->writeProperties(defaults);
    EXPECT_TRUE(defaults.isEmpty()) << defaults.keys().join(QLatin1Char(',')).toStdString();

    // Stands in for any message box a setter might raise. The corner size 12 lies within 0 to 30.
    sw::test::FakeMessageBox box;
    frame->setCaption(QStringLiteral("Dateien"));
    frame->setBorderColor(0x123456);
    frame->setCaptionColor(0x654321);
    frame->setBackColor(0xFFFFFF);
    frame->setCornerCurveSize(12);
    QFont bold = frame->font();
    bold.setBold(true);
    frame->setFont(bold);
    PropertyBag bag;
    frame->writeProperties(bag);
    // The keys come out in a fixed write order. Font is written because bold differs from the
    // default.
    EXPECT_EQ(bag.keys(),
              (QStringList{QStringLiteral("Caption"), QStringLiteral("BorderColor"), QStringLiteral("CaptionColor"),
                           QStringLiteral("BackColor"), QStringLiteral("CornerCurveSize"), QStringLiteral("Font")}));

    // The copy gets no ambient name, so each value it shows must come from the bag.
    std::unique_ptr<FrameXP> copy(createControl<FrameXP>(nullptr, {}, &bag));
    EXPECT_EQ(copy->Caption(), QStringLiteral("Dateien"));
    EXPECT_EQ(copy->BorderColor(), 0x123456u);
    EXPECT_EQ(copy->CaptionColor(), 0x654321u);
    EXPECT_EQ(copy->BackColor(), 0xFFFFFFu);
    EXPECT_EQ(copy->CornerCurveSize(), 12);
    EXPECT_TRUE(copy->Font().bold());
}

TEST(FrameXP, SettersNotifyTheHostAndAreReachedByDispatchId)
{
    auto frame = newFrame();
    // Records each propertyChanged signal; its first argument is the property's name.
    QSignalSpy changed(frame.get(), &Control::propertyChanged);
    ComObject &object = *frame;
    object.propertyLet(FrameXP::DISPID_Caption, QStringLiteral("Aufgabe"));
    object.propertyLet(FrameXP::DISPID_CaptionColor, 0xFF);
    // 0xFF00 reads as green in either byte order, and the left edge shows it after the render.
    object.propertyLet(FrameXP::DISPID_BorderColor, 0xFF00);
    object.propertyLet(FrameXP::DISPID_CornerCurveSize, 4);
    EXPECT_EQ(object.propertyGet(FrameXP::DISPID_Caption).toString(), QStringLiteral("Aufgabe"));
    EXPECT_EQ(object.propertyGet(FrameXP::DISPID_CaptionColor).toUInt(), 0xFFu);
    EXPECT_EQ(object.propertyGet(FrameXP::DISPID_BorderColor).toUInt(), 0xFF00u);
    EXPECT_EQ(object.propertyGet(FrameXP::DISPID_CornerCurveSize).toInt(), 4);
    // Four lets give four signals, in the order of the calls.
    ASSERT_EQ(changed.count(), 4);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("Caption"));
    EXPECT_EQ(changed.at(3).at(0).toString(), QStringLiteral("CornerCurveSize"));
    const QImage image = render(*frame);
    EXPECT_EQ(at(image, 5, 60), rgb(0, 255, 0));
}

} // namespace
