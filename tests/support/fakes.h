#pragma once

// Fakes of the system services. Each installs itself for its lifetime and
// restores the real service afterwards. A fake asked for something it was not
// given an answer for fails the running test at once and answers "cancel",
// so no test can hang on a modal window.

#include "platform/clock.h"
#include "platform/cpuload.h"
#include "platform/specialfolders.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/messageboxhook.h"
#include "platform/ui/shell.h"
#include "platform/ui/tray.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace sw::test {

// A rule for the fake message box and dialogs below: `guard` returns why no
// modal window may open now ("" when one may), and a fake asked then fails the
// running test. Empty: no rule.
void setModalGuard(std::function<QString()> guard);

class FakeMessageBox : public platform::MessageBoxHook
{
public:
    struct Call
    {
        QString prompt;
        int buttons;
        QString title;
    };

    FakeMessageBox();
    ~FakeMessageBox() override;

    // The next box is answered with `code` (1 OK ... 7 No).
    void answerNext(int code) { m_answers.push_back(code); }
    // Runs while each box is open, before it is answered: what the desktop
    // does meanwhile (the box takes the focus from the field that asked).
    void whileOpen(std::function<void()> action) { m_whileOpen = std::move(action); }
    const std::vector<Call> &calls() const { return m_calls; }

    int answer(const QString &prompt, int buttons, const QString &title) override;

private:
    std::deque<int> m_answers;
    std::vector<Call> m_calls;
    std::function<void()> m_whileOpen;
    platform::MessageBoxHook *m_previous;
};

class FakeFileDialogs : public platform::FileDialogs
{
public:
    struct Call
    {
        bool folder;
        bool save;
        QString title;
        QString fileName;
        QString filter;
        int flags;
        QString startFolder; // where the dialog was asked to open
    };

    FakeFileDialogs() { install(this); }
    ~FakeFileDialogs() override;

    // Answers for the next open/save dialog and the next folder browser; an
    // empty text is a cancel.
    void answerFileDialog(const QString &answer) { m_files.push_back(answer); }
    void answerFolder(const QString &answer) { m_folders.push_back(answer); }
    const std::vector<Call> &calls() const { return m_calls; }

    QString fileDialog(QWidget *owner, bool save, const QString &title, const QString &fileName, const QString &filter,
                       int flags, const QString &startFolder) override;
    QString chooseFolder(QWidget *owner, const QString &title, const QString &startFolder) override;

private:
    std::deque<QString> m_files;
    std::deque<QString> m_folders;
    std::vector<Call> m_calls;
};

class FakeShell : public platform::Shell
{
public:
    FakeShell() { install(this); }
    ~FakeShell() override;

    // The next open request is allowed and answered with `result`.
    void expectOpen(bool result = true) { m_results.push_back(result); }
    const QStringList &opened() const { return m_opened; }

    bool open(const QString &path) override;
    // Web addresses go through the same script of answers.
    bool openUrl(const QString &address) override;

private:
    std::deque<bool> m_results;
    QStringList m_opened;
};

class FakeClipboard : public platform::Clipboard
{
public:
    FakeClipboard() { install(this); }
    ~FakeClipboard() override { install(nullptr); }
    void setText(const QString &text) override { m_text = text; }
    QString text() const override { return m_text; }

private:
    QString m_text;
};

class FakeClock : public platform::Clock
{
public:
    FakeClock() { install(this); }
    explicit FakeClock(const QDateTime &now)
        : m_now(now)
    {
        install(this);
    }
    ~FakeClock() override { install(nullptr); }

    // Time passes up to `now` (the elapsed clocks move with it); a moment
    // before the current one is a clock set back (the elapsed clocks stay).
    void set(const QDateTime &now);
    void advanceSeconds(qint64 seconds) { set(m_now.addSecs(seconds)); }
    // The time of day is set to `now` by hand: the elapsed clocks stay.
    void changeClock(const QDateTime &now) { m_now = now; }
    // The machine sleeps for `seconds`: the time of day and CLOCK_BOOTTIME
    // move on, CLOCK_MONOTONIC does not.
    void suspend(qint64 seconds);

