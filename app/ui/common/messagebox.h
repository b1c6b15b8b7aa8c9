// The program's own message box: msgBox.

#pragma once

// The program's own message box. All questions and messages go through
// msgBox, which takes the usual codes of a system message box (button set +
// icon + default button) and returns the code of the button that closed it.

#include <QDialog>
#include <QString>

#include <array>
#include <optional>

class QLabel;
class QTimer;

namespace tessellink {
class VistaButton;
}

// Parts of the `buttons` code.
enum MsgBoxStyle : int {
    msgOKOnly = 0,
    msgOKCancel = 1,
    msgAbortRetryIgnore = 2,
    msgYesNoCancel = 3,
    msgYesNo = 4,
    msgRetryCancel = 5,
    msgCritical = 16,
    msgQuestion = 32,
    msgExclamation = 48,
    msgInformation = 64,
    msgDefaultButton1 = 0,
    msgDefaultButton2 = 256,
    msgDefaultButton3 = 512,
    msgDefaultButton4 = 768,
};

// Result codes.
enum MsgBoxResult : int {
    msgResultOK = 1,
    msgResultCancel = 2,
    msgResultAbort = 3,
    msgResultRetry = 4,
    msgResultIgnore = 5,
    msgResultYes = 6,
    msgResultNo = 7,
};

// Shows `prompt` modally and returns the code of the button pressed. Without
// a title the caption is the program's name. An installed message-box hook
// answers in place of the window. msgBoxOpen() stays true while any box is
// open, nested boxes included.
int msgBox(const QString &prompt, int buttons = msgOKOnly, const std::optional<QString> &title = std::nullopt,
           QWidget *owner = nullptr);

// Tells the user that the file could not be saved and why (`reason`, as a
// save file gives it); the old file was kept.
void showSaveFailure(const QString &path, const QString &reason, QWidget *owner = nullptr);

// Stores the code of the last box that closed (lastMsgResult).
void setMsgResult(int code);
// The code of the last box that closed.
int lastMsgResult();
// A message box is open (the scheduler and the command timer wait meanwhile).
bool msgBoxOpen();
// Counts as an open message box while it lives; msgBox holds one around
// every box, and a question shown by other means may hold one too.
class OpenBoxScope
{
public:
    OpenBoxScope();
    ~OpenBoxScope();
    OpenBoxScope(const OpenBoxScope &) = delete;
    OpenBoxScope &operator=(const OpenBoxScope &) = delete;
};

// How many message boxes are open now (boxes can open while another one is
// shown, from timers and signals).
int openMsgBoxCount();

// The program is ending: every open modal dialog closes with the answer that
// refuses, so that no question holds the end up and none counts as a yes.
// Message boxes answer as their close box would, or No (Abort) where they
// have none; other dialogs are cancelled.
void dismissModalDialogs();

// From now on no message box waits for an answer: the program is ending at
// a request from outside (a signal, the end of the session), with no one to
// answer. msgBox then shows no window; it writes the caption and the text to
// standard error and returns the answer that refuses, as dismissModalDialogs
// gives it (No, Cancel, Abort; OK for a box that has only OK).
// An installed message-box hook still answers first. Tests switch it off
// again with false.
void setMessagesUnattended(bool unattended = true);

// The message window. msgBox loads one for each message: caption, Buttons
// and Prompt are set, then Init lays it out. Geometry is in pixels of the
// inner area.
class frmMsg : public QDialog
{
    Q_OBJECT
public:
    explicit frmMsg(QWidget *owner = nullptr);
    ~frmMsg() override;

    int Buttons() const { return m_buttons; }
    void setButtons(int code) { m_buttons = code; }
    QString Prompt() const { return m_prompt; }
    void setPrompt(const QString &prompt) { m_prompt = prompt; }

    void Init();

    // The code handed back: the button's, or the one for closing otherwise.
    int answer() const { return m_result; }
    int buttonCount() const { return m_buttonCount; }
    // Button `index`, 0 being the rightmost.
    tessellink::VistaButton *button(int index) const { return m_vistaButton1.at(index); }
    // Closes the box with the answer that refuses (see dismissModalDialogs).
    void dismiss();

    // A note below the text, apart from the message itself (what waits for
    // the box to close); the box grows to show it, once shown upwards and
    // to the left, so that its buttons stay where they are on the screen.
    // Empty removes it.
    void setNote(const QString &note);
    QString note() const;

    // Gives the focus to the default button (Init arranges this once the
    // window is shown).
    void focusDefaultButton();

    // The window's controls: the prompt's label, the four icon pictures (for
    // the icon codes 16, 32, 48, 64), the button bar and the one-shot timer
    // that finishes the layout once the window is shown.
    QLabel *Label1() const { return m_label1; }
    const std::array<QLabel *, 4> &Picture2() const { return m_picture2; }
    QWidget *Picture1() const { return m_picture1; }
    QTimer *Timer1() const { return m_timer1; }

public slots:
    // Every way of dismissing a dialog goes through the close rules.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void splitButtons();
    void createButtons();
    void arrangeButtons();
    void buttonClicked(int index);
    void buttonKeyDown(int index, int keyCode);
    void unload();
    int innerWidth() const { return width(); }
    void setInnerWidth(int w);
    // The inside's size; a shown box keeps its lower right corner.
    void setSizeKeepingButtons(const QSize &size);
    // The widest the box's inside may become: the free width of its screen,
    // less its frame and a margin.
    int widestInnerWidth() const;
    // Puts `text` into `label`, each line too wide for a box that fits the
    // screen broken into lines that fit.
    void setFittingText(QLabel *label, const QString &text);

    QLabel *m_label1 = nullptr;
    QLabel *m_note = nullptr;
    // Where the button bar stands without a note.
    int m_barTop = 0;
    std::array<QLabel *, 4> m_picture2{};
    QWidget *m_picture1 = nullptr;
    std::array<tessellink::VistaButton *, 3> m_vistaButton1{};
    QTimer *m_timer1 = nullptr;
    int m_buttons = 0;
    QString m_prompt;
    int m_buttonSet = 0;
    int m_iconCode = 0;
    int m_defaultButtonCode = 0;
    bool m_closeRefused = false;
    std::array<int, 3> m_buttonResults{};
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_result = 1;
    int m_closeResult = 2;
    int m_buttonCount = 0;
    bool m_clicked = false;
    bool m_unloaded = false;
};
