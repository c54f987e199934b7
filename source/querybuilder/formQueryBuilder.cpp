// The query builder dialog.
#include "formQueryBuilder.h"

#include "AdoConnection.h"
#include "AdoQuery.h"
#include "ERirivar.h"
#include "ExceptionGuard.h"
#include "GSCQBGrid.h"
#include "GSCQBGridModel.h"
#include "GSCQBWorkArea.h"
#include "GSCQBWorkAreaModel.h"
#include "HelpService.h"
#include "TableFields.h"
#include "Utils.h"
#include "formShowtable.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString SCaption = QStringLiteral("Query Designer - drag table names on to the central work area.");
const QString SHintNoTable =
    QStringLiteral("Drag one of the tables on the left onto the query work area to start writing a query.");
const QString SHintOneTable =
    QStringLiteral("Drag another table from the list if you want to join information from two tables.\r\n"
                   "Note that tables can be resized and repositioned.");
const QString SHintTwoTables = QStringLiteral(
    "Join tables by dragging from one field  name in one table to the matching field in another table ");
const QString SSqlGood = QStringLiteral("SQL is good");

} // namespace

// The buttons and the check box are parented to their panels at once, and the menu and the test
// query to the dialog; the other widgets get their parent when the splitters and layouts below
// take them. The two labels are made in the body because they need the work area's viewport.
TfrmQueryBuilder::TfrmQueryBuilder(QWidget* owner)
    : QDialog(owner)
    , lbxTables(new QListWidget)
    , Splitter1(new QSplitter(Qt::Horizontal))
    , Splitter2(new QSplitter(Qt::Vertical))
    , workarea(new TGSCQBWorkArea)
    , lblWorkAreaHint(nullptr)
    , Label1(nullptr)
    , GSCQBGrid(new TGSCQBGrid)
    , pnlGroupBy(new QWidget)
    , cbxGroupBy(new QCheckBox(QStringLiteral("Use 'Group By' clause"), pnlGroupBy))
    , SQLCommand(new QPlainTextEdit)
    , pnlButtons(new QWidget)
    , btnHelp(new QPushButton(QStringLiteral("&Help"), pnlButtons))
    , btnTest(new QPushButton(QStringLiteral("&Test SQL"), pnlButtons))
    , btnApply(new QPushButton(QStringLiteral("&Apply"), pnlButtons))
    , btnCancel(new QPushButton(QStringLiteral("Cancel"), pnlButtons))
    , mnuTableListPopup(new QMenu(this))
    , mnuTableListPopupShowdata(nullptr)
    , qryADOTest(new AdoQuery(this)) {
    setObjectName(QStringLiteral("frmQueryBuilder"));
    setWindowTitle(SCaption);
    resize(671, 506);
    setSizeGripEnabled(true);

    lbxTables->setObjectName(QStringLiteral("lbxTables"));
    lbxTables->setToolTip(QStringLiteral("Either drag on the work area or double-click to select"));
    // Several names can be selected, but a double-click or Enter adds only the current item
    // (AddSelectedTable).
    lbxTables->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With a custom context menu policy the list emits customContextMenuRequested, which pops up
    // the Show data menu at the click point.
    lbxTables->setContextMenuPolicy(Qt::CustomContextMenu);
    lbxTables->setMinimumWidth(60);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    workarea->setObjectName(QStringLiteral("workarea"));
    GSCQBGrid->setObjectName(QStringLiteral("GSCQBGrid"));

    // The labels stand on the work area's viewport: they stay put while the boxes scroll.
    lblWorkAreaHint = new QLabel(workarea->viewport());
    lblWorkAreaHint->setObjectName(QStringLiteral("lblWorkAreaHint"));
    lblWorkAreaHint->setToolTip(QStringLiteral("Double-click on me to make me vanish forever."));
    lblWorkAreaHint->setAlignment(Qt::AlignCenter);
    lblWorkAreaHint->setWordWrap(true);
    // The fixed size lets placeHintLabel put the label a set distance from the viewport's
    // bottom-right corner.
    lblWorkAreaHint->setFixedSize(169, 70);
    lblWorkAreaHint->setStyleSheet(QStringLiteral("color: red;"));
    // The filter turns a double-click on the hint into a visibility toggle in eventFilter.
    lblWorkAreaHint->installEventFilter(this);
    Label1 = new QLabel(QStringLiteral("Query Work Area"), workarea->viewport());
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setItalic(true);
    Label1->setFont(bold);
    Label1->setStyleSheet(QStringLiteral("color: red;"));
    // Mouse events pass through the caption to the work area under it, so the caption never blocks
    // work there.
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label1->move(8, 4);
    Label1->adjustSize();
    // Resizes of the viewport reach eventFilter, which places the hint again.
    workarea->viewport()->installEventFilter(this);

    workarea->SetFieldGrid(GSCQBGrid);
    workarea->SetTableList(lbxTables, 20);
    // The grid starts without GROUP BY, matching the unchecked cbxGroupBy.
    GSCQBGrid->SetUseGroupBy(false);
    GSCQBGrid->setMinimumHeight(40);

    Splitter1->addWidget(lbxTables);
    Splitter1->addWidget(workarea);
    // Initial split is 121 pixels for the list and 550 for the work area; the stretch factor gives
    // later growth to the work area.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({121, 550});
    Splitter2->addWidget(Splitter1);
    Splitter2->addWidget(GSCQBGrid);
    // The top pane takes the growth; the grid starts at about 94 pixels.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setSizes({300, 94});

    pnlGroupBy->setObjectName(QStringLiteral("pnlGroupBy"));
    cbxGroupBy->setObjectName(QStringLiteral("cbxGroupBy"));
    auto* groupLayout = new QHBoxLayout(pnlGroupBy);
    groupLayout->setContentsMargins(4, 2, 4, 2);
    groupLayout->addWidget(cbxGroupBy);
    groupLayout->addStretch();

    SQLCommand->setObjectName(QStringLiteral("SQLCommand"));
    SQLCommand->setReadOnly(true);
    SQLCommand->setFixedHeight(56);
    SQLCommand->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette face = SQLCommand->palette();
    // The read-only SQL box takes the button colour as its background, so it does not look
    // editable.
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    SQLCommand->setPalette(face);

    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnTest->setToolTip(QStringLiteral("This will allow you to execute the abve SQL to see if it is valid."));
    btnApply->setObjectName(QStringLiteral("btnApply"));
    // As the default button Apply is pressed by Enter in the dialog, which is why eventFilter
    // swallows Enter on the table list.
    btnApply->setDefault(true);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnTest);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(Splitter2, 1);
    layout->addWidget(pnlGroupBy);
    layout->addWidget(SQLCommand);
    layout->addWidget(pnlButtons);

    mnuTableListPopup->setObjectName(QStringLiteral("mnuTableListPopup"));
    mnuTableListPopupShowdata = mnuTableListPopup->addAction(QStringLiteral("Show data"));
    mnuTableListPopupShowdata->setObjectName(QStringLiteral("mnuTableListPopupShowdata"));

    // Field lookups are answered at once by workareaGetTableFields; every change, removal or grid
    // edit only asks for a refresh, so a burst of notifications gives one regeneration.
    TGSCQBWorkAreaModel* area = workarea->model();
    area->OnGetTableFields = [this](TGSCQBWorkAreaModel*, const QString& table, QStringList& fields) {
        workareaGetTableFields(table, fields);
    };
    area->OnChange = [this](TGSCQBWorkAreaModel*) { scheduleRefresh(); };
    // Removals refresh once they are over, on the next turn of the event loop.
    area->OnRemoveTable = [this](TGSCQBWorkAreaModel*, const QString&) { scheduleRefresh(); };
    area->OnRemoveLink = [this](TGSCQBWorkAreaModel*, const QString&, const QString&, const QString&,
                                const QString&) { scheduleRefresh(); };
    GSCQBGrid->gridModel()->OnChange = [this](TGSCQBGridModel*) { scheduleRefresh(); };

    connect(btnApply, &QPushButton::clicked, this, Guarded(this, &TfrmQueryBuilder::btnApplyClick));
    connect(btnTest, &QPushButton::clicked, this, Guarded(this, &TfrmQueryBuilder::btnTestClick));
    connect(btnHelp, &QPushButton::clicked, this, Guarded(this, &TfrmQueryBuilder::btnHelpClick));
    // Cancel rejects directly: nothing is checked, and the hand-off gets no lines.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbxGroupBy, &QCheckBox::clicked, this, Guarded(this, &TfrmQueryBuilder::cbxGroupByClick));
    connect(lbxTables, &QListWidget::itemDoubleClicked, this, Guarded([this] { lbxTablesDblClick(); }));
    connect(lbxTables, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { mnuTableListPopup->popup(lbxTables->viewport()->mapToGlobal(pos)); });
    connect(mnuTableListPopupShowdata, &QAction::triggered, this,
            Guarded(this, &TfrmQueryBuilder::mnuTableListPopupShowdataClick));
    // Mouse presses arrive at the list's viewport and key presses at the list itself, so both are
    // filtered.
    lbxTables->viewport()->installEventFilter(this);
    lbxTables->installEventFilter(this);
    // Only rows that name a field can be chosen; the focus leaves an empty grid for the Help button.
    connect(GSCQBGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // The model's cells are read at the view row plus one; an empty table cell there
                // counts as a row without a field.
                if (current.isValid() &&
                    GSCQBGrid->gridModel()->Cells(TGSCQBGridModel::ColTable, current.row() + 1).isEmpty())
                    btnHelp->setFocus(Qt::OtherFocusReason);
            });

    // Runs once before the first showing, so the hint shows the no-table text and the SQL box and
    // Apply match the empty work area.
    workareaChange();
    // Places the hint before any resize event of the viewport has arrived.
    placeHintLabel();
}

