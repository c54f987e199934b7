// The about box: product name, version, the maker's notice and comments from the version information, and
// the date the program file was last written ("Compiled : ").
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

//! "About" dialog of the main window's Options menu; created for one showing.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    //! Builds the layout and fills the labels (FormCreate).
    explicit TAboutBox(QWidget* parent = nullptr);

    //! The "Compiled : " text for a program file: its last-modified date and time as "dd-MMM-yyyy hh:mm"
    //! with the locale's abbreviated month; empty when the file does not exist.
    [[nodiscard]] static QString CompiledText(const QString& programFile);

    QFrame* Panel1;         //!< the bevelled panel
    QLabel* ProgramIcon;    //!< the product picture
    QLabel* lblProductName; //!< "Product Name : ..."
    QLabel* lblVersion;     //!< "Version : ..."
    QLabel* lblCopyright;   //!< "Copyright : ..."
    QLabel* lblComments;    //!< "Comments : ..."
    QLabel* lblAge;         //!< "Compiled : ..." or "Age"
    QPushButton* OKButton;  //!< closes the box with OK

private:
    void FormCreate();
};
