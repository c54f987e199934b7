// The "Join properties" dialog: a fixed layout, centred on its owner.
#include "GSCQBLinkPropForm.h"

#include "GSCQBConst.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace GSCQBConst;

// Every control is created with the dialog as its parent, so all of them go when the dialog is
// deleted. The object names below let each control be found by name.
TGSCQBLinkPropForm::TGSCQBLinkPropForm(QWidget* owner)
    : QDialog(owner)
    , Table1(new QLineEdit(this))
    , Table2(new QLineEdit(this))
    , Field1(new QLineEdit(this))
    , Field2(new QLineEdit(this))
    , JoinOp(new QComboBox(this))
    , CBAllFrom1(new QCheckBox(this))
    , CBAllFrom2(new QCheckBox(this))
    , btnOK(new QPushButton(SOK, this))
    , btnCancel(new QPushButton(SCancel, this)) {
    setObjectName(QStringLiteral("TGSCQBLinkPropForm"));
    setWindowTitle(SJoinPropertiesCaption);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table2->setObjectName(QStringLiteral("Table2"));
    Field1->setObjectName(QStringLiteral("Field1"));
    Field2->setObjectName(QStringLiteral("Field2"));
    JoinOp->setObjectName(QStringLiteral("JoinOp"));
    CBAllFrom1->setObjectName(QStringLiteral("CBAllFrom1"));
    CBAllFrom2->setObjectName(QStringLiteral("CBAllFrom2"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The names can only be shown, never edited. Only the operator and the two checks carry
    // changes back.
    for (QLineEdit* e : {Table1, Table2, Field1, Field2})
        e->setReadOnly(true);
    // The items follow JoinOperators' order, so the combo's current index is the same operator
    // index the link stores.
    JoinOp->addItems(JoinOperators);
    JoinOp->setFixedWidth(56);

    // Table names left, field names right, the first table's pair on the upper row; the operator between.
    auto* names = new QGridLayout;
    names->addWidget(Table1, 0, 0);
    names->addWidget(Field1, 0, 1);
    // The operator sits on row 1, spanning both columns and centred between the two name rows.
    names->addWidget(JoinOp, 1, 0, 1, 2, Qt::AlignHCenter);
    names->addWidget(Table2, 2, 0);
    names->addWidget(Field2, 2, 1);

    auto* group = new QGroupBox(SIncludeRows, this);
    group->setObjectName(QStringLiteral("grpIncludeRows"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(CBAllFrom1);
    groupLayout->addWidget(CBAllFrom2);

    // As the default button, OK is what Enter presses.
    btnOK->setDefault(true);
    // The buttons only close the dialog with accept or reject; the caller reads props()
    // afterwards.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(names);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // With this constraint the dialog takes its size from the layout's size hint, and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    resize(360, 220);
}

void TGSCQBLinkPropForm::setProps(const TGSCQBLinkProps& props) {
    Table1->setText(props.Table1);
    Field1->setText(props.Field1);
    Table2->setText(props.Table2);
    Field2->setText(props.Field2);
    JoinOp->setCurrentIndex(props.JoinOp);
    CBAllFrom1->setChecked(props.AllFrom1);
    // The captions are set on every call because they name the current link's tables.
    CBAllFrom1->setText(props.AllFrom1Caption);
    CBAllFrom2->setChecked(props.AllFrom2);
    CBAllFrom2->setText(props.AllFrom2Caption);
}

TGSCQBLinkProps TGSCQBLinkPropForm::props() const {
    TGSCQBLinkProps p;
    p.Table1 = Table1->text();
    p.Field1 = Field1->text();
    p.Table2 = Table2->text();
    p.Field2 = Field2->text();
    // currentIndex is -1 when nothing is selected. SetJoin then keeps the link's old operator.
    p.JoinOp = JoinOp->currentIndex();
    p.AllFrom1 = CBAllFrom1->isChecked();
    p.AllFrom2 = CBAllFrom2->isChecked();
    p.AllFrom1Caption = CBAllFrom1->text();
    p.AllFrom2Caption = CBAllFrom2->text();
    return p;
}
