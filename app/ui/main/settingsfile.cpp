// The main window's settings file "settings.dat".

#include "app/ui/main/settingsfile.h"
#include "app/core/programstate.h"

#include "app/core/globals.h"
#include "app/core/listfiles.h"
#include "platform/savefile.h"

#include <QDataStream>
#include <QtEndian>
#include <QFile>
#include <QIODevice>

namespace {

// "SWST": a settings file, then the layout version.
constexpr quint32 fileMagic = 0x53575354;
// deserializeBag accepts exactly this version, so a file of any other version reads as Unreadable
// and the settings fall back to their defaults.
constexpr quint16 fileVersion = 1;
// Far more than a settings file of fifteen values: the sign of a damaged file.
constexpr qint64 maxFileBytes = 1 << 20;
// The longest key, and the longest text value (a folder path), in bytes.
constexpr quint32 maxKeyBytes = 64;
// 256 KiB is 131072 UTF-16 characters; readText checks this bound before it allocates anything.
constexpr quint32 maxTextBytes = 256 * 1024;

// The keys of the file, each with the one type it is stored in.
struct StoredKey
{
    // Compared with the file's key as Latin-1, exactly and case-sensitively.
    const char *key;
    // The QVariant type id that the stream writes before the value and that readValue insists on.
    QMetaType::Type type;
};

// A key missing here makes deserializeBag refuse the whole file as soon as that key appears, so a
// new MainSettings field needs its entry here with the type its member has.
constexpr StoredKey storedKeys[] = {
    {"chkNewFiles", QMetaType::Int},     {"chkDeletedFiles", QMetaType::Int}, {"chkSubFolders", QMetaType::Int},
    {"chkHidden", QMetaType::Int},       {"chkWindowsStart", QMetaType::Int}, {"chkTraySymbol", QMetaType::Int},
    {"chkCPU", QMetaType::Int},          {"chkNoMessage", QMetaType::Int},    {"chkReport", QMetaType::Int},
    {"cboDays", QMetaType::Short},       {"SaveTasks", QMetaType::QString},   {"StandardTask", QMetaType::QString},
    {"chkCustomFolder", QMetaType::Int}, {"chkCustomOutput", QMetaType::Int}, {"detailsVisible", QMetaType::Bool},
};
// Far more entries than any settings file holds (a key stored twice reads
// as its first entry): the sign of a damaged file.
constexpr quint32 maxEntries = 1000;

// An unknown key gives nullptr, which makes the whole file unreadable rather than skipping the
// entry.
const StoredKey *storedKey(const QString &key)
{
    for (const StoredKey &stored : storedKeys) {
        if (key == QLatin1String(stored.key))
            return &stored;
    }
    return nullptr;
}

// A text as the stream writes it (its length in bytes, then UTF-16), its
// length checked against `maxBytes` and what is left before anything is read.
std::optional<QString> readText(QDataStream &in, quint32 maxBytes)
{
    quint32 length = 0;
    in >> length;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    // 0xFFFFFFFF is how QDataStream writes a null QString; it yields a null string, which as a key
    // matches no stored key.
    if (length == 0xFFFFFFFF)
        return QString();
    const qint64 left = in.device()->bytesAvailable();
    // An odd length cannot hold whole UTF-16 units, and a claimed length larger than what is left
    // is refused before allocating, e.g. 200000 bytes claimed with 10 bytes left.
    if (length > maxBytes || length % 2 != 0 || qint64(length) > left)
        return std::nullopt;
    QByteArray raw(length, Qt::Uninitialized);
    if (in.readRawData(raw.data(), int(length)) != int(length))
        return std::nullopt;
    QString text(length / 2, Qt::Uninitialized);
    // Each two bytes form one character, high byte first, so a length of 8 gives 4 characters.
    for (quint32 i = 0; i < length / 2; ++i)
        text[i] = QChar(qFromBigEndian<quint16>(raw.constData() + 2 * i));
    return text;
}

// A value as the stream writes a QVariant (its type, a null flag, the value),
// taken only when it is of `type`.
std::optional<QVariant> readValue(QDataStream &in, QMetaType::Type type)
{
    quint32 storedType = 0;
    qint8 null = 0;
    in >> storedType >> null;
    // The type in the file must match the key's own type, e.g. chkNewFiles stored as a string is
    // refused, and a null variant is refused as well.
    if (in.status() != QDataStream::Ok || storedType != quint32(type) || null != 0)
        return std::nullopt;
    switch (type) {
    case QMetaType::Int: {
        qint32 number = 0;
        in >> number;
        return in.status() == QDataStream::Ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    // fromValue keeps the variant's type as Short; the plain QVariant constructor would promote
    // the qint16 to int, and typedValue<qint16> would then see another type and return the
    // default.
    case QMetaType::Short: {
        qint16 number = 0;
        in >> number;
        return in.status() == QDataStream::Ok ? std::optional<QVariant>(QVariant::fromValue(number)) : std::nullopt;
    }
    // A bool takes one byte; any value other than 0 or 1 marks the file as damaged.
    case QMetaType::Bool: {
        qint8 flag = 0;
        in >> flag;
        if (in.status() != QDataStream::Ok || (flag != 0 && flag != 1))
            return std::nullopt;
        return QVariant(flag == 1);
    }
    case QMetaType::QString: {
        const std::optional<QString> text = readText(in, maxTextBytes);
        return text ? std::optional<QVariant>(QVariant(*text)) : std::nullopt;
    }
    // None of the types in storedKeys reaches this branch; any other type is refused.
    default:
        return std::nullopt;
    }
}


// A bag's entry of exactly this type; the default otherwise.
template<typename T>
T typedValue(const tessellink::PropertyBag &bag, const QString &key, const T &defaultValue)
{
    // With a key stored twice, the first entry decides, whatever the later ones hold.
    for (const auto &entry : bag.entries()) {
        if (entry.first != key)
            continue;
        // There is no conversion: an Int stored where qint16 is expected gives the default.
        if (entry.second.typeId() != QMetaType::fromType<T>().id())
            return defaultValue;
        return entry.second.value<T>();
    }
    return defaultValue;
}

// A check box value: 0 or 1 of the stored type; the default otherwise.
qint32 checkValue(const tessellink::PropertyBag &bag, const QString &key, qint32 defaultValue)
{
    const qint32 number = typedValue<qint32>(bag, key, defaultValue);
    // E.g. a stored 2 falls back to the default, as does an entry of another type.
    return number == 0 || number == 1 ? number : defaultValue;
}

} // namespace

MainSettings defaultSettings(const QString &defaultTasks)
{
    MainSettings settings;
    // Only the tasks folder has a default that is not fixed, so callers pass it in every time.
    settings.SaveTasks = defaultTasks;
    return settings;
}

tessellink::PropertyBag settingsToBag(const MainSettings &s, const QString &defaultTasks)
{
    // The defaults come from the same defaultTasks, so the tasks folder is stored only when it
    // differs from that folder.
    const MainSettings d = defaultSettings(defaultTasks);
    tessellink::PropertyBag bag;
    // The order of these calls is the order of the entries in the file.
    bag.write(QStringLiteral("chkNewFiles"), s.chkNewFiles, d.chkNewFiles);
    bag.write(QStringLiteral("chkDeletedFiles"), s.chkDeletedFiles, d.chkDeletedFiles);
    bag.write(QStringLiteral("chkSubFolders"), s.chkSubFolders, d.chkSubFolders);
    bag.write(QStringLiteral("chkHidden"), s.chkHidden, d.chkHidden);
    bag.write(QStringLiteral("chkWindowsStart"), s.chkWindowsStart, d.chkWindowsStart);
    bag.write(QStringLiteral("chkTraySymbol"), s.chkTraySymbol, d.chkTraySymbol);
    bag.write(QStringLiteral("chkCPU"), s.chkCPU, d.chkCPU);
    bag.write(QStringLiteral("chkNoMessage"), s.chkNoMessage, d.chkNoMessage);
    bag.write(QStringLiteral("chkReport"), s.chkReport, d.chkReport);
    bag.write(QStringLiteral("cboDays"), s.cboDays, d.cboDays);
    bag.write(QStringLiteral("SaveTasks"), s.SaveTasks, d.SaveTasks);
    bag.write(QStringLiteral("StandardTask"), s.StandardTask, d.StandardTask);
    bag.write(QStringLiteral("chkCustomFolder"), s.chkCustomFolder, d.chkCustomFolder);
    bag.write(QStringLiteral("chkCustomOutput"), s.chkCustomOutput, d.chkCustomOutput);
    bag.write(QStringLiteral("detailsVisible"), s.detailsVisible, d.detailsVisible);
    return bag;
}

MainSettings settingsFromBag(const tessellink::PropertyBag &bag, const QString &defaultTasks)
{
    // Starting from the defaults means any key the bag lacks keeps its default.
    MainSettings s = defaultSettings(defaultTasks);
    s.chkNewFiles = checkValue(bag, QStringLiteral("chkNewFiles"), s.chkNewFiles);
    s.chkDeletedFiles = checkValue(bag, QStringLiteral("chkDeletedFiles"), s.chkDeletedFiles);
    s.chkSubFolders = checkValue(bag, QStringLiteral("chkSubFolders"), s.chkSubFolders);
    s.chkHidden = checkValue(bag, QStringLiteral("chkHidden"), s.chkHidden);
    s.chkWindowsStart = checkValue(bag, QStringLiteral("chkWindowsStart"), s.chkWindowsStart);
    s.chkTraySymbol = checkValue(bag, QStringLiteral("chkTraySymbol"), s.chkTraySymbol);
    s.chkCPU = checkValue(bag, QStringLiteral("chkCPU"), s.chkCPU);
    s.chkNoMessage = checkValue(bag, QStringLiteral("chkNoMessage"), s.chkNoMessage);
    s.chkReport = checkValue(bag, QStringLiteral("chkReport"), s.chkReport);
    const qint16 days = typedValue<qint16>(bag, QStringLiteral("cboDays"), s.cboDays);
    // The index 0..89 becomes 1..90 days in reportAgeFilterOf; e.g. a stored 90 falls back to 29,
    // i.e. 30 days.
    s.cboDays = days >= 0 && days <= 89 ? days : s.cboDays;
    // Texts get no range check: any string, including an empty one, is taken.
    s.SaveTasks = typedValue<QString>(bag, QStringLiteral("SaveTasks"), s.SaveTasks);
    s.StandardTask = typedValue<QString>(bag, QStringLiteral("StandardTask"), s.StandardTask);
    s.chkCustomFolder = checkValue(bag, QStringLiteral("chkCustomFolder"), s.chkCustomFolder);
    s.chkCustomOutput = checkValue(bag, QStringLiteral("chkCustomOutput"), s.chkCustomOutput);
    s.detailsVisible = typedValue<bool>(bag, QStringLiteral("detailsVisible"), s.detailsVisible);
    return s;
}

QByteArray serializeBag(const tessellink::PropertyBag &bag)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version is pinned on both the writing and the reading side, so the bytes do not
    // depend on the Qt version's default.
    out.setVersion(QDataStream::Qt_6_4);
    out << fileMagic << fileVersion << quint32(bag.entries().size());
    for (const auto &entry : bag.entries())
        out << entry.first << entry.second;
    return bytes;
}

