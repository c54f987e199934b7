// FreeTDS configuration sections as the registered server list; sp_databases through a query.
#include "SqlServerList.h"

#include "AdoConnection.h"
#include "AdoQuery.h"
#include "ERirivar.h"
#include "OdbcDataSources.h"
#include "RegularFile.h"

#include <QDir>

namespace {

//! The lines of a FreeTDS configuration file; none when it is missing, unreadable, not a regular file (a
//! FIFO would block) or over 1 MiB.
QStringList confLines(const QString& confFile) {
    try {
        // Each read error turns into an empty list, so a missing or refused file simply adds no
        // servers. 1 << 20 is the 1 MiB bound. A "\r" left at a line's end is removed later by
        // trimmed().
        return QString::fromUtf8(readRegularFile(confFile, 1 << 20, confFile)).split(u'\n');
    } catch (const ERirivarError&) {
        return {};
    }
}

} // namespace

QStringList freetdsServerNames(const QString& confFile) {
    QStringList names;
    for (const QString& raw : confLines(confFile)) {
        const QString line = raw.trimmed();
        if (!line.startsWith(u'[') || !line.contains(u']'))
            continue;
        // The name is the trimmed text between "[" and the first "]": "[ MyServer ]" gives
        // MyServer.
        const QString name = line.mid(1, line.indexOf(u']') - 1).trimmed();
        if (name.isEmpty() || name.compare(QStringLiteral("global"), Qt::CaseInsensitive) == 0)
            continue;
        // Duplicates are compared without case, and the first spelling seen is kept.
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

namespace {

QStringList freetdsConfFiles() {
    QStringList files;
    // A set FREETDSCONF replaces both default files. Otherwise the home file comes before the
    // system file, and that order decides which file wins below.
    const QString env = qEnvironmentVariable("FREETDSCONF");
    if (!env.isEmpty()) {
        files << env;
    } else {
        files << QDir::homePath() + QStringLiteral("/.freetds.conf")
              << QStringLiteral("/etc/freetds/freetds.conf");
    }
    return files;
}

} // namespace

QString freetdsServerSetting(const QString& server, const QString& key) {
    for (const QString& file : freetdsConfFiles()) {
        bool inSection = false;
        bool sectionFound = false;
        for (const QString& raw : confLines(file)) {
            const QString line = raw.trimmed();
            if (line.startsWith(u'[') && line.contains(u']')) {
                inSection =
                    line.mid(1, line.indexOf(u']') - 1).trimmed().compare(server, Qt::CaseInsensitive) == 0;
                sectionFound = sectionFound || inSection;
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            // Only "key = value" lines inside the server's section count. A line without "=", or
            // one that starts with it, is skipped. The first matching key wins: "port = 1433"
            // gives 1433.
            if (inSection && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
                return line.mid(eq + 1).trimmed();
        }
        if (sectionFound)
            return {}; // the first file that knows the server decides
    }
    return {};
}

QStringList registeredSqlServers() {
    QStringList names;
    // Servers are collected in file order, and a name already listed under another case is
    // skipped.
    for (const QString& file : freetdsConfFiles())
        for (const QString& name : freetdsServerNames(file))
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
    return names;
}

QStringList sqlServerDatabases(AdoConnection& connection) {
    AdoQuery query;
    query.setConnection(&connection);
    query.setSql({QStringLiteral("exec sp_databases")});
    query.setProgramStatement(true); // a stored procedure that lists, not a user's query
    query.open();
    QStringList names;
    // Each row's first column is taken as a database name.
    while (query.next())
        names << query.value(0).toString();
    return names;
}

bool FreeTdsSqlServerCatalog::canListServers() const {
    // Servers can be listed only when an ODBC library for the FreeTDS driver is found.
    return !odbcDriverLibrary(QStringLiteral("FreeTDS")).isEmpty();
}

namespace {
SqlServerCatalog* installedCatalog = nullptr;
} // namespace

SqlServerCatalog& sqlServerCatalog() {
    static FreeTdsSqlServerCatalog programCatalog;
    // With nothing installed, the FreeTDS catalog is used. It is built on the first call.
    return installedCatalog ? *installedCatalog : programCatalog;
}

// The pointer is stored, not owned or deleted here, so the catalog must outlive its installation.
// The previous one is returned so a caller can put it back, and null returns to the FreeTDS
// catalog.
SqlServerCatalog* setSqlServerCatalog(SqlServerCatalog* catalog) {
    SqlServerCatalog* previous = installedCatalog;
    installedCatalog = catalog;
    return previous;
}
