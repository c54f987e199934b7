// The window program's application object: exception guard and login dialog.
#include "RirivarApplication.h"

#include "AdoConnection.h"
#include "ExceptionGuard.h"
#include "LoginDialog.h"

RirivarApplication::RirivarApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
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
