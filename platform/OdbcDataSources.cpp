// Data source names through the ODBC driver manager (SQLDataSources) and its profile reader.
#include "OdbcDataSources.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <QList>
#include <QPair>

#include <algorithm>
#include <mutex>

namespace {

//! unixODBC's profile functions share process-wide state (the configuration mode); the two fetch threads
//! of a comparison may translate their connection strings at the same time.
std::mutex& profileMutex() {
    static std::mutex m;
    return m;
}

//! Every (name, driver description) pair the driver manager lists, user DSNs first.
QList<QPair<QString, QString>> dataSources() {
    const std::lock_guard lock(profileMutex());
    QList<QPair<QString, QString>> result;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return result;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[SQL_MAX_DSN_LENGTH * 4 + 1];
    SQLCHAR description[1024];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, description,
                                        sizeof description, &descriptionLength))) {
        result.append({QString::fromUtf8(reinterpret_cast<const char*>(name)),
                       QString::fromUtf8(reinterpret_cast<const char*>(description))});
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return result;
}

} // namespace

QStringList odbcDataSourceNames() {
    QStringList names;
    for (const auto& ds : dataSources())
        if (!names.contains(ds.first, Qt::CaseInsensitive))
            names << ds.first;
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QString odbcDataSourceDriver(const QString& dsn) {
    for (const auto& ds : dataSources())
        if (ds.first.compare(dsn, Qt::CaseInsensitive) == 0)
            return ds.second;
    return {};
}

QString odbcDataSourceAttribute(const QString& dsn, const QString& key) {
    const std::lock_guard lock(profileMutex());
    char buffer[4096] = {};
    const QByteArray section = dsn.toUtf8();
    const QByteArray entry = key.toUtf8();
    // ODBC_BOTH_DSN: the user's odbc.ini first, then the system one.
    SQLSetConfigMode(ODBC_BOTH_DSN);
    const int n = SQLGetPrivateProfileString(section.constData(), entry.constData(), "", buffer,
                                             sizeof buffer, "odbc.ini");
    return n > 0 ? QString::fromUtf8(buffer, n).trimmed() : QString();
}

QString odbcDriverLibrary(const QString& driver) {
    if (driver.contains(u'/'))
        return driver; // a library named by its path
    const std::lock_guard lock(profileMutex());
    char buffer[4096] = {};
    const QByteArray section = driver.toUtf8();
    const int n =
        SQLGetPrivateProfileString(section.constData(), "Driver", "", buffer, sizeof buffer, "odbcinst.ini");
    return n > 0 ? QString::fromUtf8(buffer, n).trimmed() : QString();
}
