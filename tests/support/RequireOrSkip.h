// "Require or skip": a test that cannot reach what it needs (the test PostgreSQL server, the private unixODBC
// set-up) skips with the reason in a developer's run, and fails in a CI run (CI=true), where everything must
// be there. scripts/run-qtest.sh reports a skipped program to CTest as skipped, never as passed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTest>

namespace testsupport {

//! True in a CI run: the environment variable CI is "true" (any letter case) or "1".
[[nodiscard]] bool isCiRun();

//! The text RIRIVAR_REQUIRE reports for a missing prerequisite; in a CI run it says why the test fails.
[[nodiscard]] QByteArray prerequisiteMessage(const QString& reason);

} // namespace testsupport

//! Use inside a test function (or initTestCase): when condition is false, skips with reason, or fails with it
//! in a CI run. Like QSKIP and QFAIL it returns from the calling function.
#define RIRIVAR_REQUIRE(condition, reason)                                                                   \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            const QByteArray ririvarMissing_ = ::testsupport::prerequisiteMessage(QString(reason));          \
            if (::testsupport::isCiRun())                                                                    \
                QFAIL(ririvarMissing_.constData());                                                          \
            QSKIP(ririvarMissing_.constData());                                                              \
        }                                                                                                    \
    } while (false)
