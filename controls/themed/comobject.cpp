// ComObject: members and events by dispatch id, the count of live objects.

#include "tessellink/comobject.h"

#include "controls/themed/liveobjects.h"

#include <QMetaMethod>
#include <QMetaProperty>

#include <atomic>
#include <cstring>

namespace tessellink {

namespace {
// Atomic, so that increments and decrements from different threads are not lost; neither counter
// is kept from going below zero.
std::atomic<int> g_liveObjects{0};
std::atomic<int> g_serverLocks{0};
} // namespace

int liveObjectCount()
{
    return g_liveObjects.load();
}

int serverLockCount()
{
    return g_serverLocks.load();
}

void lockServerCount(bool lock)
{
    if (lock)
        ++g_serverLocks;
    else
        --g_serverLocks;
}

// The prefix is fixed, so a class named Grid gets the prog id Tessellink.Grid.
QString ClassInfo::progId() const
{
    return QStringLiteral("Tessellink.") + QLatin1String(className);
}

// Linear search that returns the first member with the id, or null.
const MemberInfo *ClassInfo::member(DispId id) const
{
    for (const MemberInfo &m : members) {
        if (m.dispId == id)
            return &m;
    }
    return nullptr;
}

// Exact, case-sensitive comparison with strcmp, so name must not be null.
const MemberInfo *ClassInfo::member(const char *name) const
{
    for (const MemberInfo &m : members) {
        if (std::strcmp(m.name, name) == 0)
            return &m;
    }
    return nullptr;
}

const EventInfo *ClassInfo::event(DispId id) const
{
    for (const EventInfo &e : events) {
        if (e.dispId == id)
            return &e;
    }
    return nullptr;
}

// Case-sensitive comparison with every key of the class.
bool ClassInfo::hasBagKey(const QString &key) const
{
    for (const char *k : bagKeys) {
        if (key == QLatin1String(k))
            return true;
    }
    return false;
}

// Each construction is paired with the decrement in the destructor, and DllCanUnloadNow refuses to
// unload while the count is not zero.
ComObject::ComObject(QObject *self)
    : m_self(self)
{
    ++g_liveObjects;
}

ComObject::~ComObject()
{
    --g_liveObjects;
}

namespace {

// The id is printed as eight zero-padded hex digits, so id 5 reads 0x00000005.
[[noreturn]] void notSupported(DispId id)
{
    throw Error(ErrNotSupported,
                QStringLiteral("no member with dispatch id 0x%1").arg(quint32(id), 8, 16, QLatin1Char('0')));
}

// An unknown id and a member of another kind are both reported as not supported.
const MemberInfo &memberOf(const ComObject &object, DispId id, MemberKind kind)
{
    const MemberInfo *member = object.classInfo().member(id);
    if (!member || member->kind != kind)
        notSupported(id);
    return *member;
}

// The member's name must also be a Qt property of the object; a class-table member with no such
// property is reported as not supported.
QMetaProperty metaProperty(const QObject *object, const char *name, DispId id)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index < 0)
        notSupported(id);
    return meta->property(index);
}

