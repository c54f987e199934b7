// Fixture files and the private unixODBC configuration of the test run.
#include "TestFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace testsupport {

QString fixturesFolder() {
    // RIRIVAR_FIXTURES_DIR is a definition supplied at build time; an empty environment value
    // counts as unset.
    const QString configured = qEnvironmentVariable("RIRIVAR_FIXTURES");
    return configured.isEmpty() ? QStringLiteral(RIRIVAR_FIXTURES_DIR) : configured;
}

QString fixturePath(const QString& relative) {
    // Joined with '/' without any check that the file exists.
    return fixturesFolder() + QLatin1Char('/') + relative;
}

QString copyFixture(const QTemporaryDir& dir, const QString& relative) {
    const QString source = fixturePath(relative);
    // Empty when the folder is invalid or the source is not a regular file, so callers test
    // isEmpty() and report fixtureMissingReason().
    if (!dir.isValid() || !QFileInfo(source).isFile())
        return {};
    // Only the file name is kept: "access/nwind.mdb" lands as nwind.mdb in dir, so two fixtures
    // with the same name from different subfolders collide.
    const QString target = dir.filePath(QFileInfo(relative).fileName());
    // QFile::copy does not overwrite, so an earlier copy is removed first and copying the same
    // fixture twice still succeeds.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return {};
    // The fixtures are read-only in the repository; the copy is the test's own.
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    return target;
}

QString fixtureMissingReason(const QString& relative) {
    return QStringLiteral("The fixture %1 is missing (RIRIVAR_FIXTURES or the repository's tests/fixtures)")
        .arg(fixturePath(relative));
}

bool odbcConfigured() {
    // Both variables must be present; their values are not checked, and an empty value still
    // counts.
    return qEnvironmentVariableIsSet("RIRIVAR_ODBC") && qEnvironmentVariableIsSet("ODBCSYSINI");
}

QString odbcMissingReason() {
    return QStringLiteral("No private unixODBC configuration: RIRIVAR_ODBC and ODBCSYSINI are not set "
                          "(scripts/run-tests.sh writes one with scripts/odbc-env.sh)");
}

} // namespace testsupport
