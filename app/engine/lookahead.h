// Reading a run's items ahead of the one it works on: LookAhead.

#pragma once

// Reading a run's items ahead of the one it works on, on threads of their
// own where that helps, and naming their files ahead to the hashing.

#include "app/engine/chash.h"
#include "app/engine/engineyield.h"
#include "app/engine/runfiles.h"
#include "app/engine/runthreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace runfiles {

// The threads that make the lines of the file given to verify into
// entries, beside the hashing threads, on a machine of `cores` processors:
// enough that the run's thread need not wait for its entries, and at least one.
inline int readingThreads(int cores)
{
    return std::clamp(cores / 4, 1, 3);
}

// Reads items ahead of the one the caller works on: the next one is always
// known (its file is named to the library, which may read it meanwhile), and
// further ones are read on demand when their files are handed to the hashing
// threads (nameAhead).
//
// Items may also be made on threads of their own, in batches, ahead of the
// caller: the reading of lines, their decoding and the building of paths
// then leave the caller's thread, which takes a whole batch at a time and
// is woken at most once per batch. With `Reader::helper` one thread reads
// the items through `read`. With a cutter (the second constructor) the input
// is cut into stretches one after another, which is cheap, and the stretches
// are made into items on several threads side by side; the caller still
// takes the batches strictly in the input's order. Either way the items,
// their order and a failure of the reading (an exception, raised in the
// caller at the item where it happened) are the same as when the caller
// reads itself; what reads must touch nothing the caller uses while the
// items are read, and the caller ends the reading (`stop`, or the
// destructor) before it closes what is read from.
template<typename Item>
class LookAhead
{
public:
    enum class Reader {
        here,
        helper
    };
    // Makes the items of one stretch of the input into `items`, on the
    // making thread numbered `thread` (0 up to the number of threads; for
    // what a thread keeps for itself between batches). What it throws
    // reaches the caller after the items it made.
    using Make = std::function<void(std::vector<Item> &items, int thread)>;
    // Cuts the next stretch of the input, of at most `size` items, and gives
    // what makes its items; an empty function at the end of the input.
    // Called on one thread at a time, in the input's order.
    using Cut = std::function<Make(size_t size)>;

    // `read` fills its argument with the next item; false at the end.
    explicit LookAhead(std::function<bool(Item &)> read, Reader reader = Reader::here)
        : m_read(std::move(read))
    {
        if (reader == Reader::helper)
            start(readInBatches(), 1);
        readFirst();
    }

    // The stretches `cut` gives are made into items on `threads` threads.
    LookAhead(Cut cut, int threads)
    {
        start(std::move(cut), std::max(threads, 1));
        readFirst();
    }

    ~LookAhead() { stop(); }
    LookAhead(const LookAhead &) = delete;
    LookAhead &operator=(const LookAhead &) = delete;

    // Ends the reading on the making threads and waits for them; the items
    // already made stay. Nothing is read after it.
    void stop()
    {
        if (m_makers.empty())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_stopping.store(true, std::memory_order_relaxed);
        m_room.notify_all();
        for (std::thread &maker : m_makers)
            maker.join();
        m_makers.clear();
    }

    // Moves the next item into `item`, keeping the one after it known; false at the end.
    // What `item` held stays with the items read until their batch is done
    // with; with making threads it goes back to them to be freed there,
    // where it was made.
    bool take(Item &item)
    {
        if (m_count == 0)
            return false;
        std::vector<Item> &front = m_held.front();
        std::swap(item, front[m_front]);
        ++m_front;
        --m_count;
        if (m_named > 0)
            --m_named;
        if (m_front == front.size()) {
            if (m_viaMakers)
                m_spent.push_back(std::move(front));
            m_held.pop_front();
            m_front = 0;
        }
        if (m_count == 0)
            readOne();
        return true;
    }

    // The item after the one taken last; null at the end.
    const Item *peek() const { return m_count == 0 ? nullptr : &m_held.front()[m_front]; }

    // Hands up to `count` items after the one taken last to `name`, each item
    // once, in order, reading as many as needed.
    template<typename Name>
    void nameAhead(int count, Name name)
    {
        for (; count > 0; --count) {
            if (m_named == m_count && !readOne())
                return;
            name(std::as_const(heldAt(m_named)));
            ++m_named;
        }
    }

private:
    // The first batches are small, so that the first files reach the hashing
    // threads at once; later ones are large, so that the caller seldom waits.
    static constexpr size_t kFirstBatch = 64;
    static constexpr size_t kBatch = 1024;
    // Batches cut and not yet taken, at most (with one making thread; more
    // threads have two each).
    static constexpr size_t kBatchesAhead = 4;

    // One batch: made (or still being made), its items, and what its making threw.
    struct Slot
    {
        bool made = false;
        std::vector<Item> items;
        std::exception_ptr failure;
    };

