// The one reading of connection strings: name=value entries separated by ";", values quoted with '...',
// "..." or {...} (a doubled closing character stands for itself), with where each name and value stands in
// the text. The translation into drivers (ConnectionTarget.h) and every place that shows a connection string
// or an error about one (report headers, error texts, the window) use it, so what is masked is exactly what
// the drivers get as the password.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

//! One name=value entry and its place in the text.
struct ConnectionStringEntry {
    QString name;             //!< the name, blanks around it removed
    QString value;            //!< the value: unquoted, or trimmed when not quoted
    qsizetype valueStart = 0; //!< where the value as written begins (its opening quote, if any)
    qsizetype valueEnd = 0;   //!< just past the value as written, trailing blanks excluded
};

//! The parsed name=value entries of a connection string, in their order; names compare without letter case.
class ConnectionStringEntries {
public:
    //! Splits text at ";" outside quotes ('...', "...") and braces ({...}); entries with a blank name are
    //! dropped, a name without "=" is an entry with an empty value. Text after a closing quote up to the next
    //! ";" belongs to the entry and is ignored; an unclosed quote runs to the end of the text.
    static ConnectionStringEntries parse(const QString& text);

    //! The value of the first entry with this name (any case), or an empty string.
    [[nodiscard]] QString value(const QString& name) const;
    //! The value of the first of these names that is present.
    [[nodiscard]] QString value(const QStringList& names) const;
    //! Whether an entry of this name exists.
    [[nodiscard]] bool contains(const QString& name) const;
    //! All entries in their order.
    [[nodiscard]] const QList<ConnectionStringEntry>& entries() const { return m_entries; }

private:
    QList<ConnectionStringEntry> m_entries;
};

//! Whether an entry of this name holds a secret: names with "password", "passwd", "pwd" or "secret" in them,
//! any letter case ("Password", "PWD", "Jet OLEDB:Database Password").
[[nodiscard]] bool isSecretName(const QString& name);

//! The text with the value of every secret entry, as written (quotes and braces included), replaced by
//! "***"; empty values ("", {}, '') stay. Everything else is kept character for character.
[[nodiscard]] QString maskConnectionString(const QString& text);

//! The non-empty values of the secret entries, each as parsed and, when different, as written; for cleaning
//! messages that might echo one.
[[nodiscard]] QStringList connectionStringSecrets(const QString& text);

//! The message with every occurrence of each secret (longest first) replaced by "***"; a secret of fewer than
//! four characters only where no letter or digit stands next to it, so the message stays readable.
[[nodiscard]] QString withoutSecrets(const QString& message, const QStringList& secrets);
