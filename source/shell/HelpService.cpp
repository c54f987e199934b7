// Help service: the process-wide installation point and its default.
#include "HelpService.h"

#include "HelpWindow.h"

#include <memory>

#include <QCoreApplication>

namespace {

HelpService* installed = nullptr;

// The service sits in a resettable static pointer rather than a static object, so
// ReleaseDefaultHelp can destroy it and a later Help() builds a new one.
std::unique_ptr<QtHelpService>& defaultService() {
    static std::unique_ptr<QtHelpService> service;
    return service;
}

} // namespace

HelpService& Help() {
    if (installed)
        return *installed;
    std::unique_ptr<QtHelpService>& service = defaultService();
    // Built lazily on first use. While a service is installed, this is never reached.
    if (!service)
        service = std::make_unique<QtHelpService>(QtHelpService::defaultCollectionFile(),
                                                  QtHelpService::defaultCacheFolder());
    return *service;
}

HelpService* SetHelpService(HelpService* service) {
    HelpService* previous = installed;
    installed = service;
    return previous;
}

void ReleaseDefaultHelp() {
    defaultService().reset();
}