// Calls the invokable `name` of `object` with `args`, converted to its
// parameter types.
QVariant callMethod(QObject *object, const QByteArray &name, const QVariantList &args, DispId id)
{
    const QMetaObject *meta = object->metaObject();
    QMetaMethod method;
    bool nameFound = false;
    // Takes the first non-signal method whose name and parameter count both match; overloads are
    // told apart only by count, never by type. nameFound separates a wrong argument count from a
    // missing method.
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod candidate = meta->method(i);
        if (candidate.name() != name || candidate.methodType() == QMetaMethod::Signal)
            continue;
        nameFound = true;
        if (candidate.parameterCount() == args.size()) {
            method = candidate;
            break;
        }
    }
    if (!method.isValid()) {
        if (nameFound)
            throw Error(ErrWrongArgumentCount, QString::fromLatin1(name));
        notSupported(id);
    }
    // QMetaMethod::invoke takes at most ten generic arguments.
    if (args.size() > 10)
        throw Error(ErrWrongArgumentCount, QString::fromLatin1(name));

    QVariantList converted;
    converted.reserve(args.size());
    for (int i = 0; i < args.size(); ++i) {
        QVariant value = args.at(i);
        const QMetaType type = method.parameterMetaType(i);
        // A QVariant parameter takes the argument as it is; any other type must either match or
        // convert, or the call fails with a type mismatch.
        if (type.id() != QMetaType::QVariant && value.metaType() != type && !value.convert(type))
            throw Error(ErrTypeMismatch, QString::fromLatin1(name));
        converted.append(value);
    }
    // Each argument points into converted, which must outlive the invoke below; slots beyond the
    // argument count stay empty.
    QGenericArgument a[10];
    for (int i = 0; i < converted.size(); ++i) {
        const QMetaType type = method.parameterMetaType(i);
        if (type.id() == QMetaType::QVariant)
            a[i] = QGenericArgument("QVariant", &converted[i]);
        else
            a[i] = QGenericArgument(type.name(), converted[i].constData());
    }

    const QMetaType returnType = method.returnMetaType();
    QVariant result;
    bool ok;
    // The result is built with the method's return type so that invoke can write into its storage;
    // a void method gives an invalid QVariant.
    if (returnType.isValid() && returnType.id() != QMetaType::Void) {
        result = QVariant(returnType);
        ok = method.invoke(object, Qt::DirectConnection, QGenericReturnArgument(returnType.name(), result.data()), a[0],
                           a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    } else {
        ok = method.invoke(object, Qt::DirectConnection, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    }
    if (!ok)
        throw Error(ErrInvalidCall, QString::fromLatin1(name));
    return result;
}

QByteArray setterName(const char *name)
{
    QByteArray setter(name);
    // Upper-cases the first letter and prefixes set, so cell becomes setCell.
    setter[0] = char(QChar::toUpper(uint(uchar(setter[0]))));
    return "set" + setter;
}

} // namespace

QVariant ComObject::propertyGet(DispId id, const QVariantList &index)
{
    const MemberInfo *member = classInfo().member(id);
    if (!member)
        notSupported(id);
    // An indexed property is read by calling the method of the member's own name with the index
    // values as its arguments.
    if (member->kind == MemberKind::IndexedProperty)
        return callMethod(m_self, member->name, index, id);
    if (member->kind != MemberKind::Property)
        notSupported(id);
    // A plain property takes no index.
    if (!index.isEmpty())
        throw Error(ErrWrongArgumentCount, QLatin1String(member->name));
    const QMetaProperty property = metaProperty(m_self, member->name, id);
    if (!property.isReadable())
        notSupported(id);
    return property.read(m_self);
}

void ComObject::propertyLet(DispId id, const QVariant &value, const QVariantList &index)
{
    const MemberInfo *member = classInfo().member(id);
    if (!member)
        notSupported(id);
    if (member->kind == MemberKind::IndexedProperty) {
        // The index values come first and the new value last, so Cell(2, 3) = x calls setCell(2,
        // 3, x).
        QVariantList args = index;
        args.append(value);
        callMethod(m_self, setterName(member->name), args, id);
        return;
    }
    if (member->kind != MemberKind::Property)
        notSupported(id);
    if (!index.isEmpty())
        throw Error(ErrWrongArgumentCount, QLatin1String(member->name));
    const QMetaProperty property = metaProperty(m_self, member->name, id);
    if (!property.isWritable())
        notSupported(id);
    // The value is converted to the property's type before the write, and a failed conversion is a
    // type mismatch.
    QVariant converted = value;
    if (converted.metaType() != property.metaType() && !converted.convert(property.metaType()))
        throw Error(ErrTypeMismatch, QLatin1String(member->name));
    if (!property.write(m_self, converted))
        throw Error(ErrInvalidCall, QLatin1String(member->name));
}

QVariant ComObject::invoke(DispId id, const QVariantList &args)
{
    // Only members of the Method kind can be invoked this way; properties go through propertyGet
    // and propertyLet.
    const MemberInfo &member = memberOf(*this, id, MemberKind::Method);
    return callMethod(m_self, member.name, args, id);
}

} // namespace tessellink
