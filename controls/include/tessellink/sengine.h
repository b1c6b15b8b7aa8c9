// SEngine: the theming engine of a form, which gives its combo boxes a flat
// skin.

#pragma once

#include "tessellink/comobject.h"
#include "tessellink/tessellink.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QWidget>

namespace tessellink {

class cWinXPCEngine;

// The theming engine of a host form, invisible at run time; its parent is
// the form. InitSubClassing gives every combo box of the form (found at any
// depth) a flat skin: a one-pixel grey border with a white ring inside and a
// drop-down button that follows hover, press and the open list.
// EndWinXPCSubClassing gives the combo boxes their own look back.
class TESSELLINK_EXPORT SEngine : public QObject, public ComObject
{
    Q_OBJECT
    Q_PROPERTY(bool EngineStarted READ EngineStarted WRITE setEngineStarted)

public:
    enum : DispId {
        DISPID_EngineStarted = 0x68030000,
        DISPID_InitSubClassing = 0x60030003,
        DISPID_EndWinXPCSubClassing = 0x60030004,
    };

    explicit SEngine(QObject *parent = nullptr);
    ~SEngine() override;

    static const ClassInfo &staticClassInfo();
    const ClassInfo &classInfo() const override { return staticClassInfo(); }

    // Themes the form's combo boxes. A combo box that already has an engine
    // gets no second one. Never raises.
    Q_INVOKABLE void InitSubClassing();
    // Removes every engine; nothing happens while EngineStarted is false.
    Q_INVOKABLE void EndWinXPCSubClassing();

    bool EngineStarted() const { return m_engineStarted; }
    // Only stores the value; it starts or stops nothing.
    void setEngineStarted(bool value);

    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;

    // The engines, in the order created.
    const QList<cWinXPCEngine *> &engines() const { return m_engines; }
    // The skin of the drop-down button: four 15 x 17 frames side by side
    // (normal, hot, pressed, disabled).
    static const QImage &comboSkin();

signals:
    void propertyChanged(const QString &name);

private:
    QList<cWinXPCEngine *> m_engines;
    bool m_engineStarted = false;
};

} // namespace tessellink
