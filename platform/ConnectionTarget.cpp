// Translation of OLE DB style connection strings into Qt SQL drivers (table in the header).
#include "ConnectionTarget.h"

#include "ERirivar.h"
#include "OdbcDataSources.h"
#include "SqlServerList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

ConnectionStringEntries ConnectionStringEntries::parse(const QString& text) {
    ConnectionStringEntries result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // name up to "=" or ";"
        qsizetype start = i;
        while (i < n && text[i] != u'=' && text[i] != u';')
            ++i;
        QString name = text.mid(start, i - start).trimmed();
        QString value;
        if (i < n && text[i] == u'=') {
            ++i;
            while (i < n && text[i] == u' ')
                ++i;
            if (i < n && (text[i] == u'"' || text[i] == u'\'' || text[i] == u'{')) {
                const QChar close = text[i] == u'{' ? u'}' : text[i];
                ++i;
                while (i < n) {
                    if (text[i] == close) {
                        if (i + 1 < n && text[i + 1] == close) { // doubled: one literal
                            value += close;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    value += text[i++];
                }
                while (i < n && text[i] != u';') // anything after the closing quote up to ";"
                    ++i;
            } else {
                start = i;
                while (i < n && text[i] != u';')
                    ++i;
                value = text.mid(start, i - start).trimmed();
            }
        }
        if (i < n && text[i] == u';')
            ++i;
        if (!name.isEmpty())
            result.m_entries.append({name, value});
    }
    return result;
}

QString ConnectionStringEntries::value(const QString& name) const {
    for (const auto& e : m_entries)
        if (e.first.compare(name, Qt::CaseInsensitive) == 0)
            return e.second;
    return {};
}

QString ConnectionStringEntries::value(const QStringList& names) const {
    for (const QString& n : names)
        if (contains(n))
            return value(n);
    return {};
}

bool ConnectionStringEntries::contains(const QString& name) const {
    for (const auto& e : m_entries)
        if (e.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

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

QString odbcQuoted(const QString& value) {
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') && value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + v + u'}';
}

QString withoutPassword(const QString& text, const QString& password) {
    if (password.size() < 3)
        return text;
    QString t = text;
    t.replace(password, QStringLiteral("****"));
    return t;
}

QString readDataLinkFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ERirivarError(
            QStringLiteral("Cannot read the data link file \"%1\": %2").arg(fileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto decoder =
            QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = decoder.decode(bytes.mid(2));
    } else if (bytes.size() >= 2 && bytes[1] == '\0') { // UTF-16 LE without BOM
        auto decoder = QStringDecoder(QStringDecoder::Utf16LE);
        text = decoder.decode(bytes);
    } else {
        text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    }
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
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

QString requireDataSource(const ConnectionStringEntries& e, const QString& provider) {
    const QString ds = e.value(QStringList{QStringLiteral("Data Source"), QStringLiteral("DBQ")});
    if (ds.isEmpty())
        throw ERirivarError(
            QStringLiteral("The connection string for provider %1 names no Data Source").arg(provider));
    return ds;
}

//! The names under which connection strings carry user and password.
const QStringList& credentialKeys() {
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

bool isSqliteOdbcDriver(const QString& driver) {
    return driver.contains(QStringLiteral("sqlite"), Qt::CaseInsensitive);
}

bool isPsqlOdbcDriver(const QString& driver) {
    return driver.contains(QStringLiteral("postgres"), Qt::CaseInsensitive) ||
           driver.contains(QStringLiteral("psqlodbc"), Qt::CaseInsensitive);
}

bool isMdbToolsDriver(const QString& driver) {
    return driver.contains(QStringLiteral("mdbtools"), Qt::CaseInsensitive) ||
           driver.contains(QStringLiteral("libmdbodbc"), Qt::CaseInsensitive);
}

void setAccess(ConnectionTarget& t, const QString& file) {
    t.backend = Backend::Access;
    t.qtDriver = QStringLiteral("QSQLITE");
    t.file = QFileInfo(file).absoluteFilePath();
    t.connectOptions = QStringLiteral("QSQLITE_OPEN_READONLY");
}

} // namespace

ConnectionTarget translateConnectionString(const QString& connectionString, int defaultTimeout) {
    auto entries = ConnectionStringEntries::parse(connectionString);
    if (entries.contains(QStringLiteral("FILE NAME"))) {
        const QString inner = readDataLinkFile(entries.value(QStringLiteral("FILE NAME")));
        if (ConnectionStringEntries::parse(inner).contains(QStringLiteral("FILE NAME")))
            throw ERirivarError(QStringLiteral("The data link file \"%1\" refers to another data link file")
                                    .arg(entries.value(QStringLiteral("FILE NAME"))));
        return translateConnectionString(inner, defaultTimeout);
    }

    ConnectionTarget t;
    t.loginTimeout = defaultTimeout;
    bool timeoutOk = false;
    const int timeout = entries.value(QStringLiteral("Connect Timeout")).toInt(&timeoutOk);
    if (timeoutOk && timeout > 0)
        t.loginTimeout = timeout;
    const QString provider = entries.value(QStringLiteral("Provider"));
    t.provider = provider;
    t.userName = userOf(entries);
    t.password = passwordOf(entries);
    const QString odbcTimeout = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(t.loginTimeout);

    if (provider.isEmpty()) {
        if (!entries.contains(QStringLiteral("Driver"))) {
            if (connectionString.trimmed().isEmpty())
                throw ERirivarError(QStringLiteral("The connection string is empty"));
            throw ERirivarError(QStringLiteral("The connection string names no Provider. Known providers: %1")
                                    .arg(knownProviders().join(QStringLiteral(", "))));
        }
        if (isMdbToolsDriver(entries.value(QStringLiteral("Driver")))) {
            // Qt's ODBC driver cannot query through the MDBTools driver: the file goes the libmdb way.
            const QString file =
                entries.value(QStringList{QStringLiteral("DBQ"), QStringLiteral("Database")});
            if (file.isEmpty())
                throw ERirivarError(
                    QStringLiteral("The connection string names no Access database file (DBQ)"));
            setAccess(t, file);
            return t;
        }
        // An ODBC connection string: passed on as it stands, user and password lifted out so that the
        // login dialog can replace them.
        t.backend = Backend::Odbc;
        t.qtDriver = QStringLiteral("QODBC");
        t.odbcDriver = entries.value(QStringLiteral("Driver"));
        QStringList parts;
        for (const auto& [name, value] : entries.entries()) {
            if (credentialKeys().contains(name, Qt::CaseInsensitive))
                continue;
            parts << name + u'=' +
                         (name.compare(QStringLiteral("Driver"), Qt::CaseInsensitive) == 0
                              ? u'{' + value + u'}'
                              : odbcQuoted(value));
        }
        if (isPsqlOdbcDriver(t.odbcDriver) && !entries.contains(QStringLiteral("BoolsAsChar")))
            parts << QStringLiteral("BoolsAsChar=0");
        if (isSqliteOdbcDriver(t.odbcDriver)) {
            if (!entries.contains(QStringLiteral("BigInt")))
                parts << QStringLiteral("BigInt=1");
            if (!entries.contains(QStringLiteral("NoCreat")))
                parts << QStringLiteral("NoCreat=1");
        }
        t.databaseName = parts.join(u';');
        t.connectOptions = odbcTimeout;
        return t;
    }

    if (startsWithAny(provider, {"Microsoft.Jet.OLEDB.", "Microsoft.ACE.OLEDB."})) {
        setAccess(t, requireDataSource(entries, provider));
        return t;
    }
    if (isOneOf(provider, {"SQLOLEDB", "SQLOLEDB.1"}) || startsWithAny(provider, {"SQLNCLI", "MSOLEDBSQL"})) {
        t.backend = Backend::Odbc;
        t.qtDriver = QStringLiteral("QODBC");
        t.odbcDriver = QStringLiteral("FreeTDS");
        QString server = requireDataSource(entries, provider);
        const qsizetype comma = server.indexOf(u',');
        if (comma >= 0) {
            bool ok = false;
            const int port = server.mid(comma + 1).trimmed().toInt(&ok);
            if (ok)
                t.port = port;
            server = server.left(comma).trimmed();
        }
        if (server.startsWith(QStringLiteral("tcp:"), Qt::CaseInsensitive))
            server = server.mid(4);
        t.hostName = server;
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
        if (t.tdsVersion.isEmpty() && freetdsServerSetting(server, QStringLiteral("tds version")).isEmpty())
            t.tdsVersion = QStringLiteral("7.4");
        t.connectOptions = odbcTimeout;
        return t;
    }
    if (isOneOf(provider, {"MSDASQL", "MSDASQL.1"})) {
        const QString dsn = requireDataSource(entries, provider);
        const QString driver = odbcDataSourceDriver(dsn);
        if (isMdbToolsDriver(driver) ||
            isMdbToolsDriver(odbcDataSourceAttribute(dsn, QStringLiteral("Driver")))) {
            QString file = odbcDataSourceAttribute(dsn, QStringLiteral("Database"));
            if (file.isEmpty())
                file = odbcDataSourceAttribute(dsn, QStringLiteral("DBQ"));
            if (file.isEmpty())
                throw ERirivarError(
                    QStringLiteral("The ODBC data source \"%1\" names no Access database file").arg(dsn));
            setAccess(t, file);
            return t;
        }
        t.backend = Backend::Odbc;
        t.qtDriver = QStringLiteral("QODBC");
        t.odbcUsesDsn = true;
        t.odbcDriver = driver;
        t.databaseName = dsn;
        t.connectOptions = odbcTimeout;
        return t;
    }
    if (isOneOf(provider, {"SQLite"})) {
        t.backend = Backend::Sqlite;
        t.qtDriver = QStringLiteral("QSQLITE");
        t.file = QFileInfo(requireDataSource(entries, provider)).absoluteFilePath();
        t.connectOptions = QStringLiteral("QSQLITE_OPEN_READONLY");
        return t;
    }
    if (isOneOf(provider, {"PostgreSQL", "MySQL"})) {
        const bool pg = isOneOf(provider, {"PostgreSQL"});
        t.backend = pg ? Backend::PostgreSql : Backend::MySql;
        t.qtDriver = pg ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL");
        QString host = entries.value(
            QStringList{QStringLiteral("Server"), QStringLiteral("Host"), QStringLiteral("Data Source")});
        bool ok = false;
        const int port = entries.value(QStringLiteral("Port")).toInt(&ok);
        if (ok)
            t.port = port;
        t.hostName = host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
        t.databaseName =
            entries.value(QStringList{QStringLiteral("Database"), QStringLiteral("Initial Catalog")});
        t.connectOptions = pg ? QStringLiteral("connect_timeout=%1").arg(t.loginTimeout)
                              : QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(t.loginTimeout);
        return t;
    }
    throw ERirivarError(QStringLiteral("Unknown provider \"%1\". Known providers: %2")
                            .arg(provider, knownProviders().join(QStringLiteral(", "))));
}

void ConnectionTarget::applyCredentials(const QString& user, const QString& pass) {
    userName = user;
    password = pass;
    if (backend == Backend::Odbc && odbcDriver == QStringLiteral("FreeTDS"))
        integratedSecurity = user.isEmpty() && pass.isEmpty() && integratedSecurity;
}

QString ConnectionTarget::odbcConnectionText() const {
    QStringList parts;
    if (odbcDriver == QStringLiteral("FreeTDS") && !odbcUsesDsn && provider.size() > 0) {
        parts << QStringLiteral("DRIVER={FreeTDS}") << QStringLiteral("Server=") + odbcQuoted(hostName);
        if (port > 0)
            parts << QStringLiteral("Port=%1").arg(port);
        if (!databaseName.isEmpty())
            parts << QStringLiteral("Database=") + odbcQuoted(databaseName);
        if (!tdsVersion.isEmpty())
            parts << QStringLiteral("TDS_Version=") + odbcQuoted(tdsVersion);
        if (integratedSecurity && userName.isEmpty())
            parts << QStringLiteral("Trusted_Connection=Yes");
    } else {
        // QODBC puts "DSN=" in front of a text without DRIVER= or SERVER=, so a DSN is given by its bare
        // name.
        parts << databaseName;
        if (odbcUsesDsn && isSqliteOdbcDriver(odbcDriver))
            parts << QStringLiteral("BigInt=1") << QStringLiteral("NoCreat=1");
        if (odbcUsesDsn && isPsqlOdbcDriver(odbcDriver))
            parts << QStringLiteral("BoolsAsChar=0");
    }
    if (!userName.isEmpty())
        parts << QStringLiteral("UID=") + odbcQuoted(userName);
    if (!password.isEmpty())
        parts << QStringLiteral("PWD=") + odbcQuoted(password);
    return parts.join(u';');
}
