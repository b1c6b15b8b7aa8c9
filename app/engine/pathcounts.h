// How often each path of a set was met, for millions of paths.

#pragma once

#include "app/engine/findinglist.h"

#include <vector>

// How often each path of a set was met, kept small for millions of paths:
// each path is held once, in a FindingList, and the table holds only its
// place, a hash of it and its count. Paths are told apart exactly, by all
// their characters.
class PathCounts
{
public:
    // `expected`: how many paths it will hold, when known.
    explicit PathCounts(qsizetype expected = 0);
    // The count of `path`; a path not held yet is added with 0.
    qint32 &operator[](QStringView path);
    // The count of `path`, or null when it is not held.
    qint32 *find(QStringView path);
    qsizetype size() const { return qsizetype(m_counts.size()); }

private:
    // The slot that holds `path` or, when none does, the empty slot where it goes.
    size_t slotOf(QStringView path, quint32 &hash);
    bool holds(quint32 index, bool wide);
    void grow(size_t room);

    FindingList m_paths;
    std::vector<quint32> m_hashes;
    std::vector<qint32> m_counts;
    std::vector<quint32> m_slots; // a path's place + 1, 0 for none; a power of two of them
    QByteArray m_stored; // the path asked about, as the list stores it
};
