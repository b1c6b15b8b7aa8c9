// The library's exports, its class factories, the class table and the
// registration file.

#include "tessellink/classfactory.h"

#include "controls/themed/liveobjects.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <dlfcn.h>

#include <memory>
#include <vector>

namespace tessellink {

// Only these two interface ids pass the check in DllGetClassObject; a caller asking for any other
// interface gets TL_E_NOINTERFACE.
const QUuid IID_IUnknown(QStringLiteral("{00000000-0000-0000-C000-000000000046}"));
const QUuid IID_IClassFactory(QStringLiteral("{00000001-0000-0000-C000-000000000046}"));

// Copies field by field, the inverse of toGuid, so that a raw id from a caller can be compared
// with the QUuid class ids in the table.
QUuid toQUuid(const tessellink_guid &g)
{
    return QUuid(g.data1, g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5],
                 g.data4[6], g.data4[7]);
}

tessellink_guid toGuid(const QUuid &u)
{
    tessellink_guid g;
    g.data1 = u.data1;
    g.data2 = u.data2;
    g.data3 = u.data3;
    for (int i = 0; i < 8; ++i)
        g.data4[i] = u.data4[i];
    return g;
}

namespace {

// The table is a function-local static, created on first use and filled by registerClass in call
// order, and that order is also the order of this library's lines in the registration file. It
// owns each factory through unique_ptr, so the raw pointers handed out by DllGetClassObject and
// registeredClasses stay valid while the table exists.
std::vector<std::unique_ptr<ClassFactory>> &factories()
{
    static std::vector<std::unique_ptr<ClassFactory>> list;
    return list;
}

// Linear search that returns the first match, or null when no class has the id; registerClass
// refuses duplicates, so there is at most one match.
ClassFactory *factoryFor(const QUuid &classId)
{
    for (const auto &factory : factories()) {
        if (factory->classInfo().classId == classId)
            return factory.get();
    }
    return nullptr;
}

// dladdr on the address of an exported function of this library yields the file of the shared
// object that holds it. If dladdr fails, the path is empty and the registration lines get an empty
// last field.
QString libraryPath()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&DllRegisterServer), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    return QString();
}

// Lines of the registration file that belong to no class of this library.
bool foreignLines(QStringList &lines)
{
    // A missing file is success with nothing added, so a first registration starts from an empty
    // list.
    QFile file(registrationFile());
    if (!file.exists())
        return true;
    // An existing file that cannot be read is failure, and the callers then return before writing,
    // so the lines of other libraries are not overwritten.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The class id is the first tab-separated field. A line whose id is not a class of this
        // library, including one that does not parse, is kept, while this library's own lines are
        // dropped so that registering again replaces them rather than adding duplicates.
        const QString id = line.section(QLatin1Char('\t'), 0, 0).trimmed();
        if (!factoryFor(QUuid::fromString(id)))
            lines.append(line.trimmed());
    }
    return true;
}

