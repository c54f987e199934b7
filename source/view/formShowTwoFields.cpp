// The two-field dialog.
#include "formShowTwoFields.h"

#include "UComparer.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>

// Builds a fixed 562 by 300 dialog with a bevel frame, two read-only memos side by side inside it
// and an OK button below; the geometry is absolute, so moving one widget means moving the others
// by hand.
TfrmShowTwoFields::TfrmShowTwoFields(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmShowTwoFields"));
    setWindowTitle(QStringLiteral("Compare two fields"));
    // Fixed border: the client area keeps its size.
    setFixedSize(562, 300);
    // Drops the title-bar help button that Qt adds to dialogs on some platforms.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, 8, 546, 249);

    auto makeMemo = [this](const QString& name, int x) {
        auto* memo = new QPlainTextEdit(this);
        memo->setObjectName(name);
        memo->setReadOnly(true);
        // Out of the tab order; a click still puts the caret in it for selecting.
        memo->setFocusPolicy(Qt::ClickFocus);
        // Text can be selected by mouse or keyboard but never edited, matching the read-only flag
        // set above.
        memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Both memos share the bevel's top and height; Memo1 at x 16 and Memo2 at x 297 leave a
        // gap in the middle.
        memo->setGeometry(x, 16, 249, 233);
        return memo;
    };
    Memo1 = makeMemo(QStringLiteral("Memo1"), 16);
    Memo2 = makeMemo(QStringLiteral("Memo2"), 297);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setGeometry(243, 265, 75, 25);
    // Accepting ends the exec() loop started in ShowTwoFields.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmShowTwoFields::SetTexts(const QString& left, const QString& right) {
    Memo1->setPlainText(left);
    Memo2->setPlainText(right);
}

// With a FirstDifference result of 1 or more, the first pos - 1 characters are selected and
// counted as matching: pos 4 selects three characters and the caption reads "3 characters match".
// A result of 0 or less is treated as identical texts and selects all of Memo1.
void TfrmShowTwoFields::MarkFirstDifference() {
    const QString left = Memo1->toPlainText();
    const int pos = TComparer::FirstDifference(left, Memo2->toPlainText());
    // Focus goes to the left memo so the selection made below is shown there.
    Memo1->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor(Memo1->document());
    cursor.setPosition(0);
    if (pos >= 1) {
        cursor.setPosition(pos - 1, QTextCursor::KeepAnchor);
        setWindowTitle(QString::number(pos - 1) + QStringLiteral(" characters match"));
    } else {
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        setWindowTitle(QStringLiteral("Fields are identical"));
    }
    Memo1->setTextCursor(cursor);
}

void TfrmShowTwoFields::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show requested by the program marks the difference; a spontaneous show from the
    // window system (such as restoring a minimised window) leaves the user's own selection alone.
    if (!event->spontaneous())
        MarkFirstDifference();
}

// The dialog lives on the stack, so it is destroyed when exec() returns.
void ShowTwoFields(const QString& left, const QString& right, QWidget* parent) {
    TfrmShowTwoFields dialog(parent);
    dialog.SetTexts(left, right);
    // Centred on the screen (the one the caller is on), not on the caller.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    dialog.exec();
}
