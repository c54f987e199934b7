// Names of the field kinds.
#include "FieldKind.h"

QString fieldKindName(FieldKind kind) {
    // The names follow the enum's order, so a kind's integer value indexes its name. Both lists
    // must change together.
    static const char* const names[] = {
        "ftUnknown",  "ftString", "ftSmallint",  "ftInteger", "ftWord",     "ftBoolean",   "ftFloat",
        "ftCurrency", "ftBCD",    "ftDate",      "ftTime",    "ftDateTime", "ftBytes",     "ftVarBytes",
        "ftAutoInc",  "ftBlob",   "ftMemo",      "ftGraphic", "ftFmtMemo",  "ftFixedChar", "ftWideString",
        "ftLargeint", "ftGuid",   "ftTimeStamp", "ftFMTBcd",  "ftWideMemo", "ftVariant"};
    const int i = int(kind);
    // There are 27 names (indices 0 to 26), so a value cast from 27 or from -1 gives "ftUnknown".
    if (i < 0 || i >= int(sizeof(names) / sizeof(names[0])))
        return QStringLiteral("ftUnknown");
    return QString::fromLatin1(names[i]);
}
