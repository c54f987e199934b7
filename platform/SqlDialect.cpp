// Rewriting of bracketed names for databases that quote names otherwise.
#include "SqlDialect.h"

QString requoteBracketedNames(const QString& sql, QChar quote) {
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') { // literal or quoted name: copied up to its end
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QStringView(sql).mid(i, qMin(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') { // line comment
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0)
                j = n;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') { // block comment
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'[') {
            const QChar before = out.isEmpty() ? QChar(u' ') : out.back();
            const bool subscript = isWordChar(before) || before == u']' || before == u')';
            const qsizetype close = sql.indexOf(u']', i + 1);
            if (!subscript && close > i + 1) {
                QString name = sql.mid(i + 1, close - i - 1);
                name.replace(quote, QString(2, quote));
                out += quote + name + quote;
                i = close + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}
