// The window program's application object: exception guard and login dialog.
#include "RirivarApplication.h"

#include "AdoConnection.h"
#include "ExceptionGuard.h"
#include "LoginDialog.h"

#include <clocale>

RirivarApplication::RirivarApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
    // QApplication puts the C library in the user's locale; the database drivers print and parse numbers
    // through it, and under a decimal-comma locale they would hand over "32,38" for 32.38.
    std::setlocale(LC_NUMERIC, "C");
    AdoConnection::setDefaultLoginPromptHandler(&LoginDialog::ask);
}

RirivarApplication::~RirivarApplication() {
    AdoConnection::setDefaultLoginPromptHandler({});
}

bool RirivarApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
    }
    return false;
}
