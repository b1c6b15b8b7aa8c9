// The create page: CreatePage.

#pragma once

#include "app/ui/main/runrequest.h"

#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class SharedTexts;

namespace tessellink {
class Check;
class DataObject;
class VistaButton;
class XPText;
} // namespace tessellink

// The create page of the main window: the folder to hash, the file types,
// the options (subfolders, hidden files, a chosen output file), the create
// button and the page's log.
//
// The page keeps its own fields (the folder chosen or dropped, the type
// pattern picked or typed); the run itself is the main window's: the button
// signals createRequested, an option the settings keep signals
// settingsChanged. While `busy` says a run is active no folder is taken.
class CreatePage : public QWidget
{
    Q_OBJECT
public:
    // `texts` (the type table) must outlive the page.
    CreatePage(const SharedTexts &texts, std::function<bool()> busy, QWidget *parent);

    // The captions from the language file.
    void applyTexts();
    // The controls whose place follows a caption's width.
    void layoutCaptions();
    // The type list from the type table, on all files.
    void fillTypeList();
    // Tab stops on the page's controls, or on none of them.
    void setTabStops(bool on);
    // The extension filter: picked from the list or typed.
    QString typePattern() const { return m_typePattern; }
    // The run the page asks for: its folder, types and options.
    RunRequest request() const;
    // The type pattern is a valid one; the focus goes to the type list.
    // What is wrong with the typed file types ("" when they are valid).
    QString typePatternFault() const;
    void focusTypes();

    tessellink::Check *chkSubFolders = nullptr;
    tessellink::Check *chkHidden = nullptr;
    tessellink::Check *chkCustomOutput = nullptr;
    QLabel *lblFolder = nullptr;
    tessellink::XPText *txtFolder = nullptr;
    tessellink::VistaButton *cmdChooseFolder = nullptr;
    QLabel *lblDataTypes = nullptr;
    QComboBox *cmbTypen = nullptr;
    tessellink::VistaButton *cmdCreateHashfile = nullptr;
    tessellink::XPText *txtCreateHashfile = nullptr;

signals:
    void createRequested();
    void settingsChanged();

private:
    void buildOptions();
    void buildFields();
    void chooseFolderClicked();
    void folderDropped(tessellink::DataObject *dropped);

    const SharedTexts &m_texts;
    std::function<bool()> m_busy;
    QString m_typePattern = QStringLiteral("*");
};
