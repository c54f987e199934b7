// Takes pictures of the Comparison page at each step a user takes, for review (run by
// scripts/screenshots-compare.sh under a real X server): both sides fetched through the platform layer, then
// compared, stepped to a difference, matching rows hidden, grouped with a total, the two-field dialog, the
// Format menu and a failed comparison.
//   view_shots LEFT_CONNECTION LEFT_SQL RIGHT_CONNECTION RIGHT_SQL OUT_DIR
#include "AdoConnection.h"
#include "AdoQuery.h"
#include "ERirivar.h"
#include "ResultTable.h"
#include "formShowTwoFields.h"
#include "frameCompare.h"
#include "uParameters.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

void fetch(const QString& connectionString, const QString& sql, ResultTable& table) {
    AdoConnection connection;
    connection.setConnectionString(connectionString);
    connection.setLoginPrompt(false);
    connection.open();
    AdoQuery query;
    query.setConnection(&connection);
    query.setSql(QStringList{sql});
    query.open();
    query.copyTo(table);
    query.close();
    connection.close();
}

void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

void save(QWidget* widget, const QString& dir, const QString& name) {
    settle();
    const QString path = dir + QLatin1Char('/') + name;
    if (!widget->grab().save(path))
        std::fprintf(stderr, "view_shots: cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Ririvar"));
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: view_shots LEFT_CONNECTION LEFT_SQL RIGHT_CONNECTION RIGHT_SQL OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[5]);
    QDir().mkpath(out);
    // Options as a new user has them: the settings store starts empty (AppData points at a scratch folder).
    InitUserParams(QStringList{});
    try {
        ResultTable left, right;
        fetch(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), left);
        fetch(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]), right);

        TframCompare frame;
        frame.resize(1280, 720);
        frame.show();
        frame.activateWindow();
        save(&frame, out, QStringLiteral("0-not-compared.png"));
        frame.SetSources(&left, &right);
        frame.RunComparison();
        save(&frame, out, QStringLiteral("1-compared.png"));

        auto* gridLeft = frame.findChild<QTableView*>(QStringLiteral("grdDetailLeft"));
        gridLeft->setFocus();
        frame.findChild<QToolButton*>(QStringLiteral("tbnNext"))->click();
        save(&frame, out, QStringLiteral("2-next-difference.png"));

        frame.findChild<QCheckBox*>(QStringLiteral("cbxHideMatching"))->click();
        save(&frame, out, QStringLiteral("3-hide-matching.png"));
        frame.findChild<QCheckBox*>(QStringLiteral("cbxHideMatching"))->click();

        auto* total = frame.findChild<QComboBox*>(QStringLiteral("cboTotalByField"));
        auto* group = frame.findChild<QComboBox*>(QStringLiteral("cboGroupByField"));
        total->setCurrentIndex(std::max(0, total->findText(QStringLiteral("amount"))));
        group->setCurrentIndex(std::max(0, group->findText(QStringLiteral("city"))));
        auto* summary = frame.findChild<QTableView*>(QStringLiteral("grdGroupLeft"));
        summary->setFocus();
        summary->setCurrentIndex(summary->model()->index(2, 0));
        save(&frame, out, QStringLiteral("4-grouped.png"));
        group->setCurrentIndex(0);

        // The two-field dialog with the texts of a differing row's first differing column.
        gridLeft->setFocus();
        frame.findChild<QToolButton*>(QStringLiteral("tbnNext"))->click();
        TfrmShowTwoFields dialog(&frame);
        auto* gridRight = frame.findChild<QTableView*>(QStringLiteral("grdDetailRight"));
        dialog.SetTexts(
            gridLeft->currentIndex().siblingAtColumn(6).data().toString() + QStringLiteral(" (left)"),
            gridRight->currentIndex().siblingAtColumn(6).data().toString() + QStringLiteral(" (right)"));
        dialog.show();
        save(&dialog, out, QStringLiteral("5-two-fields.png"));
        dialog.close();

        auto* menu = frame.findChild<QMenu*>(QStringLiteral("mnuFormat"));
        menu->popup(frame.mapToGlobal(QPoint(200, 60)));
        save(menu, out, QStringLiteral("6-format-menu.png"));
        menu->close();

        // A failed comparison: the second result is gone.
        ResultTable closed;
        frame.SetSources(&left, &closed);
        // The message box would wait for a click; the picture shows what stays behind it.
        QTimer::singleShot(300, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        frame.RunComparison();
        save(&frame, out, QStringLiteral("7-failed.png"));
    } catch (const ERirivarError& e) {
        std::fprintf(stderr, "view_shots: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
