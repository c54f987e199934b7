// A probe for the support library's own test: a Qt Test program whose outcome is chosen by the environment
// variable PROBE_MODE, run through scripts/run-qtest.sh the way CTest runs every test.
//   present        the prerequisite is there: passes
//   missing        RIRIVAR_REQUIRE on a missing prerequisite: skips, or fails in a CI run
//   raw_skip       a plain QSKIP, not through RIRIVAR_REQUIRE
//   skip_and_fail  one function skips, another fails
//   broken_model   a model announces a row it does not have while the model tester is attached
#include "ModelTester.h"
#include "RequireOrSkip.h"

#include <QAbstractListModel>
#include <QTest>

namespace {

//! Says it inserted a row but still has none.
class LyingModel : public QAbstractListModel {
public:
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 0;
    }
    [[nodiscard]] QVariant data(const QModelIndex&, int) const override { return {}; }
    void announceRow() {
        beginInsertRows({}, 0, 0);
        endInsertRows();
    }
};

QString mode() {
    return qEnvironmentVariable("PROBE_MODE");
}

} // namespace

class Probe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void probe() {
        if (mode() == QLatin1String("present") || mode() == QLatin1String("missing"))
            RIRIVAR_REQUIRE(mode() == QLatin1String("present"),
                            QStringLiteral("the probe's prerequisite is absent"));
        if (mode() == QLatin1String("raw_skip") || mode() == QLatin1String("skip_and_fail"))
            QSKIP("skipped without RIRIVAR_REQUIRE");
        if (mode() == QLatin1String("broken_model")) {
            LyingModel model;
            const auto tester = testsupport::attachModelTester(&model);
            model.announceRow();
        }
    }
    void another() {
        if (mode() == QLatin1String("skip_and_fail"))
            QFAIL("a real failure");
    }
};

QTEST_GUILESS_MAIN(Probe)
#include "testsupport_probe.moc"
