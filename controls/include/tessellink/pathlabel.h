// PathLabel: a label for file paths whose leading folders give way to ".." when
// it is too narrow.

#pragma once

#include "tessellink/control.h"

#include <QString>

namespace tessellink {

// A label for file paths: when the caption does not fit, its leading folders
// give way to ".." one at a time, so the file name stays readable. Align 0
// draws left-aligned with word wrapping, any other value right-aligned on
// one line. The caption is always plain text.
class TESSELLINK_EXPORT PathLabel : public Control
{
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(qint32 Align READ Align WRITE setAlign)

public:
    enum : DispId {
        DISPID_Align = 0x68030000,
        DISPID_Caption = 0x68030001,
        DISPID_BackColor = 0x68030002,
    };

    explicit PathLabel(QWidget *parent = nullptr);

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    OleColor BackColor() const { return surfaceColor(); }
    void setBackColor(OleColor colour);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    qint32 Align() const { return m_align; }
    void setAlign(qint32 align);

    void initProperties() override;
    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;

    // Lays out and draws the caption, shortened when it does not fit.
    void DrawPath();
    // The text DrawPath drew last.
    QString shownText() const { return m_shown; }

    // The separator between the parts of a path.
    static constexpr QChar separator() { return QLatin1Char('/'); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_caption;
    qint32 m_align = 0;
    QString m_shown;
};

} // namespace tessellink