std::optional<tessellink::PropertyBag> deserializeBag(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint16 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    // All three header fields must match, and a count above maxEntries is refused before any entry
    // is read.
    if (in.status() != QDataStream::Ok || magic != fileMagic || version != fileVersion || count > maxEntries)
        return std::nullopt;
    tessellink::PropertyBag bag;
    for (quint32 i = 0; i < count; ++i) {
        // Each key with the one type it is written in: a value is read only
        // as that type, never as whatever the file claims.
        const std::optional<QString> key = readText(in, maxKeyBytes);
        const StoredKey *stored = key ? storedKey(*key) : nullptr;
        if (!stored)
            return std::nullopt;
        std::optional<QVariant> value = readValue(in, stored->type);
        if (!value)
            return std::nullopt;
        // Duplicates are appended as they come; settingsFromBag later takes the first of them.
        bag.append(*key, *value);
    }
    // Bytes left after the counted entries also make the data no settings file.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return bag;
}

QString settingsFile()
{
    return programState().settings.dataFolder() + QStringLiteral("/settings.dat");
}

SettingsRead readSettingsFile(const QString &path, const QString &defaultTasks, MainSettings &settings,
                              QByteArray *bytes)
{
    // The defaults are set first, so every early return leaves `settings` at its defaults.
    settings = defaultSettings(defaultTasks);
    if (bytes)
        bytes->clear();
    // Read only as the user's own regular file, never through a link.
    QByteArray read;
    switch (readOwnFile(path, read)) {
    case OwnFileRead::Missing:
        return SettingsRead::Missing;
    case OwnFileRead::Refused:
        return SettingsRead::Unreadable;
    case OwnFileRead::Read:
        break;
    }
    // A file larger than maxFileBytes is refused before it is parsed.
    if (read.size() > maxFileBytes)
        return SettingsRead::Unreadable;
    const auto bag = deserializeBag(read);
    if (!bag)
        return SettingsRead::Unreadable;
    settings = settingsFromBag(*bag, defaultTasks);
    // `bytes` is filled only for a file that parsed, so a caller can compare it with
    // settingsFileBytes to see whether the file needs rewriting.
    if (bytes)
        *bytes = read;
    return SettingsRead::Read;
}

ReportAgeFilter reportAgeFilterOf(const MainSettings &settings)
{
    // chkReport must be exactly 1 to enable the filter; the +1 turns the list index into days, so
    // 29 becomes 30.
    return ReportAgeFilter{settings.chkReport == 1, settings.cboDays + 1};
}

QByteArray settingsFileBytes(const MainSettings &settings, const QString &defaultTasks)
{
    return serializeBag(settingsToBag(settings, defaultTasks));
}

bool writeSettingsFile(const QString &path, const MainSettings &settings, const QString &defaultTasks,
                       QString *error)
{
    sw::platform::SaveFile file(path);
    file.useNewFileMode();
    const QByteArray bytes = settingsFileBytes(settings, defaultTasks);
    // The steps short-circuit: nothing is written unless open succeeds, and commit runs only after
    // every byte has been written.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    // The reason comes from whichever step failed first.
    if (error)
        *error = file.errorString();
    return false;
}
