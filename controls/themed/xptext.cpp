// XPText: the text box, its border, colours, keys and the lines of a long read-
// only text.

#include "tessellink/xptext.h"

#include "controls/themed/linesview.h"

#include "tessellink/classfactory.h"
#include "tessellink/gdipainter.h"
#include "tessellink/inputcodes.h"
#include "tessellink/units.h"
#include "controls/themed/sharednames.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

#include <climits>
#include <utility>

namespace tessellink {

namespace {
const char kDisabledBorderColor[] = "DisabledBorderColor";
const char kDisabledBackColor[] = "DisabledBackColor";
const char kText[] = "Text";
const char kMaxLength[] = "MaxLength";
const char kMultiLine[] = "MultiLine";
const char kLocked[] = "Locked";
const char kAlignment[] = "Alignment";
const char kPasswordChar[] = "PasswordChar";
const char kLineColor[] = "LineColor";
const char kLineStyle[] = "LineStyle";
const char kScrollBars[] = "ScrollBars";
const char kOLEDropMode[] = "OLEDropMode";

constexpr OleColor kDefaultDisabledBorder = 0x00BAC7C9;
constexpr int kText1HeightTwips = 245;

// Text as the multi-line box holds it (LF) and as the host sees it (CR LF).
QString toBox(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

QString fromBox(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return out;
}

// Length of box text counted with CR LF breaks.
int hostLength(const QString &boxText)
{
    return int(boxText.size() + boxText.count(QLatin1Char('\n')));
}

// A position counted with CR LF breaks, as a position in the box text.
int toBoxPosition(const QString &boxText, qint64 hostPosition)
{
    qint64 host = 0;
    for (int i = 0; i < boxText.size(); ++i) {
        if (host >= hostPosition)
            return i;
        host += boxText.at(i) == QLatin1Char('\n') ? 2 : 1;
        if (host > hostPosition) // inside a CR LF pair: before the break
            return i;
    }
    return int(boxText.size());
}

int toHostPosition(const QString &boxText, int boxPosition)
{
    return boxPosition + int(boxText.left(boxPosition).count(QLatin1Char('\n')));
}

Qt::Alignment qtAlignment(qint16 alignment)
{
    switch (alignment) {
    case 1:
        return Qt::AlignRight;
    case 2:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// The password character of the one-line box.
class PasswordStyle : public QProxyStyle
{
public:
    void setCharacter(QChar character) { m_character = character; }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_character.unicode();
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_character;
};

// Positions in a text given as lines, counted as Text counts (a line break
// as CR LF).
qint64 linesOffset(const LinesView &view, LinesView::Position position)
{
    qint64 offset = 0;
    for (qsizetype i = 0; i < position.line; ++i)
        offset += view.line(i).size() + 2;
    return offset + position.column;
}

LinesView::Position linesPosition(const LinesView &view, qint64 offset)
{
    const qsizetype count = view.lineCount();
    qint64 at = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype length = view.line(i).size();
        // Inside a CR LF pair counts as before the break.
        if (offset <= at + length || i == count - 1)
            return LinesView::Position{i, qsizetype(std::clamp<qint64>(offset - at, 0, length))};
        at += length + 2;
    }
    return LinesView::Position{};
}

} // namespace

// The text appendText adds to a box of lines: the lines shown before (none
// for a box that held its text as a document), the last of them continued
// by the first line added, then the rest.
class AppendedLines : public TextLines
{
public:
    explicit AppendedLines(std::shared_ptr<const TextLines> base)
        : m_base(std::move(base))
        , m_baseCount(m_base ? m_base->count() : 0)
        , m_tail{QString()}
    {
    }

    qsizetype count() const override { return std::max<qsizetype>(m_baseCount - 1, 0) + m_tail.size(); }

    QString line(qsizetype index) const override
    {
        if (index < m_baseCount - 1)
            return m_base->line(index);
        if (index == m_baseCount - 1)
            return m_base->line(index) + m_tail.first();
        return m_tail.at(index - std::max<qsizetype>(m_baseCount - 1, 0));
    }

    // Adds `text`. A CR LF, a lone LF and a lone CR each break the line, as
    // in the multi-line box's document. Returns how much longer the text
    // became, counted as Text counts it.
    qint64 append(const QString &text)
    {
        QString box = toBox(text);
        box.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QStringList parts = box.split(QLatin1Char('\n'));
        m_tail.last() += parts.first();
        for (qsizetype i = 1; i < parts.size(); ++i)
            m_tail.append(parts.at(i));
        return hostLength(box);
    }

private:
    std::shared_ptr<const TextLines> m_base;
    qsizetype m_baseCount;
    QStringList m_tail;
};

// The length limit of the one-line box for what the user enters: an edit
// that would make the text longer than the limit keeps only what fits. A
// longer text set from code stays; it may only shrink by editing.
class LengthValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // 0: no limit.
    void setMaxLength(int length) { m_maxLength = length; }
    // The length of the text as it stands, before the next edit.
    void setLastLength(int length) { m_lastLength = length; }
    // While the host sets the text there is no limit.
    void setFromCode(bool fromCode) { m_fromCode = fromCode; }

    State validate(QString &input, int &pos) const override
    {
        const int length = int(input.size());
        if (m_fromCode || m_maxLength <= 0 || length <= m_maxLength || length <= m_lastLength)
            return Acceptable;
        const int allowed = std::max(m_maxLength, m_lastLength);
        int excess = length - allowed;
        // What was typed or pasted ends at the cursor: cut from its end.
        const int end = std::clamp(pos, 0, length);
        const int cut = std::min(excess, end);
        input.remove(end - cut, cut);
        pos = end - cut;
        excess -= cut;
        if (excess > 0)
            input.chop(excess);
        return Acceptable;
    }

private:
    int m_maxLength = 0;
    int m_lastLength = 0;
    bool m_fromCode = false;
};

const ClassInfo &XPText::staticClassInfo()
{
    static const ClassInfo info{
        "XPText",
        QUuid(QStringLiteral("{E47AA450-C024-4080-9878-F869E2CB20D8}")),
        QUuid(QStringLiteral("{E3644274-E3E1-485D-A055-30E8643E33F8}")),
        QUuid(QStringLiteral("{EE575D9D-1807-4BBC-8969-F83123C8A0AD}")),
        0x30191,
        {
            {DISPID_OLEDropMode, "OLEDropMode"},
            {DISPID_ScrollBars, "ScrollBars"},
            {DISPID_LineStyle, "LineStyle"},
            {DISPID_LineColor, "LineColor"},
            {DISPID_Enabled, "Enabled"},
            {DISPID_DisabledBorderColor, "DisabledBorderColor"},
            {DISPID_DisabledBackColor, "DisabledBackColor"},
            {DISPID_Alignment, "Alignment"},
            {DISPID_PasswordChar, "PasswordChar"},
            {DISPID_Locked, "Locked"},
            {DISPID_MaxLength, "MaxLength"},
            {DISPID_BorderColor, "BorderColor"},
            // Set only: reached through setSelStart / setSelLength.
            {DISPID_SelStart, "SelStart", MemberKind::IndexedProperty},
            {DISPID_SelLength, "SelLength", MemberKind::IndexedProperty},
            {DISPID_Text, "Text"},
            {DISPID_Font, "Font"},
            {DISPID_SelText, "SelText"},
            {DISPID_BackColor, "BackColor"},
            {DISPID_MultiLine, "MultiLine"},
        },
        {
            {DISPID_Change, "Change"},
            {DISPID_Click, "Click"},
            {DISPID_DblClick, "DblClick"},
            {DISPID_KeyDown, "KeyDown"},
            {DISPID_KeyPress, "KeyPress"},
            {DISPID_KeyUp, "KeyUp"},
            {DISPID_MouseDown, "MouseDown"},
            {DISPID_MouseMove, "MouseMove"},
            {DISPID_MouseUp, "MouseUp"},
            {DISPID_Resize, "Resize"},
            {DISPID_OLEDragDrop, "OLEDragDrop"},
        },
        {kFont, kBorderColor, kDisabledBorderColor, kDisabledBackColor, kText, kMaxLength, kMultiLine, kBackColor,
         kLocked, kAlignment, kPasswordChar, kEnabled, kLineColor, kLineStyle, kScrollBars, kOLEDropMode},
    };
    return info;
}

XPText::XPText(QWidget *parent)
    : Control(parent)
    , m_text1(new QLineEdit(this))
    , m_text2(new QPlainTextEdit(this))
    , m_validator(new LengthValidator(this))
{
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setFrame(false);
    // The box holds any text the host sets; the user's limit is MaxLength.
    m_text1->setMaxLength(INT_MAX);
    m_text1->setValidator(m_validator);
    m_text1->setText(QStringLiteral("Text1"));
    m_text1->setMouseTracking(true);
    m_text1->installEventFilter(this);

    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text2->setFrameShape(QFrame::NoFrame);
    m_text2->setTabChangesFocus(true);
    m_text2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text2->installEventFilter(this);
    m_text2->viewport()->installEventFilter(this);
    m_text2->viewport()->setMouseTracking(true);

    m_validator->setLastLength(int(m_text1->text().size()));
    m_text2Last = fingerprintOf(QString());
    connect(m_text1, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_validator->setLastLength(int(text.size()));
        if (!m_syncingText1)
            emit Change();
    });
    connect(m_text2->document(), &QTextDocument::contentsChange, this, &XPText::text2ContentsChange);
    connect(m_text2, &QPlainTextEdit::textChanged, this, &XPText::text2Changed);

