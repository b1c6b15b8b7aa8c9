// The about window: frmInfo.

#include "app/ui/main/frminfo.h"
#include "app/core/programstate.h"

#include "app/core/language.h"
#include "app/ui/common/messagebox.h"
#include "app/ui/common/windowfit.h"
#include "platform/ui/shell.h"

#include <tessellink/vistabutton.h>

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

#ifndef SW_VERSION_MAJOR
// A build that defines no version gets 0, so the product line reads 0.0 (0.0.0000.0).
#define SW_VERSION_MAJOR 0
#endif
#ifndef SW_VERSION_MINOR
#define SW_VERSION_MINOR 0
#endif
#ifndef SW_REVISION
#define SW_REVISION 0
#endif

namespace {

const QString productName = QStringLiteral("Sumwright");
const QString companyName = QStringLiteral("Quorvane");
// The two defaults serve only when no language is loaded; with one, the language's texts replace
// them.
const QString defaultCopyright = QStringLiteral("Copyright © 2026 Quorvane. Alle Rechte vorbehalten.");
const QString defaultWebAddress = QStringLiteral("https://www.sumwright.example");

// The link: reached by Tab, it shows the focus with the style's focus frame.
class LinkLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The label paints its text first; the style's focus frame is drawn over it only while the
        // link has the focus, which lets a keyboard user see where Tab went.
        QLabel::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        QStyleOptionFocusRect frame;
        // initFrom gives the frame the label's rectangle, palette and state.
        frame.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
};

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// No parent with Qt::Dialog makes a window of its own; m_mainWindow is a QPointer, so it turns
// null if the main window goes first and the re-enable steps then skip it.
frmInfo::frmInfo(QWidget *mainWindow)
    : QWidget(nullptr, Qt::Dialog)
    , m_mainWindow(mainWindow)
{
    // Owned by the main window and modal to it, as the window system sees it.
    setWindowModality(Qt::WindowModal);
    // Closing deletes the window, and the destructor re-enables the main window once more.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Info zu ") + productName);
    if (mainWindow) {
        setWindowIcon(mainWindow->windowIcon());
        setFixedBackground(this, mainWindow->palette().color(QPalette::Window));
        // The main window stays disabled while this window is open; closeEvent and the destructor
        // both enable it again, so either path restores it.
        mainWindow->setEnabled(false);
    }

    lblProduct = new QLabel(this);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    // Plain text keeps a language text from being read as markup.
    lblProduct->setTextFormat(Qt::PlainText);
    QFont bold = lblProduct->font();
    bold.setBold(true);
    lblProduct->setFont(bold);

    lblCopyright = new QLabel(this);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblCopyright->setTextFormat(Qt::PlainText);
    lblCopyright->setWordWrap(true);

    lblWeb = new QLabel(QStringLiteral("Website:"), this);
    lblURL = new LinkLabel(this);
    lblURL->setObjectName(QStringLiteral("lblURL"));
    // StrongFocus lets Tab and a click put the focus on the link.
    lblURL->setFocusPolicy(Qt::StrongFocus);
    lblURL->setTextFormat(Qt::PlainText);
    lblURL->setToolTip(companyName);
    lblURL->setCursor(Qt::PointingHandCursor);
    QPalette link = lblURL->palette();
    link.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
    lblURL->setPalette(link);
    QFont underlined = lblURL->font();
    underlined.setUnderline(true);
    lblURL->setFont(underlined);
    // Clicks and keys on the link come to eventFilter, which opens the web page.
    lblURL->installEventFilter(this);

    cmdOK = new tessellink::VistaButton(this);
    cmdOK->initProperties();
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setCaption(QStringLiteral("OK"));
    cmdOK->setFixedSize(scaled(100), scaled(25));
    connect(cmdOK, &tessellink::VistaButton::Click, this, &QWidget::close);
    // Key codes 13 and 27 are Enter and Escape: releasing either on the button closes the window.
    connect(cmdOK, &tessellink::VistaButton::KeyUp, this, [this](qint16 &keyCode, qint16 &) {
        if (keyCode == 13 || keyCode == 27)
            close();
    });

    // Each text is looked up with an empty default, so a language without the key leaves its label
    // empty.
    if (programState().texts.languageLoaded()) {
        lblCopyright->setText(getText(QStringLiteral("Info.Copyright"), QString()));
        lblURL->setText(getText(QStringLiteral("Info.URL"), QString()));
    } else {
        lblCopyright->setText(defaultCopyright);
        lblURL->setText(defaultWebAddress);
    }
    lblProduct->setText(productText(SW_VERSION_MAJOR, SW_VERSION_MINOR, SW_REVISION));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(lblProduct);
    layout->addWidget(separator(this));
    layout->addWidget(lblCopyright);
    auto *web = new QHBoxLayout;
    web->addWidget(lblWeb);
    web->addWidget(lblURL);
    web->addStretch();
    layout->addLayout(web);
    layout->addWidget(separator(this));
    layout->addWidget(cmdOK, 0, Qt::AlignRight);
    // Only the width is fixed; the height follows the layout.
    setFixedWidth(scaled(420));
    closeOnEscapeAndEnter(this);
    // The window opens with the focus on "OK"; Tab goes on to the link.
    QWidget::setTabOrder(cmdOK, lblURL);
    cmdOK->setFocus(Qt::OtherFocusReason);
}

frmInfo::~frmInfo()
{
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
}

QString frmInfo::productText(int major, int minor, int revision)
{
    // The minor number is not padded: productText(1, 10, 42) gives 1.10 (1.10.0000.42).
    const QString version = QString::number(major) + QLatin1Char('.') + QString::number(minor);
    return productName + QLatin1Char(' ') + version + QStringLiteral(" (") + version + QStringLiteral(".0000.")
           + QString::number(revision) + QStringLiteral(")\r\nEin Programm von ") + companyName;
}

QString frmInfo::webAddress() const
{
    return lblURL->text();
}

void frmInfo::openWebPage()
{
    // Only a web address is handed on: a language file must not make the
    // link open a local file or run anything.
    if (!sw::platform::isWebAddress(webAddress()))
        return;
    // The address is trimmed before it is opened and named in the message.
    const QString address = webAddress().trimmed();
    if (sw::platform::Shell::instance().openUrl(address))
        return;
    // replace rather than arg fills each %1 and leaves any other percent sign in the text as it
    // is.
    msgBox(getText(QStringLiteral("Messages.NoWebHandler"),
                   QStringLiteral("Die Webseite konnte nicht geöffnet werden, weil kein Programm zum Öffnen "
                                  "eingerichtet ist. Ihre Adresse lautet:\r\n%1"))
               .replace(QStringLiteral("%1"), address),
           msgOKOnly | msgExclamation, std::nullopt, this);
}

bool frmInfo::eventFilter(QObject *watched, QEvent *event)
{
    // Only a release of the left button opens the link; the event is consumed there.
    if (watched == lblURL && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        openWebPage();
        return true;
    }
    // Enter and Space on the focused link open it (and do not close the
    // window, as Enter elsewhere does).
    if (watched == lblURL && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            openWebPage();
            return true;
        }
    }
    // Any other event goes on to the base class.
    return QWidget::eventFilter(watched, event);
}

void frmInfo::closeEvent(QCloseEvent *event)
{
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    // Accepting lets the close go on, and WA_DeleteOnClose then deletes the window.
    event->accept();
}