    QDateTime now() const override;
    // CLOCK_BOOTTIME and CLOCK_MONOTONIC; any other clock fails the test.
    qint64 clockMs(clockid_t id) const override;

private:
    QDateTime m_now;
    // Both start well above 0, apart, as on a machine that slept before.
    qint64 m_bootMs = 7200000;
    qint64 m_awakeMs = 3600000;
};

class FakeCpuTimes : public platform::CpuTimes
{
public:
    FakeCpuTimes() { install(this); }
    ~FakeCpuTimes() override { install(nullptr); }

    // The next reading; nullopt stands for a failed read.
    void push(std::optional<platform::CpuSample> sample) { m_samples.push_back(sample); }
    void push(quint64 busy, quint64 total) { m_samples.push_back(platform::CpuSample{busy, total}); }

    std::optional<platform::CpuSample> sample() override;

private:
    std::deque<std::optional<platform::CpuSample>> m_samples;
};

class FakeSpecialFolders : public platform::SpecialFolders
{
public:
    FakeSpecialFolders() { install(this); }
    ~FakeSpecialFolders() override { install(nullptr); }

    void set(int id, const QString &path) { m_paths.insert(id, path); }
    QString path(int id) const override;

private:
    QMap<int, QString> m_paths;
};

// A tray icon that records what the program does with it.
class FakeTray : public platform::TrayBackend
{
    Q_OBJECT
public:
    // What the system offers: a tray (true unless set) and the screen area
    // the icon's popups are placed in.
    void setAvailable(bool available) { m_available = available; }
    void setScreenArea(const QRect &area) { m_screenArea = area; }

    // What the program set last.
    QIcon icon() const { return m_icon; }
    QString toolTip() const { return m_toolTip; }
    QMenu *contextMenu() const { return m_menu; }
    // Every request in order: "icon", "tip:<text>", "visible:1",
    // "menu", "balloon:<title>|<text>|<icon>".
    const QStringList &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    bool isAvailable() const override { return m_available; }
    void setIcon(const QIcon &icon) override
    {
        m_icon = icon;
        m_requests << QStringLiteral("icon");
    }
    void setToolTip(const QString &text) override
    {
        m_toolTip = text;
        m_requests << QStringLiteral("tip:") + text;
    }
    void setVisible(bool visible) override
    {
        m_visible = visible;
        m_requests << QStringLiteral("visible:%1").arg(visible ? 1 : 0);
    }
    bool isVisible() const override { return m_visible; }
    QRect availableGeometry() const override { return m_screenArea; }
    void setContextMenu(QMenu *menu) override
    {
        m_menu = menu;
        m_requests << QStringLiteral("menu");
    }
    void showMessage(const QString &title, const QString &text, BalloonIcon kind, int) override
    {
        m_requests << QStringLiteral("balloon:%1|%2|%3").arg(title, text).arg(int(kind));
    }

    // What the user would do.
    void activate(Activation how) { emit activated(how); }
    void clickMessage() { emit messageClicked(); }

private:
    bool m_available = true;
    QIcon m_icon;
    QString m_toolTip;
    bool m_visible = false;
    QRect m_screenArea{0, 0, 1280, 1024};
    QMenu *m_menu = nullptr;
    QStringList m_requests;
};

// Makes every tray icon the program creates a FakeTray while it lives.
class FakeTrayFactory
{
public:
    FakeTrayFactory();
    ~FakeTrayFactory();

    // Whether the icons made from now on find a tray (true unless set).
    void setAvailable(bool available) { m_available = available; }
    // The icons made so far, newest last (owned by the program).
    const std::vector<FakeTray *> &created() const { return m_created; }

private:
    bool m_available = true;
    std::vector<FakeTray *> m_created;
};

} // namespace sw::test
