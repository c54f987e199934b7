// Qt's item model checker wired for tests: every rule a model breaks while the checker is attached fails the
// running test function (QtTest mode), instead of printing a warning nobody reads.
#pragma once

#include <QAbstractItemModelTester>

#include <memory>

namespace testsupport {

//! Attaches the checker to model until the returned object is destroyed. Attach it before changing the
//! model, so every insertion, removal, move and data change is checked as it happens.
[[nodiscard]] inline std::unique_ptr<QAbstractItemModelTester> attachModelTester(QAbstractItemModel* model) {
    return std::make_unique<QAbstractItemModelTester>(model,
                                                      QAbstractItemModelTester::FailureReportingMode::QtTest);
}

} // namespace testsupport
