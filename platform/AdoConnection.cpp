// Database connection over Qt SQL with a unique connection name per opening.
#include "AdoConnection.h"

#include "AccessSnapshot.h"
#include "AdoQuery.h"
#include "ERirivar.h"
#include "QueryCursor.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <mutex>

namespace {

// Process-wide login prompt, built on first use and replaced by setDefaultLoginPromptHandler; it
// starts empty, and open() then connects with the string's own credentials and does not prompt.
LoginPromptHandler& defaultLoginHandler() {
    static LoginPromptHandler handler;
    return handler;
}

// The counter is atomic and pre-incremented, so the first name is "ririvar-connection-1", the next
// "-2", and no two openings in the process share a Qt connection name.
QString nextConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("ririvar-connection-%1").arg(++counter);
}

//! Sets up Qt's list of SQL drivers once, on one thread (see the header).
void prepareSqlDrivers() {
    static std::once_flag once;
    // The list of drivers is discarded; only the side effect of building Qt's driver list counts.
    std::call_once(once, [] { (void)QSqlDatabase::drivers(); });
}

// Joins the two texts of a Qt error, database text first. With database "no such table: x" and
// driver "Unable to execute statement" the result is "no such table: x (Unable to execute
// statement)". The driver text is left out when the database text already contains it, and
// "Unknown error" is used when both are empty.
QString errorText(const QSqlError& error) {
    const QString database = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (database.isEmpty())
        return driver.isEmpty() ? QStringLiteral("Unknown error") : driver;
    if (driver.isEmpty() || database.contains(driver))
        return database;
    return database + QStringLiteral(" (") + driver + u')';
}

} // namespace

AdoConnection::AdoConnection(QObject* parent)
    : QObject(parent) {}

// close() shuts the queries and removes the Qt connection; the queries that are still attached are
// then unhooked, so that their own destructors skip detach() on this object.
AdoConnection::~AdoConnection() {
    close();
    for (AdoQuery* q : std::as_const(m_queries))
        q->m_connection = nullptr;
}

void AdoConnection::setConnectionString(const QString& text) {
    // Setting the same text again does nothing, so an open connection stays open; any other text
    // closes it, and it stays closed until open() is called.
    if (text == m_connectionString)
        return;
    close();
    m_connectionString = text;
}

void AdoConnection::setConnected(bool on) {
    if (on)
        open();
    else
        close();
}

void AdoConnection::setDefaultLoginPromptHandler(LoginPromptHandler handler) {
    defaultLoginHandler() = std::move(handler);
}

QSqlDatabase AdoConnection::database() const {
    if (m_connectionName.isEmpty())
        return {};
    return QSqlDatabase::database(m_connectionName, false);
}

void AdoConnection::fail(const QString& message) {
    // Every failure from this class goes through here, so the message is cleaned against m_secrets
    // before it is thrown.
    throw ERirivarError(withoutSecrets(message, m_secrets));
}

void AdoConnection::receiveNotice(void* connection, const char* message) {
    // libpq notice callback; the void pointer is the `this` passed to PQsetNoticeProcessor in
    // secureSession(). Notices are dropped when no handler is set, and trailing line ends are
    // removed before the handler sees the text.
    auto* self = static_cast<AdoConnection*>(connection);
    if (!self->m_noticeHandler)
        return;
    QString text = QString::fromUtf8(message);
    while (text.endsWith(u'\n'))
        text.chop(1);
    self->m_noticeHandler(withoutSecrets(text, self->m_secrets));
}

