// A message box naming a very long path stays on a 1280-pixel screen: its
// long lines are broken, nothing of the text is lost, and its buttons stay
// inside it, where the user can reach them.

#include "tests/app/ui/common/shownbox.h"
#include "tests/app/ui/x11/xwait.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <tessellink/vistabutton.h>

TEST(BoxOnX, ABoxNamingAVeryLongPathFitsTheScreenWithItsButtons)
{
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 1280) << "the X server's screen";
    QString path = QStringLiteral("/tmp/geteilt");
    for (int i = 0; i < 24; ++i)
        path += QStringLiteral("/ein-recht-langer-ordnername-%1").arg(i);
    const QString prompt = QStringLiteral("\u201E%1\u201C ist eine symbolische Verknüpfung eines anderen Benutzers; ihr "
                                          "wird nicht gefolgt.\r\nDie Datei %2 konnte nicht gespeichert werden.")
                               .arg(path, path + QStringLiteral("/checksum.md5"));
    for (const int code : {0 + 16, 4 + 32, 3 + 48}) {
        SCOPED_TRACE(code);
        auto box = sw::test::shownBox(code, prompt);
        ASSERT_TRUE(sw::test::shownOnX(box.get(), "box"));
        const QRect frame = box->frameGeometry();
        EXPECT_LE(frame.width(), free.width());
        EXPECT_TRUE(free.contains(frame.topLeft()) && free.contains(frame.topRight()))
            << frame.x() << "+" << frame.width() << " on " << free.x() << "+" << free.width();
        // The text is all there, its long lines broken.
        QLabel *text = box->Label1();
        EXPECT_LE(text->x() + text->width(), box->width());
        EXPECT_EQ(QString(text->text()).remove(QLatin1Char('\n')),
                  QString(prompt).remove(QStringLiteral("\r\n")));
        EXPECT_GT(text->text().count(QLatin1Char('\n')), 2);
        // Each button lies inside the box.
        for (int i = 0; i < 3; ++i) {
            tessellink::VistaButton *button = box->button(i);
            if (!button || button->isHidden())
                continue;
            const QRect inBox(button->mapTo(box.get(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(box->rect().contains(inBox)) << "button " << i;
        }
    }
}
