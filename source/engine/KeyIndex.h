// The comparer's hash index: open addressing with linear probing over a power-of-two bucket array. Each
// bucket holds the high 32 bits of an entry's hash and the entry's number + 1 (0 = empty). What an entry is
// (a key slot, a row) and when two entries hold the same key is the caller's; the probe loop is written once,
// here, for the key table of the comparison and for the key search.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

class KeyIndex {
public:
    //! Frees the buckets.
    void clear() { std::vector<quint64>().swap(m_buckets); }
    [[nodiscard]] bool empty() const { return m_buckets.empty(); }
    //! Number of buckets; keep the entries at most three quarters of it (see fits).
    [[nodiscard]] size_t capacity() const { return m_buckets.size(); }
    //! Empties the index with `capacity` buckets (a power of two).
    void reset(size_t capacity) { m_buckets.assign(capacity, 0); }
    //! Whether `entries` stay within the load the probe loop is sized for: three quarters of the buckets.
    //! Powers of two put the actual load of a reserved index between 3/8 and 3/4; a half-load bound would
    //! leave it as low as 1/4 (a third of the buckets of ten million keys unused).
    [[nodiscard]] static bool fits(size_t entries, size_t capacity) { return entries * 4 <= capacity * 3; }
    //! The smallest power of two (at least `minimum`) that keeps `entries` within fits().
    [[nodiscard]] static size_t capacityFor(size_t entries, size_t minimum) {
        size_t capacity = minimum;
        while (!fits(entries, capacity))
            capacity <<= 1;
        return capacity;
    }

    //! Fetches the bucket of a hash ahead of its use (look-ups are random). A prefetch never faults, so there
    //! is no test for an empty index (with one, GCC drops the prefetch).
    void prefetch(quint64 hash) const { __builtin_prefetch(&m_buckets[size_t(hash) & (m_buckets.size() - 1)]); }

    //! The entry filed under this hash for which same(entry) holds, or -1.
    template <typename Same> [[nodiscard]] int find(quint64 hash, Same&& same) const {
        if (m_buckets.empty())
            return -1;
        return probe(hash, same, [](size_t) {});
    }

    //! As find; when no entry matches, files `entry` under the hash and returns -1. The index must have a free
    //! bucket (callers grow it before the load passes fits()).
    template <typename Same> int findOrInsert(quint64 hash, int entry, Same&& same) {
        return probe(hash, same,
                     [this, hash, entry](size_t free) { m_buckets[free] = bucketOf(hash, entry); });
    }

    //! Files an entry known to be new (rebuilding an index).
    void insertNew(quint64 hash, int entry) {
        const size_t mask = m_buckets.size() - 1;
        size_t i = size_t(hash) & mask;
        while (m_buckets[i] != 0)
            i = (i + 1) & mask;
        m_buckets[i] = bucketOf(hash, entry);
    }

private:
    [[nodiscard]] static quint64 bucketOf(quint64 hash, int entry) {
        return (hash & 0xFFFFFFFF00000000ULL) | quint64(entry + 1);
    }

    // The one probe loop: walks the buckets from the hash's home until an entry with the same hash tag for
    // which same() holds (returned), or an empty bucket (given to atFree, then -1).
    template <typename Same, typename AtFree> int probe(quint64 hash, Same& same, AtFree&& atFree) const {
        const size_t mask = m_buckets.size() - 1;
        size_t i = size_t(hash) & mask;
        for (;;) {
            const quint64 b = m_buckets[i];
            if (b == 0) {
                atFree(i);
                return -1;
            }
            if ((b >> 32) == (hash >> 32)) {
                const int entry = int(b & 0xFFFFFFFFu) - 1;
                if (same(entry))
                    return entry;
            }
            i = (i + 1) & mask;
        }
    }

    std::vector<quint64> m_buckets;
};