bool writeLines(const QStringList &lines)
{
    const QString path = registrationFile();
    // With no lines left the file is removed; a file that is already absent counts as success.
    if (lines.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    sw::platform::SaveFile file(path);
    const QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    // Success needs the open, a write of every byte and the commit; any shortfall returns false.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

ClassFactory::ClassFactory(const ClassInfo &info, CreateFunction create)
    : m_info(info)
    , m_create(create)
{
}

ComObject *ClassFactory::createInstance(QObject *parent) const
{
    return m_create(parent);
}

// Factories keep no count of their own: addRef and release move the shared server lock count that
// DllCanUnloadNow reads, so a factory handed out holds the library loaded until it is released.
void ClassFactory::addRef()
{
    lockServerCount(true);
}

void ClassFactory::release()
{
    lockServerCount(false);
}

void ClassFactory::lockServer(bool lock)
{
    lockServerCount(lock);
}

bool registerClass(const ClassInfo &info, CreateFunction create)
{
    if (const ClassFactory *taken = factoryFor(info.classId)) {
        // Two classes with one class id: the host could create only one of
        // them, so the second is refused, and said so at once.
        qCritical("Tessellink: class %s is not registered: its class id %s is already taken by class %s",
                  info.className, qPrintable(info.classId.toString()), taken->classInfo().className);
        return false;
    }
    // Appended only after the duplicate check, so each class id appears at most once in the table.
    factories().push_back(std::make_unique<ClassFactory>(info, create));
    return true;
}

QList<const ClassInfo *> registeredClasses()
{
    QList<const ClassInfo *> result;
    for (const auto &factory : factories())
        result.append(&factory->classInfo());
    return result;
}

// Goes through the exported entry point as a host would, with a null interface id, which skips the
// interface check. The release right after createInstance balances the addRef in
// DllGetClassObject. Ambient values are set before the properties, which come either from the
// design bag or from the defaults.
ComObject *createObject(const QUuid &classId, QObject *parent, const Ambient &ambient, const PropertyBag *designBag)
{
    const tessellink_guid id = toGuid(classId);
    void *handle = nullptr;
    if (DllGetClassObject(&id, nullptr, &handle) != TL_S_OK || !handle)
        return nullptr;
    auto *factory = static_cast<ClassFactory *>(handle);
    ComObject *object = factory->createInstance(parent);
    factory->release();
    if (!object)
        return nullptr;
    object->setAmbient(ambient);
    if (designBag)
        object->readProperties(*designBag);
    else
        object->initProperties();
    return object;
}

QString registrationFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Tessellink/classes.txt");
}

} // namespace tessellink

using namespace tessellink;

extern "C" {

// The out pointer is cleared before the class id is checked, so on any later failure the caller
// sees null rather than a stale value. A null interface id is accepted.
int32_t DllGetClassObject(const tessellink_guid *classId, const tessellink_guid *interfaceId, void **factory)
{
    if (!factory)
        return TL_E_POINTER;
    *factory = nullptr;
    if (!classId)
        return TL_E_POINTER;
    if (interfaceId) {
        const QUuid iid = toQUuid(*interfaceId);
        if (iid != IID_IClassFactory && iid != IID_IUnknown)
            return TL_E_NOINTERFACE;
    }
    ClassFactory *found = factoryFor(toQUuid(*classId));
    if (!found)
        return TL_CLASS_E_CLASSNOTAVAILABLE;
    found->addRef();
    *factory = found;
    return TL_S_OK;
}

int32_t DllCanUnloadNow(void)
{
    // Unloading is allowed only when no ComObject is alive and every addRef or lockServer(true)
    // has been balanced.
    return (liveObjectCount() == 0 && serverLockCount() == 0) ? TL_S_OK : TL_S_FALSE;
}

int32_t DllRegisterServer(void)
{
    QStringList lines;
    if (!foreignLines(lines))
        return TL_SELFREG_E_CLASS;
    const QString library = libraryPath();
    for (const auto &factory : factories()) {
        const ClassInfo &info = factory->classInfo();
        // One tab-separated line per class: the upper-case braced class id, the prog id,
        // miscStatus in lower-case hex, and the library path; for example, a miscStatus of 255 is
        // written as 0xff.
        lines.append(QStringLiteral("%1\t%2\t0x%3\t%4")
                         .arg(info.classId.toString(QUuid::WithBraces).toUpper(), info.progId())
                         .arg(info.miscStatus, 0, 16)
                         .arg(library));
    }
    return writeLines(lines) ? TL_S_OK : TL_SELFREG_E_CLASS;
}

// Writes back only the foreign lines, so this library's classes disappear, and the file itself is
// removed when no other lines remain.
int32_t DllUnregisterServer(void)
{
    QStringList lines;
    if (!foreignLines(lines))
        return TL_SELFREG_E_CLASS;
    return writeLines(lines) ? TL_S_OK : TL_SELFREG_E_CLASS;
}

} // extern "C"
