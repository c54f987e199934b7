// Helpers shared by the platform tests: the environment the test run prepares (through the test-support
// library), fixture copies, a silent server, and a short way to run a query into a result table.
#pragma once

#include "AdoConnection.h"
#include "AdoQuery.h"
#include "ERirivar.h"
#include "PgTestServer.h"
#include "RequireOrSkip.h"
#include "ResultTable.h"
#include "TestFixtures.h"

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

//! The PostgreSQL server of the test run (every field empty when there is none).
using PgServer = PgTestServer;

//! Why the PostgreSQL tests cannot run (for RIRIVAR_REQUIRE).
inline QString pgSkipMessage() {
    return PgTestServer::missingReason();
}
//! Why the ODBC tests cannot run (for RIRIVAR_REQUIRE).
inline QString odbcSkipMessage() {
    return testsupport::odbcMissingReason();
}
//! Why the Access tests cannot run (for RIRIVAR_REQUIRE).
inline QString fixturesSkipMessage() {
    return testsupport::fixtureMissingReason(QStringLiteral("access"));
}

//! True when the run has its private unixODBC configuration.
inline bool odbcAvailable() {
    return testsupport::odbcConfigured();
}

//! Copies a fixture ("access/nwind.mdb") into dir; empty when the fixtures are not there.
inline QString copyFixture(const QTemporaryDir& dir, const QString& relative) {
    return testsupport::copyFixture(dir, relative);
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
