// The field names of one table.
#include "TableFields.h"

#include "AdoConnection.h"
#include "AdoQuery.h"
#include "ERirivar.h"

namespace {

// Doubles every "]" so it cannot end the brackets early: Order]s becomes [Order]]s].
QString bracketed(QString name) {
    name.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + name + QLatin1Char(']');
}

} // namespace

QString bracketedTableName(const AdoConnection& connection, const QString& table) {
    if (connection.isConnected() && connection.backend() == Backend::PostgreSql) {
        // Only the first dot splits, and only past position 0: sales.order.lines gives
        // [sales].[order.lines], while .x stays one bracketed name.
        const qsizetype dot = table.indexOf(QLatin1Char('.'));
        if (dot > 0)
            return bracketed(table.left(dot)) + QLatin1Char('.') + bracketed(table.mid(dot + 1));
    }
    return bracketed(table);
}

QStringList tableFieldNames(AdoConnection& connection, const QString& table) {
    if (!connection.isConnected())
        throw ERirivarError(QStringLiteral("The connection is not open"));
    AdoQuery query;
    query.setConnection(&connection);
    // The where 1=0 filter returns no row, so opening reads only the column definitions, which
    // fields() then lists in the table's order.
    query.setSql({QStringLiteral("select * from ") + bracketedTableName(connection, table) +
                  QStringLiteral(" where 1=0")});
    query.open();
    QStringList names;
    for (const FieldDef& field : query.fields())
        names << field.name;
    query.close();
    return names;
}