    void readFirst()
    {
        try {
            readOne();
        } catch (...) {
            stop();
            throw;
        }
    }

    // Reads at least one more item; false at the end.
    bool readOne()
    {
        if (m_viaMakers)
            return takeMade();
        Item item{};
        if (!m_read(item))
            return false;
        // Read here, items are held in small batches of their own.
        if (m_held.empty() || m_held.back().size() == kFirstBatch) {
            m_held.emplace_back();
            m_held.back().reserve(kFirstBatch);
        }
        m_held.back().push_back(std::move(item));
        ++m_count;
        return true;
    }

    // The item `n` places after the one taken last.
    Item &heldAt(size_t n)
    {
        n += m_front;
        for (std::vector<Item> &batch : m_held) {
            if (n < batch.size())
                return batch[n];
            n -= batch.size();
        }
        return m_held.back().back(); // not reached: n < m_count
    }

    // The reading through `read` as stretches: read on the one making
    // thread, while the stretch is cut; nothing is read after the end or a failure.
    Cut readInBatches()
    {
        return [this](size_t size) -> Make {
            if (m_readEnded)
                return {};
            std::vector<Item> items;
            items.reserve(size);
            std::exception_ptr failure;
            try {
                while (items.size() < size && !m_stopping.load(std::memory_order_relaxed)) {
                    Item item{};
                    if (!m_read(item)) {
                        m_readEnded = true;
                        break;
                    }
                    items.push_back(std::move(item));
                }
            } catch (...) {
                failure = std::current_exception();
                m_readEnded = true;
            }
            if (items.empty() && !failure)
                return {};
            return [items = std::move(items), failure](std::vector<Item> &made, int) mutable {
                made = std::move(items);
                if (failure)
                    std::rethrow_exception(failure);
            };
        };
    }

    void start(Cut cut, int threads)
    {
        m_cut = std::move(cut);
        m_viaMakers = true;
        m_ahead = threads == 1 ? kBatchesAhead : size_t(2 * threads);
        m_makers.reserve(size_t(threads));
        // As many making threads as the system gives.
        for (int t = 0; t < threads; ++t) {
            try {
                m_makers.push_back(runthreads::start(runthreads::Name("sw-read", t), [this, t] { makeBatches(t); }));
            } catch (const std::system_error &) {
                break;
            }
        }
        if (m_makers.empty())
            makeHere();
    }

    // Without a making thread the caller reads the items itself: through
    // `read` when it was given, else stretch by stretch as it comes to them
    // (what a stretch's making throws is raised after the items it made).
    void makeHere()
    {
        m_viaMakers = false;
        if (m_read) {
            m_cut = {};
            return;
        }
        struct Stretch
        {
            std::vector<Item> items;
            size_t next = 0;
            std::exception_ptr failure;
            bool ended = false;
        };
        m_read = [cut = std::move(m_cut), stretch = std::make_shared<Stretch>()](Item &item) -> bool {
            while (stretch->next == stretch->items.size()) {
                if (stretch->failure)
                    std::rethrow_exception(std::exchange(stretch->failure, nullptr));
                if (stretch->ended)
                    return false;
                stretch->items.clear();
                stretch->next = 0;
                const Make make = cut(kBatch);
                if (!make) {
                    stretch->ended = true;
                    return false;
                }
                try {
                    make(stretch->items, 0);
                } catch (...) {
                    stretch->failure = std::current_exception();
                    stretch->ended = true;
                }
            }
            item = std::move(stretch->items[stretch->next++]);
            return true;
        };
        m_cut = {};
    }

    // The caller's next batch, waited for when it is not made yet; false at the end.
    bool takeMade()
    {
        for (;;) {
            if (m_failure || m_ended) {
                // The end: what the reading met is raised here, once.
                m_ended = true;
                stop();
                if (m_failure)
                    std::rethrow_exception(std::exchange(m_failure, nullptr));
                return false;
            }
            std::vector<Item> batch;
            {
                std::unique_lock lock(m_mutex);
                const auto ready = [this] {
                    return m_taken == m_end || m_stop || (!m_slots.empty() && m_slots.front().made);
                };
                if (!ready()) {
                    m_waiting = true;
                    m_filled.wait(lock, ready);
                    m_waiting = false;
                }
                std::move(m_spent.begin(), m_spent.end(), std::back_inserter(m_returned));
                m_spent.clear();
                if (m_taken == m_end || m_slots.empty() || !m_slots.front().made) {
                    m_ended = true;
                } else {
                    Slot &slot = m_slots.front();
                    batch = std::move(slot.items);
                    m_failure = std::move(slot.failure);
                    m_slots.pop_front();
                    ++m_taken;
                }
            }
            if (m_ended)
                continue;
            m_room.notify_one();
            if (!batch.empty()) {
                m_count += batch.size();
                m_held.push_back(std::move(batch));
                return true;
            }
        }
    }

