// A temporary SQLite database file for a test: made in its own temporary folder by the statements the test
// gives, removed with the object. The program opens it through connectionString().
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

//! An SQLite file in a temporary folder that lives as long as the object.
class TempSqliteFile {
public:
    //! Reserves the file name in a new temporary folder; the file exists once exec() has run.
    explicit TempSqliteFile(const QString& fileName = QStringLiteral("test.db"));

    //! False when the temporary folder could not be made.
    [[nodiscard]] bool isValid() const { return m_dir.isValid(); }
    //! The file's absolute path.
    [[nodiscard]] QString path() const { return m_path; }
    //! The temporary folder (for files a test puts beside the database).
    [[nodiscard]] QString folder() const { return m_dir.path(); }
    //! The program's connection string for the file.
    [[nodiscard]] QString connectionString() const;
    //! Runs statements on the file (creating it on first use) through Qt's SQLite driver, in one
    //! transaction; returns an empty text, or the first error with its statement (then nothing is kept).
    [[nodiscard]] QString exec(const QStringList& statements) const;

private:
    QTemporaryDir m_dir; //!< holds the file
    QString m_path;      //!< the file
};
