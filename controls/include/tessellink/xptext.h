// XPText: the text box (one line or many, editable or read-only) and the lines
// of a long read-only text.

#pragma once

#include <memory>
#include <optional>

#include "tessellink/control.h"
#include "tessellink/dataobject.h"

#include <QFont>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QProxyStyle;

namespace tessellink {

class LinesView;

// The lines of a long read-only text, read when they are drawn, selected or
// copied (see XPText::setLines): a box of many thousand lines holds nothing
// per line.
class TESSELLINK_EXPORT TextLines
{
public:
    virtual ~TextLines() = default;
    virtual qsizetype count() const = 0;
    // Line `index` (below count()) without its line break.
    virtual QString line(qsizetype index) const = 0;
    // The length of the whole text, each line break counted as CR LF (two
    // characters), when it is known without reading every line; -1 otherwise.
    virtual qint64 length() const { return -1; }
};

// The flat text box: a text field inside a one-pixel border in BorderColor,
// with its own colour pair while disabled. It holds two boxes, Text1 (one
// line) and Text2 (several lines, with optional scroll bars), of which the
// one MultiLine chooses is shown; the control keeps their settings in step
// and raises their events as its own.
//
// Line breaks: Text, SelText and the positions of SelStart and SelLength
// count a line break of the multi-line box as CR LF (two characters), and
// MaxLength counts it the same way; a text set with CR LF or LF breaks reads
// back with CR LF.
//
// MaxLength limits what the user types, pastes or drops; a text set from
// code is kept whole.
class TESSELLINK_EXPORT XPText : public Control
{
    Q_OBJECT
    Q_PROPERTY(qint32 OLEDropMode READ OLEDropMode WRITE setOLEDropMode)
    Q_PROPERTY(qint32 ScrollBars READ ScrollBars WRITE setScrollBars)
    Q_PROPERTY(qint16 LineStyle READ LineStyle WRITE setLineStyle)
    Q_PROPERTY(quint32 LineColor READ LineColor WRITE setLineColor)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(quint32 DisabledBorderColor READ DisabledBorderColor WRITE setDisabledBorderColor)
    Q_PROPERTY(quint32 DisabledBackColor READ DisabledBackColor WRITE setDisabledBackColor)
    Q_PROPERTY(qint16 Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(QString PasswordChar READ PasswordChar WRITE setPasswordChar)
    Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
    Q_PROPERTY(qint32 MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE setBorderColor)
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(QString SelText READ SelText WRITE setSelText)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(bool MultiLine READ MultiLine WRITE setMultiLine)

public:
    enum : DispId {
        DISPID_MultiLine = 0x68030000,
        DISPID_BackColor = 0x68030001,
        DISPID_SelText = 0x68030002,
        DISPID_Font = 0x68030003,
        DISPID_Text = 0x68030004,
        DISPID_SelLength = 0x68030005,
        DISPID_SelStart = 0x68030006,
        DISPID_BorderColor = 0x68030007,
        DISPID_MaxLength = 0x68030008,
        DISPID_Locked = 0x68030009,
        DISPID_PasswordChar = 0x6803000A,
        DISPID_Alignment = 0x6803000B,
        DISPID_DisabledBackColor = 0x6803000C,
        DISPID_DisabledBorderColor = 0x6803000D,
        DISPID_Enabled = 0x6803000E,
        DISPID_LineColor = 0x6803000F,
        DISPID_LineStyle = 0x68030010,
        DISPID_ScrollBars = 0x68030011,
        DISPID_OLEDropMode = 0x68030012,
    };

    // Dispatch ids of the events.
    enum : DispId {
        DISPID_Change = 1,
        DISPID_Click = 2,
        DISPID_DblClick = 3,
        DISPID_KeyDown = 4,
        DISPID_KeyPress = 5,
        DISPID_KeyUp = 6,
        DISPID_MouseDown = 7,
        DISPID_MouseMove = 8,
        DISPID_MouseUp = 9,
        DISPID_Resize = 10,
        DISPID_OLEDragDrop = 11,
    };

    enum ScrollBarsEnum : qint32 {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        both = 3,
    };
    Q_ENUM(ScrollBarsEnum)

    enum txOLEDropConstants : qint32 {
        txOLEDropNone = 0,
        txOLEDropManual = 1,
    };
    Q_ENUM(txOLEDropConstants)

    explicit XPText(QWidget *parent = nullptr);
    ~XPText() override;

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    qint32 OLEDropMode() const { return m_oleDropMode; }
    void setOLEDropMode(qint32 mode);
    qint32 ScrollBars() const { return m_scrollBars; }
    void setScrollBars(qint32 bars);
    // Kept and saved; nothing draws with them.
    qint16 LineStyle() const { return m_lineStyle; }
    void setLineStyle(qint16 style) { m_lineStyle = style; }
    OleColor LineColor() const { return m_lineColor; }
    void setLineColor(OleColor colour) { m_lineColor = colour; }
    // Enabled is QWidget's own state (setEnabled, and a disabled parent):
    // the boxes, colours and border follow it.
    bool Enabled() const { return isEnabled(); }
    OleColor DisabledBorderColor() const { return m_disabledBorderColor; }
    void setDisabledBorderColor(OleColor colour);
    OleColor DisabledBackColor() const { return m_disabledBackColor; }
    void setDisabledBackColor(OleColor colour);
    // 0 left, 1 right, 2 centre.
    qint16 Alignment() const;
    void setAlignment(qint16 alignment);
    // The character shown for every character of the one-line box; empty
    // for plain text.
    QString PasswordChar() const { return m_passwordChar; }
    void setPasswordChar(const QString &character);
    bool Locked() const;
    void setLocked(bool value);
    // 0: no limit.
    qint32 MaxLength() const { return m_maxLength; }
    void setMaxLength(qint32 length);
    OleColor BorderColor() const { return m_borderColor; }
    void setBorderColor(OleColor colour);
    // Caret position and selection length of both boxes; set only (the
    // host cannot read them back through the interface).
    Q_INVOKABLE void setSelStart(qint32 start);
    Q_INVOKABLE void setSelLength(qint32 length);
    QString Text() const;
    void setText(const QString &text);
    // Adds `text` at the end of a multi-line box's text, as setText(Text() +
    // text) would, at a cost that depends on the added text only: a log that
    // grows line by line costs time in proportion to its length. Raises
    // Change. A locked multi-line box keeps what it shows as lines from then
    // on (see setLines; the lines set before stay and the text is added
    // after them), so that only the lines in sight are ever laid out; an
    // editable one adds the text to its document. A one-line box takes the
    // whole text.
    void appendText(const QString &text);
    // A multi-line box's text given as lines, joined by CR LF, for a long
    // text the box only shows: it is drawn from the lines as they come into
    // sight and never held as one text. Text, SelText and the selection
    // read it as if it had been set with setText; the next setText replaces
    // it. Raises Change.
    void setLines(std::shared_ptr<const TextLines> lines);
    // The box of lines while it is shown, else null.
    LinesView *linesBox() const;
    // Font is QWidget's font (setFont, or one taken from the parent); the
    // boxes take it from the control.
    QFont Font() const { return font(); }
    QString SelText() const;
    void setSelText(const QString &text);
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor colour);
    bool MultiLine() const { return m_multiLine; }
    void setMultiLine(bool value);