    // A making thread: cuts the next stretch while no other does, and makes
    // its items while others cut and make theirs.
    void makeBatches(int thread)
    {
        std::vector<std::vector<Item>> spent;
        for (;;) {
            std::unique_lock cutting(m_cutting);
            size_t seq = 0;
            {
                std::unique_lock lock(m_mutex);
                m_room.wait(lock, [this] { return m_cutCount - m_taken < m_ahead || m_stop || m_cutEnded; });
                if (m_stop || m_cutEnded)
                    return;
                seq = m_cutCount;
                spent.swap(m_returned);
            }
            const size_t size = std::min(kFirstBatch << std::min<size_t>(seq, 8), kBatch);
            Make make;
            std::exception_ptr failure;
            try {
                make = m_cut(size);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!make && !failure) {
                // The end of the input: the batches cut so far are all.
                {
                    std::lock_guard lock(m_mutex);
                    m_cutEnded = true;
                    m_end = std::min(m_end, m_cutCount);
                }
                m_room.notify_all();
                m_filled.notify_one();
                return;
            }
            {
                std::lock_guard lock(m_mutex);
                ++m_cutCount;
                m_slots.emplace_back();
                // Nothing is cut after a failure.
                if (failure)
                    m_cutEnded = true;
            }
            cutting.unlock();
            spent.clear();
            std::vector<Item> items;
            if (make) {
                try {
                    make(items, thread);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            bool wake = false;
            {
                std::lock_guard lock(m_mutex);
                Slot &slot = m_slots[seq - m_taken];
                slot.items = std::move(items);
                slot.failure = failure;
                slot.made = true;
                wake = m_waiting && seq == m_taken;
                if (failure) {
                    m_cutEnded = true;
                    m_end = std::min(m_end, seq + 1);
                }
            }
            if (failure)
                m_room.notify_all();
            if (wake)
                m_filled.notify_one();
        }
    }

    std::function<bool(Item &)> m_read;
    bool m_readEnded = false; // the making thread's
    // The items read and not taken: whole batches, the first from m_front on.
    std::deque<std::vector<Item>> m_held;
    size_t m_front = 0;
    size_t m_count = 0;
    size_t m_named = 0; // items at the front handed to nameAhead

    // Making on threads of their own: the batch being taken from; the
    // batches cut and not yet taken, in order (under the lock).
    bool m_viaMakers = false;
    Cut m_cut;
    size_t m_ahead = kBatchesAhead;
    std::exception_ptr m_failure; // raised once the batch before it is taken
    bool m_ended = false; // the caller has met the end
    std::atomic<bool> m_stopping{false};
    std::mutex m_cutting; // held by the thread that cuts
    std::mutex m_mutex;
    std::condition_variable m_filled; // the caller waits for a batch
    std::condition_variable m_room; // the cutting thread waits for room
    std::deque<Slot> m_slots; // from the batch numbered m_taken on
    size_t m_cutCount = 0;
    size_t m_taken = 0;
    size_t m_end = SIZE_MAX; // the number of batches, once known
    bool m_cutEnded = false;
    bool m_stop = false;
    bool m_waiting = false;
    // Batches the caller is done with: gathered by the caller, handed over
    // when it takes a batch and freed by a making thread.
    std::vector<std::vector<Item>> m_spent; // the caller's
    std::vector<std::vector<Item>> m_returned; // under the lock
    std::vector<std::thread> m_makers;
};

// The bytes of an item's name as read, when the item keeps them.
inline const QByteArray &bytesAhead(const ListedFile &file)
{
    return file.bytes;
}
template<typename Item>
QByteArray bytesAhead(const Item &)
{
    return QByteArray();
}

// Names the files of the items after the one in work: as many as the hashing
// threads have room for, or, without threads, the next one to the library's
// read-ahead. `pathOf` gives an item's full path (or a reference to the one
// the item holds), "" for an item whose file is not hashed (or not by that path).
template<typename Item, typename PathOf>
void nameFilesAhead(cHash &hash, LookAhead<Item> &items, PathOf pathOf)
{
    if (hash.hashesAhead()) {
        items.nameAhead(hash.aheadRoom(), [&](const Item &item) {
            // A path the item holds is not copied to be handed on.
            decltype(auto) path = pathOf(item);
            if (!path.isEmpty())
                hash.queueAhead(path, bytesAhead(item), HashPool::Hand::withNext);
        });
        // What was named goes to the workers together.
        hash.publishAhead();
    } else if (const Item *next = items.peek()) {
        decltype(auto) path = pathOf(*next);
        if (!path.isEmpty())
            hash.prefetch(path);
    }
}

} // namespace runfiles
