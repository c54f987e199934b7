// Build tool: draws the program's pictures from the built-in logo: the Welcome page's logo file
// "ririvar.jpg" and the desktop icon "ririvar.png".
//     ririvar-make-pictures OUTPUT_FOLDER
#include "RirivarLogo.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen"); // a build runs without a display
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ririvar-make-pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    // The logo on white (JPEG has no transparency), twice the size it is shown at.
    QImage logo(362, 298, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter(&logo).drawPixmap(0, 0, BuiltInLogo(logo.size()));
    // The icon: the logo's two tables on a transparent square.
    const QPixmap icon = BuiltInLogo(QSize(128, 128));

    if (!logo.save(folder.filePath(QStringLiteral("ririvar.jpg")), "JPEG", 92) ||
        !icon.save(folder.filePath(QStringLiteral("ririvar.png")), "PNG")) {
        std::fprintf(stderr, "ririvar-make-pictures: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
