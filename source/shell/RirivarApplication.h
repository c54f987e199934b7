// The window program's application object. Creating it sets up what every window relies on:
//   - the exception guard: an error escaping any event handler or slot is shown by the error display and the
//     event loop goes on (notify);
//   - the "Database Login" dialog as the login prompt of every database connection that asks for one.
// Tests of forms create it in place of QApplication to run under the same guard.
#pragma once

#include <QApplication>

//! QApplication with the exception guard and the program's login dialog.
class RirivarApplication : public QApplication {
    Q_OBJECT
public:
    //! Creates the application (argc and argv as for QApplication) and installs the login dialog.
    RirivarApplication(int& argc, char** argv);
    //! Removes the login dialog again.
    ~RirivarApplication() override;

    //! Delivers an event; an error escaping the receiver is shown (HandleException) and the event counts as
    //! not handled.
    bool notify(QObject* receiver, QEvent* event) override;
};