TfrmQueryBuilder::~TfrmQueryBuilder() {
    // The children go after this body: none of their last events may reach a dialog that is going.
    lbxTables->viewport()->removeEventFilter(this);
    lbxTables->removeEventFilter(this);
    workarea->viewport()->removeEventFilter(this);
    lblWorkAreaHint->removeEventFilter(this);
    // The models must not call back into a dialog that is going.
    TGSCQBWorkAreaModel* area = workarea->model();
    area->OnChange = nullptr;
    area->OnRemoveTable = nullptr;
    area->OnRemoveLink = nullptr;
    area->OnGetTableFields = nullptr;
    GSCQBGrid->gridModel()->OnChange = nullptr;
}

// The connection is stored and given to the test query before the null check, so even a null
// connection replaces the previous one; the table list is emptied in every case and refilled only
// on success.
bool TfrmQueryBuilder::InitConnection(AdoConnection* connection) {
    m_connection = connection;
    qryADOTest->setConnection(connection);
    lbxTables->clear();
    if (!connection)
        return false;
    try {
        // After a Reload of the page the connection may be closed: it is opened here, or the reason shown.
        if (!connection->isConnected())
            OpenConnection(*connection);
        // If the table names cannot be read, addItems is never reached and the list stays empty.
        lbxTables->addItems(connection->tableNames());
    } catch (...) {
        InfoBox(QStringLiteral("Couldn't open the connection\r\n") +
                    ExceptionMessage(std::current_exception()),
                ApplicationTitle());
        return false;
    }
    return true;
}

