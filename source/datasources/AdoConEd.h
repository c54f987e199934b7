// The connection string editor (TConnEditForm) behind "Other (ADO)" of the database type chooser.
//
// Two sources of a connection: a data link file (*.udl) from the data-link folder, or a connection string.
// The connection string can be typed into its field directly or put together from a provider and the
// fields that provider needs (a file for SQLite and Access, host/port/database/user/password for the
// server databases, a data source name or a driver string for ODBC); the field always shows the resulting
// string. Test Connection opens a connection on the string and reports the outcome without keeping it.
#pragma once

#include <QDialog>

class AdoConnection;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

//! Edits a connection string.
class TConnEditForm : public QDialog {
    Q_OBJECT
public:
    //! The providers the editor can put a string together for.
    enum class ProviderKind { Access, SQLite, PostgreSQL, MySQL, SQLServer, OdbcDsn, OdbcDriver };

    explicit TConnEditForm(QWidget* parent = nullptr);

    //! Loads a string: "FILE NAME=..." selects the data-link choice with that file (without its folder when
    //! it lies in the data-link folder), anything else the connection-string choice with the string.
    void setConnectionString(const QString& text);
    //! The result of OK: the field's text, or "FILE NAME=" and the data link file (in the data-link folder
    //! unless it names a folder of its own); an empty file gives an empty text.
    [[nodiscard]] QString connectionString() const;

    //! The connection string a provider and its fields make (values quoted where needed).
    [[nodiscard]] static QString BuildConnectionString(ProviderKind kind, const QString& file,
                                                       const QString& host, const QString& port,
                                                       const QString& database, const QString& user,
                                                       const QString& password, const QString& dsn,
                                                       const QString& driverString);

private:
    void SourceClick();
    void ProviderChange();
    void FieldChange();
    void ConnectionStringEdited();
    void BrowseClick();
    void FileClick();
    void TestClick();
    void HelpButtonClick();
    //! Shows the fields of the selected provider.
    void showProviderFields();
    //! Fills provider and fields from a string the editor understands (fields of others stay).
    void loadFields(const QString& text);
    [[nodiscard]] ProviderKind provider() const;

    QGroupBox* grpSource;             //!< " Source of Connection "
    QRadioButton* rbDataLinkFile;     //!< "Use Data &Link File"
    QComboBox* cboDataLinkFile;       //!< the *.udl files of the data-link folder, sorted
    QPushButton* btnBrowse;           //!< "&Browse..."
    QRadioButton* rbConnectionString; //!< "Use &Connection String"
    QLineEdit* txtConnectionString;   //!< the resulting string, editable
    QComboBox* cboProvider;           //!< the providers of the translation table
    QFormLayout* frmFields;           //!< the provider's fields
    QLineEdit* txtFile;               //!< SQLite / Access file
    QPushButton* btnFile;             //!< file dialog for txtFile
    QLineEdit* txtHost;               //!< server host
    QLineEdit* txtPort;               //!< server port
    QLineEdit* txtDatabase;           //!< database name
    QLineEdit* txtUser;               //!< user name
    QLineEdit* txtPassword;           //!< password (masked)
    QComboBox* cboDsn;                //!< ODBC data source names
    QLineEdit* txtDriver;             //!< an ODBC "Driver={...};..." string
    QPushButton* btnTest;             //!< "&Test Connection"
    QPushButton* btnOK;               //!< "OK"
    QPushButton* btnCancel;           //!< "Cancel"
    QPushButton* HelpButton;          //!< "&Help": help topic 27270
    QWidget* fileRow;                 //!< txtFile with its button
};

//! Edits the connection's ConnectionString in TConnEditForm (captioned owner name, ".", the connection's
//! name and " ConnectionString"); true when OK gave a text different from the starting one, which is then
//! the connection's string. Cancel keeps the string.
bool EditConnectionString(AdoConnection& connection);
