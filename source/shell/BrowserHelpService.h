// The first help service: the help is a folder of HTML pages, "index.html" for the table of contents and
// "<context number>.html" for each topic, opened with the desktop's web browser through OpenUrl (so the URL
// opener that tests replace decides what really opens). A page that is missing or that nothing can open is
// reported in a message box through the dialog service; nothing is thrown.
#pragma once

#include "HelpService.h"

#include <QString>

//! Help pages in a folder, shown by the desktop's browser.
class BrowserHelpService : public HelpService {
public:
    //! Serves the pages of folder.
    explicit BrowserHelpService(QString folder);

    //! The folder "help" beside the program.
    [[nodiscard]] static QString defaultFolder();
    //! The folder the pages are taken from.
    [[nodiscard]] QString folder() const { return m_folder; }
    //! The page shown for the table of contents.
    [[nodiscard]] QString contentsPage() const;
    //! The page shown for a context number.
    [[nodiscard]] QString topicPage(int context) const;

    void openContents() override;
    void openTopic(int context) override;

private:
    void openPage(const QString& page);

    QString m_folder; //!< where the pages are
};
