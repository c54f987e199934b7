// The built-in logo and the lookup of the logo file.
#include "RirivarLogo.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

QPixmap BuiltInLogo(QSize size) {
    // Drawn on a 180 x 150 grid and scaled, so every size looks the same.
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 180 x 150 grid onto Size. For 90 x 75 both factors are 0.5, and a size of another
    // shape stretches the picture.
    p.scale(size.width() / 180.0, size.height() / 150.0);

    // Draws one table: a rounded white frame, a 16-high header band starting 6 below its top, and
    // five row bars sharing the height less 26. For a height of 110 each row gets 16.8, of which
    // 11.8 is bar and 5 is gap. Row DifferentRow is red and the rest are green.
    const auto table = [&p](QRectF r, QColor header, int differentRow) {
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(r, 6, 6);
        p.setBrush(header);
        p.drawRect(QRectF(r.left(), r.top() + 6, r.width(), 16));
        const qreal rowHeight = (r.height() - 26) / 5;
        for (int row = 0; row < 5; ++row) {
            const QRectF line(r.left() + 8, r.top() + 28 + row * rowHeight, r.width() - 16, rowHeight - 5);
            p.setPen(Qt::NoPen);
            p.setBrush(row == differentRow ? QColor(255, 0, 0) : QColor(0, 128, 0));
            p.drawRoundedRect(line, 2, 2);
        }
    };
    table(QRectF(8, 10, 100, 110), QColor(0, 0, 255), 2);
    // Shifted 64 across and 24 down so it overlaps the first table and marks a different row.
    table(QRectF(72, 34, 100, 110), QColor(0, 0, 160), 3);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(20, 20, 20));
    QPainterPath text;
    text.addText(10, 146, font, QStringLiteral("Ririvar"));
    // The name is first stroked as a 4-pixel white outline and then drawn dark on top, so it stays
    // readable where it crosses the tables.
    p.setPen(QPen(Qt::white, 4));
    p.drawPath(text);
    p.setPen(QColor(20, 20, 20));
    p.drawText(10, 146, QStringLiteral("Ririvar"));
    return pixmap;
}

// The current folder wins over the program's folder. Only regular files count, and the path
// returned is absolute.
QString FindLogoFile(const QString& programFolder) {
    const QString name = QLatin1String(LogoFileName);
    const QFileInfo current(QDir::current().filePath(name));
    if (current.isFile())
        return current.absoluteFilePath();
    const QFileInfo beside(QDir(programFolder).filePath(name));
    if (beside.isFile())
        return beside.absoluteFilePath();
    return {};
}