    void initProperties() override;
    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;

    // The two boxes.
    QLineEdit *text1() const { return m_text1; }
    QPlainTextEdit *text2() const { return m_text2; }
    // Selection of the box shown, counted as Text counts.
    qint32 selectionStart() const;
    qint32 selectionLength() const;

    // Colours, layout, Resize event and border; runs on every resize and
    // after each colour, Enabled and MultiLine change.
    void resizeHandling();
    void ApplyScrollBars();

signals:
    void Change();
    void Click();
    void DblClick();
    void KeyDown(qint16 &KeyCode, qint16 &Shift);
    // A handler that sets KeyAscii to 0 cancels the character; another
    // value types that character instead.
    void KeyPress(qint16 &KeyAscii);
    void KeyUp(qint16 &KeyCode, qint16 &Shift);
    // X and Y in twips, in the coordinates of the box.
    void MouseDown(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseMove(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseUp(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void Resize();
    // Only with OLEDropMode txOLEDropManual.
    void OLEDragDrop(tessellink::DataObject *Data, qint32 &Effect, qint16 &Button, qint16 &Shift, float &X, float &Y);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *shownBox() const;
    void drawBorder();
    bool boxKey(QWidget *box, QKeyEvent *event);
    bool boxMouse(QWidget *box, QObject *watched, QMouseEvent *event);
    bool boxDrop(QObject *watched, QEvent *event);
    void raiseDrop(QDropEvent *event, const QPointF &pos);
    void text2Changed();
    void text2ContentsChange(int position, int removed, int added);
    // The one-line box's text: set from code, handed over when deferred,
    // and as the control keeps it (the deferred one first).
    void setText1(const QString &text);
    void syncText1();
    QString text1Text() const;
    int text1Height() const;

    QLineEdit *m_text1;
    QPlainTextEdit *m_text2;
    // Made when the first lines are set; shown instead of Text2 while the
    // control holds lines.
    LinesView *m_lines = nullptr;
    bool m_showingLines = false;
    // The box of several lines that is in use: Text2 or the box of lines.
    QWidget *multiLineBox() const;
    QString linesText() const;
    // Shows `lines` in the box of lines, without a Change.
    void showLines(std::shared_ptr<const TextLines> lines);
    void dropLines();
    // The lines appendText adds to while they are shown, and the length of
    // the lines' text as Text counts it (-1 until it is needed).
    std::shared_ptr<class AppendedLines> m_appended;
    mutable qint64 m_linesHostLength = -1;
    qint64 linesHostLength() const;
    // The one-line box's text is that of the lines (handed over as the
    // deferred text when needed).
    bool m_text1FromLines = false;
    QProxyStyle *m_passwordStyle = nullptr;
    class LengthValidator *m_validator;

    bool m_multiLine = false;
    OleColor m_disabledBorderColor = 0x00BAC7C9;
    OleColor m_disabledBackColor = 0x00FFFFFF;
    OleColor m_borderColor = 0;
    // White, not black: a new box is readable before its colours are set.
    OleColor m_backColor = 0x00FFFFFF;
    OleColor m_lineColor = 0;
    qint16 m_lineStyle = 0;
    qint32 m_scrollBars = None;
    qint32 m_oleDropMode = txOLEDropNone;
    qint32 m_maxLength = 0;
    QString m_passwordChar;

    // The text set while the multi-line box is in use, for the one-line box:
    // it reaches that box when the control is switched to one line (see
    // setText).
    std::optional<QString> m_text1Deferred;
    bool m_syncingText1 = false; // handing it over is no change
    // The one-line box's text is the multi-line box's (after appendText):
    // copied only when it is needed.
    bool m_text1FromBox = false;
    // Text2 at its last Change, by length, length with CR LF and hash: a
    // copy of a long text would cost as much as the box holds.
    struct Fingerprint
    {
        qsizetype size = 0;
        int hostLength = 0;
        size_t hash = 0;
        friend bool operator==(const Fingerprint &, const Fingerprint &) = default;
    };
    static Fingerprint fingerprintOf(const QString &boxText);
    Fingerprint m_text2Last;
    // While a text is set from code: its fingerprint, so that the change it
    // makes needs no copy of the box's text.
    std::optional<Fingerprint> m_settingFingerprint;
    bool m_settingText = false; // a text set from code: no length limit
    bool m_trimming = false;
    bool m_reading = false; // readProperties lays the control out once, at its end
    int m_changePos = 0;
    int m_changeAdded = 0;
    int m_changeRemoved = 0;
    bool m_forwardingKey = false;
    bool m_afterDoubleClick = false;
};

} // namespace tessellink
