// Translation of OLE DB style connection strings into Qt SQL drivers (table in the header).
#include "ConnectionTarget.h"

#include "ERirivar.h"
#include "OdbcDataSources.h"
#include "RegularFile.h"
#include "SqlServerList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

// These names appear only in the error messages about a missing or unknown provider.
QStringList knownProviders() {
    return {QStringLiteral("Microsoft.Jet.OLEDB.4.0"),
            QStringLiteral("Microsoft.Jet.OLEDB.3.51"),
            QStringLiteral("Microsoft.ACE.OLEDB.12.0"),
            QStringLiteral("SQLOLEDB.1"),
            QStringLiteral("MSDASQL.1"),
            QStringLiteral("SQLite"),
            QStringLiteral("PostgreSQL"),
            QStringLiteral("MySQL")};
}

// A value with no ";", "{" or "}", and no blanks at either end, is returned unchanged. Any other
// value is wrapped in braces with "}" doubled: for example, a;b becomes {a;b}, and x} becomes
// {x}}}.
QString odbcQuoted(const QString& value) {
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') && value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + v + u'}';
}

QString readDataLinkFile(const QString& fileName) {
    // The file is read through readRegularFile with a limit of 64 * 1024 and a description that is
    // used in its messages.
    const QByteArray bytes =
        readRegularFile(fileName, 64 * 1024, QStringLiteral("the data link file \"%1\"").arg(fileName));
    QString text;
    // With a UTF-16 byte order mark, the text is decoded as UTF-16 in the order the mark shows,
    // after skipping the mark's two bytes.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto decoder =
            QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = decoder.decode(bytes.mid(2));
    } else if (bytes.size() >= 2 && bytes[1] == '\0') { // UTF-16 LE without BOM
        auto decoder = QStringDecoder(QStringDecoder::Utf16LE);
        text = decoder.decode(bytes);
    } else {
        // All other files are read as UTF-8, with a leading UTF-8 byte order mark removed.
        text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    }
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Section headers in "[...]" and lines starting with ";" are skipped, and the first
        // remaining line is returned as the connection string.
        if (line.isEmpty() || line.startsWith(u'[') || line.startsWith(u';'))
            continue;
        return line;
    }
    throw ERirivarError(QStringLiteral("The data link file \"%1\" holds no connection string").arg(fileName));
}

