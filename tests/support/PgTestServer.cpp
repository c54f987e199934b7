// The test PostgreSQL server: environment, connection string and owner statements.
#include "PgTestServer.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// Reads each field from its RIRIVAR_PG_* variable. Only host and port are trimmed, so a port of
// only spaces counts as unset for available(). User, password and database are kept exactly as
// given.
PgTestServer PgTestServer::fromEnvironment() {
    PgTestServer pg;
    pg.host = qEnvironmentVariable("RIRIVAR_PG_HOST", QStringLiteral("127.0.0.1")).trimmed();
    pg.port = qEnvironmentVariable("RIRIVAR_PG_PORT").trimmed();
    pg.user = qEnvironmentVariable("RIRIVAR_PG_USER");
    pg.password = qEnvironmentVariable("RIRIVAR_PG_PASSWORD");
    pg.database = qEnvironmentVariable("RIRIVAR_PG_DATABASE");
    return pg;
}

QString PgTestServer::missingReason() {
    return QStringLiteral(
        "No PostgreSQL test server: RIRIVAR_PG_PORT is not set (scripts/run-tests.sh starts a "
        "server and sets RIRIVAR_PG_*)");
}

// The five-string arg() fills %1 to %5 in one pass, so a value that itself holds a marker is not
// filled again; a password "a%1" stays "a%1".
QString PgTestServer::connectionString(const QString& passwordText) const {
    return QStringLiteral("Provider=PostgreSQL;Server=%1;Port=%2;Database=%3;User ID=%4;Password=%5")
        .arg(host, port, database, user, passwordText);
}

QString PgTestServer::exec(const QStringList& statements, const QString& passwordText) const {
    // The atomic counter gives each call its own connection name (testsupport-pg-1, then
    // testsupport-pg-2), so concurrent or repeated calls never share one registered connection.
    static QAtomicInteger<int> counter;
    const QString name = QStringLiteral("testsupport-pg-%1").arg(++counter);
    QString error;
    {
        // The handle lives in an inner scope, so it and the query are gone before
        // removeDatabase(), which warns about a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(host);
        db.setPort(port.toInt());
        db.setDatabaseName(database);
        db.setUserName(user);
        // An empty passwordText falls back to the owner's password, so an empty password cannot be
        // tried through this method.
        db.setPassword(passwordText.isEmpty() ? password : passwordText);
        // The connect timeout bounds how long an unreachable server holds up the test.
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            for (const QString& statement : statements) {
                // Stops at the first failing statement. No transaction is opened, so the
                // statements before it stay applied.
                if (!query.exec(statement)) {
                    error = query.lastError().text() + QStringLiteral(" in ") + statement;
                    break;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}
