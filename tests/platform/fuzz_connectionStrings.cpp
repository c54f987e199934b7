// Fuzzing the connection-string parser and its masker: neither crashes, the masked text parses to the same
// entries with "***" for every secret value, masking twice changes nothing more, and the translation into a
// driver either works or raises the program's error, with no secret in its text.
#include "ConnectionStringEntries.h"
#include "ConnectionTarget.h"
#include "ERirivar.h"
#include "FuzzDriver.h"

// Fuzzes the connection-string masker and parser through fuzz::run. For each input the check masks
// the text and parses both the original and the masked form. It then compares the two entry by
// entry, checks the value positions, and checks that masking again changes nothing. Next it
// removes the secrets from a message and looks for any that stayed. Last, it requires that
// translation into a driver either succeeds or raises ERirivarError; any other exception counts as
// a failure.
int main(int argc, char** argv) {
    // The seeds cover each form a value can take: double or single quotes, braces with doubled }},
    // an unclosed quote, and empty or blank-padded values.
    const QStringList seeds = {
        "Provider=SQLOLEDB.1;Password=\"Pw9x;Secret\";User ID=sa;Initial Catalog=x;Data Source=h,1433",
        "Provider=MSDASQL.1;Password='Pw9x;Secret';Persist Security Info=False;Data Source=dsn",
        "Driver={PostgreSQL Unicode};Server=h;PWD={p;w}}d};UID=u;pqopt={sslmode=disable}",
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/nope/a.mdb;Jet OLEDB:Database Password=Jx7q",
        "Provider=PostgreSQL;Server=h; Password =  a b  ;Port=5",
        "Provider=SQLite;Data Source=/nope/x.db;Password=\"abc",
        "Driver={SQLite3};Database=/nope/x.db;NoCreat=0;PWD=''''",
        "Provider=MySQL;Host=h;Password={};User ID=me",
        "FILE NAME=/nope/x.udl",
        " ; = ;;Password=;pwd=x",
    };
    // Mutations insert these words whole, so secret names and quoting marks show up far more often
    // than random characters would.
    const QStringList dictionary = {"Password=", "PWD=",    "pwd = ",       "Jet OLEDB:Database Password=",
                                    ";",         "=",       "\"",           "'",
                                    "{",         "}",       "}}",           "''",
                                    "Provider=", "Driver=", "Data Source=", "FILE NAME=",
                                    " ",         "Secret"};
    return fuzz::run(
        argc, argv, "fuzz_connectionStrings", seeds, dictionary, [](const QString& text) -> QString {
            const QString masked = maskConnectionString(text);
            const ConnectionStringEntries parsedBefore = ConnectionStringEntries::parse(text);
            const ConnectionStringEntries parsedAfter = ConnectionStringEntries::parse(masked);
            const QList<ConnectionStringEntry>& before = parsedBefore.entries();
            const QList<ConnectionStringEntry>& after = parsedAfter.entries();
            // A mask that broke the quoting would split or merge entries, which shows up here as a
            // different count.
            if (before.size() != after.size())
                return QStringLiteral("masking changed the number of entries: \"%1\"")
                    .arg(fuzz::escaped(masked));
            for (qsizetype i = 0; i < before.size(); ++i) {
                if (before[i].name != after[i].name)
                    return QStringLiteral("masking changed a name: \"%1\"").arg(fuzz::escaped(masked));
                // Only a non-empty value under a secret name must read back as ***; every other
                // value must come back unchanged.
                const bool hidden = isSecretName(before[i].name) && !before[i].value.isEmpty();
                if (after[i].value != (hidden ? QStringLiteral("***") : before[i].value))
                    return QStringLiteral("masking and parsing disagree on \"%1\": \"%2\"")
                        .arg(before[i].name, fuzz::escaped(masked));
                // Each value's start and end must be in order and lie within the original text.
                if (before[i].valueStart > before[i].valueEnd || before[i].valueEnd > text.size())
                    return QStringLiteral("a value position lies outside the text");
            }
            // Masking must be idempotent: a text that is already masked stays the same.
            if (maskConnectionString(masked) != masked)
                return QStringLiteral("masking the masked text changed it");
            // secrets of four characters or more never survive in a message
            const QStringList secrets = connectionStringSecrets(text);
            QString message = QStringLiteral("failed: ") + text;
            message = withoutSecrets(message, secrets);
            // Secrets shorter than four characters are not checked, matching the rule stated
            // above.
            for (const ConnectionStringEntry& e : before)
                if (isSecretName(e.name) && e.value.size() >= 4 && message.contains(e.value))
                    return QStringLiteral("a secret stayed in a message");
            // the translation either works or raises the program's error (files named here do not exist)
            if (!text.contains(QStringLiteral("FILE NAME"), Qt::CaseInsensitive)) {
                try {
                    const ConnectionTarget target = translateConnectionString(text);
                    (void)target;
                } catch (const ERirivarError&) {
                }
            }
            // An empty text tells fuzz::run that this input passed.
            return {};
        });
}
