// The data-link folder and its listing.
#include "DataLinks.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

QString dataLinkFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rule: a relative XDG_DATA_HOME is invalid and ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = QDir::cleanPath(base + QStringLiteral("/Zirideva/Data Links"));
    if (!QDir().mkpath(folder))
        return {};
    return folder;
}

QStringList dataLinkFiles() {
    const QString folder = dataLinkFolder();
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.udl")});
    dir.setFilter(QDir::Files | QDir::Readable | QDir::Hidden);
    QStringList names;
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo& entry : entries) {
        // QDir's name filters ignore letter case; a link to a folder or a device is no data link file.
        if (entry.isFile())
            names.append(entry.fileName());
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}
