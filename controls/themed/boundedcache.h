// A cache of values made from a few inputs, at most a given number of them, the
// oldest used going first.

#pragma once

#include <QHash>

#include <list>
#include <utility>

namespace tessellink {

// Values made from a few inputs again and again (pictures, text layouts),
// each made once and kept by its key, at most `limit` of them: when a new
// one would pass the limit, the one used longest ago goes. A value is handed
// out as a copy (pictures and layouts share their data), so a value that
// goes later leaves nobody holding a dangling reference. Used on the thread
// of the windows only.
template<typename Key, typename Value>
class BoundedCache
{
public:
    explicit BoundedCache(qsizetype limit)
        : m_limit(limit)
    {
    }

    // The value kept for `key`, or the one `make()` returns, kept from now on.
    template<typename Make>
    Value value(const Key &key, Make &&make)
    {
        const auto found = m_index.constFind(key);
        if (found != m_index.cend()) {
            m_order.splice(m_order.begin(), m_order, found.value());
            return found.value()->second;
        }
        if (m_index.size() >= m_limit) {
            m_index.remove(m_order.back().first);
            m_order.pop_back();
        }
        m_order.emplace_front(key, make());
        m_index.insert(key, m_order.begin());
        return m_order.front().second;
    }

    qsizetype size() const { return m_index.size(); }

private:
    using Entry = std::pair<Key, Value>;
    qsizetype m_limit;
    std::list<Entry> m_order; // the one used last first
    QHash<Key, typename std::list<Entry>::iterator> m_index;
};

} // namespace tessellink
