// Quoting of connection string values.
#include "ConnectionStringValue.h"

// Empty values come back as they are; otherwise quote only when needed: a"b becomes "a""b", and
// x;y becomes "x;y".
QString QuotedConnectionValue(const QString& value) {
    if (value.isEmpty())
        return value;
    const bool edgeBlank = value.front().isSpace() || value.back().isSpace();
    const bool special =
        value.contains(u';') || value.contains(u'"') || value.contains(u'\'') || value.front() == u'{';
    if (!edgeBlank && !special)
        return value;
    QString quoted = value;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}
