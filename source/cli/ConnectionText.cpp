// Password masking for connection strings.
#include "ConnectionText.h"

namespace ririvar::cli {

namespace {

// The value range runs from just after "=", so it includes any blanks and ODBC braces of the
// value.
struct Entry {
    qsizetype valueStart = 0; //!< index of the value's first character
    qsizetype valueEnd = 0;   //!< index just past the value
    QString name;             //!< the entry's name, trimmed
};

// Splits at ";" outside ODBC braces; a value starting with "{" runs to its closing "}" ("}}" is literal).
QList<Entry> entriesOf(const QString& text) {
    // Text before ";" that has no "=" is skipped and makes no entry.
    QList<Entry> entries;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        qsizetype equals = -1;
        while (end < text.size() && text.at(end) != QLatin1Char(';') && text.at(end) != QLatin1Char('=')) {
            ++end;
        }
        if (end < text.size() && text.at(end) == QLatin1Char('=')) {
            equals = end;
            qsizetype valueStart = equals + 1;
            while (valueStart < text.size() && text.at(valueStart) == QLatin1Char(' '))
                ++valueStart;
            end = valueStart;
            // Inside braces a ";" does not end the value and "}}" is skipped as one literal brace;
            // an unclosed brace runs to the end of the text.
            if (end < text.size() && text.at(end) == QLatin1Char('{')) {
                ++end;
                while (end < text.size()) {
                    if (text.at(end) == QLatin1Char('}')) {
                        if (end + 1 < text.size() && text.at(end + 1) == QLatin1Char('}')) {
                            end += 2;
                            continue;
                        }
                        ++end;
                        break;
                    }
                    ++end;
                }
            }
            // After a closing brace the value still runs to the next ";". E.g. "Pwd={a;b}};c};X=1"
            // gives the value "{a;b}};c}" and then the entry X.
            while (end < text.size() && text.at(end) != QLatin1Char(';'))
                ++end;
            entries.append({equals + 1, end, text.mid(pos, equals - pos).trimmed()});
        }
        // Skips the ";"; a trailing ";" ends the loop without an empty entry.
        pos = end + 1;
    }
    return entries;
}

bool isPasswordName(const QString& name) {
    return name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString maskPasswords(const QString& connectionString) {
    QString out = connectionString;
    const QList<Entry> entries = entriesOf(connectionString);
    // Replace from the end so earlier positions stay valid.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        // An empty password value is left as it is, so "Pwd=;" stays unmasked.
        if (isPasswordName(it->name) && it->valueEnd > it->valueStart)
            out.replace(it->valueStart, it->valueEnd - it->valueStart, QStringLiteral("***"));
    }
    return out;
}

QStringList passwordsOf(const QString& connectionString) {
    QStringList secrets;
    for (const Entry& entry : entriesOf(connectionString)) {
        if (!isPasswordName(entry.name))
            continue;
        // The raw value is kept as written, blanks and braces included, and a braced value also
        // gives its inner text with "}}" turned back to "}", e.g. "{a}}b}" gives "{a}}b}" and
        // "a}b", so either form is scrubbed.
        QString value = connectionString.mid(entry.valueStart, entry.valueEnd - entry.valueStart);
        if (!value.trimmed().isEmpty())
            secrets << value;
        const QString trimmed = value.trimmed();
        if (trimmed.startsWith(QLatin1Char('{')) && trimmed.endsWith(QLatin1Char('}')) && trimmed.size() > 2)
            secrets << trimmed.mid(1, trimmed.size() - 2).replace(QLatin1String("}}"), QLatin1String("}"));
    }
    return secrets;
}

QString withoutSecrets(QString message, const QStringList& secrets) {
    for (const QString& secret : secrets) {
        // Empty secrets are skipped.
        if (!secret.isEmpty())
            message.replace(secret, QStringLiteral("***"));
    }
    return message;
}

} // namespace ririvar::cli
