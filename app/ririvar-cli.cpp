// ririvar-cli: compares two query results without a window; the work is done by the cli library.
#include "CliRunner.h"

#include <QCoreApplication>

#include <clocale>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Numbers in the C library stay C whatever the user's locale: the database drivers print and parse
    // numbers through it (a decimal comma would turn 32.38 into 32).
    std::setlocale(LC_NUMERIC, "C");
    return ririvar::cli::runCli(QCoreApplication::arguments().mid(1));
}
