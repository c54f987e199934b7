// The guard against silent servers: before a driver is handed a server connection, the server must show
// within the login timeout that it is alive, by accepting a TCP connection and answering the first bytes of
// its own protocol. Some drivers do not keep to their login timeout against a server that accepts and never
// answers (FreeTDS probing protocol versions, libpq trying each address of a name in turn), so the program
// would wait far longer than the timeout, or forever. The probe bounds that wait itself; a server that is
// not there at all (connection refused, unknown host) is left to the driver, whose message says so.
#pragma once

#include <QString>

//! The first exchange of a server protocol.
enum class ServerProtocol {
    None,       //!< not probed (files, unknown ODBC drivers, local sockets)
    PostgreSql, //!< SSL request; the server answers one byte
    Tds,        //!< pre-login packet; SQL Server answers with its own
    MySql       //!< the server speaks first (its greeting)
};

//! Raises ERirivarError ("... timeout expired ...") when the server at host:port does not answer within
//! timeoutSeconds: neither connects nor sends anything back. Returns at once when it answers, refuses, or
//! its name does not resolve. Does nothing for ServerProtocol::None or an empty host.
void probeServer(ServerProtocol protocol, const QString& host, int port, int timeoutSeconds);
