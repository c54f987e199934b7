// The query page.
#include "frameQuery.h"

#include "AdoConnection.h"
#include "AdoQuery.h"
#include "ConnectionStringEntries.h"
#include "DialogService.h"
#include "ERirivar.h"
#include "ExceptionGuard.h"
#include "FetchProgress.h"
#include "ResultTableModel.h"
#include "UEncrypt.h"
#include "Utils.h"
#include "formDatabaseType.h"
#include "uParameters.h"
#include "uQueryText.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Keys read back in FrameResize and written only after a successful Connect... (the connection) or
// a completed Fetch (the SQL).
const QString connectionKey = QStringLiteral("Connection");
const QString queryKey = QStringLiteral("Query");

//! Whether the connection string holds a non-empty "Password" or "Pwd" value.
bool hasPassword(const QString& connectionString) {
    // Only these two key names are checked, as spelled here; the result is true when either of
    // them holds a non-empty value.
    const ConnectionStringEntries entries = ConnectionStringEntries::parse(connectionString);
    return !entries.value(QStringLiteral("Password")).isEmpty() ||
           !entries.value(QStringLiteral("Pwd")).isEmpty();
}

} // namespace

// Every widget and component is created in the initializer list with a Qt parent, which then
// deletes it. m_binding stays null until the body has set up grid1 and m_model.
TframQuery::TframQuery(QWidget* parent)
    : QFrame(parent)
    , pnlConnection(new QFrame(this))
    , lblStep1(new QLabel(QString::fromLatin1(Step1Caption), pnlConnection))
    , btnConnect(new QPushButton(tr("C&onnect..."), pnlConnection))
    , btnReconnect(new QPushButton(tr("&Reconnect"), pnlConnection))
    , lblConnected(new QLabel(pnlConnection))
    , pnlQuery(new QFrame(this))
    , lblStep2(new QLabel(QString::fromLatin1(Step2Caption), pnlQuery))
    , memQuery(new QPlainTextEdit(pnlQuery))
    , btnQBuilder(new QPushButton(tr("&Builder..."), pnlQuery))
    , lblStep3(new QLabel(QString::fromLatin1(Step3Caption), pnlQuery))
    , btnfetch(new QPushButton(tr("&Fetch"), pnlQuery))
    , splitter(new QSplitter(Qt::Vertical, this))
    , grid1(new QTableView(this))
    , conADO(new AdoConnection(this))
    , qryADO(new AdoQuery(this))
    , m_model(new ResultTableModel(&cdsResults, this))
    , m_binding(nullptr) {
    setObjectName(QStringLiteral("frameQuery"));
    // Each part's object name matches its member name, so it can be found by name. cdsResults is a
    // plain member rather than a child, so it is listed by address.
    const std::pair<QObject*, const char*> names[] = {
        {pnlConnection, "pnlConnection"},
        {lblStep1, "lblStep1"},
        {btnConnect, "btnConnect"},
        {btnReconnect, "btnReconnect"},
        {lblConnected, "lblConnected"},
        {pnlQuery, "pnlQuery"},
        {lblStep2, "lblStep2"},
        {memQuery, "memQuery"},
        {btnQBuilder, "btnQBuilder"},
        {lblStep3, "lblStep3"},
        {btnfetch, "btnfetch"},
        {splitter, "splitter"},
        {grid1, "grid1"},
        {conADO, "conADO"},
        {qryADO, "qryADO"},
        {&cdsResults, "cdsResults"},
    };
    for (const auto& [object, name] : names)
        object->setObjectName(QLatin1String(name));

    btnConnect->setToolTip(tr("This will help you set up a database connection."));
    btnReconnect->setToolTip(tr("This will reconnect ot the last successful connection"));
    // Reconnect stays hidden until FrameResize finds a stored connection while this page has not
    // connected through the dialog.
    btnReconnect->setVisible(false);
    QFont bold = lblConnected->font();
    bold.setBold(true);
    lblConnected->setFont(bold);
    // This placeholder is the text that FInitialQuery captures at the end of the constructor.
    memQuery->setPlainText(QString::fromLatin1(PlaceholderSql));
    memQuery->setLineWrapMode(QPlainTextEdit::NoWrap);
    memQuery->setTabChangesFocus(true);
    // Every key press in the SQL box passes through eventFilter, which closes the query so that
    // the grid empties while the SQL is being edited.
    memQuery->installEventFilter(this);
    // Builder... and Fetch wait for a connection. btnConnectClick, btnReconnectClick and
    // btnfetchClick are the only places that enable them.
    btnQBuilder->setEnabled(false);
    btnfetch->setEnabled(false);
    // qryADO runs on conADO, so Connect... and Reconnect also decide where Fetch runs.
    qryADO->setConnection(conADO);
    grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The row height follows the font: a 14-pixel line height gives 20-pixel rows.
    grid1->verticalHeader()->setDefaultSectionSize(grid1->fontMetrics().height() + 6);
    m_binding = new ResultTableViewBinding(grid1, m_model);

    for (QFrame* panel : {pnlConnection, pnlQuery})
        panel->setFrameShape(QFrame::StyledPanel);
    pnlConnection->setFixedHeight(41);
    auto* connection = new QHBoxLayout(pnlConnection);
    connection->setContentsMargins(6, 4, 6, 4);
    connection->addWidget(lblStep1);
    connection->addSpacing(12);
    connection->addWidget(btnConnect);
    connection->addWidget(btnReconnect);
    connection->addSpacing(12);
    connection->addWidget(lblConnected);
    connection->addStretch();

    pnlQuery->setMinimumHeight(104);
    auto* query = new QGridLayout(pnlQuery);
    query->setContentsMargins(6, 4, 6, 4);
    query->addWidget(lblStep2, 0, 0);
    query->addWidget(memQuery, 1, 0, 2, 1);
    query->addWidget(btnQBuilder, 1, 1, Qt::AlignTop | Qt::AlignRight);
    query->addWidget(lblStep3, 3, 0, Qt::AlignRight);
    query->addWidget(btnfetch, 3, 1, Qt::AlignTop | Qt::AlignRight);
    query->setRowStretch(2, 1);
    query->setColumnStretch(0, 1);

    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(2);
    topLayout->addWidget(pnlConnection);
    topLayout->addWidget(pnlQuery, 1);
    splitter->addWidget(top);
    splitter->addWidget(grid1);
    // The top part keeps its size when the window grows (stretch 0) and the grid takes the growth
    // (stretch 1). The initial top size requested below is 41 + 2 × 104 = 249 pixels.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Neither side can be dragged down to nothing, so the SQL panel and the grid both stay
    // visible.
    splitter->setChildrenCollapsible(false);
    // The two panels with room for a few lines of SQL; the grid takes the rest.
    splitter->setSizes({pnlConnection->height() + 2 * pnlQuery->minimumHeight(), 10000});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // Tab order follows the three steps and then goes on to the grid.
    setTabOrder(btnConnect, btnReconnect);
    setTabOrder(btnReconnect, memQuery);
    setTabOrder(memQuery, btnQBuilder);
    setTabOrder(btnQBuilder, btnfetch);
    setTabOrder(btnfetch, grid1);

    // With this as the context object, these connections are removed when the page is destroyed.
    connect(btnConnect, &QPushButton::clicked, this, Guarded([this] { btnConnectClick(); }));
    connect(btnReconnect, &QPushButton::clicked, this, Guarded([this] { btnReconnectClick(); }));
    connect(btnfetch, &QPushButton::clicked, this, Guarded([this] { btnfetchClick(); }));
    connect(btnQBuilder, &QPushButton::clicked, this, Guarded([this] { btnQBuilderClick(); }));
    // activeChanged(false) empties cdsResults, so every close of qryADO also empties the grid: a
    // key in the SQL box, a new fetch, or an error.
    connect(qryADO, &AdoQuery::activeChanged, this, Guarded(this, &TframQuery::qryADOActiveChanged));

    // Creation: the placeholder as delimited query text tells later whether the user wrote anything.
    FInitialQuery = QueryText();
}

