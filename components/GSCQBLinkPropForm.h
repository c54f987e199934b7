// The "Join properties" dialog of a link: the two tables and fields (read-only), the join operator and the
// " Include rows " check boxes. It shows and returns a TGSCQBLinkProps; the link writes OK back.
#pragma once

#include "GSCQBLinkProp.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

//! The join properties dialog.
class TGSCQBLinkPropForm : public QDialog {
    Q_OBJECT
public:
    explicit TGSCQBLinkPropForm(QWidget* owner = nullptr);

    //! Fills the controls.
    void setProps(const TGSCQBLinkProps& props);
    //! What the controls hold now.
    [[nodiscard]] TGSCQBLinkProps props() const;

private:
    QLineEdit* Table1;      //!< Table1's name, read-only
    QLineEdit* Table2;      //!< Table2's name, read-only
    QLineEdit* Field1;      //!< Field1, read-only
    QLineEdit* Field2;      //!< Field2, read-only
    QComboBox* JoinOp;      //!< the operator list
    QCheckBox* CBAllFrom1;  //!< "All rows from <Table1>"
    QCheckBox* CBAllFrom2;  //!< "All rows from <Table2>"
    QPushButton* btnOK;     //!< OK, the default button
    QPushButton* btnCancel; //!< Cancel
};