    setFocusPolicy(Qt::StrongFocus);
    setOLEDropMode(txOLEDropNone);
    ApplyScrollBars();
    resizeHandling();
}

XPText::~XPText() = default;

// ---- properties --------------------------------------------------------------

void XPText::setOLEDropMode(qint32 mode)
{
    m_oleDropMode = mode;
    const bool accept = mode == txOLEDropManual;
    setAcceptDrops(accept);
    m_text1->setAcceptDrops(accept);
    m_text2->setAcceptDrops(accept);
    m_text2->viewport()->setAcceptDrops(accept);
    if (m_lines) {
        m_lines->setAcceptDrops(accept);
        m_lines->viewport()->setAcceptDrops(accept);
    }
}

void XPText::setScrollBars(qint32 bars)
{
    m_scrollBars = bars;
    ApplyScrollBars();
}

void XPText::ApplyScrollBars()
{
    const bool horizontal = m_scrollBars == Horizontal || m_scrollBars == both;
    const bool vertical = m_scrollBars == Vertical || m_scrollBars == both;
    m_text2->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_text2->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Lines run on under a horizontal scroll bar; without one they wrap.
    m_text2->setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    if (m_lines) {
        m_lines->setHorizontalScrollBarPolicy(m_text2->horizontalScrollBarPolicy());
        m_lines->setVerticalScrollBarPolicy(m_text2->verticalScrollBarPolicy());
        m_lines->setWrapping(!horizontal);
    }
}

void XPText::setDisabledBorderColor(OleColor colour)
{
    m_disabledBorderColor = colour;
    resizeHandling();
}

void XPText::setDisabledBackColor(OleColor colour)
{
    m_disabledBackColor = colour;
    resizeHandling();
}

qint16 XPText::Alignment() const
{
    const Qt::Alignment a = m_text1->alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        return 1;
    if (a & Qt::AlignHCenter)
        return 2;
    return 0;
}

void XPText::setAlignment(qint16 alignment)
{
    const Qt::Alignment a = qtAlignment(alignment);
    m_text1->setAlignment(a | Qt::AlignVCenter);
    QTextOption option = m_text2->document()->defaultTextOption();
    option.setAlignment(a);
    m_text2->document()->setDefaultTextOption(option);
    if (m_lines)
        m_lines->setTextAlignment(a);
}

void XPText::setPasswordChar(const QString &character)
{
    m_passwordChar = character;
    if (character.isEmpty()) {
        m_text1->setEchoMode(QLineEdit::Normal);
        return;
    }
    if (!m_passwordStyle) {
        auto *style = new PasswordStyle;
        style->setParent(this);
        m_passwordStyle = style;
    }
    static_cast<PasswordStyle *>(m_passwordStyle)->setCharacter(character.at(0));
    m_text1->setStyle(m_passwordStyle);
    m_text1->setEchoMode(QLineEdit::Password);
    m_text1->update();
}

bool XPText::Locked() const
{
    return m_text1->isReadOnly();
}

void XPText::setLocked(bool value)
{
    m_text1->setReadOnly(value);
    m_text2->setReadOnly(value);
    // A locked box still shows its caret while it has the focus, and the
    // keys move it (the text can be read and selected from the keyboard).
    if (value)
        m_text2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void XPText::setMaxLength(qint32 length)
{
    m_maxLength = length;
    m_validator->setMaxLength(length);
}

void XPText::setBorderColor(OleColor colour)
{
    m_borderColor = colour;
    resizeHandling();
}

void XPText::setSelStart(qint32 start)
{
    if (start < 0)
        throw Error(ErrInvalidCall, QStringLiteral("SelStart below 0"));
    m_text1->setCursorPosition(std::min<qint32>(start, qint32(m_text1->text().size())));
    if (m_showingLines) {
        // At or past the end (where a growing log is scrolled to) the lines
        // are not walked again.
        const LinesView::Position at = start >= linesHostLength() ? m_lines->end() : linesPosition(*m_lines, start);
        m_lines->select(at, at);
        return;
    }
    QTextCursor cursor = m_text2->textCursor();
    // At or past the end (where a growing list is scrolled to) the box's
    // text need not be copied: its length counts each line break twice.
    const QTextDocument *document = m_text2->document();
    const qint64 hostEnd = qint64(document->characterCount()) - 1 + document->blockCount() - 1;
    if (start >= hostEnd)
        cursor.movePosition(QTextCursor::End);
    else
        cursor.setPosition(toBoxPosition(m_text2->toPlainText(), start));
    m_text2->setTextCursor(cursor);
}

void XPText::setSelLength(qint32 length)
{
    if (length < 0)
        throw Error(ErrInvalidCall, QStringLiteral("SelLength below 0"));
    const int size1 = int(m_text1->text().size());
    const int start1 = m_text1->hasSelectedText() ? m_text1->selectionStart() : m_text1->cursorPosition();
    m_text1->setSelection(start1, std::min<int>(length, size1 - start1));

    if (m_showingLines) {
        const LinesView::Position from = std::min(m_lines->anchor(), m_lines->cursor());
        m_lines->select(from, length == 0 ? from : linesPosition(*m_lines, linesOffset(*m_lines, from) + length));
        return;
    }
    QTextCursor cursor = m_text2->textCursor();
    const int start2 = cursor.selectionStart();
    cursor.setPosition(start2);
    if (length > 0) {
        const QString box = m_text2->toPlainText();
        const int hostStart = toHostPosition(box, start2);
        cursor.setPosition(toBoxPosition(box, qint64(hostStart) + length), QTextCursor::KeepAnchor);
    }
    m_text2->setTextCursor(cursor);
}

qint32 XPText::selectionStart() const
{
    if (shownBox() == m_text1)
        return m_text1->hasSelectedText() ? m_text1->selectionStart() : m_text1->cursorPosition();
    if (m_showingLines)
        return qint32(std::min<qint64>(linesOffset(*m_lines, std::min(m_lines->anchor(), m_lines->cursor())), INT_MAX));
    return toHostPosition(m_text2->toPlainText(), m_text2->textCursor().selectionStart());
}

qint32 XPText::selectionLength() const
{
    if (shownBox() == m_text1)
        return qint32(m_text1->selectedText().size());
    if (m_showingLines)
        return qint32(std::min<qint64>(linesOffset(*m_lines, std::max(m_lines->anchor(), m_lines->cursor()))
                                           - linesOffset(*m_lines, std::min(m_lines->anchor(), m_lines->cursor())),
                                       INT_MAX));
    const QTextCursor cursor = m_text2->textCursor();
    const QString box = m_text2->toPlainText();
    return toHostPosition(box, cursor.selectionEnd()) - toHostPosition(box, cursor.selectionStart());
}

QString XPText::Text() const
{
    if (m_multiLine)
        return m_showingLines ? linesText() : fromBox(m_text2->toPlainText());
    return m_text1->text();
}

void XPText::setText(const QString &text)
{
    // The lines' text is replaced, never needed as one text.
    const bool fromBox = std::exchange(m_text1FromBox, false);
    const bool fromLines = std::exchange(m_text1FromLines, false) || fromBox;
    dropLines();
    m_settingText = true;
    if (m_multiLine) {
        // The one-line box would lay out the whole text on one line: for a
        // list of thousands of lines that costs many times the text's size.
        // It gets the text when it is shown again; its Change is raised now.
        if (fromLines || text1Text() != text) {
            m_text1Deferred = text;
            m_validator->setLastLength(int(text.size()));
            emit Change();
        }
    } else {
        setText1(text);
    }
    const QString box = toBox(text);
    // The fingerprint of the last Change is that of the box's text now.
    const Fingerprint set = fingerprintOf(box);
    if (set != m_text2Last) {
        m_settingFingerprint = set;
        m_text2->setPlainText(box);
        m_settingFingerprint.reset();
    }
    m_settingText = false;
}

void XPText::appendText(const QString &text)
{
    if (text.isEmpty())
        return;
    if (m_multiLine && Locked()) {
        // A box only read: its text grows as lines, of which only those in
        // sight are laid out.
        if (!m_showingLines || !m_appended || m_lines->lines() != m_appended) {
            std::shared_ptr<const TextLines> before = m_showingLines ? m_lines->lines() : nullptr;
            const QString document = m_showingLines ? QString() : Text();
            auto lines = std::make_shared<AppendedLines>(std::move(before));
            if (!document.isEmpty())
                lines->append(document);
            showLines(lines);
            m_appended = std::move(lines);
        }
        const qint64 added = m_appended->append(text);
        if (m_linesHostLength >= 0)
            m_linesHostLength += added;
        m_lines->linesAdded();
        emit Change();
        return;
    }
    if (!m_multiLine || m_showingLines || m_text2Last.size < 0 || m_text2Last.size != m_text2->document()->characterCount() - 1) {
        setText(Text() + text);
        return;
    }
    const QString box = toBox(text);
    // The fingerprint grows with the text: its hash mixes in the part added,
    // so it tells this text from the one before without reading it again.
    Fingerprint after{m_text2Last.size + box.size(), m_text2Last.hostLength + hostLength(box),
                      qHashMulti(m_text2Last.hash, box)};
    m_text1Deferred.reset();
    m_text1FromBox = true;
    m_validator->setLastLength(after.hostLength);
    m_settingText = true;
    m_settingFingerprint = after;
    QTextCursor end(m_text2->document());
    end.movePosition(QTextCursor::End);
    end.insertText(box);
    m_settingFingerprint.reset();
    m_settingText = false;
}

QString XPText::SelText() const
{
    if (shownBox() == m_text1)
        return m_text1->selectedText();
    if (m_showingLines)
        return m_lines->selectedText(QStringLiteral("\r\n"));
    return fromBox(m_text2->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

void XPText::setSelText(const QString &text)
{
    // Replaces the selection as if typed, so the length limit holds.
    if (shownBox() == m_text1) {
        m_text1->insert(text);
        return;
    }
    if (m_showingLines) {
        // Edited text is held whole: the lines become the box's text.
        const qint32 start = selectionStart();
        const qint32 length = selectionLength();
        setText(linesText());
        setSelStart(start);
        setSelLength(length);
    }
    m_text2->textCursor().insertText(toBox(text));
}

void XPText::setBackColor(OleColor colour)
{
    m_backColor = colour;
    resizeHandling();
}

void XPText::setMultiLine(bool value)
{
    m_multiLine = value;
    if (!value)
        syncText1();
    resizeHandling();
}

void XPText::setText1(const QString &text)
{
    m_text1Deferred.reset();
    m_text1FromLines = false;
    m_text1FromBox = false;
    m_validator->setFromCode(true);
    if (m_text1->text() != text)
        m_text1->setText(text);
    m_validator->setFromCode(false);
}

void XPText::syncText1()
{
    if (m_text1FromLines || m_text1FromBox) {
        m_text1Deferred = text1Text();
        m_text1FromLines = false;
        m_text1FromBox = false;
    }
    if (!m_text1Deferred)
        return;
    const QString text = *std::exchange(m_text1Deferred, std::nullopt);
    m_syncingText1 = true;
    setText1(text);
    m_syncingText1 = false;
}

QString XPText::text1Text() const
{
    if (m_text1FromLines)
        return linesText();
    if (m_text1FromBox)
        return fromBox(m_text2->toPlainText());
    return m_text1Deferred ? *m_text1Deferred : m_text1->text();
}

// ---- a text given as lines ------------------------------------------------

void XPText::setLines(std::shared_ptr<const TextLines> lines)
{
    showLines(std::move(lines));
    emit Change();
}

void XPText::showLines(std::shared_ptr<const TextLines> lines)
{
    m_appended.reset();
    m_linesHostLength = -1;
    if (!m_lines) {
        m_lines = new LinesView(this);
        m_lines->setObjectName(QStringLiteral("Lines"));
        m_lines->hide();
        m_lines->installEventFilter(this);
        m_lines->viewport()->installEventFilter(this);
        m_lines->viewport()->setMouseTracking(true);
        setOLEDropMode(m_oleDropMode);
        ApplyScrollBars();
        setAlignment(Alignment());
    }
    m_lines->setLines(std::move(lines));
    // The document is emptied without a Change of its own; a text set
    // later always differs from what the lines showed.
    m_trimming = true;
    m_text2->clear();
    m_trimming = false;
    m_text2Last = Fingerprint{-1, -1, 0};
    m_text1Deferred.reset();
    m_text1FromBox = false;
    m_text1FromLines = true;
    const bool focused = m_text2->hasFocus();
    m_showingLines = true;
    resizeHandling();
    if (focused)
        m_lines->setFocus();
}

LinesView *XPText::linesBox() const
{
    return m_showingLines ? m_lines : nullptr;
}

QWidget *XPText::multiLineBox() const
{
    return m_showingLines ? static_cast<QWidget *>(m_lines) : m_text2;
}

void XPText::dropLines()
{
    if (!m_showingLines)
        return;
    if (m_text1FromLines) {
        m_text1FromLines = false;
        m_text1Deferred = linesText();
    }
    const bool focused = m_lines->hasFocus();
    m_showingLines = false;
    m_lines->setLines(nullptr);
    m_appended.reset();
    m_linesHostLength = -1;
    resizeHandling();
    if (focused)
        m_text2->setFocus();
}

qint64 XPText::linesHostLength() const
{
    if (m_linesHostLength < 0) {
        // Lines that know their length are not read one by one for it.
        const qint64 known = m_lines->lines() ? m_lines->lines()->length() : -1;
        m_linesHostLength = known >= 0 ? known : linesOffset(*m_lines, m_lines->end());
    }
    return m_linesHostLength;
}

QString XPText::linesText() const
{
    return m_lines ? m_lines->text(LinesView::Position{}, m_lines->end(), QStringLiteral("\r\n")) : QString();
}

// ---- property bag ---------------------------------------------------------

void XPText::initProperties()
{
    // A new instance keeps what construction gave it.
}

void XPText::readProperties(const PropertyBag &bag)
{
    // A bag without a font (or with anything else under the key) leaves the
    // host's font.
    m_reading = true;
    dropLines();
    setFont(bag.read<QFont>(QLatin1String(kFont), ambient().font));
    m_disabledBorderColor = bag.read<OleColor>(QLatin1String(kDisabledBorderColor), kDefaultDisabledBorder);
    m_disabledBackColor = bag.read<OleColor>(QLatin1String(kDisabledBackColor), kWhite);
    m_borderColor = bag.read<OleColor>(QLatin1String(kBorderColor), 0);
    m_settingText = true;
    setText1(bag.read<QString>(QLatin1String(kText), QString()));
    m_settingText = false;
    setMaxLength(bag.read<qint32>(QLatin1String(kMaxLength), 0));
    m_multiLine = bag.read<bool>(QLatin1String(kMultiLine), false);
    setAlignment(bag.read<qint16>(QLatin1String(kAlignment), 0));
    setEnabled(bag.read<bool>(QLatin1String(kEnabled), true));
    m_backColor = bag.read<OleColor>(QLatin1String(kBackColor), kWhite);
    m_lineColor = bag.read<OleColor>(QLatin1String(kLineColor), 0);
    m_lineStyle = bag.read<qint16>(QLatin1String(kLineStyle), 0);
    m_scrollBars = bag.read<qint32>(QLatin1String(kScrollBars), 0);
    setOLEDropMode(bag.read<qint32>(QLatin1String(kOLEDropMode), 0));
    ApplyScrollBars();
    m_settingText = true;
    const QString box = toBox(m_text1->text());
    if (m_text2->toPlainText() != box)
        m_text2->setPlainText(box);
    m_settingText = false;
    setLocked(bag.read<bool>(QLatin1String(kLocked), false));
    setPasswordChar(bag.read<QString>(QLatin1String(kPasswordChar), QString()));
    m_reading = false;
    resizeHandling();
}

void XPText::writeProperties(PropertyBag &bag) const
{
    bag.append(QLatin1String(kFont), QVariant::fromValue(font()));
    bag.write<OleColor>(QLatin1String(kBorderColor), m_borderColor, 0);
    bag.write<OleColor>(QLatin1String(kDisabledBorderColor), m_disabledBorderColor, kDefaultDisabledBorder);
    bag.write<OleColor>(QLatin1String(kDisabledBackColor), m_disabledBackColor, kWhite);
    bag.write<QString>(QLatin1String(kText), text1Text(), QString());
    bag.write<qint32>(QLatin1String(kMaxLength), m_maxLength, 0);
    bag.write<bool>(QLatin1String(kMultiLine), m_multiLine, false);
    bag.write<OleColor>(QLatin1String(kBackColor), m_backColor, kWhite);
    bag.write<bool>(QLatin1String(kLocked), m_text1->isReadOnly(), false);
    bag.write<qint16>(QLatin1String(kAlignment), Alignment(), 0);
    bag.write<QString>(QLatin1String(kPasswordChar), m_passwordChar, QString());
    bag.write<bool>(QLatin1String(kEnabled), enabledSetting(), true);
    bag.write<OleColor>(QLatin1String(kLineColor), m_lineColor, 0);
    bag.write<qint16>(QLatin1String(kLineStyle), m_lineStyle, 0);
    bag.append(QLatin1String(kScrollBars), QVariant::fromValue<qint32>(m_scrollBars));
    bag.write<qint32>(QLatin1String(kOLEDropMode), m_oleDropMode, 0);
}

// ---- layout and drawing -----------------------------------------------------

int XPText::text1Height() const
{
    // 245 twips, or what the font needs.
    const int designed = roundHalfEven(twipsToPixelsY(kText1HeightTwips));
    return std::max(designed, m_text1->fontMetrics().height() + 2);
}

QWidget *XPText::shownBox() const
{
    QWidget *several = multiLineBox();
    return several->isVisibleTo(this) ? several : static_cast<QWidget *>(m_text1);
}

void XPText::resizeHandling()
{
    // Colours.
    const QColor text = isEnabled() ? QColor(Qt::black) : oleToQColor(m_disabledBorderColor);
    const QColor back = oleToQColor(isEnabled() ? m_backColor : m_disabledBackColor);
    for (QWidget *box : {static_cast<QWidget *>(m_text1), static_cast<QWidget *>(m_text2),
                         static_cast<QWidget *>(m_lines)}) {
        if (!box)
            continue;
        QPalette palette = box->palette();
        if (palette.color(QPalette::Text) != text || palette.color(QPalette::Base) != back) {
            palette.setColor(QPalette::Text, text);
            palette.setColor(QPalette::Base, back);
            palette.setColor(QPalette::Window, back);
            box->setPalette(palette);
        }
    }

    // The boxes laid out in twips.
    const double w = widthTwips();
    const double h = heightTwips();
    if (!m_multiLine) {
        // The box stays inside the border: a control lower than the box
        // (a form shrunk to fit a small screen) gets a lower box.
        const int boxHeight = std::min(text1Height(), std::max(0, height() - 2));
        const double top = (h - pixelsToTwipsY(boxHeight)) / 2 + 15;
        const int topPixel =
            std::clamp(roundHalfEven(twipsToPixelsY(top)), 1, std::max(1, height() - 1 - boxHeight));
        m_text1->setGeometry(roundHalfEven(twipsToPixelsX(30)), topPixel,
                             std::max(0, roundHalfEven(twipsToPixelsX(w - 45))), boxHeight);
        m_text1->show();
        m_text2->hide();
        if (m_lines)
            m_lines->hide();
        setFocusProxy(m_text1);
    } else {
        m_text1->hide();
        QWidget *shown = multiLineBox();
        QWidget *other = m_showingLines ? static_cast<QWidget *>(m_text2) : m_lines;
        shown->setGeometry(roundHalfEven(twipsToPixelsX(30)), roundHalfEven(twipsToPixelsY(30)),
                           std::max(0, roundHalfEven(twipsToPixelsX(w - 45))),
                           std::max(0, roundHalfEven(twipsToPixelsY(h - 45))));
        if (other)
            other->hide();
        shown->show();
        setFocusProxy(shown);
    }

    // The surface takes the background of the box shown.
    setSurfaceColor(isEnabled() ? m_backColor : m_disabledBackColor);

    // The host hears of the new size before the border is drawn.
    emit Resize();

    drawBorder();
}

// The border on the outermost ring of pixels; while one of the boxes has the
// keyboard it is drawn in the palette's highlight colour, so that the focus
// shows on an empty box too, where no selected text shows it.
void XPText::drawBorder()
{
    {
        GdiPainter dc(surface());
        RgbColor border = TranslateColor(isEnabled() ? m_borderColor : m_disabledBorderColor);
        if (shownBox()->hasFocus()) {
            border = fromQRgb(palette().color(QPalette::Active, QPalette::Highlight).rgb());
        }
        const int right = width() - 1;
        const int bottom = height() - 1;
        dc.fillRect(GdiRect{0, 0, right + 1, 1}, border);
        dc.fillRect(GdiRect{0, bottom, right + 1, bottom + 1}, border);
        dc.fillRect(GdiRect{0, 0, 1, bottom + 1}, border);
        dc.fillRect(GdiRect{right, 0, right + 1, bottom + 1}, border);
    }
    // What was drawn shows.
    present();
}

void XPText::resizeEvent(QResizeEvent *event)
{
    Control::resizeEvent(event);
    resizeHandling();
}

void XPText::changeEvent(QEvent *event)
{
    Control::changeEvent(event);
    // Enabled and Font are the widget's own: set here, through QWidget or
    // by a parent, colours and layout follow (the boxes have the new font
    // by the time the control hears of it).
    const bool ours = event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange;
    if (ours && !m_reading)
        resizeHandling();
}

// ---- the multi-line box's text --------------------------------------------

void XPText::text2ContentsChange(int position, int removed, int added)
{
    m_changePos = position;
    m_changeRemoved = removed;
    m_changeAdded = added;
}

XPText::Fingerprint XPText::fingerprintOf(const QString &boxText)
{
    return Fingerprint{boxText.size(), hostLength(boxText), qHash(boxText)};
}

void XPText::text2Changed()
{
    if (m_trimming)
        return;
    if (m_settingFingerprint) {
        // The box holds the text just set.
        if (*m_settingFingerprint == m_text2Last)
            return;
        m_text2Last = *m_settingFingerprint;
        emit Change();
        return;
    }
    QString now = m_text2->toPlainText();
    if (fingerprintOf(now) == m_text2Last)
        return;
    if (!m_settingText && m_maxLength > 0) {
        const int before = m_text2Last.hostLength;
        int excess = hostLength(now) - std::max(m_maxLength, before);
        if (excess > 0 && hostLength(now) > before) {
            // Cut what does not fit from the end of what was just entered.
            const int start = std::clamp(m_changePos, 0, int(now.size()));
            int end = std::clamp(m_changePos + m_changeAdded, start, int(now.size()));
            int cut = end;
            while (excess > 0 && cut > start) {
                excess -= now.at(cut - 1) == QLatin1Char('\n') ? 2 : 1;
                --cut;
            }
            m_trimming = true;
            QTextCursor cursor(m_text2->document());
            cursor.setPosition(cut);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            m_trimming = false;
            now = m_text2->toPlainText();
            if (fingerprintOf(now) == m_text2Last)
                return;
        }
    }
    m_text2Last = fingerprintOf(now);
    emit Change();
}

// ---- events of the boxes ------------------------------------------------------

bool XPText::boxKey(QWidget *box, QKeyEvent *event)
{
    if (m_forwardingKey)
        return false;
    qint16 keyCode = keyCodeOf(event);
    qint16 shift = shiftStateOf(event->modifiers());
    if (event->type() == QEvent::KeyRelease) {
        emit KeyUp(keyCode, shift);
        return false;
    }
    emit KeyDown(keyCode, shift);
    const qint16 typed = keyAsciiOf(event);
    if (typed == 0)
        return false;
    qint16 keyAscii = typed;
    emit KeyPress(keyAscii);
    // Enter never reaches the one-line box; it goes on to the window (its
    // default button).
    if (box == m_text1 && keyAscii == 13) {
        event->ignore();
        return true;
    }
    if (keyAscii == 0)
        return true;
    if (keyAscii == typed)
        return false;
    // The handler changed the character: the box gets that one instead.
    QKeyEvent changed(QEvent::KeyPress, 0, event->modifiers(), QString(QChar(char16_t(keyAscii))));
    m_forwardingKey = true;
    QApplication::sendEvent(box, &changed);
    m_forwardingKey = false;
    return true;
}

bool XPText::boxMouse(QWidget *box, QObject *watched, QMouseEvent *event)
{
    // Positions in the box's own coordinates.
    QPointF pos = event->position();
    if (watched != box)
        pos = static_cast<QWidget *>(watched)->mapTo(box, pos.toPoint());
    qint16 button =
        event->type() == QEvent::MouseMove ? buttonCodesOf(event->buttons()) : buttonCodeOf(event->button());
    qint16 shift = shiftStateOf(event->modifiers());
    float x = float(pixelsToTwipsX(pos.x()));
    float y = float(pixelsToTwipsY(pos.y()));
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The second press of a double click comes as the double click.
        if (event->flags() & Qt::MouseEventCreatedDoubleClick)
            break;
        m_afterDoubleClick = false;
        emit MouseDown(button, shift, x, y);
        break;
    case QEvent::MouseButtonDblClick:
        m_afterDoubleClick = true;
        emit DblClick();
        break;
    case QEvent::MouseMove:
        emit MouseMove(button, shift, x, y);
        break;
    case QEvent::MouseButtonRelease: {
        const bool click = event->button() == Qt::LeftButton && !m_afterDoubleClick
                           && QRectF(QPointF(0, 0), QSizeF(box->size())).contains(pos);
        m_afterDoubleClick = false;
        emit MouseUp(button, shift, x, y);
        if (click)
            emit Click();
        break;
    }
    default:
        break;
    }
    return false;
}

void XPText::raiseDrop(QDropEvent *event, const QPointF &pos)
{
    DataObject dropped(event->mimeData());
    qint32 effect = dropEffectOf(event->dropAction());
    qint16 button = buttonCodesOf(event->buttons());
    qint16 shift = shiftStateOf(event->modifiers());
    float x = float(pixelsToTwipsX(pos.x()));
    float y = float(pixelsToTwipsY(pos.y()));
    emit OLEDragDrop(&dropped, effect, button, shift, x, y);
}

bool XPText::boxDrop(QObject *watched, QEvent *event)
{
    if (m_oleDropMode != txOLEDropManual)
        return false;
    // With manual drops the boxes take nothing themselves: the host decides.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        static_cast<QDropEvent *>(event)->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        QWidget *box = watched == m_text1 ? static_cast<QWidget *>(m_text1) : multiLineBox();
        QPointF pos = drop->position();
        if (watched != box)
            pos = static_cast<QWidget *>(watched)->mapTo(box, pos.toPoint());
        drop->acceptProposedAction();
        raiseDrop(drop, pos);
        return true;
    }
    return false;
}

bool XPText::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *box = nullptr;
    if (watched == m_text1)
        box = m_text1;
    else if (watched == m_text2 || watched == m_text2->viewport())
        box = m_text2;
    else if (m_lines && (watched == m_lines || watched == m_lines->viewport()))
        box = m_lines;
    if (!box)
        return Control::eventFilter(watched, event);
    const bool isViewport = box != m_text1 && watched != box;

    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (isViewport)
            return false;
        return boxKey(box, static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // The multi-line boxes get their mouse through their viewports.
        if (box != m_text1 && !isViewport)
            return false;
        return boxMouse(box, watched, static_cast<QMouseEvent *>(event));
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return boxDrop(watched, event);
    case QEvent::FocusIn:
        // In multi-line mode the focus belongs to Text2.
        if (watched == m_text1 && m_multiLine)
            multiLineBox()->setFocus(static_cast<QFocusEvent *>(event)->reason());
        if (!isViewport)
            drawBorder();
        return false;
    case QEvent::FocusOut:
        if (!isViewport)
            drawBorder();
        return false;
    default:
        return false;
    }
}

void XPText::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_oleDropMode == txOLEDropManual)
        event->acceptProposedAction();
}

void XPText::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_oleDropMode == txOLEDropManual)
        event->acceptProposedAction();
}

void XPText::dropEvent(QDropEvent *event)
{
    if (m_oleDropMode != txOLEDropManual)
        return;
    event->acceptProposedAction();
    raiseDrop(event, event->position());
}

TESSELLINK_REGISTER_CLASS(XPText)

} // namespace tessellink
