// The path label: shortening long paths to fit, alignment, plain text and
// its property bag.

#include "tessellink/classfactory.h"
#include "tessellink/pathlabel.h"
#include "render.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <memory>

using namespace tessellink;
using namespace rendertest;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

constexpr RgbColor kLabelFace = rgb(240, 240, 240);

std::unique_ptr<PathLabel> newLabel(int width, int height)
{
    std::unique_ptr<PathLabel> label(
        createControl<PathLabel>(nullptr, Ambient{QStringLiteral("PathLabel1"), {}, true}));
    label->resize(width, height);
    label->show(); // a hidden widget gets its resize event only when shown
    return label;
}

int widthOf(const PathLabel &label, const QString &text)
{
    return QFontMetrics(label.font()).horizontalAdvance(text);
}

int lineHeight(const PathLabel &label)
{
    return QFontMetrics(label.font()).height();
}

// Columns that hold a pixel other than the background colour.
std::pair<int, int> inkColumns(const QImage &image, RgbColor background)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (fromQRgb(image.pixel(x, y)) != background) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

const QString kPath = QStringLiteral("/data/reports/2009/list.txt");

TEST(PathLabel, NewInstanceTakesTheHostsNameAsCaption)
{
    auto label = newLabel(300, 20);
    EXPECT_EQ(label->Caption(), QStringLiteral("PathLabel1"));
    EXPECT_EQ(label->Align(), 0);
    EXPECT_EQ(label->BackColor(), kButtonFace);
}

TEST(PathLabel, ShortensLeadingPartsUntilTheTextFits)
{
    auto probe = newLabel(10, 10);
    const int h = lineHeight(*probe) + 1;
    struct Case
    {
        QString caption;
        int width; // label width in pixels
        QString shown;
    };
    const Case cases[] = {
        // Fits: unchanged.
        {kPath, widthOf(*probe, kPath) + 10, kPath},
        // Exactly as wide as the label still fits.
        {kPath, widthOf(*probe, kPath), kPath},
        // Room for the second candidate (measured with its final separator).
        {kPath, widthOf(*probe, QStringLiteral("../../reports/2009/list.txt/")) + 1,
         QStringLiteral("../../reports/2009/list.txt")},
        // A candidate exactly as wide as the label does not fit: the next one is taken.
        {kPath, widthOf(*probe, QStringLiteral("../../reports/2009/list.txt/")),
         QStringLiteral("../../../2009/list.txt")},
        // Nothing fits: every part replaced, drawn anyway.
        {QStringLiteral("a/b/c/d"), 3, QStringLiteral("../../../..")},
        // A caption ending with the separator keeps exactly one at the end.
        {QStringLiteral("/alpha/beta/gamma/"), widthOf(*probe, QStringLiteral("../../../gamma/")) + 1,
         QStringLiteral("../../../gamma/")},
        {QStringLiteral("/alpha/beta/gamma/"), 3, QStringLiteral("../../../../../")},
        // Without a separator nothing is shortened, however long.
        {QString(200, QLatin1Char('x')), 50, QString(200, QLatin1Char('x'))},
        // Empty parts in the middle keep their separator.
        {QStringLiteral("alpha//beta/long-file-name.txt"),
         widthOf(*probe, QStringLiteral("..//beta/long-file-name.txt/")) + 1,
         QStringLiteral("..//beta/long-file-name.txt")},
    };
    for (const Case &c : cases) {
        auto label = newLabel(c.width, h);
        label->setCaption(c.caption);
        EXPECT_EQ(label->shownText(), c.shown) << c.caption.toStdString() << " in " << c.width;
    }
}

TEST(PathLabel, HeightCountsToo)
{
    auto probe = newLabel(10, 10);
    const int wide = widthOf(*probe, kPath) + 20;
    // A caption that exactly fills the height fits.
    auto exact = newLabel(wide, lineHeight(*probe));
    exact->setCaption(kPath);
    EXPECT_EQ(exact->shownText(), kPath);
    // A label lower than one line shortens to the end, since no candidate fits.
    auto low = newLabel(wide, lineHeight(*probe) - 1);
    low->setCaption(kPath);
    EXPECT_EQ(low->shownText(), QStringLiteral("../../../../.."));
}

TEST(PathLabel, ResizeAndAlignRedraw)
{
    auto probe = newLabel(10, 10);
    auto label = newLabel(widthOf(*probe, QStringLiteral("../../../2009/list.txt/")) + 1, lineHeight(*probe) + 1);
    label->setCaption(kPath);
    EXPECT_EQ(label->shownText(), QStringLiteral("../../../2009/list.txt"));
    label->resize(widthOf(*probe, kPath) + 5, label->height());
    EXPECT_EQ(label->shownText(), kPath);
    // Right-aligned mode shortens by the same rule.
    label->setAlign(1);
    label->resize(widthOf(*probe, QStringLiteral("../../../2009/list.txt/")) + 1, label->height());
    EXPECT_EQ(label->shownText(), QStringLiteral("../../../2009/list.txt"));
}

