// The field names of one table.
#include "TableFields.h"

#include "AdoConnection.h"
#include "AdoQuery.h"
#include "ERirivar.h"

QStringList tableFieldNames(AdoConnection& connection, const QString& table) {
    if (!connection.isConnected())
        throw ERirivarError(QStringLiteral("The connection is not open"));
    // A "]" inside the name is doubled, as a bracketed name writes it.
    QString quoted = table;
    quoted.replace(QLatin1Char(']'), QStringLiteral("]]"));
    AdoQuery query;
    query.setConnection(&connection);
    query.setSql({QStringLiteral("select * from [") + quoted + QStringLiteral("] where 1=0")});
    query.open();
    QStringList names;
    for (const FieldDef& field : query.fields())
        names << field.name;
    query.close();
    return names;
}
