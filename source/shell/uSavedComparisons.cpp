// Saved comparisons in the settings store.
#include "uSavedComparisons.h"

#include "UEncrypt.h"
#include "uParameters.h"
#include "uQueryText.h"

namespace {

// Builds the settings key of one of a comparison's four entries from the suffix index, which must
// be 0 to 3; for example key("Daily", 2) gives "Daily_Con2".
QString key(const QString& name, int suffix) {
    return name + QLatin1String(SavedComparisonSuffixes[suffix]);
}

} // namespace

// A line without "=" gives an empty name and is skipped. The length test keeps a bare "_Con1" out
// of the list. chopped removes the marker, so "Daily_Con1=..." yields "Daily".
QStringList SavedComparisonNames(const QStringList& userList) {
    static const QLatin1String marker("_Con1");
    QStringList names;
    for (const QString& line : userList) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? QString() : line.left(equals);
        if (name.size() > marker.size() && name.endsWith(marker, Qt::CaseSensitive))
            names << name.chopped(marker.size());
    }
    return names;
}

// Only "=" is refused, so an empty name passes this check.
QString ComparisonNameProblem(const QString& name) {
    if (name.contains(QLatin1Char('=')))
        return QStringLiteral("A comparison name may not contain \"=\".");
    return {};
}

// Only the "_Con1" entry is read, so a comparison counts as stored exactly when its first
// connection string is non-empty.
bool ComparisonNameUsed(const QString& name) {
    return !GetParam(key(name, 0), QString()).isEmpty();
}

// Connection strings are scrambled before they reach the store, and each side's query lines are
// joined into one delimited text. ReadComparison undoes both steps.
void StoreComparison(const QString& name, const TSavedComparison& comparison) {
    SetParam(key(name, 0), ScramblePasswords(comparison.first.connectionString));
    SetParam(key(name, 1), LinesToDelimitedText(comparison.first.queryLines));
    SetParam(key(name, 2), ScramblePasswords(comparison.second.connectionString));
    SetParam(key(name, 3), LinesToDelimitedText(comparison.second.queryLines));
}

TSavedComparison ReadComparison(const QString& name) {
    TSavedComparison comparison;
    comparison.first.connectionString = UnscramblePasswords(GetParam(key(name, 0), QString()));
    comparison.first.queryLines = DelimitedTextToLines(GetParam(key(name, 1), QString()));
    comparison.second.connectionString = UnscramblePasswords(GetParam(key(name, 2), QString()));
    comparison.second.queryLines = DelimitedTextToLines(GetParam(key(name, 3), QString()));
    return comparison;
}

// Deleting writes an empty value to each entry rather than removing the keys. ComparisonNameUsed
// and ReadComparison already treat an empty value as absent.
void DeleteComparison(const QString& name) {
    for (int suffix = 0; suffix < 4; ++suffix)
        SetParam(key(name, suffix), QString());
}
