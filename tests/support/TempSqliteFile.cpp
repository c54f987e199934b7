// Temporary SQLite files for tests.
#include "TempSqliteFile.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

TempSqliteFile::TempSqliteFile(const QString& fileName)
    : m_path(m_dir.filePath(fileName)) {}

QString TempSqliteFile::connectionString() const {
    return QStringLiteral("Provider=SQLite;Data Source=") + m_path;
}

QString TempSqliteFile::exec(const QStringList& statements) const {
    // Nothing is opened without the folder; the error carries QTemporaryDir's reason.
    if (!isValid())
        return QStringLiteral("no temporary folder: ") + m_dir.errorString();
    static QAtomicInteger<int> counter;
    const QString name = QStringLiteral("testsupport-sqlite-%1").arg(++counter);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_path);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            // The whole batch runs in one transaction, so a failing statement also undoes the
            // earlier statements of its batch. Batches committed by earlier calls stay.
            db.transaction();
            for (const QString& statement : statements) {
                if (!query.exec(statement)) {
                    error = query.lastError().text() + QStringLiteral(" in ") + statement;
                    break;
                }
            }
            // Releases the query's active statement before the transaction ends.
            query.finish();
            if (error.isEmpty())
                db.commit();
            else
                db.rollback();
        }
        db.close();
    }
    // Runs after the inner scope has destroyed the handle and query, so the connection is no
    // longer in use.
    QSqlDatabase::removeDatabase(name);
    return error;
}