// workareaChange joined the text with '\n', so splitting on '\n' gives back one clause per line.
QStringList TfrmQueryBuilder::SQLLines() const {
    const QString text = SQLCommand->toPlainText();
    // Empty text gives an empty list rather than one empty line; btnApplyClick relies on that to
    // refuse an empty statement.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Answers the work area's field request by appending to fields; on every failure fields is left as
// it came.
void TfrmQueryBuilder::workareaGetTableFields(const QString& tableName, QStringList& fields) {
    // A missing or closed connection is reported here but not reopened; InitConnection does the
    // opening.
    if (!m_connection || !m_connection->isConnected()) {
        InfoBox(QStringLiteral("The connection is not open while getting fields for ") + tableName,
                ApplicationTitle());
        return;
    }
    try {
        TCursorScope wait(crSQLWait);
        fields << tableFieldNames(*m_connection, tableName);
    } catch (const ERirivarError&) {
        // A table that cannot be read has no fields to list; the work area refuses it with its message.
    } catch (...) {
        // Other errors are shown with the table name, and the dialog carries on.
        InfoBox(ExceptionMessage(std::current_exception()) + QStringLiteral(" while getting fields for ") +
                    tableName,
                ApplicationTitle());
    }
}

// The flag collapses requests: only the first request of a burst queues a call.
void TfrmQueryBuilder::scheduleRefresh() {
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // workareaChange clears the flag, so when Apply or Test has already refreshed
            // directly, the queued call finds it false and does nothing.
            if (m_refreshPending)
                GuardedCall([this] { workareaChange(); });
        },
        Qt::QueuedConnection);
}

