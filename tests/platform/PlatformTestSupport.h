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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platformtest {

//! A TCP port on 127.0.0.1 that accepts connections (the kernel completes them) and never answers: what a
//! hung server looks like to a client.
class SilentPeer {
public:
    SilentPeer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::listen(m_fd, 16) == 0 && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
    }
    ~SilentPeer() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;
    //! The listening port, 0 when the socket could not be made.
    [[nodiscard]] int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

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