// Disconnecting first keeps the closes below from reaching qryADOActiveChanged during teardown.
TframQuery::~TframQuery() {
    // The query and the connection go before the table the grid shows.
    disconnect(qryADO, nullptr, this, nullptr);
    qryADO->close();
    conADO->close();
}

// An empty box gives no lines rather than one empty line. Otherwise blank lines are kept: "a\n\nb"
// gives three lines.
QStringList TframQuery::QueryLines() const {
    const QString text = memQuery->toPlainText();
    if (text.isEmpty())
        return {};
    return text.split(u'\n');
}

// Joining with '\n' reverses QueryLines; an empty list leaves the box empty.
void TframQuery::setQueryLines(const QStringList& lines) {
    memQuery->setPlainText(lines.join(u'\n'));
}

// This is the form kept in FLastQuery and in the "Query" setting.
QString TframQuery::QueryText() const {
    return LinesToDelimitedText(QueryLines());
}

void TframQuery::setQueryText(const QString& delimited) {
    setQueryLines(DelimitedTextToLines(delimited));
}

// Closing first means that the buttons and the status afterwards reflect only what the dialog left
// behind.
void TframQuery::btnConnectClick() {
    conADO->close();
    bool accepted = false;
    {
        // The chooser lives in its own scope, so the dialog is destroyed before the connection is
        // opened and the page is updated.
        TfrmDatabaseType chooser(this);
        chooser.setTargetConnection(conADO);
        accepted = chooser.exec() == QDialog::Accepted;
    }
    // The chooser may already have opened conADO. Only an accepted but still closed connection is
    // opened here. Nothing here catches an exception from OpenConnection.
    if (accepted && !conADO->isConnected()) {
        const TCursorScope wait(crSQLWait);
        OpenConnection(*conADO);
    }
    // Both buttons follow the connection; Builder copies the state of Fetch.
    btnfetch->setEnabled(conADO->isConnected());
    btnQBuilder->setEnabled(btnfetch->isEnabled());
    if (btnfetch->isEnabled()) {
        // Setting FConnectedByDialog keeps Reconnect hidden on this page from now on (see
        // FrameResize).
        FLastConnection = conADO->connectionString();
        FConnectedByDialog = true;
        const QString stored = ScramblePasswords(FLastConnection);
        // Storing is skipped in one case only: scrambling left the string unchanged even though it
        // holds a password.
        if (stored == FLastConnection && hasPassword(FLastConnection)) {
            // A password too long to scramble is not written to the settings file in plain text.
            showError(tr("The password of this connection is too long to be remembered; the connection was "
                         "not stored for Reconnect."));
        } else {
            // A string without a password is stored even when scrambling changed nothing.
            SetParam(connectionKey, stored);
        }
    }
    // connectedAnew is emitted whenever the connection ended open, whether or not the setting was
    // stored.
    if (conADO->isConnected()) {
        lblConnected->setText(QString::fromLatin1(ConnectedText));
        Q_EMIT connectedAnew();
    } else {
        lblConnected->setText(QString::fromLatin1(FailedText));
    }
}

