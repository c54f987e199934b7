// Help service: the process-wide installation point and its default.
#include "HelpService.h"

#include "BrowserHelpService.h"

#include <QCoreApplication>

namespace {

HelpService* installed = nullptr;

} // namespace

HelpService& Help() {
    if (installed)
        return *installed;
    static BrowserHelpService browser(BrowserHelpService::defaultFolder());
    return browser;
}

HelpService* SetHelpService(HelpService* service) {
    HelpService* previous = installed;
    installed = service;
    return previous;
}