namespace {

bool isOneOf(const QString& provider, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (provider.compare(QLatin1StringView(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool startsWithAny(const QString& provider, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
        if (provider.startsWith(QLatin1StringView(p), Qt::CaseInsensitive))
            return true;
    return false;
}

// Data Source is checked before DBQ. Whichever name is present first decides, and an empty value
// raises the error.
QString requireDataSource(const ConnectionStringEntries& e, const QString& provider) {
    const QString ds = e.value(QStringList{QStringLiteral("Data Source"), QStringLiteral("DBQ")});
    if (ds.isEmpty())
        throw ERirivarError(
            QStringLiteral("The connection string for provider %1 names no Data Source").arg(provider));
    return ds;
}

//! The names under which connection strings carry user and password.
const QStringList& credentialKeys() {
    // This list is used to remove credentials from an ODBC driver string, since
    // odbcConnectionText() adds them back as UID and PWD.
    static const QStringList keys{QStringLiteral("User ID"),  QStringLiteral("UID"),
                                  QStringLiteral("User"),     QStringLiteral("User Name"),
                                  QStringLiteral("Password"), QStringLiteral("PWD")};
    return keys;
}

QString userOf(const ConnectionStringEntries& e) {
    return e.value(QStringList{QStringLiteral("User ID"), QStringLiteral("UID"), QStringLiteral("User"),
                               QStringLiteral("User Name")});
}

QString passwordOf(const ConnectionStringEntries& e) {
    return e.value(QStringList{QStringLiteral("Password"), QStringLiteral("PWD")});
}

//! What an ODBC driver (by its name or library) serves, as far as this program treats it specially.
enum class OdbcKind { Other, Sqlite, PostgreSql, MdbTools, FreeTds };

// Both the driver name and the library that odbcDriverLibrary gives for it are tested, the name
// first. Each is tested for MDBTools, then SQLite, then PostgreSQL, then FreeTDS, and the first
// match wins; for example, "PostgreSQL Unicode" gives PostgreSql. The lib prefixes are tested on
// the file name only, so the folders in a path do not affect them.
OdbcKind odbcKindOf(const QString& driver) {
    const QStringList names{driver, odbcDriverLibrary(driver)};
    for (const QString& n : names) {
        if (n.isEmpty())
            continue;
        const QString file = QFileInfo(n).fileName();
        if (n.contains(QStringLiteral("mdbtools"), Qt::CaseInsensitive) ||
            file.startsWith(QStringLiteral("libmdbodbc"), Qt::CaseInsensitive))
            return OdbcKind::MdbTools;
        if (n.contains(QStringLiteral("sqlite"), Qt::CaseInsensitive))
            return OdbcKind::Sqlite;
        if (n.contains(QStringLiteral("postgres"), Qt::CaseInsensitive) ||
            n.contains(QStringLiteral("psqlodbc"), Qt::CaseInsensitive))
            return OdbcKind::PostgreSql;
        if (n.contains(QStringLiteral("freetds"), Qt::CaseInsensitive) ||
            file.startsWith(QStringLiteral("libtdsodbc"), Qt::CaseInsensitive))
            return OdbcKind::FreeTds;
    }
    return OdbcKind::Other;
}

//! An ODBC attribute value in braces ("}" doubled), as psqlODBC reads values with blanks and "=".
QString braced(const QString& value) {
    QString v = value;
    v.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + v + u'}';
}

//! psqlODBC attributes that make the session read-only before anything runs: libpq's "options" (added to
//! the string's own pqopt, so that its other libpq options stay) and the driver's connection settings (which
//! replace any the string or the data source gives, since those run SQL of their own at every login).
QStringList psqlReadOnlyAttributes(const QString& ownPqopt) {
    // If the string has its own pqopt, for example X, the result is pqopt={X options='-c
    // default_transaction_read_only=on'}, which keeps X.
    const QString options = QStringLiteral("options='-c default_transaction_read_only=on'");
    return {QStringLiteral("pqopt=") + braced(ownPqopt.isEmpty() ? options : ownPqopt + u' ' + options),
            QStringLiteral("ConnSettings=") +
                braced(QStringLiteral("SET default_transaction_read_only = on"))};
}

// The caller drops these two attributes from the user's string, because psqlReadOnlyAttributes()
// supplies both.
bool isPsqlAttributeReplaced(const QString& name) {
    return name.compare(QStringLiteral("pqopt"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("ConnSettings"), Qt::CaseInsensitive) == 0;
}

QString odbcOptions(int timeout) {
    // These are connect options for QODBC: the login timeout in seconds and a read-only access
    // mode.
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY").arg(timeout);
}

// An Access file is opened through QSQLITE, read-only. The path is made absolute and recorded
// among the input files.
void setAccess(ConnectionTarget& t, const QString& file) {
    t.backend = Backend::Access;
    t.qtDriver = QStringLiteral("QSQLITE");
    t.file = QFileInfo(file).absoluteFilePath();
    t.connectOptions = QStringLiteral("QSQLITE_OPEN_READONLY");
    t.syntax = SqlSyntax::Sqlite;
    t.inputFiles << t.file;
}

// This matches setAccess() except for the backend, which tells a native SQLite file apart from an
// Access file.
void setSqlite(ConnectionTarget& t, const QString& file) {
    t.backend = Backend::Sqlite;
    t.qtDriver = QStringLiteral("QSQLITE");
    t.file = QFileInfo(file).absoluteFilePath();
    t.connectOptions = QStringLiteral("QSQLITE_OPEN_READONLY");
    t.syntax = SqlSyntax::Sqlite;
    t.inputFiles << t.file;
}

void setProbe(ConnectionTarget& t, ServerProtocol protocol, const QString& host, const QString& port,
              int defaultPort) {
    bool ok = false;
    // A blank, non-numeric, zero or negative port falls back to the default: for example, "" with
    // PostgreSQL gives 5432.
    const int p = port.trimmed().toInt(&ok);
    t.probeProtocol = protocol;
    t.probeHost = host.trimmed();
    t.probePort = ok && p > 0 ? p : defaultPort;
}

//! The probe of a FreeTDS server: a freetds.conf server name gives its host and port there.
void setTdsProbe(ConnectionTarget& t, const QString& server, int port) {
    const QString host = freetdsServerSetting(server, QStringLiteral("host"));
    // The host and port from freetds.conf are used only when a host is configured there and no
    // port was given. A missing or invalid port in the configuration then gives 1433.
    if (!host.isEmpty() && port <= 0) {
        setProbe(t, ServerProtocol::Tds, host, freetdsServerSetting(server, QStringLiteral("port")), 1433);
        return;
    }
    // Otherwise the configured host, or else the server name, is used with the given port; a port
    // of 0 becomes "0" and so falls back to 1433.
    setProbe(t, ServerProtocol::Tds, host.isEmpty() ? server : host, QString::number(port), 1433);
}

//! An ODBC driver string or data source for SQLite: its file goes the native read-only way.
QString sqliteFileOf(const QString& dsn, const ConnectionStringEntries& e) {
    // Database is checked before DBQ in the string, and the data source's Database attribute is
    // used only when the string gives neither.
    QString file = e.value(QStringList{QStringLiteral("Database"), QStringLiteral("DBQ")});
    if (file.isEmpty() && !dsn.isEmpty())
        file = odbcDataSourceAttribute(dsn, QStringLiteral("Database"));
    if (file.isEmpty())
        throw ERirivarError(QStringLiteral("The connection string names no SQLite database file (Database)"));
    return file;
}

} // namespace

ConnectionTarget translateConnectionString(const QString& connectionString, int defaultTimeout) {
    auto entries = ConnectionStringEntries::parse(connectionString);
    // A FILE NAME entry makes the data link file's connection string the one that is translated. A
    // link that points to another link is rejected, so only one level is followed.
    if (entries.contains(QStringLiteral("FILE NAME"))) {
        const QString linkFile = entries.value(QStringLiteral("FILE NAME"));
        const QString inner = readDataLinkFile(linkFile);
        if (ConnectionStringEntries::parse(inner).contains(QStringLiteral("FILE NAME")))
            throw ERirivarError(
                QStringLiteral("The data link file \"%1\" refers to another data link file").arg(linkFile));
        ConnectionTarget t = translateConnectionString(inner, defaultTimeout);
        // The link file is listed ahead of the inner string's input files. The outer text's
        // secrets are added to those found in the inner string.
        t.inputFiles.prepend(QFileInfo(linkFile).absoluteFilePath());
        t.secrets += connectionStringSecrets(connectionString);
        return t;
    }

    ConnectionTarget t;
    t.secrets = connectionStringSecrets(connectionString);
    t.loginTimeout = defaultTimeout;
    bool timeoutOk = false;
    // Connect Timeout replaces the default only when it is a positive integer, so "abc" or "0"
    // keep defaultTimeout.
    const int timeout = entries.value(QStringLiteral("Connect Timeout")).toInt(&timeoutOk);
    if (timeoutOk && timeout > 0)
        t.loginTimeout = timeout;
    const QString provider = entries.value(QStringLiteral("Provider"));
    t.provider = provider;
    // User and password are read before the branches. The SQL Server branch clears them again
    // under integrated security.
    t.userName = userOf(entries);
    t.password = passwordOf(entries);

    if (provider.isEmpty()) {
        // Without a Provider, a Driver entry is required. An empty string gets its own message,
        // and any other string gets the list of known providers.
        if (!entries.contains(QStringLiteral("Driver"))) {
            if (connectionString.trimmed().isEmpty())
                throw ERirivarError(QStringLiteral("The connection string is empty"));
            throw ERirivarError(QStringLiteral("The connection string names no Provider. Known providers: %1")
                                    .arg(knownProviders().join(QStringLiteral(", "))));
        }
        const QString driver = entries.value(QStringLiteral("Driver"));
        const OdbcKind kind = odbcKindOf(driver);
        // Without this branch, an MDBTools driver string would go through QODBC; here the DBQ or
        // Database file is opened through setAccess() instead.
        if (kind == OdbcKind::MdbTools) {
            // Qt's ODBC driver cannot query through the MDBTools driver: the file goes the libmdb way.
            const QString file =
                entries.value(QStringList{QStringLiteral("DBQ"), QStringLiteral("Database")});
            if (file.isEmpty())
                throw ERirivarError(
                    QStringLiteral("The connection string names no Access database file (DBQ)"));
            setAccess(t, file);
            return t;
        }
        if (kind == OdbcKind::Sqlite) {
            setSqlite(t, sqliteFileOf(QString(), entries));
            return t;
        }
        // An ODBC connection string: passed on as it stands, user and password lifted out so that the
        // login dialog can replace them.
        t.backend = Backend::Odbc;
        t.qtDriver = QStringLiteral("QODBC");
        t.odbcDriver = driver;
        QStringList parts;
        // The driver string is rebuilt from the parsed values, so quotes are written again in ODBC
        // form. Credentials are left out because they return as UID and PWD; for PostgreSQL, pqopt
        // and ConnSettings are left out because their read-only versions are added below. The
        // Driver value is always put in braces. For example, Driver=PostgreSQL
        // Unicode;Server=db;Pwd=x becomes Driver={PostgreSQL Unicode};Server=db followed by the
        // added attributes.
        for (const ConnectionStringEntry& e : entries.entries()) {
            if (credentialKeys().contains(e.name, Qt::CaseInsensitive))
                continue;
            if (kind == OdbcKind::PostgreSql && isPsqlAttributeReplaced(e.name))
                continue;
            parts << e.name + u'=' +
                         (e.name.compare(QStringLiteral("Driver"), Qt::CaseInsensitive) == 0
                              ? u'{' + e.value + u'}'
                              : odbcQuoted(e.value));
        }
        if (kind == OdbcKind::PostgreSql) {
            t.syntax = SqlSyntax::PostgreSqlOdbc;
            // BoolsAsChar=0 is added only when the string does not set BoolsAsChar itself.
            if (!entries.contains(QStringLiteral("BoolsAsChar")))
                parts << QStringLiteral("BoolsAsChar=0");
            parts << psqlReadOnlyAttributes(entries.value(QStringLiteral("pqopt")));
            // The probe host comes from Server, Servername or Host, whichever is present first,
            // and the port defaults to 5432.
            setProbe(t, ServerProtocol::PostgreSql,
                     entries.value(QStringList{QStringLiteral("Server"), QStringLiteral("Servername"),
                                               QStringLiteral("Host")}),
                     entries.value(QStringLiteral("Port")), 5432);
        } else if (kind == OdbcKind::FreeTds) {
            t.syntax = SqlSyntax::SqlServer; // FreeTDS hands the text to the server as it stands
            const QString server =
                entries.value(QStringList{QStringLiteral("Server"), QStringLiteral("Servername")});
            setTdsProbe(t, server, entries.value(QStringLiteral("Port")).toInt());
        }
        // For a driver string, databaseName holds the whole rebuilt ODBC text, not a database
        // name.
        t.databaseName = parts.join(u';');
        t.connectOptions = odbcOptions(t.loginTimeout);
        return t;
    }

    // This matches any Jet or ACE provider version by prefix.
    if (startsWithAny(provider, {"Microsoft.Jet.OLEDB.", "Microsoft.ACE.OLEDB."})) {
        setAccess(t, requireDataSource(entries, provider));
        return t;
    }
    // The SQL Server OLE DB providers are served through the FreeTDS ODBC driver, and the
    // connection text is put together later by odbcConnectionText().
    if (isOneOf(provider, {"SQLOLEDB", "SQLOLEDB.1"}) || startsWithAny(provider, {"SQLNCLI", "MSOLEDBSQL"})) {
        t.backend = Backend::Odbc;
        t.qtDriver = QStringLiteral("QODBC");
        t.odbcDriver = QStringLiteral("FreeTDS");
        QString server = requireDataSource(entries, provider);
        // Data Source may be given as host,port: for example, db1,1444 gives host db1 and port
        // 1444. A port that is not a number is ignored, but the host is still cut at the comma.
        const qsizetype comma = server.indexOf(u',');
        if (comma >= 0) {
            bool ok = false;
            const int port = server.mid(comma + 1).trimmed().toInt(&ok);
            if (ok)
                t.port = port;
            server = server.left(comma).trimmed();
        }
        // A "tcp:" prefix is removed, so "tcp:db1" gives the host db1.
        if (server.startsWith(QStringLiteral("tcp:"), Qt::CaseInsensitive))
            server = server.mid(4);
        t.hostName = server;
        // Integrated security is on when Integrated Security is SSPI or Trusted_Connection is yes,
        // in any letter case. User and password from the string are then dropped.
        t.integratedSecurity = entries.value(QStringLiteral("Integrated Security"))
                                       .compare(QStringLiteral("SSPI"), Qt::CaseInsensitive) == 0 ||
                               entries.value(QStringLiteral("Trusted_Connection"))
                                       .compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0;
        if (t.integratedSecurity) {
            t.userName.clear();
            t.password.clear();
        }
        t.databaseName =
            entries.value(QStringList{QStringLiteral("Initial Catalog"), QStringLiteral("Database")});
        t.tdsVersion =
            entries.value(QStringList{QStringLiteral("TDS_Version"), QStringLiteral("TDS Version")});
        // The TDS version defaults to 7.4 only when neither the string nor freetds.conf sets one
        // for this server.
        if (t.tdsVersion.isEmpty() && freetdsServerSetting(server, QStringLiteral("tds version")).isEmpty())
            t.tdsVersion = QStringLiteral("7.4");
        t.connectOptions = odbcOptions(t.loginTimeout);
        t.syntax = SqlSyntax::SqlServer;
        setTdsProbe(t, server, t.port);
        return t;
    }
    // For MSDASQL, Data Source names a data source. Its kind comes from the data source's driver,
    // or else from the data source's Driver attribute.
    if (isOneOf(provider, {"MSDASQL", "MSDASQL.1"})) {
        const QString dsn = requireDataSource(entries, provider);
        const QString driver = odbcDataSourceDriver(dsn);
        OdbcKind kind = odbcKindOf(driver);
        if (kind == OdbcKind::Other)
            kind = odbcKindOf(odbcDataSourceAttribute(dsn, QStringLiteral("Driver")));
        // Database is tried before DBQ among the data source's attributes.
        if (kind == OdbcKind::MdbTools) {
            QString file = odbcDataSourceAttribute(dsn, QStringLiteral("Database"));
            if (file.isEmpty())
                file = odbcDataSourceAttribute(dsn, QStringLiteral("DBQ"));
            if (file.isEmpty())
                throw ERirivarError(
                    QStringLiteral("The ODBC data source \"%1\" names no Access database file").arg(dsn));
            setAccess(t, file);
            return t;
        }
        if (kind == OdbcKind::Sqlite) {
            // Empty entries are passed, so the file can come only from the data source's Database
            // attribute.
            setSqlite(t, sqliteFileOf(dsn, ConnectionStringEntries()));
            return t;
        }
        t.backend = Backend::Odbc;
        t.qtDriver = QStringLiteral("QODBC");
        // databaseName holds the data source name, and odbcConnectionText() puts it first in the
        // connection text.
        t.odbcUsesDsn = true;
        t.odbcDriver = driver;
        t.databaseName = dsn;
        t.connectOptions = odbcOptions(t.loginTimeout);
        // This gives the first non-empty attribute of the data source among the keys, in the order
        // listed, or an empty string.
        auto attribute = [&](std::initializer_list<const char*> keys) {
            for (const char* key : keys) {
                const QString v = odbcDataSourceAttribute(dsn, QLatin1StringView(key));
                if (!v.isEmpty())
                    return v;
            }
            return QString();
        };
        if (kind == OdbcKind::PostgreSql) {
            t.syntax = SqlSyntax::PostgreSqlOdbc;
            // These attributes follow the data source name in odbcConnectionText().
            t.odbcDsnAttributes << QStringLiteral("BoolsAsChar=0")
                                << psqlReadOnlyAttributes(attribute({"pqopt"}));
            setProbe(t, ServerProtocol::PostgreSql, attribute({"Servername", "Server", "Host"}),
                     attribute({"Port"}), 5432);
        } else if (kind == OdbcKind::FreeTds) {
            t.syntax = SqlSyntax::SqlServer;
            setTdsProbe(t, attribute({"Server", "Servername"}), attribute({"Port"}).toInt());
        }
        return t;
    }
    if (isOneOf(provider, {"SQLite"})) {
        setSqlite(t, requireDataSource(entries, provider));
        return t;
    }
    if (isOneOf(provider, {"PostgreSQL", "MySQL"})) {
        const bool pg = isOneOf(provider, {"PostgreSQL"});
        t.backend = pg ? Backend::PostgreSql : Backend::MySql;
        t.qtDriver = pg ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL");
        t.syntax = pg ? SqlSyntax::PostgreSql : SqlSyntax::MySql;
        QString host = entries.value(
            QStringList{QStringLiteral("Server"), QStringLiteral("Host"), QStringLiteral("Data Source")});
        bool ok = false;
        const int port = entries.value(QStringLiteral("Port")).toInt(&ok);
        if (ok)
            t.port = port;
        t.hostName = host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
        t.databaseName =
            entries.value(QStringList{QStringLiteral("Database"), QStringLiteral("Initial Catalog")});
        // PostgreSQL: every transaction of the session is read-only from the login on.
        t.connectOptions =
            pg ? QStringLiteral("connect_timeout=%1;options='-c default_transaction_read_only=on'")
                     .arg(t.loginTimeout)
               : QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(t.loginTimeout);
        // With no port given, an empty port is passed, so the probe uses 5432 or 3306.
        setProbe(t, pg ? ServerProtocol::PostgreSql : ServerProtocol::MySql, t.hostName,
                 t.port > 0 ? QString::number(t.port) : QString(), pg ? 5432 : 3306);
        return t;
    }
    // Any provider not matched above ends here, with the list of known providers.
    throw ERirivarError(QStringLiteral("Unknown provider \"%1\". Known providers: %2")
                            .arg(provider, knownProviders().join(QStringLiteral(", "))));
}

// For FreeTDS, entering any user or password turns integrated security off. Empty credentials keep
// the setting as it was.
void ConnectionTarget::applyCredentials(const QString& user, const QString& pass) {
    userName = user;
    password = pass;
    if (backend == Backend::Odbc && odbcDriver == QStringLiteral("FreeTDS"))
        integratedSecurity = user.isEmpty() && pass.isEmpty() && integratedSecurity;
}

QString ConnectionTarget::odbcConnectionText() const {
    QStringList parts;
    // This branch is taken only for an SQL Server provider: a driver string or data source naming
    // FreeTDS has an empty provider or odbcUsesDsn set, and takes the other branch. For example,
    // host db1, port 1444, database Sales, version 7.4, user u and password p;q give
    // DRIVER={FreeTDS};Server=db1;Port=1444;Database=Sales;TDS_Version=7.4;UID=u;PWD={p;q}.
    if (odbcDriver == QStringLiteral("FreeTDS") && !odbcUsesDsn && provider.size() > 0) {
        parts << QStringLiteral("DRIVER={FreeTDS}") << QStringLiteral("Server=") + odbcQuoted(hostName);
        if (port > 0)
            parts << QStringLiteral("Port=%1").arg(port);
        if (!databaseName.isEmpty())
            parts << QStringLiteral("Database=") + odbcQuoted(databaseName);
        if (!tdsVersion.isEmpty())
            parts << QStringLiteral("TDS_Version=") + odbcQuoted(tdsVersion);
        // Trusted_Connection is written only when no user name has been set.
        if (integratedSecurity && userName.isEmpty())
            parts << QStringLiteral("Trusted_Connection=Yes");
    } else {
        // QODBC puts "DSN=" in front of a text without DRIVER= or SERVER=, so a DSN is given by its bare
        // name.
        parts << databaseName << odbcDsnAttributes;
    }
    // Credentials come last, quoted through odbcQuoted(), so any that were removed from a driver
    // string are restored here.
    if (!userName.isEmpty())
        parts << QStringLiteral("UID=") + odbcQuoted(userName);
    if (!password.isEmpty())
        parts << QStringLiteral("PWD=") + odbcQuoted(password);
    return parts.join(u';');
}
