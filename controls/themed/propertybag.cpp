// PropertyBag: design-time properties by key.

#include "tessellink/propertybag.h"

#include <QStringList>

namespace tessellink {

PropertyBag::PropertyBag(std::initializer_list<Entry> entries)
    : m_entries(entries)
{
}

// Entries are searched in order, so the earliest entry with a key wins over later duplicates. A
// stored value whose type differs from a valid default is converted to the default's type, for
// example a stored qint64 5 read with default int 0 gives int 5; when conversion fails, the
// default comes back.
QVariant PropertyBag::read(const QString &key, const QVariant &defaultValue) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first != key)
            continue;
        if (!defaultValue.isValid())
            return entry.second;
        QVariant value = entry.second;
        if (value.metaType() == defaultValue.metaType())
            return value;
        // A number stored in another width (a bag built by hand) still reads.
        if (value.convert(defaultValue.metaType()))
            return value;
        return defaultValue;
    }
    return defaultValue;
}

// A value equal to the default is not stored, so reading with the same default restores it. Any
// earlier entry for the key is kept and still wins in read().
void PropertyBag::write(const QString &key, const QVariant &value, const QVariant &defaultValue)
{
    if (value == defaultValue)
        return;
    m_entries.append({key, value});
}

PropertyBag &PropertyBag::append(const QString &key, const QVariant &value)
{
    m_entries.append({key, value});
    return *this;
}

bool PropertyBag::contains(const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return true;
    }
    return false;
}

// Keys come in insertion order, with duplicates kept.
QStringList PropertyBag::keys() const
{
    QStringList result;
    for (const Entry &entry : m_entries)
        result.append(entry.first);
    return result;
}

} // namespace tessellink
