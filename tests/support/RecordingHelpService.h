// A help service for tests: records every request (contents, or a topic by context number) and shows nothing,
// so a test can check which help a button asked for.
#pragma once

#include "HelpService.h"

#include <QList>

//! Records help requests.
class RecordingHelpService : public HelpService {
public:
    //! The context number recorded for a request of the table of contents.
    static constexpr int contents = -1;

    //! Every request in order: a context number, or `contents`.
    [[nodiscard]] const QList<int>& requests() const { return m_requests; }
    //! Forgets the requests.
    void clear() { m_requests.clear(); }

    void openContents() override { m_requests.append(contents); }
    void openTopic(int context) override { m_requests.append(context); }

private:
    QList<int> m_requests; //!< requests in order
};
