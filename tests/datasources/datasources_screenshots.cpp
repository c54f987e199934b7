// Pictures of the data-source windows for review (not a test): each dialog and a query page before and after
// fetching, shown as real windows on the display (scripts/screenshots-datasources.sh runs it under Xvfb) and
// saved as PNG files into the folder given as the first argument.
#include "AdoConEd.h"
#include "AdoConnection.h"
#include "AdoQuery.h"
#include "FetchProgress.h"
#include "RirivarApplication.h"
#include "TempSqliteFile.h"
#include "UEncrypt.h"
#include "formDatabaseType.h"
#include "formODBCConnect.h"
#include "formSQLServerConnect.h"
#include "frameQuery.h"
#include "uParameters.h"

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextStream>

#include <atomic>

namespace {

// Folder that receives the PNG files; main sets it once, before the first shoot call, and shoot
// reads it to build each file's path.
QString outputFolder;

//! Shows the window, lets it paint, and saves what the display shows of it.
void shoot(QWidget& window, const QString& name) {
    window.show();
    window.raise();
    window.activateWindow();
    // If the window is not exposed in time, the picture is still taken and saved, so the message
    // on stderr is the only sign that the file may not show the window.
    if (!QTest::qWaitForWindowExposed(&window))
        QTextStream(stderr) << name << ": the window was not shown\n";
    // The extra 300 ms lets layouts and deferred paints settle before the grab, so the file shows
    // the finished window.
    QTest::qWait(300);
    // grabWindow reads the pixels the screen shows for this window id, unlike QWidget::grab, which
    // renders the widget again off screen.
    const QPixmap picture = window.screen()->grabWindow(window.winId());
    const QString file = QDir(outputFolder).filePath(name + QStringLiteral(".png"));
    picture.save(file);
    QTextStream(stdout) << file << "\n";
    // Hiding the window again means each picture shows one window alone, and each block below can
    // destroy its widget when the block ends.
    window.hide();
}

} // namespace

int main(int argc, char** argv) {
    RirivarApplication app(argc, argv);
    // Without an argument, the pictures go to the current working folder.
    outputFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // mkpath also creates missing parent folders and leaves an existing folder as it is.
    QDir().mkpath(outputFolder);

    TempSqliteFile db;
    // exec returns an empty string on success and the error text otherwise. The NULL amount in the
    // fourth row gives the fetched grid one empty cell.
    const QString error = db.exec(
        {QStringLiteral("CREATE TABLE orders (id INTEGER, customer TEXT, amount REAL, placed DATETIME)"),
         QStringLiteral("INSERT INTO orders VALUES (1, 'Alfreds Futterkiste', 814.5, '2024-03-01 10:15:00'),"
                        "(2, 'Ana Trujillo', 88.8, '2024-03-02 09:00:00'),"
                        "(3, 'Antonio Moreno', 1940.85, '2024-03-05 16:40:00'),"
                        "(4, 'Around the Horn', NULL, '2024-03-07 11:05:00')")});
    if (!error.isEmpty()) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }

    {
        TfrmDatabaseType chooser;
        shoot(chooser, QStringLiteral("DatabaseType"));
    }
    {
        AdoConnection connection;
        TfrmSQLServerConnect dialog;
        dialog.setConnection(&connection);
        dialog.setServerName(QStringLiteral("reports"));
        dialog.setDatabaseName(QStringLiteral("Sales"));
        shoot(dialog, QStringLiteral("SQLServerConnect-windows"));
        // The second picture shows the same dialog after switching to a user name and password
        // login.
        dialog.setNTAccount(false);
        dialog.setUserName(QStringLiteral("reporter"));
        dialog.setPassword(QStringLiteral("secret"));
        shoot(dialog, QStringLiteral("SQLServerConnect-login"));
    }
    {
        TfrmODBCConnect dialog;
        shoot(dialog, QStringLiteral("ODBCConnect"));
    }
    {
        TConnEditForm form;
        form.setWindowTitle(QStringLiteral("frameQuery1.conADO ConnectionString"));
        form.setConnectionString(QStringLiteral(
            "Provider=PostgreSQL;Server=db.example;Port=5432;Database=sales;User ID=app;Password=pw"));
        shoot(form, QStringLiteral("ConnEditForm-postgres"));
        form.setConnectionString(QStringLiteral("FILE NAME=/srv/links/sales.udl"));
        shoot(form, QStringLiteral("ConnEditForm-datalink"));
    }
    {
        // The progress window holds both atomics for its whole life, so they must stay alive as
        // long as it does. refresh reads the row count now, so the picture shows 123456 without
        // waiting for a timer.
        std::atomic<qint64> rows{123456};
        std::atomic<bool> cancel{false};
        TfrmFetchProgress progress(rows, cancel);
        progress.refresh();
        shoot(progress, QStringLiteral("FetchProgress"));
    }
    {
        TframQuery page;
        page.setObjectName(QStringLiteral("frameQuery1"));
        page.resize(760, 460);
        shoot(page, QStringLiteral("frameQuery-new"));
        // From here the page is aimed at the temporary database through the stored "Connection"
        // parameter, with its passwords passed through ScramblePasswords first.
        SetParam(QStringLiteral("Connection"), ScramblePasswords(db.connectionString()));
        page.show();
        page.resize(761, 460);
        // The resize by one pixel and processEvents deliver the pending show and resize events
        // before Reconnect is clicked.
        QCoreApplication::processEvents();
        page.btnReconnect->click();
        page.setQueryLines({QStringLiteral("select id, customer, amount, placed"),
                            QStringLiteral("from orders"), QStringLiteral("order by id")});
        page.btnfetchClick();
        shoot(page, QStringLiteral("frameQuery-fetched"));
    }
    // The result is 0 even when a window was not shown, because shoot only reports such problems
    // on stderr.
    return 0;
}
