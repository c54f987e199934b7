// Helpers shared by the platform tests: the environment the test run prepares, fixture copies, and a short
// way to run a query into a result table.
#pragma once

#include "AdoConnection.h"
#include "AdoQuery.h"
#include "ERirivar.h"
#include "ResultTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace platformtest {

//! The PostgreSQL server of the test run, or empty strings when there is none.
struct PgServer {
    QString host, port, user, password, database;
    [[nodiscard]] bool available() const { return !port.isEmpty(); }
    static PgServer fromEnvironment() {
        return {qEnvironmentVariable("RIRIVAR_PG_HOST", QStringLiteral("127.0.0.1")).trimmed(),
                qEnvironmentVariable("RIRIVAR_PG_PORT"), qEnvironmentVariable("RIRIVAR_PG_USER"),
                qEnvironmentVariable("RIRIVAR_PG_PASSWORD"), qEnvironmentVariable("RIRIVAR_PG_DATABASE")};
    }
};

inline const char* pgSkipMessage() {
    return "No PostgreSQL test server: run through scripts/run-tests.sh (it starts one and sets "
           "RIRIVAR_PG_*)";
}
inline const char* odbcSkipMessage() {
    return "No private unixODBC configuration: run through scripts/run-tests.sh (it sets RIRIVAR_ODBC, "
           "ODBCSYSINI and ODBCINI)";
}
inline const char* fixturesSkipMessage() {
    return "No Access fixtures: set RIRIVAR_FIXTURES to the shared fixtures folder (scripts/run-tests.sh "
           "does)";
}

inline bool odbcAvailable() {
    return qEnvironmentVariableIsSet("RIRIVAR_ODBC") && qEnvironmentVariableIsSet("ODBCSYSINI");
}

//! Copies a fixture ("access/nwind.mdb") into dir; empty when the fixtures are not there.
inline QString copyFixture(const QTemporaryDir& dir, const QString& relative) {
    const QString root = qEnvironmentVariable("RIRIVAR_FIXTURES");
    if (root.isEmpty() || !QFile::exists(root + u'/' + relative))
        return {};
    const QString target = dir.filePath(QFileInfo(relative).fileName());
    QFile::remove(target);
    if (!QFile::copy(root + u'/' + relative, target))
        return {};
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    return target;
}

//! Runs sql on an open connection and copies the result into table.
inline void fetch(AdoConnection& connection, const QString& sql, ResultTable& table) {
    AdoQuery query;
    query.setConnection(&connection);
    query.setSql(sql.split(u'\n'));
    query.open();
    query.copyTo(table);
}

//! The message of the ERirivarError that fn raises, or "<no error>".
template <typename Fn> QString errorOf(Fn&& fn) {
    try {
        fn();
    } catch (const ERirivarError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace platformtest
