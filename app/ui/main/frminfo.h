// The about window: frmInfo.

#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace tessellink {
class VistaButton;
}

// The about window: product name, version and revision of this build, the
// maker's line, a rights notice and a link to the product's web page. It is
// opened without owner and not modal, keeps the main window disabled while it
// is open, and deletes itself when it closes.
class frmInfo : public QWidget
{
    Q_OBJECT
public:
    // The load: takes the main window's icon and background and disables it.
    explicit frmInfo(QWidget *mainWindow);
    ~frmInfo() override;

    // The product line for a version and a revision: "Sumwright 2.3
    // (2.3.0000.7)", CR LF, the maker's line.
    static QString productText(int major, int minor, int revision);

    // The link's address as shown.
    QString webAddress() const;

    // The link was clicked: its address is opened in the browser when it is
    // a web address; when no browser can be started, a message says so and
    // names the address.
    void openWebPage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QWidget> m_mainWindow;
    QLabel *lblProduct = nullptr;
    QLabel *lblCopyright = nullptr;
    QLabel *lblWeb = nullptr;
    QLabel *lblURL = nullptr;
    tessellink::VistaButton *cmdOK = nullptr;
};
