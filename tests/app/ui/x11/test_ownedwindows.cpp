// What the window manager learns of the windows that belong to another one,
// read back from the X server: whom each serves (WM_TRANSIENT_FOR), its
// kind, whether it is modal, and whether it would get a taskbar button.

#include "app/core/programstate.h"
#include "app/ui/main/frminfo.h"
#include "app/ui/main/frmmain.h"
#include "app/ui/main/frmstatus.h"
#include "app/ui/common/windowfit.h"
#include "app/ui/task/frmexceptions.h"
#include "app/ui/task/frmtask.h"
#include "environment.h"
#include "platform/ui/dialogs.h"
#include "tests/app/ui/main/test_window_support.h"
#include "tests/app/ui/x11/xwait.h"

#include <gtest/gtest.h>

#include <tessellink/vistadatepicker.h>

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using sw::test::activeOnX;
using sw::test::runPostedEvents;
using sw::test::shownOnX;

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char *name)
{
    const auto cookie = xcb_intern_atom(connection(), 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection(), cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string atomName(xcb_atom_t value)
{
    const auto cookie = xcb_get_atom_name(connection(), value);
    std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
        xcb_get_atom_name_reply(connection(), cookie, nullptr), &std::free);
    if (!reply)
        return {};
    return std::string(xcb_get_atom_name_name(reply.get()), size_t(xcb_get_atom_name_name_length(reply.get())));
}

// The 32-bit values of property `name` of `window` as the server holds them,
// up to `longs` of them.
std::vector<uint32_t> property(xcb_window_t window, const char *name, xcb_atom_t type, uint32_t longs = 64)
{
    const auto cookie = xcb_get_property(connection(), 0, window, atom(name), type, 0, longs);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection(), cookie, nullptr), &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

// What the window manager reads of a window.
struct SeenByWindowManager
{
    xcb_window_t transientFor = XCB_WINDOW_NONE;
    std::vector<std::string> types; // _NET_WM_WINDOW_TYPE, in order of preference
    std::set<std::string> states;   // _NET_WM_STATE
    bool overrideRedirect = false;  // never managed (nor listed) by the window manager
};

SeenByWindowManager seen(const QWidget *window)
{
    const auto id = xcb_window_t(window->winId());
    SeenByWindowManager result;
    const std::vector<uint32_t> owner = property(id, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
    if (!owner.empty())
        result.transientFor = owner.front();
    for (uint32_t type : property(id, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM))
        result.types.push_back(atomName(type));
    for (uint32_t state : property(id, "_NET_WM_STATE", XCB_ATOM_ATOM))
        result.states.insert(atomName(state));
    const auto cookie = xcb_get_window_attributes(connection(), id);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection(), cookie, nullptr), &std::free);
    result.overrideRedirect = attributes && attributes->override_redirect;
    return result;
}

// The pictures of _NET_WM_ICON as the server holds them: width, height and
// the ARGB values of each picture in turn.
std::vector<uint32_t> iconProperty(xcb_window_t window)
{
    return property(window, "_NET_WM_ICON", XCB_ATOM_CARDINAL, 1 << 20);
}

// An icon theme, made current for the life of the object, whose only
// pictures are a red "drive-harddisk" and a red "dialog-question".
class RedDiskTheme
{
public:
    RedDiskTheme()
        : m_paths(QIcon::themeSearchPaths())
        , m_name(QIcon::themeName())
    {
        const QString theme = m_folder.path() + QStringLiteral("/reddisk");
        QDir().mkpath(theme + QStringLiteral("/16x16/devices"));
        QFile index(theme + QStringLiteral("/index.theme"));
        if (index.open(QIODevice::WriteOnly))
            index.write("[Icon Theme]\nName=reddisk\nDirectories=16x16/devices\n\n"
                        "[16x16/devices]\nSize=16\nType=Fixed\n");
        index.close();
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        red.save(theme + QStringLiteral("/16x16/devices/drive-harddisk.png"));
        red.save(theme + QStringLiteral("/16x16/devices/dialog-question.png"));
        QIcon::setThemeSearchPaths({m_folder.path()});
        QIcon::setThemeName(QStringLiteral("reddisk"));
    }
    ~RedDiskTheme()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_name);
    }

private:
    QTemporaryDir m_folder;
    QStringList m_paths;
    QString m_name;
};

std::string first(const std::vector<std::string> &types)
{
    return types.empty() ? std::string("(none)") : types.front();
}

// A dialog the window manager keeps above `owner`, modal to it and without a
// taskbar button of its own.
void expectModalDialogOf(QWidget *window, const QWidget *owner, const char *what)
{
    ASSERT_TRUE(window && window->isVisible()) << what;
    ASSERT_TRUE(shownOnX(window, what));
    const SeenByWindowManager x = seen(window);
    EXPECT_EQ(x.transientFor, xcb_window_t(owner->winId())) << what;
    EXPECT_EQ(first(x.types), "_NET_WM_WINDOW_TYPE_DIALOG") << what;
    EXPECT_TRUE(x.states.count("_NET_WM_STATE_MODAL")) << what;
    EXPECT_TRUE(x.states.count("_NET_WM_STATE_SKIP_TASKBAR")) << what << ": reached through its owner";
    EXPECT_FALSE(x.overrideRedirect) << what << ": a dialog keeps its frame";
}