// Uses FLastConnection, in plain text, as FrameResize last loaded it. Only ERirivarError is caught
// here.
void TframQuery::btnReconnectClick() {
    conADO->close();
    conADO->setConnectionString(FLastConnection);
    try {
        {
            const TCursorScope wait(crSQLWait);
            OpenConnection(*conADO);
        }
        btnQBuilder->setEnabled(conADO->isConnected());
        btnfetch->setEnabled(btnQBuilder->isEnabled());
        // After a successful reconnect, the SQL box gets back the last fetched query, replacing
        // whatever was typed.
        if (conADO->isConnected())
            setQueryText(FLastQuery);
    } catch (const ERirivarError& error) {
        // The stored string holds the password in plain text: the message shows it masked.
        const QStringList secrets = conADO->secrets() + connectionStringSecrets(FLastConnection);
        // Secrets reported by the driver and secrets parsed from the stored string are both
        // removed from the message, and the string itself is shown masked.
        showError(withoutSecrets(error.message(), secrets) + QStringLiteral("\r\n") +
                  tr(" while trying to connection with ") + QStringLiteral("\r\n") +
                  maskConnectionString(FLastConnection));
    }
    // The status is set after either path, so a caught error leaves the failure text showing.
    lblConnected->setText(QString::fromLatin1(conADO->isConnected() ? ConnectedText : FailedText));
}

