// The two-field dialog: caption and selection for the common beginning of two texts.
#include "formShowTwoFields.h"

#include "RirivarTestMain.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

// Checks the two-field dialog. The dialog compares two texts from their beginning: its caption
// counts the shared leading characters, and the first memo selects them.
class tst_formShowTwoFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void markFirstDifference_data();
    void markFirstDifference();
    void layout();
    void showTwoFieldsIsModalAndClosesWithOk();
};

// Each row gives two texts, the caption expected after SetTexts, and the text expected to be
// selected in Memo1.
void tst_formShowTwoFields::markFirstDifference_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("selected"); // selection in Memo1

    // "abcdef" and "abcxyz" share "abc", so the caption counts 3 and exactly those three
    // characters are selected.
    QTest::newRow("differ_after_three") << "abcdef"
                                        << "abcxyz"
                                        << "3 characters match"
                                        << "abc";
    // Equal texts get the "Fields are identical" caption instead of a count, and the whole left
    // text is selected.
    QTest::newRow("identical_selects_all") << "same text"
                                           << "same text"
                                           << "Fields are identical"
                                           << "same text";
    // The whole left text is a prefix of the right one, but the texts are not equal, so the count
    // caption is used rather than the identical one.
    QTest::newRow("right_longer") << "abc"
                                  << "abcd"
                                  << "3 characters match"
                                  << "abc";
    QTest::newRow("differ_at_first") << "x"
                                     << "y"
                                     << "0 characters match"
                                     << "";
    // An empty left text shares nothing with "x", while two empty texts count as identical; in
    // both cases the selection is empty.
    QTest::newRow("empty_left") << ""
                                << "x"
                                << "0 characters match"
                                << "";
    QTest::newRow("both_empty") << ""
                                << ""
                                << "Fields are identical"
                                << "";
}

void tst_formShowTwoFields::markFirstDifference() {
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, caption);
    QFETCH(QString, selected);

    // Caption and selection are read only after the dialog is exposed, as they would appear on
    // screen.
    TfrmShowTwoFields dialog;
    dialog.SetTexts(left, right);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), caption);
    auto* memo1 = dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    QVERIFY(memo1);
    QCOMPARE(memo1->textCursor().selectedText(), selected);
    // The selection always starts at the first character, so it covers the shared beginning and
    // not the differing tail.
    QCOMPARE(memo1->textCursor().selectionStart(), 0);
    QCOMPARE(dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo2"))->toPlainText(), right);
}

void tst_formShowTwoFields::layout() {
    TfrmShowTwoFields dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Compare two fields"));
    // Fixed dialog and memo sizes pin the side-by-side layout; the memos are read-only and skipped
    // by Tab, and OK is the default button, so Enter closes the dialog.
    QCOMPARE(dialog.size(), QSize(562, 300));
    for (const char* name : {"Memo1", "Memo2"}) {
        auto* memo = dialog.findChild<QPlainTextEdit*>(QLatin1String(name));
        QVERIFY(memo);
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->size(), QSize(249, 233));
        QVERIFY(!(memo->focusPolicy() & Qt::TabFocus));
    }
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("&OK"));
    QVERIFY(ok->isDefault());
}

void tst_formShowTwoFields::showTwoFieldsIsModalAndClosesWithOk() {
    QString seenCaption;
    // ShowTwoFields blocks in a modal loop, so the answer is queued before the call. A zero
    // timeout fires inside that loop, reads the caption and presses OK.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmShowTwoFields*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seenCaption = dialog->windowTitle();
        dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    // "1.5000" and "1.2500" share "1.", which gives the 2-character caption.
    ShowTwoFields(QStringLiteral("1.5000"), QStringLiteral("1.2500"));
    QCOMPARE(seenCaption, QStringLiteral("2 characters match"));
    // No modal widget remains afterwards, so OK closed the dialog and ShowTwoFields returned.
    QVERIFY(!QApplication::activeModalWidget());
}

RIRIVAR_TEST_MAIN(tst_formShowTwoFields)
#include "tst_formShowTwoFields.moc"
