// Controls held as a plain QWidget *: Qt's own enable and font calls, and
// those a parent passes on, leave a control in the state and look that its
// own Enabled and Font properties give.

#include "tessellink/check.h"
#include "tessellink/classfactory.h"
#include "tessellink/vistabutton.h"
#include "tessellink/xptext.h"
#include "render.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QLineEdit>

#include <memory>

using namespace tessellink;
using namespace rendertest;

namespace {

void giveCaption(VistaButton &b)
{
    b.setCaption(QStringLiteral("Abbrechen"));
}
void giveCaption(Check &c)
{
    c.setCaption(QStringLiteral("Unterordner"));
    c.setValue(Check::Checked);
}
void giveCaption(XPText &t)
{
    t.setText(QStringLiteral("/home/user"));
}

// What each control shows of its enabled state besides its pixels.
int lookOf(const VistaButton &b)
{
    return b.state();
}
int lookOf(const Check &c)
{
    return c.glyphSet();
}
int lookOf(const XPText &t)
{
    return t.text1()->isEnabled();
}

// Two like controls in two windows: one driven through QWidget and its
// parent, one through its own properties.
template<class T>
struct Pair
{
    QWidget qtParent;
    QWidget propertyParent;
    T *viaQt;
    T *byProperty;

    Pair()
        : viaQt(make(&qtParent))
        , byProperty(make(&propertyParent))
    {
    }
    static T *make(QWidget *parent)
    {
        parent->resize(200, 60);
        T *control = createControl<T>(parent);
        control->setGeometry(10, 10, 120, 24);
        giveCaption(*control);
        return control;
    }
    bool enabledProperty(T *control) const { return control->propertyGet(T::DISPID_Enabled).toBool(); }
    QFont fontProperty(T *control) const { return control->propertyGet(T::DISPID_Font).template value<QFont>(); }
};

template<class T>
class WidgetState : public ::testing::Test
{
};

using Controls = ::testing::Types<VistaButton, Check, XPText>;
TYPED_TEST_SUITE(WidgetState, Controls);

TYPED_TEST(WidgetState, DisabledAndEnabledThroughQWidgetOrItsParent)
{
    Pair<TypeParam> p;
    const QImage enabledLook = render(*p.viaQt);
    const int enabledState = lookOf(*p.viaQt);
    p.byProperty->propertyLet(TypeParam::DISPID_Enabled, false);
    const QImage disabledLook = render(*p.byProperty);
    const int disabledState = lookOf(*p.byProperty);
    ASSERT_NE(disabledLook, enabledLook);
    ASSERT_NE(disabledState, enabledState);

    QWidget *widget = p.viaQt;
    widget->setEnabled(false);
    EXPECT_FALSE(p.enabledProperty(p.viaQt));
    EXPECT_EQ(lookOf(*p.viaQt), disabledState);
    EXPECT_EQ(render(*p.viaQt), disabledLook);

    widget->setEnabled(true);
    EXPECT_TRUE(p.enabledProperty(p.viaQt));
    EXPECT_EQ(lookOf(*p.viaQt), enabledState);
    EXPECT_EQ(render(*p.viaQt), enabledLook);

    // A disabled window disables what it holds, and gives it back.
    p.qtParent.setEnabled(false);
    EXPECT_FALSE(p.enabledProperty(p.viaQt));
    EXPECT_EQ(lookOf(*p.viaQt), disabledState);
    EXPECT_EQ(render(*p.viaQt), disabledLook);
    p.qtParent.setEnabled(true);
    EXPECT_TRUE(p.enabledProperty(p.viaQt));
    EXPECT_EQ(render(*p.viaQt), enabledLook);
}

TYPED_TEST(WidgetState, FontSetOnTheParentIsTheControlsFontAndLook)
{
    Pair<TypeParam> p;
    const QImage before = render(*p.viaQt);

    // Underline is set on neither control: it comes down from the window.
    QFont windowFont = p.qtParent.font();
    windowFont.setUnderline(true);
    p.qtParent.setFont(windowFont);

    QFont expected = p.fontProperty(p.byProperty);
    expected.setUnderline(true);
    p.byProperty->propertyLet(TypeParam::DISPID_Font, expected);

    EXPECT_TRUE(p.fontProperty(p.viaQt).underline());
    EXPECT_EQ(p.fontProperty(p.viaQt), p.fontProperty(p.byProperty));
    const QImage after = render(*p.viaQt);
    EXPECT_NE(after, before) << "the control draws with the new font";
    EXPECT_EQ(after, render(*p.byProperty));
}

} // namespace
