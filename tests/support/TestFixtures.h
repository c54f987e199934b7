// The files and set-ups a test run provides: the Access fixtures of tests/fixtures (copied before use, never
// written) and the private unixODBC configuration that scripts/run-tests.sh writes.
#pragma once

#include <QString>

class QTemporaryDir;

namespace testsupport {

//! The fixtures folder: RIRIVAR_FIXTURES when set, else the repository's tests/fixtures.
[[nodiscard]] QString fixturesFolder();
//! A fixture's path ("access/nwind.mdb"), whether or not it exists.
[[nodiscard]] QString fixturePath(const QString& relative);
//! Copies a fixture into dir as a writable file and returns the copy's path; empty when the fixture is missing
//! or cannot be copied.
[[nodiscard]] QString copyFixture(const QTemporaryDir& dir, const QString& relative);
//! Why a test cannot find a fixture (for RIRIVAR_REQUIRE).
[[nodiscard]] QString fixtureMissingReason(const QString& relative);

//! True when the run has a private unixODBC configuration (RIRIVAR_ODBC and ODBCSYSINI set).
[[nodiscard]] bool odbcConfigured();
//! Why a test that needs the ODBC data sources cannot run (for RIRIVAR_REQUIRE).
[[nodiscard]] QString odbcMissingReason();

} // namespace testsupport
