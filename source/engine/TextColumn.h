// The values of one text-stored column: all UTF-8 bytes in one arena plus one offset per row boundary. Shared
// between a result table and the comparer that read it, so compared texts need not be copied; a table that
// edits a shared column in place copies it first.
#pragma once

#include "ByteArena.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <memory>
#include <vector>

//! Text values of one column: value r is bytes [offsets[r], offsets[r + 1]) of bytes.
struct TextColumn {
    ByteArena bytes;              //!< every value's bytes, back to back
    std::vector<quint32> offsets; //!< row count + 1 boundaries (a null value has an empty range)

    //! Bytes of row r (empty for a null value).
    [[nodiscard]] QByteArrayView at(int row) const {
        const quint32 a = offsets[size_t(row)];
        return QByteArrayView(bytes.data() + a, qsizetype(offsets[size_t(row) + 1] - a));
    }
    //! A private copy, for a table that is about to change values others still read.
    [[nodiscard]] std::shared_ptr<TextColumn> clone() const {
        auto copy = std::make_shared<TextColumn>();
        copy->bytes.append(bytes.data(), bytes.size());
        copy->offsets = offsets;
        return copy;
    }
};
