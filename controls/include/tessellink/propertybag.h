// PropertyBag: the design-time properties of one control, by key.

#pragma once

#include "tessellink/tessellink.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace tessellink {

// The design-time properties of one control, by key, in the order written.
//
// - read() of a missing key gives the default handed to it;
// - write() of a value equal to its default stores nothing;
// - a key stored twice reads as its first entry.
//
// Values compare as QVariant does (numbers by value). Colours are written as
// OleColor (quint32) throughout, so that 0x8000000F means the same in every
// bag. A window builds the bags of its controls in code with append().
class TESSELLINK_EXPORT PropertyBag
{
public:
    using Entry = QPair<QString, QVariant>;

    PropertyBag() = default;
    PropertyBag(std::initializer_list<Entry> entries);

    // The first entry under `key`, converted to the type of `defaultValue`
    // when that is valid; `defaultValue` when there is none or it does not
    // convert.
    QVariant read(const QString &key, const QVariant &defaultValue) const;
    template<typename T>
    T read(const QString &key, const T &defaultValue) const
    {
        return read(key, QVariant::fromValue(defaultValue)).template value<T>();
    }

    // Appends (key, value) unless value equals defaultValue.
    void write(const QString &key, const QVariant &value, const QVariant &defaultValue);
    template<typename T>
    void write(const QString &key, const T &value, const T &defaultValue)
    {
        write(key, QVariant::fromValue(value), QVariant::fromValue(defaultValue));
    }

    // Appends (key, value) as it stands: for building bags in code.
    PropertyBag &append(const QString &key, const QVariant &value);

    bool contains(const QString &key) const;
    // Every entry, duplicates included, in the order written.
    const QList<Entry> &entries() const { return m_entries; }
    QStringList keys() const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
};

} // namespace tessellink
