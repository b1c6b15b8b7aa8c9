/*
 * Tests the about window: the product text it builds from the version numbers, that it keeps its
 * parent window disabled while it is open and enables it again on OK or on close, and that its
 * link reaches the fake shell only with a web address. A failed open is reported through the fake
 * message box. The fixture forgets any language texts before and after each test, so the German
 * design texts apply unless a test loads its own.
 */
#include "app/core/programstate.h"
#include "app/ui/main/frminfo.h"
#include "fakes.h"
#include "fixtures/programstate.h"

#include <gtest/gtest.h>

#include <tessellink/vistabutton.h>

#include <QLabel>
#include <QPointer>
#include <QTest>

namespace {

// Forgetting the language in both SetUp and TearDown keeps texts that one test inserts from
// reaching the next test.
class AboutWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sw::test::forgetLanguage();
    }
    void TearDown() override
    {
        sw::test::forgetLanguage();
    }
};

} // namespace

TEST_F(AboutWindow, ProductTextNamesTheVersionAndTheMaker)
{
    // The numbers 2, 3 and 7 appear twice: as the short "2.3", and in the four-part form
    // "2.3.0000.7" with the build number last.
    EXPECT_EQ(frmInfo::productText(2, 3, 7), QStringLiteral("Sumwright 2.3 (2.3.0000.7)\r\nEin Programm von Quorvane"));
}

TEST_F(AboutWindow, KeepsTheMainWindowDisabledUntilOk)
{
    QWidget mainWindow;
    mainWindow.show();
    // The window deletes itself on OK, so a QPointer is used; it turns null once that deletion has
    // run.
    QPointer<frmInfo> info = new frmInfo(&mainWindow);
    info->show();
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Info zu Sumwright"));
    EXPECT_TRUE(
        info->findChild<QLabel *>(QStringLiteral("lblProduct"))->text().startsWith(QStringLiteral("Sumwright ")));
    EXPECT_EQ(info->webAddress(), QStringLiteral("https://www.sumwright.example"));
    auto *ok = info->findChild<tessellink::VistaButton *>(QStringLiteral("cmdOK"));
    ASSERT_TRUE(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    // The deletion arrives as a posted DeferredDelete event. Sending those events now makes it run
    // without an event loop, so the isNull check below can see it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(info.isNull());
    EXPECT_TRUE(mainWindow.isEnabled());

    // The close box does the same.
    info = new frmInfo(&mainWindow);
    info->show();
    EXPECT_FALSE(mainWindow.isEnabled());
    info->close();
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(AboutWindow, LinkOpensOnlyWebAddresses)
{
    sw::test::FakeShell shell;
    // The fake shell records every address the window asks it to open.
    shell.expectOpen();
    {
        // The block ends this window before the language texts are loaded for the second window.
        frmInfo info(nullptr);
        QTest::mouseClick(info.findChild<QLabel *>(QStringLiteral("lblURL")), Qt::LeftButton);
    }
    EXPECT_EQ(shell.opened(), QStringList{QStringLiteral("https://www.sumwright.example")});

    // A language file's texts replace the notice and the address; a missing
    // key leaves the notice empty, and an address that is no web page is not opened.
    programState().texts.setLanguageLoaded(true);
    // Only INFO.URL is given, so the key for the notice is missing and lblCopyright comes out
    // empty.
    programState().texts.languageTexts().insert(QStringLiteral("INFO.URL"), QStringLiteral("file:///etc/passwd"));
    frmInfo info(nullptr);
    EXPECT_EQ(info.webAddress(), QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(info.findChild<QLabel *>(QStringLiteral("lblCopyright"))->text(), QString());
    info.openWebPage();
    // The count stays at 1 because the address that is not a web page was refused before it
    // reached the shell.
    EXPECT_EQ(shell.opened().size(), 1);
}

// A link the desktop cannot open ends in a message that names the address;
// a link that opens shows none.
TEST_F(AboutWindow, ALinkNoBrowserOpensIsNamedInAMessage)
{
    sw::test::FakeShell shell;
    sw::test::FakeMessageBox boxes;
    frmInfo info(nullptr);
    shell.expectOpen(true);
    info.openWebPage();
    EXPECT_TRUE(boxes.calls().empty());
    shell.expectOpen(false);
    // This answers the single box that the failed open shows.
    boxes.answerNext(1);
    info.openWebPage();
    // Both attempts reach the shell; only the failed one adds a box.
    EXPECT_EQ(shell.opened().size(), 2);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].prompt, QStringLiteral("Die Webseite konnte nicht geöffnet werden, weil kein Programm zum "
                                                      "Öffnen eingerichtet ist. Ihre Adresse lautet:\r\n"
                                                      "https://www.sumwright.example"));
    EXPECT_EQ(boxes.calls()[0].buttons, 48) << "OK with the exclamation mark";
}
