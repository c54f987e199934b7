// The driver-specific result readers behind AdoQuery (internal to the platform layer): the interface every
// reader implements, and what the copy into a result table shares between them.
#pragma once

#include "AdoQuery.h"
#include "ERirivar.h"
#include "FieldKind.h"
#include "ResultTable.h"

#include <QList>
#include <QVariant>

#include <atomic>

class AdoQuery::Cursor {
public:
    virtual ~Cursor() = default;
    //! Field definitions of the result, named as the database names them (repeated names stay).
    virtual QList<FieldDef> fields() = 0;
    //! Next row; false after the last.
    virtual bool next() = 0;
    //! Value of a field of the current row.
    [[nodiscard]] virtual QVariant value(int field) const = 0;
    //! Copies all rows from the first one into the table, whose loading has begun; stores the rows read so
    //! far into rowsRead (if given) every AdoQuery::copyProgressStep rows.
    virtual qsizetype copyRows(ResultTable& table, const QList<FieldDef>& fields,
                               std::atomic<qint64>* rowsRead) = 0;
    //! Frees the connection for another statement while this result stays readable (readers that hold the
    //! connection until their last row read the rest ahead).
    virtual void releaseConnection() {}

    //! Set by AdoQuery::copyTo for the length of a copy: when it becomes true the copy stops (it is read
    //! every copyProgressStep rows, from the copying thread).
    const std::atomic<bool>* cancelFlag = nullptr;
};

//! Raised inside a copy when a column holds a value its kind cannot take exactly (text in an INTEGER or
//! DATETIME column of SQLite, a fraction in an integer column, a malformed time): the copy starts again with
//! that column as ftString, so no value is lost or changed.
struct DemoteToText {
    int field; //!< the column to load as text
};

//! Stores the rows copied so far every copyProgressStep rows: one well-predicted test per row on the hot
//! path, and a relaxed store (a plain move on common processors) for the thread that shows progress. At
//! the same points a raised cancel flag ends the copy with AdoQuery::copyCancelledMessage.
inline void reportCopyProgress(std::atomic<qint64>* rowsRead, qsizetype rows,
                               const std::atomic<bool>* cancel) {
    static_assert((AdoQuery::copyProgressStep & (AdoQuery::copyProgressStep - 1)) == 0);
    if ((rows & (AdoQuery::copyProgressStep - 1)) == 0) {
        if (rowsRead)
            rowsRead->store(rows, std::memory_order_relaxed);
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw ERirivarError(QString::fromLatin1(AdoQuery::copyCancelledMessage));
    }
}
