// The library's exports with C linkage, its class factories and the
// registration of its classes.

#pragma once

#include "tessellink/comobject.h"
#include "tessellink/tessellink.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <type_traits>

// The library's four exports, with C linkage.
extern "C" {

// Same layout as a COM GUID.
struct tessellink_guid
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

// Result codes of the exports.
#define TL_S_OK 0
#define TL_S_FALSE 1
#define TL_E_NOINTERFACE int32_t(0x80004002u)
#define TL_E_POINTER int32_t(0x80004003u)
#define TL_E_FAIL int32_t(0x80004005u)
#define TL_CLASS_E_CLASSNOTAVAILABLE int32_t(0x80040111u)
#define TL_SELFREG_E_CLASS int32_t(0x80040201u)

// Hands out the class factory (a tessellink::ClassFactory *, one reference
// taken: give it back with release()) of `classId`. `interfaceId` is the
// class-factory interface {00000001-0000-0000-C000-000000000046}, the
// unknown interface {00000000-0000-0000-C000-000000000046}, or null.
TESSELLINK_EXPORT int32_t DllGetClassObject(const tessellink_guid *classId, const tessellink_guid *interfaceId,
                                            void **factory);
// TL_S_OK when no object of the library lives and no factory is held or
// locked, else TL_S_FALSE.
TESSELLINK_EXPORT int32_t DllCanUnloadNow(void);
// Writes every class of the library into the per-user registration file
// (see tessellink::registrationFile()); classes of other libraries in it stay.
TESSELLINK_EXPORT int32_t DllRegisterServer(void);
// Removes the library's classes from that file again.
TESSELLINK_EXPORT int32_t DllUnregisterServer(void);
}

namespace tessellink {

QUuid toQUuid(const tessellink_guid &guid);
tessellink_guid toGuid(const QUuid &uuid);

extern TESSELLINK_EXPORT const QUuid IID_IUnknown;
extern TESSELLINK_EXPORT const QUuid IID_IClassFactory;

using CreateFunction = ComObject *(*)(QObject *parent);

// The factory of one class. Factories live as long as the library; a held
// reference (addRef) or a lock keeps the library from unloading.
class TESSELLINK_EXPORT ClassFactory
{
public:
    ClassFactory(const ClassInfo &info, CreateFunction create);
    ClassFactory(const ClassFactory &) = delete;
    ClassFactory &operator=(const ClassFactory &) = delete;

    const ClassInfo &classInfo() const { return m_info; }
    // A new instance: a control gets `parent` as its parent widget (a
    // non-widget parent gives none), a plain object gets it as QObject parent.
    ComObject *createInstance(QObject *parent) const;

    void addRef();
    void release();
    void lockServer(bool lock);

private:
    const ClassInfo &m_info;
    CreateFunction m_create;
};

// Adds a class to the library; used by TESSELLINK_REGISTER_CLASS. Every class
// needs a class id of its own: a class whose id is already registered is
// refused with a critical message naming both classes, and false returned.
TESSELLINK_EXPORT bool registerClass(const ClassInfo &info, CreateFunction create);
// Every class of the library, in the order registered.
TESSELLINK_EXPORT QList<const ClassInfo *> registeredClasses();

template<typename T>
ComObject *createFor(QObject *parent)
{
    if constexpr (std::is_base_of_v<QWidget, T>)
        return new T(qobject_cast<QWidget *>(parent));
    else
        return new T(parent);
}

// How the host creates an object: through the exported factory of
// `classId`; with a design-time bag the object reads it, without one it
// starts as a new instance (initProperties). nullptr for an unknown class id.
TESSELLINK_EXPORT ComObject *createObject(const QUuid &classId, QObject *parent, const Ambient &ambient = {},
                                          const PropertyBag *designBag = nullptr);

template<typename T>
T *createControl(QObject *parent, const Ambient &ambient = {}, const PropertyBag *designBag = nullptr)
{
    return dynamic_cast<T *>(createObject(T::staticClassInfo().classId, parent, ambient, designBag));
}

// The per-user registration file: $XDG_DATA_HOME/Tessellink/classes.txt
// (XDG_DATA_HOME defaulting to ~/.local/share). One line per class:
// class id, TAB, ProgID, TAB, miscellaneous status (hex), TAB, library path.
TESSELLINK_EXPORT QString registrationFile();

} // namespace tessellink

#define TESSELLINK_REGISTER_CLASS(Class)                                                                               \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool tessellinkRegistered_##Class =                                                         \
        ::tessellink::registerClass(Class::staticClassInfo(), &::tessellink::createFor<Class>);                        \
    }
