// Connection strings as ririvar-cli shows them: passwords masked, so no message or report reveals one.
#pragma once

#include <QString>
#include <QStringList>

namespace ririvar::cli {

//! The connection string with the value of every "Password" and "Pwd" entry (any letter case, blanks
//! around the name allowed, ODBC braces honoured) replaced by "***".
[[nodiscard]] QString maskPasswords(const QString& connectionString);

//! The non-empty password values of a connection string, so messages that might echo one can be cleaned.
[[nodiscard]] QStringList passwordsOf(const QString& connectionString);

//! The message with every occurrence of each given secret replaced by "***".
[[nodiscard]] QString withoutSecrets(QString message, const QStringList& secrets);

} // namespace ririvar::cli
