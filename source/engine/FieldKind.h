// Field kinds of a result table and the groups the comparison and the storage use.
#pragma once

#include <QString>

//! Kind of a result table field, as the database layer reports it.
enum class FieldKind {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftWideMemo,
    ftVariant
};

//! How a field's values are held in memory.
enum class FieldStorage {
    Integer,  //!< 64-bit integers: the integer kinds, ftWord, ftBoolean (0/1)
    Float,    //!< doubles: ftFloat, ftCurrency
    DateTime, //!< naive date and time as milliseconds from the start of 1 January 4713 BC (Julian day 0)
    Text      //!< UTF-8 bytes: text kinds, decimal text of ftBCD/ftFMTBcd, ftGuid, raw bytes of blobs
};

//! Storage used for a kind.
[[nodiscard]] constexpr FieldStorage storageOf(FieldKind kind) {
    switch (kind) {
    case FieldKind::ftSmallint:
    case FieldKind::ftInteger:
    case FieldKind::ftWord:
    case FieldKind::ftBoolean:
    case FieldKind::ftAutoInc:
    case FieldKind::ftLargeint:
        return FieldStorage::Integer;
    case FieldKind::ftFloat:
    case FieldKind::ftCurrency:
        return FieldStorage::Float;
    case FieldKind::ftDate:
    case FieldKind::ftTime:
    case FieldKind::ftDateTime:
    case FieldKind::ftTimeStamp:
        return FieldStorage::DateTime;
    default:
        return FieldStorage::Text;
    }
}

//! The integer kinds of the comparison (ftWord and ftBoolean are compared by their text form).
[[nodiscard]] constexpr bool isIntegerKind(FieldKind kind) {
    return kind == FieldKind::ftSmallint || kind == FieldKind::ftInteger || kind == FieldKind::ftAutoInc ||
           kind == FieldKind::ftLargeint;
}

//! The floating kinds of the comparison.
[[nodiscard]] constexpr bool isFloatKind(FieldKind kind) {
    return kind == FieldKind::ftFloat || kind == FieldKind::ftCurrency;
}

//! The date-time kinds of the comparison (ftTimeStamp is compared by its text form).
[[nodiscard]] constexpr bool isDateTimeKind(FieldKind kind) {
    return kind == FieldKind::ftDate || kind == FieldKind::ftTime || kind == FieldKind::ftDateTime;
}

//! The kind's name as written in code ("ftInteger"); "ftUnknown" for values outside the list.
[[nodiscard]] QString fieldKindName(FieldKind kind);