void AdoConnection::secureSession(const QSqlDatabase& db, const ConnectionTarget& target) {
    const QVariant handle = db.driver()->handle();
    // The handle's type name is compared before each cast, so the raw pointer is taken only when
    // the driver really holds that kind of handle.
    if (target.qtDriver == QLatin1StringView("QSQLITE") && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
        // No extension can be loaded (neither load_extension() in SQL nor through the C API), no other file
        // attached, and every write refused even where the file's permissions would allow one.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        sqlite3_enable_load_extension(raw, 0);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // A limit of zero attached databases makes every ATTACH fail.
        sqlite3_limit(raw, SQLITE_LIMIT_ATTACHED, 0);
        QSqlQuery pragma(db);
        if (!pragma.exec(QStringLiteral("PRAGMA query_only = 1")))
            fail(QStringLiteral("Cannot make the SQLite connection read-only: ") +
                 errorText(pragma.lastError()));
        // Pages are read into SQLite's small page cache, not through a memory map of the file: a mapped file
        // stays resident while the rows are copied, which doubles the memory a comparison of large files takes
        // and gained nothing measurable in the fetch.
        pragma.exec(QStringLiteral("PRAGMA mmap_size=0"));
    } else if (target.qtDriver == QLatin1StringView("QPSQL") && qstrcmp(handle.typeName(), "pg_conn*") == 0) {
        // libpq would print notices on standard error; they go to the notice handler instead.
        PQsetNoticeProcessor(*static_cast<PGconn* const*>(handle.data()), &AdoConnection::receiveNotice,
                             this);
    }
    // Cleared first so that a reopening on another backend does not keep the previous backend's
    // statement. The native PostgreSQL driver also fixes the date and float text forms; PostgreSQL
    // through ODBC only gets the read-only setting. The stored text is repeated by
    // beforeStatement().
    m_readOnlyStatement.clear();
    if (target.backend == Backend::PostgreSql)
        // Also the text forms the result reader relies on: ISO dates, and floats written exactly.
        m_readOnlyStatement = QStringLiteral(
            "SET default_transaction_read_only = on; SET datestyle = ISO; SET extra_float_digits = 3");
    else if (target.syntax == SqlSyntax::PostgreSqlOdbc)
        m_readOnlyStatement = QStringLiteral("SET default_transaction_read_only = on");
    else if (target.backend == Backend::MySql)
        m_readOnlyStatement = QStringLiteral("SET SESSION TRANSACTION READ ONLY");
    if (!m_readOnlyStatement.isEmpty()) {
        QSqlQuery session(db);
        if (!session.exec(m_readOnlyStatement))
            fail(QStringLiteral("Cannot make the session read-only: ") + errorText(session.lastError()));
    }
}

// Each open query other than `except` gives its cursor's hold on the connection back; tableNames()
// passes nullptr to free it from all of them.
void AdoConnection::releaseQueries(const AdoQuery* except) const {
    for (AdoQuery* q : std::as_const(m_queries))
        if (q != except && q->m_cursor)
            q->m_cursor->releaseConnection();
}

void AdoConnection::beforeStatement() {
    // For SQLite and for backends without a stored statement there is nothing to repeat.
    if (m_readOnlyStatement.isEmpty() || !isConnected())
        return;
    // A statement may have turned the session's default off (set_config() is a function a query can call);
    // the next statement starts read-only again.
    QSqlQuery session(database());
    if (!session.exec(m_readOnlyStatement))
        fail(QStringLiteral("Cannot make the session read-only: ") + errorText(session.lastError()));
}

