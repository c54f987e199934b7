// Helpers shared by the ririvar-cli tests that run the program: a run with its exit status, output and
// time, small SQLite files, and the PostgreSQL server of the test run.
#pragma once

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTest>

namespace clitest {

//! One run of ririvar-cli.
struct Result {
    bool finished = false; //!< ended by itself within the time allowed
    int exitCode = -1;     //!< exit status
    QString out;           //!< standard output
    QString err;           //!< standard error
    double seconds = 0;    //!< how long it ran
};

//! Runs ririvar-cli as user "tester" with AppData at appData (settings there), C locale; kills it after
//! timeoutMs.
inline Result runCli(const QStringList& arguments, const QString& appData, int timeoutMs = 60000) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("AppData"), appData);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.remove(QStringLiteral("RIRIVAR_CLI_TIMINGS"));
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(RIRIVAR_CLI_PROGRAM),
                  QStringList{QStringLiteral("_user=tester")} + arguments);
    Result r;
    r.finished = process.waitForFinished(timeoutMs);
    if (!r.finished) {
        process.kill();
        process.waitForFinished();
    }
    r.seconds = clock.nsecsElapsed() / 1e9;
    r.exitCode = r.finished ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

//! Writes an SQLite file with statements (outside the program, which only reads).
inline void makeSqlite(const QString& path, const QStringList& statements) {
    const QString name = QStringLiteral("fixture-") + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(q.lastError().text() + QStringLiteral(" in ") + s));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

//! The SHA-256 of a file's content (empty when it cannot be read).
inline QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

//! The PostgreSQL server of the test run (scripts/run-tests.sh), or empty strings.
struct PgServer {
    QString host, port, user, password, database;
    [[nodiscard]] bool available() const { return !port.isEmpty(); }
    static PgServer fromEnvironment() {
        return {qEnvironmentVariable("RIRIVAR_PG_HOST", QStringLiteral("127.0.0.1")),
                qEnvironmentVariable("RIRIVAR_PG_PORT"), qEnvironmentVariable("RIRIVAR_PG_USER"),
                qEnvironmentVariable("RIRIVAR_PG_PASSWORD"), qEnvironmentVariable("RIRIVAR_PG_DATABASE")};
    }
    //! The program's connection string for the server.
    [[nodiscard]] QString native() const {
        return QStringLiteral("Provider=PostgreSQL;Server=%1;Port=%2;Database=%3;User ID=%4;Password=%5")
            .arg(host, port, database, user, password);
    }
    //! Runs statements as the test user (QVERIFY on failure); returns the first value of the last one.
    QString exec(const QStringList& statements) const {
        const QString name = QStringLiteral("cli-pg-writer");
        QString value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(host);
            db.setPort(port.toInt());
            db.setDatabaseName(database);
            db.setUserName(user);
            db.setPassword(password);
            if (db.open()) {
                QSqlQuery q(db);
                for (const QString& s : statements) {
                    if (!q.exec(s))
                        qWarning("%s in %s", qPrintable(q.lastError().text()), qPrintable(s));
                }
                if (q.isSelect() && q.next())
                    value = q.value(0).toString();
                db.close();
            } else {
                qWarning("%s", qPrintable(db.lastError().text()));
            }
        }
        QSqlDatabase::removeDatabase(name);
        return value;
    }
};

inline bool odbcAvailable() {
    return qEnvironmentVariableIsSet("RIRIVAR_ODBC") && qEnvironmentVariableIsSet("ODBCSYSINI");
}

} // namespace clitest
