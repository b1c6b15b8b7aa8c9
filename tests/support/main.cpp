// Test entry point: every test executable runs in a private sandbox. HOME,
// the XDG folders and TMPDIR point into a temporary folder, the time zone is
// fixed, the default locale is pinned before each test, and Qt paints off
// screen. After the run it checks that nothing reached the real home folder.

#include "environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef SW_SOURCE_ROOT
#define SW_SOURCE_ROOT ""
#endif

namespace sw::test {

namespace {
QString g_root;

// The real places the program writes to; a test must never touch them.
struct Guard
{
    QString path;
    bool existed = false;
    qint64 modified = 0;
};

Guard guard(const QString &path)
{
    const QFileInfo info(path);
    return {path, info.exists(), info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0};
}

bool unchanged(const Guard &g)
{
    const Guard now = guard(g.path);
    return now.existed == g.existed && now.modified == g.modified;
}

class PinLocale : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
};

// The bound of every test as a whole, behind the bounds of its own waits: a
// test still running after it (a wait left without a bound of its own, a
// modal box nobody answers) ends the program with a line naming the test,
// instead of hanging until the suite's time limit.
class TestDeadline : public ::testing::EmptyTestEventListener
{
public:
    static constexpr int kSeconds = 180;

    TestDeadline()
        : m_watch([this] { watch(); })
    {
    }
    ~TestDeadline() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        m_watch.join();
    }

private:
    void OnTestStart(const ::testing::TestInfo &test) override
    {
        std::lock_guard lock(m_mutex);
        m_test = std::string(test.test_suite_name()) + "." + test.name();
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds);
        m_running = true;
        m_changed.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        m_changed.notify_all();
    }
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_running) {
                m_changed.wait(lock);
                continue;
            }
            const auto deadline = m_deadline;
            if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_running && !m_quit
                && m_deadline == deadline) {
                std::fprintf(stderr, "FAILED: the test %s did not end within %d s (a wait without a bound of its own)\n",
                             m_test.c_str(), kSeconds);
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_test;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_running = false;
    bool m_quit = false;
    std::thread m_watch;
};

void setEnv(const char *name, const QString &value)
{
    setenv(name, value.toLocal8Bit().constData(), 1);
}
} // namespace

QString sandboxRoot()
{
    return g_root;
}

QString sourceRoot()
{
    return QStringLiteral(SW_SOURCE_ROOT);
}

void removeTree(const char *root)
{
    // A folder a test left read-only or closed is opened up first: an
    // ordinary user could remove nothing in it. A closed folder's own
    // folders are reached by the next pass.
    static bool closedMet = false;
    for (int pass = 0; pass < 64; ++pass) {
        closedMet = false;
        nftw(
            root,
            [](const char *path, const struct stat *st, int type, struct FTW *) {
                if (type == FTW_DNR)
                    closedMet = true;
                if ((type == FTW_D || type == FTW_DNR) && (st->st_mode & S_IRWXU) != S_IRWXU)
                    ::chmod(path, (st->st_mode & 07777) | S_IRWXU);
                return 0;
            },
            16, FTW_PHYS);
        if (!closedMet)
            break;
    }
    nftw(
        root,
        [](const char *path, const struct stat *, int type, struct FTW *) {
            return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
        },
        16, FTW_DEPTH | FTW_PHYS);
}

} // namespace sw::test

namespace {

char g_sandbox[] = "/tmp/sw-test-XXXXXX";
pid_t g_sandboxOwner = 0;

// The sandbox goes with the process that made it when that process ends. A
// child forked from it, or started afresh by a death test, works in the same
// sandbox and leaves it alone.
void removeOwnSandbox()
{
    if (::getpid() == g_sandboxOwner && !getenv("SW_KEEP_SANDBOX"))
        sw::test::removeTree(g_sandbox);
}

} // namespace

int main(int argc, char **argv)
{
    using namespace sw::test;

    const char *realHomeEnv = getenv("HOME");
    const QString realHome = QString::fromLocal8Bit(realHomeEnv ? realHomeEnv : "/root");
    const Guard guards[] = {
        guard(realHome + QStringLiteral("/.local/share/Sumwright")),
        guard(realHome + QStringLiteral("/.config/autostart/Sumwright.desktop")),
    };

    // A death test's child started afresh works in its parent's sandbox, as
    // a forked one does; it may end without running any clean-up.
    if (const char *inherited = getenv("SW_TEST_SANDBOX")) {
        g_root = QString::fromLocal8Bit(inherited);
    } else {
        if (!mkdtemp(g_sandbox)) {
            std::perror("mkdtemp");
            return 2;
        }
        g_sandboxOwner = ::getpid();
        std::atexit(removeOwnSandbox);
        g_root = QString::fromLocal8Bit(g_sandbox);
        setenv("SW_TEST_SANDBOX", g_sandbox, 1);
    }
    const QString home = g_root + QStringLiteral("/home");
    for (const char *sub : {"/home/.local/share", "/home/.config", "/home/.cache", "/home/.local/state",
                            "/home/Documents", "/tmp", "/run"})
        QDir().mkpath(g_root + QLatin1String(sub));
    QFile::setPermissions(g_root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    setEnv("HOME", home);
    setEnv("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    setEnv("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    setEnv("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    setEnv("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
    setEnv("XDG_DOCUMENTS_DIR", home + QStringLiteral("/Documents"));
    setEnv("XDG_RUNTIME_DIR", g_root + QStringLiteral("/run"));
    setEnv("TMPDIR", g_root + QStringLiteral("/tmp"));
    setEnv("TZ", QStringLiteral("Europe/Berlin"));
    // Tests of what the window system receives run on a real X server (the
    // test starts under its own one, SW_TEST_PLATFORM=xcb); all others
    // draw off the screen and never reach the user's display.
    const char *platform = getenv("SW_TEST_PLATFORM");
    if (platform && std::strcmp(platform, "xcb") == 0 && getenv("DISPLAY")) {
        setEnv("QT_QPA_PLATFORM", QStringLiteral("xcb"));
    } else {
        // SW_TEST_SCREEN names a screen description for the off-screen
        // platform (its size), else it has its default screen.
        const char *screen = getenv("SW_TEST_SCREEN");
        setEnv("QT_QPA_PLATFORM", screen && *screen ? QStringLiteral("offscreen:configfile=") + QString::fromLocal8Bit(screen)
                                                     : QStringLiteral("offscreen"));
        unsetenv("DISPLAY");
    }
    unsetenv("WAYLAND_DISPLAY");
    tzset();

    int status;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Sumwright"));
        ::testing::InitGoogleTest(&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new PinLocale);
        ::testing::UnitTest::GetInstance()->listeners().Append(new TestDeadline);
        status = RUN_ALL_TESTS();
    }

    for (const Guard &g : guards) {
        if (!unchanged(g)) {
            std::fprintf(stderr, "FAILED: the test run changed %s in the real home folder\n",
                         g.path.toLocal8Bit().constData());
            status = 1;
        }
    }
    // The sandbox is removed when the process ends (removeOwnSandbox).
    return status;
}
