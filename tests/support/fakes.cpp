/*
 * Test doubles for the platform hooks: message boxes, file and folder dialogs, the shell, the
 * clocks, CPU times, special folders and the tray. Most fakes answer from queues scripted by the
 * test, taken front first. They record each call, fail the test on a call that was not scripted,
 * and in their destructors fail it again for answers left unused. One process-wide guard, set by
 * setModalGuard, is asked before each message box and dialog and fails the test when it gives a
 * reason. FakeClock derives its boot and awake counters from the moves of its wall clock.
 */
#include "fakes.h"

#include <gtest/gtest.h>

namespace sw::test {

namespace {

// A function-local static, so the guard exists on first use. It is empty until a test sets one.
std::function<QString()> &modalGuard()
{
    static std::function<QString()> guard;
    return guard;
}

// Fails the running test when the guard forbids a modal window now.
void checkModalAllowed(const char *what, const QString &text)
{
    // With no guard set, every modal window is allowed.
    if (!modalGuard())
        return;
    const QString reason = modalGuard()();
    if (!reason.isEmpty())
        ADD_FAILURE() << what << " opened " << reason.toStdString() << ": " << text.toStdString();
}

} // namespace

// An empty function removes the guard.
void setModalGuard(std::function<QString()> guard)
{
    modalGuard() = std::move(guard);
}

// Keeps the hook it replaces and puts it back in the destructor, so nested fakes must end in the
// reverse order of their making.
FakeMessageBox::FakeMessageBox()
    : m_previous(platform::MessageBoxHook::installed())
{
    platform::MessageBoxHook::install(this);
}

FakeMessageBox::~FakeMessageBox()
{
    platform::MessageBoxHook::install(m_previous);
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " scripted message box answer(s) were not used";
}

int FakeMessageBox::answer(const QString &prompt, int buttons, const QString &title)
{
    // The call is recorded before the guard and the queue are checked, so unexpected boxes also
    // show in m_calls.
    m_calls.push_back({prompt, buttons, title});
    checkModalAllowed("message box", prompt);
    // Runs while the box counts as open, before its answer is taken.
    if (m_whileOpen)
        m_whileOpen();
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected message box: " << prompt.toStdString();
        // An unscripted box still gets an answer: buttons 0 or 8 give 1, and buttons 3 give 2.
        return (buttons & 7) == 0 ? 1 : 2;
    }
    const int code = m_answers.front();
    m_answers.pop_front();
    return code;
}

FakeFileDialogs::~FakeFileDialogs()
{
    install(nullptr);
    EXPECT_TRUE(m_files.empty() && m_folders.empty()) << "scripted dialog answers were not used";
}

QString FakeFileDialogs::fileDialog(QWidget *, bool save, const QString &title, const QString &fileName,
                                    const QString &filter, int flags, const QString &startFolder)
{
    // The first field is false for a file dialog and true for a folder browser.
    m_calls.push_back({false, save, title, fileName, filter, flags, startFolder});
    checkModalAllowed("file dialog", title);
    if (m_files.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << title.toStdString();
        return {};
    }
    const QString answer = m_files.front();
    m_files.pop_front();
    return answer;
}

QString FakeFileDialogs::chooseFolder(QWidget *, const QString &title, const QString &startFolder)
{
    m_calls.push_back({true, false, title, {}, {}, 0, startFolder});
    checkModalAllowed("folder browser", title);
    if (m_folders.empty()) {
        ADD_FAILURE() << "unexpected folder browser: " << title.toStdString();
        return {};
    }
    const QString answer = m_folders.front();
    m_folders.pop_front();
    return answer;
}

FakeShell::~FakeShell()
{
    install(nullptr);
    EXPECT_TRUE(m_results.empty()) << "expected shell opens did not happen";
}

bool FakeShell::open(const QString &path)
{
    // The path is recorded even when no result was scripted.
    m_opened << path;
    if (m_results.empty()) {
        ADD_FAILURE() << "unexpected shell open: " << path.toStdString();
        return false;
    }
    const bool result = m_results.front();
    m_results.pop_front();
    return result;
}

bool FakeShell::openUrl(const QString &address)
{
    // Addresses share the queue and the record of opened paths with open.
    return open(address);
}

void FakeClock::set(const QDateTime &now)
{
    // Only a forward move from one valid time to another advances both counters. For example,
    // 10:00:00 to 10:00:05 adds 5000 to each, while the first set or a move back adds nothing.
    if (m_now.isValid() && now.isValid() && now > m_now) {
        m_bootMs += m_now.msecsTo(now);
        m_awakeMs += m_now.msecsTo(now);
    }
    m_now = now;
}

void FakeClock::suspend(qint64 seconds)
{
    // A suspend advances the boot clock and the wall clock but not the awake (monotonic) one, as a
    // machine asleep does.
    m_bootMs += seconds * 1000;
    m_now = m_now.addSecs(seconds);
}

qint64 FakeClock::clockMs(clockid_t id) const
{
    if (id == CLOCK_BOOTTIME)
        return m_bootMs;
    if (id == CLOCK_MONOTONIC)
        return m_awakeMs;
    // Any other clock fails the test and reads 0.
    ADD_FAILURE() << "the clock " << id << " was read, which the fake does not keep";
    return 0;
}

QDateTime FakeClock::now() const
{
    if (!m_now.isValid()) {
        ADD_FAILURE() << "the clock was read before the test set it";
        // A fixed time lets the caller go on after the failure.
        return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    }
    return m_now;
}

std::optional<platform::CpuSample> FakeCpuTimes::sample()
{
    if (m_samples.empty()) {
        ADD_FAILURE() << "CPU times were read more often than scripted";
        return std::nullopt;
    }
    const auto sample = m_samples.front();
    m_samples.pop_front();
    return sample;
}

QString FakeSpecialFolders::path(int id) const
{
    const auto it = m_paths.constFind(id);
    if (it == m_paths.constEnd()) {
        ADD_FAILURE() << "special folder " << id << " was asked for but not scripted";
        return {};
    }
    return *it;
}

FakeTrayFactory::FakeTrayFactory()
{
    // The factory captures this fake: each tray it makes gets the current m_available and is
    // listed in m_created without being owned there.
    platform::TrayBackend::setFactory([this]() {
        auto tray = std::make_unique<FakeTray>();
        tray->setAvailable(m_available);
        m_created.push_back(tray.get());
        return std::unique_ptr<platform::TrayBackend>(std::move(tray));
    });
}

FakeTrayFactory::~FakeTrayFactory()
{
    // An empty factory is set, not the one in place before.
    platform::TrayBackend::setFactory({});
}

} // namespace sw::test