// The order of steps is: translate the string, ask for login, collect secrets, check the driver,
// check the file or build the snapshot, probe the server, and only then open through Qt.
void AdoConnection::open() {
    if (isConnected())
        return;
    prepareSqlDrivers();
    ConnectionTarget target = translateConnectionString(m_connectionString, m_loginTimeout);
    m_secrets = target.secrets;

    if (m_loginPrompt) {
        // This connection's own handler comes before the process-wide one; when neither is set the
        // prompt is skipped even with LoginPrompt on.
        const LoginPromptHandler& handler = m_loginHandler ? m_loginHandler : defaultLoginHandler();
        if (handler) {
            const std::optional<LoginAnswer> answer =
                handler(LoginRequest{QString::fromLatin1(loginCaption), target.userName});
            if (!answer)
                throw ERirivarError(QStringLiteral("Login cancelled by the user"));
            target.applyCredentials(answer->userName, answer->password);
        }
    }
    // Both the plain password and its ODBC-quoted form are cleaned from messages, because the ODBC
    // text carries the quoted form; empty and already-listed values are skipped.
    for (const QString& secret : {target.password, odbcQuoted(target.password)})
        if (!secret.isEmpty() && !m_secrets.contains(secret))
            m_secrets << secret;

    if (!QSqlDatabase::isDriverAvailable(target.qtDriver))
        throw ERirivarError(QStringLiteral("The database driver %1 is not installed (available: %2)")
                                .arg(target.qtDriver, QSqlDatabase::drivers().join(QStringLiteral(", "))));

    QString fileToOpen;
    // The file is checked here so that a missing or unreadable SQLite file is reported by name
    // before the driver tries it.
    if (target.backend == Backend::Sqlite) {
        const QFileInfo info(target.file);
        if (!info.exists())
            throw ERirivarError(QStringLiteral("The SQLite database \"%1\" does not exist").arg(target.file));
        if (!info.isFile() || !info.isReadable())
            throw ERirivarError(QStringLiteral("The SQLite database \"%1\" cannot be read").arg(target.file));
        fileToOpen = target.file;
    } else if (target.backend == Backend::Access) {
        // May build or rebuild the snapshot first; it raises, naming the Access file, when it
        // cannot.
        fileToOpen = AccessSnapshot::ensure(target.file);
    }
    try {
        probeServer(target.probeProtocol, target.probeHost, target.probePort, target.loginTimeout);
    } catch (const ERirivarError& e) {
        // Rethrown through fail() so that the probe's message is cleaned of secrets as well.
        fail(e.message());
    }

    const QString name = nextConnectionName();
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(target.qtDriver, name);
        switch (target.backend) {
        case Backend::Sqlite:
        case Backend::Access:
            db.setDatabaseName(fileToOpen);
            db.setConnectOptions(target.connectOptions);
            break;
        case Backend::PostgreSql:
        case Backend::MySql:
            db.setHostName(target.hostName);
            if (target.port > 0)
                db.setPort(target.port);
            db.setDatabaseName(target.databaseName);
            db.setUserName(target.userName);
            db.setPassword(target.password);
            db.setConnectOptions(target.connectOptions);
            break;
        case Backend::Odbc:
            // User and password travel inside the text, quoted; QODBC would append them unquoted.
            db.setDatabaseName(target.odbcConnectionText());
            db.setConnectOptions(target.connectOptions);
            break;
        }
        if (db.open()) {
            try {
                // A session that cannot be made read-only is closed and treated as a failed
                // opening.
                secureSession(db, target);
            } catch (const ERirivarError& e) {
                failure = e.message();
                db.close();
            }
        } else {
            failure = errorText(db.lastError());
            if (target.backend == Backend::Access)
                failure = QStringLiteral("Cannot open the snapshot of \"%1\": %2").arg(target.file, failure);
            else if (target.backend == Backend::Sqlite)
                failure =
                    QStringLiteral("Cannot open the SQLite database \"%1\": %2").arg(target.file, failure);
        }
    }
    // Runs after the block, once no handle is left, so the name can be removed cleanly.
    if (!failure.isEmpty()) {
        QSqlDatabase::removeDatabase(name);
        fail(failure);
    }
    // The name is stored only at the very end, so isConnected() stays false on every path that
    // fails.
    m_connectionName = name;
    m_backend = target.backend;
    m_syntax = target.syntax;
    Q_EMIT connectedChanged(true);
}

void AdoConnection::close() {
    if (!isConnected())
        return;
    // A copy is iterated, because a query's close() emits activeChanged and its receivers could
    // change m_queries.
    const QList<AdoQuery*> queries = m_queries;
    for (AdoQuery* q : queries)
        q->close();
    const QString name = m_connectionName;
    // The name is cleared before the database is closed, so isConnected() is already false; the
    // handle is again scoped so that removeDatabase() sees no handle left.
    m_connectionName.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    Q_EMIT connectedChanged(false);
}

void AdoConnection::attach(AdoQuery* query) {
    if (!m_queries.contains(query))
        m_queries.append(query);
}

void AdoConnection::detach(AdoQuery* query) {
    m_queries.removeAll(query);
}

QStringList AdoConnection::tableNames() const {
    if (!isConnected())
        throw ERirivarError(QStringLiteral("The connection is not open"));
    // The catalog queries need the connection free, so every open query lets go of it first.
    releaseQueries(nullptr);
    QStringList names;
    {
        const QSqlDatabase db = database();
        names = db.tables(QSql::Tables) + db.tables(QSql::Views);
    }
    // Hides SQLite's internal tables on every backend, and for Access snapshots the MSys tables,
    // which include the snapshot's own info table. Names are then deduplicated, since a name can
    // come back from both the table and the view lists.
    names.removeIf([this](const QString& n) {
        return n.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive) ||
               (m_backend == Backend::Access && n.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive));
    });
    names.removeDuplicates();
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

void OpenConnection(AdoConnection& connection) {
    // The second attempt is made only when the first one failed, and LoginPrompt is left on
    // afterwards.
    connection.close();
    connection.setLoginPrompt(false);
    try {
        connection.open();
    } catch (const ERirivarError&) {
        // the first attempt is silent; the second one, with the login dialog, reports
    }
    if (connection.isConnected())
        return;
    connection.setLoginPrompt(true);
    connection.open();
}