void TframQuery::btnfetchClick() {
    try {
        // Closing first empties the grid through qryADOActiveChanged before anything new runs.
        qryADO->close();
        {
            const TCursorScope wait(crSQLWait);
            // The wait cursor and the emptied grid are painted before the query runs.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // A page not yet connected opens conADO with whatever connection string conADO already
            // holds.
            if (!conADO->isConnected())
                OpenConnection(*conADO);
            qryADO->setSql(QueryLines());
            qryADO->open();
            if (!copyResults()) {
                qryADO->close(); // cancelled: nothing fetched, "Query" keeps its value
                return;
            }
            // Only a completed copy updates FLastQuery and the shared setting, so Reconnect brings
            // back SQL that actually fetched rows.
            FLastQuery = QueryText();
            SetParam(queryKey, FLastQuery);
        }
        // A fetch that opened the connection itself (a reloaded saved comparison) leaves the page connected:
        // show it, so the user can edit the SQL and fetch again without a new Connect....
        if (conADO->isConnected() && !btnfetch->isEnabled()) {
            btnfetch->setEnabled(true);
            btnQBuilder->setEnabled(true);
            lblConnected->setText(QString::fromLatin1(ConnectedText));
        }
    } catch (const std::exception& error) {
        // The query is closed on every failure, so callers see failure as qryADO not open.
        // std::exception messages pass through withoutSecrets; other exceptions are shown as
        // ExceptionMessage gives them.
        qryADO->close();
        const QString message = ExceptionMessage(std::current_exception());
        showError(withoutSecrets(message, conADO->secrets()));
    } catch (...) {
        qryADO->close();
        showError(ExceptionMessage(std::current_exception()));
    }
}

// Rows are read into a local table while cdsResults, which the grid shows, stays untouched until
// the read has finished.
bool TframQuery::copyResults() {
    // rowsRead feeds the progress display and cancel is set by its Cancel. Both are atomic because
    // the read runs on another thread.
    std::atomic<qint64> rowsRead{0};
    std::atomic<bool> cancel{false};
    ResultTable loading; // filled on the worker thread; nothing is connected to it
    try {
        RunWithFetchProgress([&] { qryADO->copyTo(loading, &rowsRead, &cancel); }, rowsRead, cancel, this);
    } catch (const ERirivarError&) {
        // An ERirivarError after a cancel means the read was stopped rather than failed. Any other
        // error goes back to btnfetchClick.
        if (cancel.load())
            return false;
        throw;
    }
    // A cancel that left nothing loaded also returns false. A cancel after the table became active
    // keeps what was read.
    if (cancel.load() && !loading.Active())
        return false;
    // Text values are shared with the loaded table, so this copy costs little more than the numbers.
    cdsResults.copyFrom(loading);
    // Once cdsResults holds the rows, the local table and the driver's result are released, while
    // qryADO stays open.
    loading.close();
    qryADO->releaseResult();
    m_binding->applyColumnWidths();
    // A column narrower than what its first rows show grows to fit them (the view measures the rows in sight).
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const int planned = grid1->columnWidth(column);
        grid1->resizeColumnToContents(column);
        if (grid1->columnWidth(column) < planned)
            grid1->setColumnWidth(column, planned);
    }
    return true;
}

void TframQuery::btnQBuilderClick() {
    Q_EMIT queryBuilderRequested();
}

void TframQuery::memQueryKeyDown() {
    qryADO->close();
}

// Only the closing edge matters; opening does not fill the table, copyResults does.
void TframQuery::qryADOActiveChanged(bool active) {
    if (!active)
        cdsResults.close(); // the grid empties with the query
}

// This runs on every resize, so a setting saved by the other page is picked up here at this page's
// next resize.
void TframQuery::FrameResize() {
    FLastConnection = UnscramblePasswords(GetParam(connectionKey));
    FLastQuery = GetParam(queryKey);
    // Example: a stored string with no dialog connection on this page shows Reconnect; after a
    // Connect... on this page it stays hidden.
    btnReconnect->setVisible(!FLastConnection.isEmpty() && !FConnectedByDialog);
}

void TframQuery::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    GuardedCall([this] { FrameResize(); });
}

// The key is never consumed: the base result is returned, so memQuery still receives the press.
bool TframQuery::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memQuery && event->type() == QEvent::KeyPress)
        GuardedCall([this] { memQueryKeyDown(); });
    return QFrame::eventFilter(watched, event);
}

// All of the page's errors go through the dialog service, with the application title and no icon.
void TframQuery::showError(const QString& message) {
    Dialogs().message(message, ApplicationTitle(), DialogService::Icon::None);
}