// Clearing the flag first makes a queued refresh that arrives after this one a no-op.
void TfrmQueryBuilder::workareaChange() {
    m_refreshPending = false;
    const TGSCQBWorkAreaModel* area = workarea->model();
    // With three or more tables the hint keeps its last text.
    switch (area->TableCount()) {
    case 0:
        lblWorkAreaHint->setText(SHintNoTable);
        break;
    case 1:
        lblWorkAreaHint->setText(SHintOneTable);
        break;
    case 2:
        lblWorkAreaHint->setText(SHintTwoTables);
        break;
    default:
        break;
    }
    // This method never shows the hint again once it is hidden, even if links are removed later.
    if (area->LinkCount() > 0)
        lblWorkAreaHint->hide();
    try {
        // Apply is enabled again on every change that builds; the lines are joined with '\n' for
        // SQLLines to split.
        SQLCommand->setPlainText(area->BuildSQL().join(QLatin1Char('\n')));
        btnApply->setEnabled(true);
    } catch (...) {
        // A model that cannot be written as SQL leaves nothing to apply: no stale text can be returned.
        SQLCommand->clear();
        btnApply->setEnabled(false);
    }
}

// A queued refresh runs first so the check and the returned lines reflect the latest change, not
// the text from before it.
void TfrmQueryBuilder::btnApplyClick() {
    if (m_refreshPending)
        workareaChange();
    // An empty refusal means the model accepts the query; otherwise the message is shown and the
    // dialog stays open.
    const QString refusal = workarea->model()->CheckApply();
    if (!refusal.isEmpty()) {
        InfoBox(refusal, ApplicationTitle());
        return;
    }
    // Empty SQL keeps the dialog open without a message.
    if (SQLLines().isEmpty())
        return;
    accept();
}

// Refreshes first as Apply does, then runs the current SQL on the page's connection; success and
// failure are both reported in a box.
void TfrmQueryBuilder::btnTestClick() {
    if (m_refreshPending)
        workareaChange();
    // The wait cursor is pushed once and popped on each of the two exits before the box is shown.
    PushCursor(crSQLWait);
    try {
        // A query left open by an earlier use is closed before the new SQL is set.
        qryADOTest->close();
        qryADOTest->setSql(SQLLines());
        qryADOTest->open();
        qryADOTest->next(); // one row shows the statement runs; the rest is never read
        qryADOTest->close();
    } catch (...) {
        // The query is closed on failure as well, so the next test or Show data starts from a
        // closed query.
        qryADOTest->close();
        PopCursor();
        InfoBox(ExceptionMessage(std::current_exception()), ApplicationTitle());
        return;
    }
    PopCursor();
    InfoBox(SSqlGood, ApplicationTitle());
}

void TfrmQueryBuilder::btnHelpClick() {
    Help().openTopic(HelpContextQueryBuilder);
}

void TfrmQueryBuilder::cbxGroupByClick(bool checked) {
    GSCQBGrid->SetUseGroupBy(checked);
}

void TfrmQueryBuilder::lbxTablesDblClick() {
    AddSelectedTable();
}

