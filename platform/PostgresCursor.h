// The result reader of PostgreSQL connections: the statement is sent through libpq on the Qt connection's
// own handle with the extended query protocol, which takes exactly one statement (the server refuses a text
// with several), and rows are read one at a time (single-row mode) in text form:
//  - numbers, booleans and texts as the server writes them;
//  - timestamp with time zone as the session shows it (its date and time in the session's time zone, the
//    offset dropped), whatever the time zone of the machine running the program, as psqlODBC gives it too;
//  - a value a column's kind cannot take exactly (infinity dates, years past 9999, locale money) makes that
//    column text.
// While a result is read, the connection belongs to it; when another statement needs the connection first
// (a second query, the table list), the rest of the rows are read ahead into memory.
#pragma once

#include "QueryCursor.h"

#include <QByteArray>
#include <QList>

#include <deque>
#include <vector>

struct pg_conn;
struct pg_result;

//! Reads the result of one statement on a PostgreSQL connection.
class PostgresCursor final : public AdoQuery::Cursor {
public:
    //! Sends the statement and reads up to its first row; raises ERirivarError with the server's message.
    PostgresCursor(pg_conn* connection, const QString& sql);
    ~PostgresCursor() override;
    PostgresCursor(const PostgresCursor&) = delete;
    PostgresCursor& operator=(const PostgresCursor&) = delete;

    QList<FieldDef> fields() override;
    bool next() override;
    [[nodiscard]] QVariant value(int field) const override;
    qsizetype copyRows(ResultTable& table, const QList<FieldDef>& fields,
                       std::atomic<qint64>* rowsRead) override;
    void releaseConnection() override;

private:
    void start();
    //! Reads the next result into m_result: true for a row, false at the end.
    bool fetch();
    //! Ends the statement on the server and reads what is left, so the connection can take the next one.
    void finish();

    pg_conn* m_connection;
    QByteArray m_sql;
    pg_result* m_result = nullptr;     //!< the result holding the current row
    std::deque<pg_result*> m_buffered; //!< rows read ahead so that the connection could run another statement
    int m_index = 0;                   //!< the current row within m_result
    QList<FieldDef> m_fields;          //!< the columns, as the first result describes them
    std::vector<unsigned> m_types;     //!< type OID per column
    bool m_row = false;                //!< m_result holds a row
    bool m_pending = false;            //!< the first row was read by start() and not yet handed out
    bool m_read = false;               //!< rows were handed out since the last start()
    bool m_active = false;             //!< the statement still has results on the connection
};
