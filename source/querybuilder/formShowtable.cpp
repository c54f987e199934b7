// The table viewer window.
#include "formShowtable.h"

#include "AdoQuery.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

//! The rows read from a query, shown read-only; a null value shows as an empty cell.
class ShowtableRows : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the whole content inside one model reset. The column names come from the query's
    // fields, then rows are read from the current position until maxRows are held or next()
    // returns false, and read reports how many. With maxRows 1000 on a 1500-row table, read ends
    // at 1000.
    void load(AdoQuery& query, qint64 maxRows, qint64& read) {
        beginResetModel();
        m_names.clear();
        m_rows.clear();
        for (const FieldDef& f : query.fields())
            m_names << f.name;
        read = 0;
        // Only the rows the window shows are read: a large table is never held whole.
        while (read < maxRows && query.next()) {
            QVariantList row;
            row.reserve(m_names.size());
            for (int c = 0; c < m_names.size(); ++c)
                row << query.value(c);
            m_rows << row;
            ++read;
        }
        endResetModel();
    }

    // A flat table: only the invalid root index has rows and columns.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_names.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Out-of-range cells and every role other than display give an empty variant.
        if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_names.size() ||
            role != Qt::DisplayRole)
            return {};
        const QVariant& v = m_rows[index.row()][index.column()];
        // A null value becomes an invalid variant, so the view draws an empty cell.
        return v.isNull() ? QVariant() : v;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return m_names.value(section);
        // Row headers count from 1.
        return section + 1;
    }

private:
    QStringList m_names;        //!< column names
    QList<QVariantList> m_rows; //!< the rows read
};

} // namespace

// The grid is read-only with one row selected at a time; the four navigator buttons move its
// current cell, and Close accepts the dialog.
TfrmShowtable::TfrmShowtable(QWidget* owner)
    : QDialog(owner)
    , grdMain(new QTableView(this))
    , m_rows(new ShowtableRows(this))
    , pnlTop(new QWidget(this))
    , DBNavigator1(new QWidget(pnlTop))
    , btnClose(new QPushButton(QStringLiteral("&Close"), pnlTop)) {
    setObjectName(QStringLiteral("frmShowtable"));
    setWindowTitle(QStringLiteral("frmShowtable"));
    setSizeGripEnabled(true);
    resize(592, 350);
    grdMain->setObjectName(QStringLiteral("grdMain"));
    grdMain->setModel(m_rows);
    grdMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdMain->setSelectionMode(QAbstractItemView::SingleSelection);
    grdMain->horizontalHeader()->setSectionsMovable(false);
    grdMain->verticalHeader()->setDefaultSectionSize(20);
    grdMain->setTabKeyNavigation(true);

    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(33);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);
    struct Button {
        const char* name;
        QString glyph;
        const char* tip;
    };
    // Each entry gives the object name, the glyph shown and the tooltip; the click handler tells
    // the buttons apart by the object name.
    const Button buttons[] = {{"nbFirst", QStringLiteral("|\u25C0"), "First record"},
                              {"nbPrior", QStringLiteral("\u25C0"), "Prior record"},
                              {"nbNext", QStringLiteral("\u25B6"), "Next record"},
                              {"nbLast", QStringLiteral("\u25B6|"), "Last record"}};
    for (const Button& b : buttons) {
        auto* tb = new QToolButton(DBNavigator1);
        tb->setObjectName(QLatin1String(b.name));
        tb->setText(b.glyph);
        tb->setToolTip(QLatin1String(b.tip));
        tb->setFixedSize(25, 25);
        nav->addWidget(tb);
        const QString name = QLatin1String(b.name);
        connect(tb, &QToolButton::clicked, this, [this, name] {
            // Both values are taken at click time, so the buttons follow rows loaded later; with
            // no current cell the current row counts as 0, and Prior then clamps to row 0.
            const int last = m_rows->rowCount() - 1;
            const int current = grdMain->currentIndex().isValid() ? grdMain->currentIndex().row() : 0;
            if (name == QLatin1String("nbFirst"))
                moveTo(0);
            else if (name == QLatin1String("nbPrior"))
                moveTo(current - 1);
            else if (name == QLatin1String("nbNext"))
                moveTo(current + 1);
            else
                moveTo(last);
        });
    }
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* panel = new QHBoxLayout(pnlTop);
    panel->setContentsMargins(4, 4, 4, 4);
    panel->addWidget(DBNavigator1);
    panel->addStretch();
    panel->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grdMain);
    layout->addWidget(pnlTop);
}

TfrmShowtable::~TfrmShowtable() = default;

// Returns how many rows were read and makes the first row current.
qint64 TfrmShowtable::LoadRows(AdoQuery& query, qint64 maxRows) {
    qint64 read = 0;
    static_cast<ShowtableRows*>(m_rows)->load(query, maxRows, read);
    moveTo(0);
    return read;
}

// Keeps the current column and clamps the row: on 5 rows moveTo(7) goes to row 4 and moveTo(-1) to
// row 0; with no rows nothing changes.
void TfrmShowtable::moveTo(int row) {
    const int last = m_rows->rowCount() - 1;
    if (last < 0)
        return;
    const int col = grdMain->currentIndex().isValid() ? grdMain->currentIndex().column() : 0;
    grdMain->setCurrentIndex(m_rows->index(std::clamp(row, 0, last), col));
}
