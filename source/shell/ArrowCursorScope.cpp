// The arrow cursor while a modal box is up.
#include "ArrowCursorScope.h"

#include <QGuiApplication>

ArrowCursorScope::ArrowCursorScope() {
    while (const QCursor* c = QGuiApplication::overrideCursor()) {
        m_saved.push_back(*c);
        QGuiApplication::restoreOverrideCursor();
    }
}

ArrowCursorScope::~ArrowCursorScope() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        QGuiApplication::setOverrideCursor(*it);
}