TEST(PathLabel, LeftAndRightAlignment)
{
    auto left = newLabel(200, 20);
    left->setCaption(QStringLiteral("1250"));
    const auto [lFirst, lLast] = inkColumns(render(*left), kLabelFace);
    ASSERT_GE(lFirst, 0);
    EXPECT_LE(lFirst, 2);
    EXPECT_LT(lLast, 60);

    auto right = newLabel(200, 20);
    right->setAlign(1);
    right->setCaption(QStringLiteral("1250"));
    const auto [rFirst, rLast] = inkColumns(render(*right), kLabelFace);
    ASSERT_GE(rFirst, 0);
    EXPECT_GE(rLast, 196);
    EXPECT_GT(rFirst, 140);
}

TEST(PathLabel, EmptyCaptionDrawsNothing)
{
    auto label = newLabel(100, 20);
    label->setCaption(QString());
    EXPECT_EQ(label->shownText(), QString());
    EXPECT_EQ(inkColumns(render(*label), kLabelFace).first, -1);
}

TEST(PathLabel, FileNamesArePlainText)
{
    auto label = newLabel(400, 20);
    const QString name = QStringLiteral("/tmp/<b>a&b</b>.txt");
    label->setCaption(name);
    EXPECT_EQ(label->shownText(), name);
    // Drawn at its full width: neither markup nor "&" was taken away.
    const auto [first, last] = inkColumns(render(*label), kLabelFace);
    EXPECT_GE(last - first + 1, widthOf(*label, name) - 3);
}

TEST(PathLabel, BackColorKeepsTheText)
{
    auto label = newLabel(100, 20);
    label->setCaption(QStringLiteral("1250"));
    label->setBackColor(0xFFFFFF);
    const QImage image = render(*label);
    EXPECT_EQ(fromQRgb(image.pixel(99, 19)), rgb(255, 255, 255));
    EXPECT_GE(inkColumns(image, rgb(255, 255, 255)).first, 0);
}

TEST(PathLabel, PropertyBagAndDispatchIds)
{
    auto label = newLabel(100, 20);
    PropertyBag defaults;
    label->writeProperties(defaults);
    EXPECT_TRUE(defaults.isEmpty()) << defaults.keys().join(QLatin1Char(',')).toStdString();

    ComObject &object = *label;
    object.propertyLet(PathLabel::DISPID_Caption, QStringLiteral("0"));
    object.propertyLet(PathLabel::DISPID_Align, 1);
    object.propertyLet(PathLabel::DISPID_BackColor, 0x00FF00);
    EXPECT_EQ(object.propertyGet(PathLabel::DISPID_Caption).toString(), QStringLiteral("0"));
    EXPECT_EQ(object.propertyGet(PathLabel::DISPID_Align).toInt(), 1);
    EXPECT_EQ(object.propertyGet(PathLabel::DISPID_BackColor).toUInt(), 0x00FF00u);

    PropertyBag bag;
    label->writeProperties(bag);
    EXPECT_EQ(bag.keys(),
              (QStringList{QStringLiteral("Caption"), QStringLiteral("Align"), QStringLiteral("BackColor")}));
    std::unique_ptr<PathLabel> copy(createControl<PathLabel>(nullptr, {}, &bag));
    copy->resize(100, 20);
    EXPECT_EQ(copy->Caption(), QStringLiteral("0"));
    EXPECT_EQ(copy->Align(), 1);
    EXPECT_EQ(fromQRgb(render(*copy).pixel(0, 0)), rgb(0, 255, 0));

    // A bag without "Caption" gives the host's name.
    const PropertyBag empty;
    std::unique_ptr<PathLabel> named(
        createControl<PathLabel>(nullptr, Ambient{QStringLiteral("pblFile"), {}, true}, &empty));
    EXPECT_EQ(named->Caption(), QStringLiteral("pblFile"));
}

} // namespace

namespace {

TEST(PathLabel, FontOfTheHostWindowIsTakenAtOnce)
{
    QWidget host;
    auto *label = createControl<PathLabel>(&host);
    QFont small = host.font();
    small.setPixelSize(8);
    const QFontMetrics fm(small);
    label->resize(fm.horizontalAdvance(kPath) + 2, fm.height() + 1);
    label->setCaption(kPath);
    host.show();
    EXPECT_NE(label->shownText(), kPath) << "too narrow in the larger default font";
    host.setFont(small);
    EXPECT_EQ(label->shownText(), kPath);
}

} // namespace
