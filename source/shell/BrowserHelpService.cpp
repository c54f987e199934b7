// Help pages opened in the desktop's browser.
#include "BrowserHelpService.h"

#include "DialogService.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

BrowserHelpService::BrowserHelpService(QString folder)
    : m_folder(std::move(folder)) {}

QString BrowserHelpService::defaultFolder() {
    // The folder is taken from the executable's own directory, so the result does not depend on
    // the working directory from which the program was started.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
}

QString BrowserHelpService::contentsPage() const {
    return QDir(m_folder).filePath(QStringLiteral("index.html"));
}

QString BrowserHelpService::topicPage(int context) const {
    // The context number is written in plain decimal with no padding: context 27270 gives
    // "27270.html" inside the folder, and context 100 gives "100.html".
    return QDir(m_folder).filePath(QString::number(context) + QStringLiteral(".html"));
}

void BrowserHelpService::openContents() {
    openPage(contentsPage());
}

void BrowserHelpService::openTopic(int context) {
    openPage(topicPage(context));
}

void BrowserHelpService::openPage(const QString& page) {
    const QFileInfo file(page);
    QString problem;
    // A missing file and a failed OpenUrl each pick their own message template; a page that opens
    // returns before any box is shown.
    if (!file.isFile())
        problem = QStringLiteral("The help page \"%1\" was not found.");
    else if (!OpenUrl(QUrl::fromLocalFile(file.absoluteFilePath())))
        problem =
            QStringLiteral("The help page \"%1\" could not be opened: the desktop has no program for it.");
    else
        return;
    // The page goes into the template with native separators, so the user sees the path in the
    // platform's usual form.
    Dialogs().message(problem.arg(QDir::toNativeSeparators(page)), ApplicationTitle(),
                      DialogService::Icon::Warning);
}
