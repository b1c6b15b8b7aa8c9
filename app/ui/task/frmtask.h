// The task wizard: frmTask.

#pragma once

// The task wizard: five pages (name and description; locations; schedule;
// behaviour after the run; finish) with Previous, Next and Cancel. It is
// made once, when first needed, and shown for each new or edited task through show2;
// closing it only hides it until doUnload is set. It tells the main window
// through signals when it opens and closes and when the user finishes; it
// reads the main window's task list only through the grid it is given.

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "app/ui/task/frmexceptions.h"

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QTimer;
class cHandleType;
class cTask;
class LocationEditor;
class ProgramState;
class SchedulePage;


namespace tessellink {
class Check;
class Grid;
class SEngine;
class VistaButton;
class XPText;
} // namespace tessellink

class frmTask : public QWidget
{
    Q_OBJECT
public:
    // The wizard keeps a reference to the program's state, which must
    // outlive it.
    explicit frmTask(ProgramState &state, QWidget *parent = nullptr);
    ~frmTask() override;

    // The task being created or edited; made fresh when read while empty.
    std::shared_ptr<cTask> task();
    bool hasTask() const { return m_task != nullptr; }
    void setTask(std::shared_ptr<cTask> value) { m_task = std::move(value); }

    // True while an existing task is edited (set before show2).
    bool Changed() const { return m_changed; }
    void setChanged(bool value) { m_changed = value; }
    QString taskFileName() const { return m_taskFileName; }
    void setTaskFileName(const QString &value) { m_taskFileName = value; }
    qint32 taskIndex() const { return m_taskIndex; }
    void setTaskIndex(qint32 value) { m_taskIndex = value; }
    // While false, closing the window only hides it.
    bool doUnload() const { return m_doUnload; }
    void setDoUnload(bool value) { m_doUnload = value; }

    // The names of the listed tasks, asked for by the name test; without it
    // no name is in use.
    void setTaskNames(std::function<QStringList()> names) { m_taskNames = std::move(names); }
    // The window the wizard serves (the main window): it belongs to it and
    // opens centred on it; without one, on the window the user works in.
    void setOwnerWindow(QWidget *owner) { m_ownerWindow = owner; }
    // The clock of the defaults (the current time when not set).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // Prepares and shows the wizard on its first page.
    void show2();
    // A finish that matched no file: the task comes back (its locations,
    // which still live in the location grid, dropped; its exceptions and
    // file name kept) and the wizard shows the locations page again with
    // everything entered, so that types or locations can be changed.
    void returnToLocations(std::shared_ptr<cTask> task);
    // Appends the rows of a location grid to the task's locations (0) or
    // exceptions (1).
    void gridToTask(tessellink::Grid *grd, qint32 Location);

    qint16 currentPage() const { return m_page; }
    void nextPage();
    void previousPage();
    // The default name of a new task given the names in use.
    QString defaultName() const;
    // The description a new task is proposed with.
    QString defaultDescription() const;

    // Copies the pages into the task: the location rows appended, name and
    // description, the dates (a new task also gets its new check-file name in
    // the tasks folder), the recording and message switches and the schedule.
    // Returns the schedule's description text.
    QString formToTask();
    // "Only the changes" is ticked on the last page.
    bool changesOnly() const;

    LocationEditor *locationEditor() const { return m_locations; }
    SchedulePage *schedulePage() const { return m_schedule; }
    frmExceptions *exceptionsDialog() const { return m_exceptions; }
    void showExceptions();

signals:
    // The wizard was shown: the main window disables itself.
    void editingStarted();
    // The wizard was closed: the main window is usable again.
    void editingEnded();
    // Next on the last page: the task is to be made from the pages.
    void finishRequested();
    // F1: the program's help is asked for.
    void helpRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Escape cancels the wizard; Enter goes on as "Weiter >" does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildHeader();
    void buildNamePage(QWidget *page);
    void buildLocationPage(QWidget *page);
    void buildBehaviourPage(QWidget *page);
    void buildFinishPage(QWidget *page);
    void applyLanguage();
    void showPage();
    // Shows the page m_page now names. The focus goes to that page's first
    // control (or "Weiter >" when the page has none), so that it never rests
    // on "< Zurück" or on a control of the page left; only "Weiter >" that
    // had the focus keeps it, for the next Enter.
    void changePage();
    void focusPageStart();
    void setDefaults();
    // Fills the pages from the edited task's file over the defaults; the
    // task keeps its exceptions and loses its locations, which live in the
    // location grid until the finish.
    void taskToForm();
    // Shows three recorded switches in a group of boxes.
    void switchesToForm(const cHandleType &switches, tessellink::Check *master,
                        const std::array<tessellink::Check *, 3> &subs);
    void focusName();
    void buttonKeyDown(int button, qint16 keyCode);
    void masterClicked(tessellink::Check *master, const std::array<tessellink::Check *, 3> &subs);
    void subClicked(tessellink::Check *master, const std::array<tessellink::Check *, 3> &subs);
    bool taskNameInUse(const QString &name) const;
    void closeWizard();
    // What the pages show, as one text: a change of any field, box, row or
    // exception changes it.
    QString shownValues() const;
    // Escape: the wizard closes, after a question when the user changed
    // anything since it opened.
    void escapePressed();
    QDateTime now() const;

    ProgramState &m_state;
    std::shared_ptr<cTask> m_task;
    bool m_changed = false;
    QString m_taskFileName;
    qint32 m_taskIndex = 0;
    bool m_doUnload = false;
    qint16 m_page = 0;
    // shownValues() as the wizard opened.
    QString m_openedWith;
    std::function<QStringList()> m_taskNames;
    std::function<QDateTime()> m_now;
    QPointer<QWidget> m_ownerWindow;

    QWidget *m_picHeader = nullptr;
    QLabel *m_lblTitle = nullptr;
    QLabel *m_lblDescription = nullptr;
    std::array<QWidget *, 5> m_picTab{};
    QWidget *m_imgBottomLine = nullptr;
    tessellink::VistaButton *m_cmdPrevious = nullptr;
    tessellink::VistaButton *m_cmdNext = nullptr;
    tessellink::VistaButton *m_cmdCancel = nullptr;
    QLabel *m_lblIntro = nullptr;
    QLabel *m_lblTaskName = nullptr;
    tessellink::XPText *m_txtName = nullptr;
    QLabel *m_lblTaskDescription = nullptr;
    tessellink::XPText *m_txtDescription = nullptr;
    QLabel *m_lblWhere = nullptr;
    LocationEditor *m_locations = nullptr;
    tessellink::VistaButton *m_cmdExceptions = nullptr;
    SchedulePage *m_schedule = nullptr;
    QLabel *m_lblSaveEvents = nullptr;
    QLabel *m_lblMessages = nullptr;
    tessellink::Check *m_chkSaveEvents = nullptr;
    std::array<tessellink::Check *, 3> m_eventBoxes{};
    tessellink::Check *m_chkMessages = nullptr;
    std::array<tessellink::Check *, 3> m_messageBoxes{};
    tessellink::Check *m_chkUpdate = nullptr;
    QLabel *m_lblFinish = nullptr;
    QLabel *m_lblFinishAddition = nullptr;
    QLabel *m_lblChanged = nullptr;
    tessellink::Check *m_chkChanged = nullptr;
    QTimer *m_tmrFocus = nullptr;
    tessellink::SEngine *m_engine = nullptr;
    QPointer<frmExceptions> m_exceptions;
};
