// How often each path of a set was met: PathCounts.

#include "app/engine/pathcounts.h"

#include <QHash>

// Sizes the tables for `expected` paths: the slots become the smallest power of two, at least 16,
// that reaches twice `expected`; for 20 expected, 16 and 32 fall short of 40, so 64.
PathCounts::PathCounts(qsizetype expected)
{
    m_hashes.reserve(size_t(expected));
    m_counts.reserve(size_t(expected));
    size_t room = 16;
    while (room < 2 * size_t(expected))
        room *= 2;
    m_slots.assign(room, 0);
}

// Linear probing from the hash's low bits; the cheap hash check comes before the stored path is
// read back, and the search always ends because the table is kept at most half full.
size_t PathCounts::slotOf(QStringView path, quint32 &hash)
{
    const bool wide = FindingList::storedPath(m_stored, path);
    hash = quint32(qHash(QByteArrayView(m_stored)));
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint32 held = m_slots[slot];
        if (!held || (m_hashes[held - 1] == hash && holds(held - 1, wide)))
            return slot;
    }
}

bool PathCounts::holds(quint32 index, bool wide)
{
    FindingList::Reader reader(m_paths);
    reader.readAt(index);
    return reader.pathStoredAs(m_stored, wide);
}

qint32 &PathCounts::operator[](QStringView path)
{
    // Grows before probing, so the slot found stays valid: with 16 slots and 8 paths, 2 × 9 = 18 >
    // 16 and the table doubles to 32.
    if (2 * (m_counts.size() + 1) > m_slots.size())
        grow(2 * m_slots.size());
    quint32 hash = 0;
    const size_t slot = slotOf(path, hash);
    if (!m_slots[slot]) {
        m_paths.append(path, QStringView());
        m_hashes.push_back(hash);
        m_counts.push_back(0);
        m_slots[slot] = quint32(m_counts.size());
    }
    return m_counts[m_slots[slot] - 1];
}

qint32 *PathCounts::find(QStringView path)
{
    quint32 hash = 0;
    const size_t slot = slotOf(path, hash);
    return m_slots[slot] ? &m_counts[m_slots[slot] - 1] : nullptr;
}

void PathCounts::grow(size_t room)
{
    m_slots.assign(room, 0);
    const size_t mask = room - 1;
    // Places every path again from its kept hash, so no path is read back; the places in m_counts
    // stay as they were.
    for (size_t index = 0; index < m_hashes.size(); ++index) {
        size_t slot = m_hashes[index] & mask;
        while (m_slots[slot])
            slot = (slot + 1) & mask;
        m_slots[slot] = quint32(index + 1);
    }
}
