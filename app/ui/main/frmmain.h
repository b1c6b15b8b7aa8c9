#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// The main window.
//
// What start-up, the instance relay and shutdown use of it: Main calls
// load() once and shows the window unless the program was started with "-s";
// the relay's signal arrives at instanceSignal(); exitProgram() is the
// shutdown. This window does not hold pages yet: a command to verify a file
// only shows the file's path.
class frmMain : public QWidget
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);

    // A run is in progress.
    bool Active = false;

    // The load handler.
    void load();

    // True once exitProgram ran (the load itself may end the program).
    bool hasEnded() const { return m_ended; }

    // The shutdown; `unloadWindow` is false when it comes from the window's
    // own closing.
    void exitProgram(bool unloadWindow);

    // The file a relayed command asked to verify (empty for none yet).
    QString commandFile() const;

public slots:
    // A second start sent the instance signal: the window shows itself if it
    // is hidden, and a command waiting in "command.dat" is acted on.
    void instanceSignal();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onCommandTimer();

    QTimer *tmrCommand = nullptr;
    QLabel *lblCommand = nullptr;
    bool m_exiting = false;
    bool m_ended = false;
};
