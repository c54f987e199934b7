// ririvar-cli: compares two query results without a window; the work is done by the cli library.
#include "CliRunner.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    return ririvar::cli::runCli(QCoreApplication::arguments().mid(1));
}
