// A query on a connection: SQL lines, open, close, the active state, the fields and forward-only fetching,
// plus the copy of the whole result into a result table (the provider of a detail table).
//
// Properties and their members: SQL -> sql()/setSql(), Active -> isActive()/setActive(), open(),
// close(), fields -> fields(). Closing the connection closes its queries.
//
// SQLite connections (and Access snapshots) run the statement with the sqlite3 C API on the driver's own
// handle, which is what makes copying a million rows as fast as the sqlite3 shell; PostgreSQL connections
// send it through libpq as exactly one statement (PostgresCursor.h); other drivers go through a forward-only
// QSqlQuery with high numerical precision. A column whose values do not all fit its kind exactly loads as
// text; column names stay as the database gives them. Both paths can report the rows copied so far
// through an atomic counter, for progress shown by another thread. For PostgreSQL and MySQL, on their own
// drivers or through ODBC, names in square brackets are rewritten to their quoting, and SQLite gets a
// bracketed name holding "]" in double quotes (SqlDialect.h). Field kinds: FieldKindMapping.h.
#pragma once

#include "ResultTable.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>

class AdoConnection;

//! A read-only query over an AdoConnection.
class AdoQuery : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ isActive WRITE setActive)
public:
    explicit AdoQuery(QObject* parent = nullptr);
    ~AdoQuery() override;

    //! The connection the query runs on (not owned); setting it closes the query.
    void setConnection(AdoConnection* connection);
    //! The connection, or nullptr.
    [[nodiscard]] AdoConnection* connection() const { return m_connection; }

    //! The SQL text as lines.
    [[nodiscard]] QStringList sql() const { return m_sql; }
    //! Sets the SQL lines; closes the query.
    void setSql(const QStringList& lines);

    //! Runs the SQL (the connection must be open); the query is then positioned before its first row.
    //! The SQL must pass the statement check (ReadOnlySql.h) as the connection's database reads it, and
    //! the database gets it as one statement. Raises ERirivarError with the check's or the driver's message
    //! (empty SQL, bad SQL, no result set).
    void open();

    //! Marks the SQL as the program's own (the SQL Server database list runs a stored procedure): it skips
    //! the statement check; the database's read-only session still applies. Off by default.
    void setProgramStatement(bool on) { m_programStatement = on; }
    //! Releases the result.
    void close();
    //! Whether the query is open (also after releaseResult()).
    [[nodiscard]] bool isActive() const { return m_cursor != nullptr || m_released; }
    //! Frees the driver's cursor (its memory and its hold on the connection) while the query stays open
    //! with its fields: for a result that was copied into a result table and is read from there. A later
    //! next() or copyTo() runs the statement again. Nothing happens when the query is closed.
    void releaseResult();
    //! Whether the driver's cursor was freed by releaseResult() (the query still open).
    [[nodiscard]] bool resultReleased() const { return m_released; }
    //! open() for true, close() for false.
    void setActive(bool on);

    //! Field definitions of the open result (names, kinds, sizes).
    [[nodiscard]] const QList<FieldDef>& fields() const { return m_fields; }

    //! Moves to the next row; false after the last. Forward only.
    bool next();
    //! Value of a field of the current row (a null value answers isNull()).
    [[nodiscard]] QVariant value(int field) const;

    //! Copies every field definition and every row of the result, in the query's order, into the table
    //! (which is opened). Reads from the first row: a result that was read before is run again. The query
    //! stays open.
    //!
    //! With rowsRead, the rows copied so far are stored there (relaxed order) every copyProgressStep rows
    //! and once more, with the final count, when the copy is complete; it is set to 0 when the copy starts,
    //! and again if the copy starts over (a column turned out to need text). Another thread may read it
    //! while the copy runs, to show progress; it must outlive the call. After a failed copy it holds the
    //! rows read before the fault.
    //!
    //! With cancel, the copy ends with ERirivarError(copyCancelledMessage) when the flag is found raised
    //! (it is read every copyProgressStep rows); the table is then closed. Another thread may raise it.
    void copyTo(ResultTable& table, std::atomic<qint64>* rowsRead = nullptr,
                const std::atomic<bool>* cancel = nullptr);

    //! The message of a copy ended by its cancel flag.
    static constexpr const char* copyCancelledMessage = "The fetch was cancelled";

    //! How many rows copyTo() reads between two updates of its rows-read counter.
    static constexpr qint64 copyProgressStep = 4096;

    //! Rows read by the last copyTo().
    [[nodiscard]] qsizetype copiedRows() const { return m_copiedRows; }

    class Cursor; //!< the driver-specific result reader (internal)

Q_SIGNALS:
    //! The query was opened or closed (not sent while the query is destroyed).
    void activeChanged(bool active);

private:
    //! Runs the SQL and returns the driver's cursor on its result.
    std::unique_ptr<Cursor> execute();
    //! Runs the statement again after releaseResult().
    void reopenReleased();

    friend class AdoConnection;
    QString sqlText() const;

    AdoConnection* m_connection = nullptr; //!< not owned; cleared when the connection goes
    QStringList m_sql;                     //!< SQL lines
    QList<FieldDef> m_fields;              //!< fields of the open result
    std::unique_ptr<Cursor> m_cursor;      //!< open result, or null
    qsizetype m_copiedRows = 0;            //!< rows of the last copy
    bool m_programStatement = false;       //!< the SQL is the program's own: no statement check
    bool m_released = false;               //!< open, with the driver's cursor freed (releaseResult)
};