// Each table steps 150 pixels right from the last; once x reaches width() - 170 it goes back to
// 20, one row of 150 lower. With the dialog 671 wide and the start at (-130, 20), tables land at
// (20, 20), (170, 20), (320, 20), (470, 20), (620, 20), then (20, 170), since 620 is not below
// 501.
void TfrmQueryBuilder::AddSelectedTable() {
    const QListWidgetItem* item = lbxTables->currentItem();
    if (!item)
        return;
    // The position advances even when the table is already on the work area.
    if (m_nextTablePos.x() < width() - 170) {
        m_nextTablePos.rx() += 150;
    } else {
        m_nextTablePos.setX(20);
        m_nextTablePos.ry() += 150;
    }
    // The list item's text is passed as the table name, at the position already advanced.
    workarea->model()->AddTables(m_nextTablePos.x(), m_nextTablePos.y(), item->text());
}

// Works on the name caught by the last non-left click, not on the list's selection; a left click
// since then empties the name, and the menu item does nothing.
void TfrmQueryBuilder::mnuTableListPopupShowdataClick() {
    const QString name = m_showDataTable;
    if (name.isEmpty() || !m_connection)
        return;
    // count stays 0 when the count query returns no row.
    qint64 count = 0;
    {
        TCursorScope wait(crSQLWait);
        qryADOTest->close();
        qryADOTest->setSql(
            {QStringLiteral("select count(*) from ") + bracketedTableName(*m_connection, name)});
        qryADOTest->open();
        if (qryADOTest->next())
            count = qryADOTest->value(0).toLongLong();
        qryADOTest->close();
    }
    // Only tables above the limit ask first: 1000 rows open at once, while 1001 rows ask with
    // "1001 rows".
    if (count > ShowDataQuestionLimit &&
        !AskYesNo(QString::number(count) + QStringLiteral(" rows"), QStringLiteral("Are you sure?")))
        return;
    // The viewer is a modal child made and destroyed within this call.
    TfrmShowtable form(this);
    form.setWindowTitle(QStringLiteral("Table ") + name);
    {
        TCursorScope wait(crSQLWait);
        // The same query object is reused for the rows after the count query has been closed.
        qryADOTest->setSql({QStringLiteral("select * from ") + bracketedTableName(*m_connection, name)});
        qryADOTest->open();
        // The window shows the rows counted, and reads no more than those.
        form.LoadRows(*qryADOTest, count);
        qryADOTest->close();
    }
    form.exec();
}

// Puts the hint 8 pixels in from the viewport's bottom-right corner: in a 550 by 300 viewport the
// 169 by 70 label goes to (373, 222), and std::max keeps it at 0 when the viewport is smaller than
// the label.
void TfrmQueryBuilder::placeHintLabel() {
    const QSize room = workarea->viewport()->size();
    lblWorkAreaHint->move(std::max(0, room.width() - lblWorkAreaHint->width() - 8),
                          std::max(0, room.height() - lblWorkAreaHint->height() - 8));
    // Raising keeps both labels above the viewport's other children.
    lblWorkAreaHint->raise();
    Label1->raise();
}

bool TfrmQueryBuilder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == workarea->viewport() && event->type() == QEvent::Resize) {
        // The resize is not consumed and still reaches the viewport.
        placeHintLabel();
    } else if (watched == lblWorkAreaHint && event->type() == QEvent::MouseButtonDblClick) {
        lblWorkAreaHint->setVisible(!lblWorkAreaHint->isVisible());
        // Returning true keeps the double-click from reaching the label's own handling.
        return true;
    } else if (watched == lbxTables->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A click with another button than the left one catches the name under it for Show data.
        auto* e = static_cast<QMouseEvent*>(event);
        const QListWidgetItem* item = lbxTables->itemAt(e->position().toPoint());
        // A left click, or a click on no item, empties the name, so a later Show data does
        // nothing.
        m_showDataTable = e->button() != Qt::LeftButton && item ? item->text() : QString();
    } else if (watched == lbxTables && event->type() == QEvent::KeyPress &&
               (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter)) {
        return true; // Enter on the list adds a table (on release); it must not press Apply
    } else if (watched == lbxTables && event->type() == QEvent::KeyRelease &&
               (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter)) {
        // The table is added when Return or Enter is released; the press was already swallowed
        // above.
        GuardedCall([this] { AddSelectedTable(); });
        return true;
    }
    // All other events take their usual course.
    return QDialog::eventFilter(watched, event);
}
