// A combo box that tells before its list drops down, so the list can be filled on demand (the server list
// and the database list of the SQL Server dialog).
#pragma once

#include <QComboBox>

//! Emits dropDown() before the list is shown.
class DropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

Q_SIGNALS:
    //! The list is about to drop down; receivers may refill it.
    void dropDown();
};
