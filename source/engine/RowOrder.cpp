// The typed sort of a result table.
#include "RowOrder.h"

#include "ColumnStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

void orderRows(const ColumnStore& c, int rowCount, std::vector<int>& order) {
    order.resize(size_t(rowCount));
    for (int i = 0; i < rowCount; ++i)
        order[size_t(i)] = i;
    if (rowCount < 2)
        return;
    // Nulls first in load order, then the values ascending; ties keep load order (row index breaks them).
    auto isNullRow = [&c](int r) { return (c.nulls[size_t(r) >> 6] >> (r & 63)) & 1; };
    auto out = order.begin();
    for (int r = 0; r < rowCount; ++r)
        if (isNullRow(r))
            *out++ = r;
    switch (c.storage) {
    case FieldStorage::Integer:
    case FieldStorage::DateTime: {
        struct Key {
            qint64 v;
            int row;
        };
        std::vector<Key> keys;
        keys.reserve(size_t(rowCount));
        for (int r = 0; r < rowCount; ++r)
            if (!isNullRow(r))
                keys.push_back({c.ints[size_t(r)], r});
        std::sort(keys.begin(), keys.end(),
                  [](const Key& a, const Key& b) { return a.v != b.v ? a.v < b.v : a.row < b.row; });
        for (const Key& k : keys)
            *out++ = k.row;
        break;
    }
    case FieldStorage::Float: {
        struct Key {
            double v;
            int row;
        };
        std::vector<Key> keys;
        keys.reserve(size_t(rowCount));
        for (int r = 0; r < rowCount; ++r)
            if (!isNullRow(r))
                keys.push_back({std::isnan(c.floats[size_t(r)]) ? std::numeric_limits<double>::infinity()
                                                                : c.floats[size_t(r)],
                                r});
        std::sort(keys.begin(), keys.end(),
                  [](const Key& a, const Key& b) { return a.v != b.v ? a.v < b.v : a.row < b.row; });
        for (const Key& k : keys)
            *out++ = k.row;
        break;
    }
    case FieldStorage::Text: {
        // Byte order of UTF-8 is code point order. The first 16 bytes, as two big-endian words, decide most
        // comparisons without touching the text; only longer texts equal in those bytes compare the rest.
        struct Key {
            quint64 hi;
            quint64 lo;
            int row;
        };
        const char* base = c.text->bytes.data();
        const quint32* off = c.text->offsets.data();
        auto word = [base](quint32 a, quint32 n, quint32 from) {
            quint64 w = 0;
            for (quint32 i = from; i < from + 8; ++i)
                w = (w << 8) | (i < n ? quint8(base[a + i]) : 0);
            return w;
        };
        std::vector<Key> keys;
        keys.reserve(size_t(rowCount));
        for (int r = 0; r < rowCount; ++r) {
            if (isNullRow(r))
                continue;
            const quint32 a = off[r], n = off[r + 1] - a;
            keys.push_back({word(a, n, 0), word(a, n, 8), r});
        }
        auto less = [base, off](const Key& x, const Key& y) {
            if (x.hi != y.hi)
                return x.hi < y.hi;
            if (x.lo != y.lo)
                return x.lo < y.lo;
            const quint32 xa = off[x.row], xn = off[x.row + 1] - xa;
            const quint32 ya = off[y.row], yn = off[y.row + 1] - ya;
            if (xn > 16 || yn > 16) {
                const quint32 n = std::min(xn, yn);
                const int cmp = n > 16 ? std::memcmp(base + xa + 16, base + ya + 16, n - 16) : 0;
                if (cmp != 0)
                    return cmp < 0;
            }
            if (xn != yn)
                return xn < yn; // equal first bytes: the shorter text (or the one padded with NULs) first
            return x.row < y.row;
        };
        std::sort(keys.begin(), keys.end(), less);
        for (const Key& k : keys)
            *out++ = k.row;
        break;
    }
    }
}
