// The PostgreSQL server of the test run (scripts/run-tests.sh starts one on 127.0.0.1 and sets RIRIVAR_PG_*):
// its address and credentials, the program's connection string for it, and statements run as its owner.
#pragma once

#include <QString>
#include <QStringList>

//! Where the test server is and who may use it; every field is empty when the run has no server.
class PgTestServer {
public:
    QString host;     //!< RIRIVAR_PG_HOST, 127.0.0.1 when unset
    QString port;     //!< RIRIVAR_PG_PORT; empty means no server
    QString user;     //!< RIRIVAR_PG_USER, owner of the database
    QString password; //!< RIRIVAR_PG_PASSWORD
    QString database; //!< RIRIVAR_PG_DATABASE

    //! The server named by the environment.
    [[nodiscard]] static PgTestServer fromEnvironment();
    //! Why a test that needs the server cannot run (for RIRIVAR_REQUIRE).
    [[nodiscard]] static QString missingReason();

    //! True when the environment names a server.
    [[nodiscard]] bool available() const { return !port.isEmpty(); }
    //! The program's connection string for the server with the user's own password.
    [[nodiscard]] QString connectionString() const { return connectionString(password); }
    //! The program's connection string for the server with the given password.
    [[nodiscard]] QString connectionString(const QString& passwordText) const;
    //! Runs statements as the database owner (with passwordText when given, else the owner's password) through
    //! Qt's PostgreSQL driver; returns an empty text, or the first error with its statement.
    [[nodiscard]] QString exec(const QStringList& statements, const QString& passwordText = {}) const;
};
