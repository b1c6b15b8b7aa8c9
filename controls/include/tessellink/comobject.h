// ComObject: a control's identity table, its members and events reached by
// dispatch id.

#pragma once

#include "tessellink/error.h"
#include "tessellink/propertybag.h"
#include "tessellink/tessellink.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantList>

#include <vector>

namespace tessellink {

using DispId = qint32;

enum class MemberKind {
    Property, // Q_PROPERTY `name` (read-only when it has no WRITE)
    Method, // Q_INVOKABLE `name`(args...)
    IndexedProperty, // Q_INVOKABLE getter `name`(index...) and setter `setName`(index..., value)
};

// One member of a class's default interface.
struct MemberInfo
{
    DispId dispId;
    const char *name;
    MemberKind kind = MemberKind::Property;
};

// One event of a class's event interface (a Qt signal of the same name).
struct EventInfo
{
    DispId dispId;
    const char *name;
};

// The identity of a library class: the one table per class that keeps its
// class id, interface ids, dispatch ids and property-bag keys.
struct TESSELLINK_EXPORT ClassInfo
{
    const char *className; // "FrameXP"; the ProgID is "Tessellink." + className
    QUuid classId;
    QUuid interfaceId; // default dual interface _X
    QUuid eventInterfaceId; // event interface __X; null when the class has none
    quint32 miscStatus = 0; // OLE miscellaneous status of a control, 0 otherwise
    std::vector<MemberInfo> members;
    std::vector<EventInfo> events;
    std::vector<const char *> bagKeys; // in the order the class saves them

    QString progId() const;
    const MemberInfo *member(DispId id) const;
    const MemberInfo *member(const char *name) const;
    const EventInfo *event(DispId id) const;
    bool hasBagKey(const QString &key) const;
};

// What the host tells a control about itself.
struct Ambient
{
    QString displayName; // the name the host gives the instance ("FrameXP1")
    QFont font; // the host's font
    bool userMode = true; // false while a designer edits the form
};

// Number of library objects alive now (every ComObject counts) plus the
// locks held on class factories; the library may unload when it is 0.
TESSELLINK_EXPORT int liveObjectCount();
TESSELLINK_EXPORT int serverLockCount();

// Base of every creatable class of the library (controls and plain objects):
// keeps the live-object count, the ambient properties and late-bound access
// by dispatch id. Mixed into a QObject subclass, which passes itself in.
class TESSELLINK_EXPORT ComObject
{
public:
    explicit ComObject(QObject *self);
    virtual ~ComObject();
    ComObject(const ComObject &) = delete;
    ComObject &operator=(const ComObject &) = delete;

    virtual const ClassInfo &classInfo() const = 0;
    QObject *qobject() const { return m_self; }

    // Property-bag steps of the host: a new instance, loading and saving
    // design-time properties.
    virtual void initProperties() {}
    virtual void readProperties(const PropertyBag &bag) { Q_UNUSED(bag); }
    virtual void writeProperties(PropertyBag &bag) const { Q_UNUSED(bag); }

    const Ambient &ambient() const { return m_ambient; }
    void setAmbient(const Ambient &ambient) { m_ambient = ambient; }

    // Late-bound access through the class table. An unknown dispatch id, or
    // a member of another kind, raises Error 438; wrong arguments raise 450
    // or 13; errors of the member itself pass through unchanged.
    QVariant propertyGet(DispId id, const QVariantList &index = {});
    void propertyLet(DispId id, const QVariant &value, const QVariantList &index = {});
    QVariant invoke(DispId id, const QVariantList &args = {});

private:
    QObject *m_self;
    Ambient m_ambient;
};

} // namespace tessellink
