// The "Existing ODBC Data Sources" dialog behind "ODBC Datasource" of the database type chooser: lists the
// data source names registered with unixODBC (user and system DSNs), sorted ignoring letter case, and returns
// the one picked.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

//! Lists the ODBC data sources and returns the selected one.
class TfrmODBCConnect : public QDialog {
    Q_OBJECT
public:
    //! Creates the dialog and fills the list (FormCreate).
    explicit TfrmODBCConnect(QWidget* parent = nullptr);

    //! The selected name, or an empty text when no line is selected.
    [[nodiscard]] QString SelectedSource() const;

private:
    //! Fills lbxODBCSources from unixODBC's data source list.
    void FormCreate();

    QListWidget* lbxODBCSources; //!< one line per data source name, sorted ignoring case
    QPushButton* btnConnect;     //!< OK
    QPushButton* btnCancel;      //!< Cancel
};
