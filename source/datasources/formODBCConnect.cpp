// The ODBC data source list.
#include "formODBCConnect.h"

#include "OdbcDataSources.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Puts the list above a right-aligned Connect/Cancel row. With the fixed size constraint, the
// dialog takes its layout's size and cannot be resized. Connect is the default button, so Enter
// accepts. The list is filled last, when all widgets exist.
TfrmODBCConnect::TfrmODBCConnect(QWidget* parent)
    : QDialog(parent)
    , lbxODBCSources(new QListWidget(this))
    , btnConnect(new QPushButton(tr("Connect"), this))
    , btnCancel(new QPushButton(tr("Cancel"), this)) {
    setObjectName(QStringLiteral("frmODBCConnect"));
    setWindowTitle(tr("Existing ODBC Data Sources"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    lbxODBCSources->setObjectName(QStringLiteral("lbxODBCSources"));
    lbxODBCSources->setMinimumSize(277, 237);
    btnConnect->setObjectName(QStringLiteral("btnConnect"));
    btnConnect->setDefault(true);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnConnect);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbxODBCSources);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnConnect, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click picks the line, as Connect would.
    connect(lbxODBCSources, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    FormCreate();
}

void TfrmODBCConnect::FormCreate() {
    // odbcDataSourceNames() is already sorted ignoring case; the list keeps that order (QListWidget's own
    // sorting would compare with case).
    lbxODBCSources->clear();
    lbxODBCSources->addItems(odbcDataSourceNames());
    // With no current row, Connect without a click returns an empty SelectedSource, which the
    // chooser treats like Cancel.
    lbxODBCSources->setCurrentRow(-1);
}

// QListWidget's default single selection gives at most one selected item, so taking the first is
// the whole choice.
QString TfrmODBCConnect::SelectedSource() const {
    const QList<QListWidgetItem*> selected = lbxODBCSources->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}