class OwnedOnX : public sw::test::ShownMainTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "these tests read the X server; they run under xvfb-run";
        ShownMainTest::SetUp();
    }

    // The main window shown and mapped, so that the X server knows it.
    std::unique_ptr<frmMain> shownMain()
    {
        auto window = ShownMainTest::shownMain();
        EXPECT_TRUE(shownOnX(window.get(), "main window"));
        return window;
    }
};

} // namespace

TEST_F(OwnedOnX, TheMainWindowStandsOnItsOwn)
{
    auto main = shownMain();
    const SeenByWindowManager x = seen(main.get());
    EXPECT_EQ(x.transientFor, xcb_window_t(XCB_WINDOW_NONE));
    EXPECT_EQ(first(x.types), "_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_FALSE(x.states.count("_NET_WM_STATE_MODAL"));
    EXPECT_FALSE(x.states.count("_NET_WM_STATE_SKIP_TASKBAR"));
    main->exitProgram(true);
}

TEST_F(OwnedOnX, TheMainWindowShowsTheProgramsOwnPictureWhateverTheIconTheme)
{
    const RedDiskTheme theme;
    // The theme is in force: the style's hard disk is now the theme's.
    const QImage themed = QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(16, 16).toImage();
    ASSERT_FALSE(themed.isNull());
    ASSERT_EQ(themed.pixelColor(8, 8), QColor(Qt::red));

    auto main = shownMain();
    const std::vector<uint32_t> icon = iconProperty(xcb_window_t(main->winId()));
    // The toolkit's built-in hard disk, through a pixmap as the window's icon
    // goes.
    const QImage own = QPixmap(QStringLiteral(":/qt-project.org/styles/commonstyle/images/harddrive-16.png"))
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(own.size(), QSize(16, 16));
    ASSERT_EQ(icon.size(), size_t(2 + 16 * 16)) << "one picture of 16 by 16";
    EXPECT_EQ(icon[0], 16u);
    EXPECT_EQ(icon[1], 16u);
    int differing = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            differing += icon[size_t(2 + y * 16 + x)] != uint32_t(own.pixel(x, y)) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "the title bar and the taskbar show the program's own hard disk";
    main->exitProgram(true);
}

TEST_F(OwnedOnX, TheHelpButtonShowsTheProgramsOwnQuestionMarkWhateverTheIconTheme)
{
    const RedDiskTheme theme;
    const QImage themed =
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(16, 16).toImage();
    ASSERT_EQ(themed.pixelColor(8, 8), QColor(Qt::red));

    auto main = shownMain();
    auto *help = main->findChild<QWidget *>(QStringLiteral("cmdHelp"));
    ASSERT_TRUE(help);
    // What the button shows on screen: not one pixel of the theme's red
    // picture.
    const QImage shown = help->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(shown.isNull());
    int red = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            red += shown.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
    }
    EXPECT_EQ(red, 0) << "the help button shows the theme's picture";
    // The style still follows the theme for everything else.
    EXPECT_EQ(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(16, 16).toImage().pixelColor(8, 8),
              QColor(Qt::red));
    main->exitProgram(true);
}

TEST_F(OwnedOnX, WizardExceptionsAndAboutAreModalDialogsOfTheWindowTheyServe)
{
    auto main = shownMain();

    main->tasksPage()->newTask();
    frmTask *wizard = main->taskWizard();
    expectModalDialogOf(wizard, main.get(), "task wizard");

    wizard->nextPage();
    wizard->showExceptions();
    expectModalDialogOf(wizard->exceptionsDialog(), wizard, "exceptions dialog");
    wizard->exceptionsDialog()->close();
    runPostedEvents();
    wizard->close();
    runPostedEvents();

    main->showInfo();
    expectModalDialogOf(main->infoWindow(), main.get(), "about window");
    main->unloadInfo();
    runPostedEvents();
    main->exitProgram(true);
}

