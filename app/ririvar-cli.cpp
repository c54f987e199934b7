// ririvar-cli: compares two query results without a window.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "ririvar-cli " << RIRIVAR_VERSION << Qt::endl;
    return 0;
}
