// While a modal box or dialog is up the mouse shows the normal arrow, even when a busy cursor is set (the
// database-wait cursor of a connection being opened, for instance); the busy cursor returns afterwards.
#pragma once

#include <QCursor>

#include <vector>

//! Lifts every override cursor for the lifetime of the scope and puts them back, in order, afterwards.
class ArrowCursorScope {
public:
    ArrowCursorScope();
    ~ArrowCursorScope();
    ArrowCursorScope(const ArrowCursorScope&) = delete;
    ArrowCursorScope& operator=(const ArrowCursorScope&) = delete;

private:
    std::vector<QCursor> m_saved; //!< the override cursors lifted, innermost first
};