TEST_F(OwnedOnX, TheCalendarDropDownBelongsToTheWizardAndHasNoTaskbarButton)
{
    auto main = shownMain();
    main->tasksPage()->newTask();
    frmTask *wizard = main->taskWizard();
    ASSERT_TRUE(shownOnX(wizard, "wizard"));
    auto *picker = wizard->findChild<tessellink::VistaDatePicker *>(QStringLiteral("dprDate"));
    ASSERT_TRUE(picker);
    auto *field = picker->findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    // As the user does: the wizard has the keyboard, the date field the
    // focus, before the key. A keyboard that reached the wizard only after
    // the calendar opened would move the focus off the field and close it.
    wizard->activateWindow();
    ASSERT_TRUE(activeOnX(wizard, "wizard"));
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Down); // opens the calendar
    QWidget *calendar = picker->calendarPanel();
    ASSERT_TRUE(calendar->isVisible());
    ASSERT_TRUE(shownOnX(calendar, "calendar"));

    const SeenByWindowManager x = seen(calendar);
    EXPECT_EQ(x.transientFor, xcb_window_t(wizard->winId()));
    // A window the manager never manages gets no frame and no taskbar
    // button; one it manages must at least say to skip the taskbar.
    EXPECT_TRUE(x.overrideRedirect || x.states.count("_NET_WM_STATE_SKIP_TASKBAR"))
        << "types " << first(x.types);
    EXPECT_NE(first(x.types), "_NET_WM_WINDOW_TYPE_NORMAL");

    QTest::keyClick(field, Qt::Key_Escape);
    wizard->close();
    runPostedEvents();
    main->exitProgram(true);
}

TEST_F(OwnedOnX, TheFileAndFolderChoosersAreModalDialogsOfTheWindowThatAsked)
{
    auto main = shownMain();
    sw::platform::FileDialogs real; // the toolkit's own dialogs, not a test fake
    const QString start = sw::test::sandboxRoot();
    struct Case
    {
        const char *what;
        std::function<QString()> open;
    };
    const Case cases[] = {
        {"save dialog",
         [&] { return real.fileDialog(main.get(), true, QStringLiteral("Speichern"), QString(), QString(), 0, start); }},
        {"open dialog",
         [&] { return real.fileDialog(main.get(), false, QStringLiteral("Öffnen"), QString(), QString(), 0, start); }},
        {"folder dialog", [&] { return real.chooseFolder(main.get(), QStringLiteral("Ordner"), start); }},
    };
    for (const Case &c : cases) {
        bool looked = false;
        QTimer::singleShot(0, main.get(), [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            expectModalDialogOf(dialog, main.get(), c.what);
            looked = true;
            if (dialog)
                dialog->close();
        });
        EXPECT_TRUE(c.open().isEmpty()) << c.what << ": closed, so nothing chosen";
        EXPECT_TRUE(looked) << c.what;
    }
    main->exitProgram(true);
}

// The window that the X server sends the keys to.
xcb_window_t keyboardFocus()
{
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr), &std::free);
    return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
}

TEST_F(OwnedOnX, ActivatingAHeldWindowPassesTheKeyboardToTheWindowHoldingIt)
{
    // The holders: a modal dialog, and the progress window, which is no
    // dialog but switches the main window off while it is shown.
    struct Holder
    {
        const char *what;
        std::function<QWidget *(frmMain &)> open;
        std::function<bool(frmMain &)> gone; // after Escape
    };
    const Holder holders[] = {
        {"about window",
         [](frmMain &m) {
             m.showInfo();
             return m.infoWindow();
         },
         [](frmMain &m) { return !m.infoWindow() || !m.infoWindow()->isVisible(); }},
        {"progress window", [](frmMain &m) { return static_cast<QWidget *>(m.showProgress(QStringLiteral("Lauf"))); },
         [](frmMain &m) { return !m.progressWindow() || !m.progressWindow()->isVisible(); }},
    };
    for (const Holder &h : holders) {
        SCOPED_TRACE(h.what);
        auto main = shownMain();
        // Windows of the main window that were shown and are hidden again,
        // and shown windows of no one, hold nothing.
        std::vector<std::unique_ptr<QWidget>> others;
        for (int i = 0; i < 8; ++i) {
            others.push_back(std::make_unique<QWidget>());
            QWidget *other = others.back().get();
            if (i % 2 == 0)
                ownWindow(other, main.get());
            other->resize(40, 30);
            other->show();
            ASSERT_TRUE(shownOnX(other, "other"));
            if (i % 2 == 0)
                other->hide();
        }
        QWidget *holder = h.open(*main);
        ASSERT_TRUE(shownOnX(holder, "holder"));
        // As a window manager gives the keyboard to a new window.
        holder->activateWindow();
        ASSERT_TRUE(activeOnX(holder, "holder"));
        ASSERT_FALSE(main->isEnabled());

        // What a click on the main window's title bar makes the window manager do.
        main->activateWindow();
        // The window manager answers in its own time: a busy machine may take seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return keyboardFocus() == xcb_window_t(holder->winId()); }, sw::test::xEventBoundMs))
            << "the keys go to the window holding the main window, which Escape closes";
        // Qt learns of it from the X server's focus event, a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == holder; }, sw::test::xEventBoundMs))
            << "active: " << QApplication::activeWindow();

        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : holder, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return h.gone(*main); }, sw::test::xEventBoundMs))
            << "waited for: h.gone(*main)";
        main->exitProgram(true);
    }
}
