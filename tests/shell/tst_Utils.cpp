// Tests of the common utilities: cursor stack, boxes through the scripted dialog service, string helpers,
// and shell opening with its error texts.
#include "Utils.h"

#include "ERirivar.h"
#include "ScriptedDialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

//! The shape of the override cursor on screen, or nothing when no override is set.
std::optional<Qt::CursorShape> overrideShape() {
    if (const QCursor* c = QGuiApplication::overrideCursor())
        return c->shape();
    return std::nullopt;
}

//! A scripted service whose question box changes the screen cursor, as a real box may.
class CursorChangingService : public ScriptedDialogService {
public:
    bool askYesNo(const QString& text, const QString& caption) override {
        SetScreenCursor(crArrow);
        return ScriptedDialogService::askYesNo(text, caption);
    }
};

} // namespace

class tst_Utils : public QObject {
    Q_OBJECT

private:
    // Default service for every test: init queues nothing on it, so a test that opens a box must
    // first queue an answer with answerYes, answerNo, answerText or answerCancel.
    ScriptedDialogService m_dialogs;
    // Installs m_dialogs as the current dialog service from init until cleanup resets it; the
    // optional lets each test get a fresh scope.
    std::optional<DialogServiceScope> m_scope;
    QList<QUrl> m_opened; //!< what the URL opener was asked to open
    // Value the installed URL opener returns; init sets it back to true, and shellOpenFailures
    // sets it per data row.
    bool m_openerSucceeds = true;

private Q_SLOTS:
    // Runs before every test: it empties the recorded boxes and queued answers, installs m_dialogs
    // again and replaces the URL opener with a recorder, so no test opens a real browser or
    // document viewer.
    void init() {
        m_dialogs.clear();
        m_scope.emplace(&m_dialogs);
        m_opened.clear();
        m_openerSucceeds = true;
        // The opener only records the URL and reports success or failure from m_openerSucceeds, so
        // the shell tests can check what would have been opened and can force the case where
        // nothing opens it.
        SetUrlOpener([this](const QUrl& url) {
            m_opened << url;
            return m_openerSucceeds;
        });
    }
    void cleanup() {
        // Any unanswered or mismatched box in the finished test shows up in errors(); the joined
        // texts become the failure message.
        QVERIFY2(m_dialogs.errors().isEmpty(), qPrintable(m_dialogs.errors().join(QLatin1Char('\n'))));
        // The scope is dropped before the opener is cleared, undoing init in reverse order.
        m_scope.reset();
        SetUrlOpener({});
        // Every test must leave the cursor stack balanced; a test that pushes without popping
        // fails here, not at some later test.
        QCOMPARE(CursorStackDepth(), 0);
    }

    // Fills the stack to its limit with alternating cursors and checks both ends: overflow and
    // underflow throw ERirivarError and leave the depth unchanged.
    void cursorStackHoldsFiftyAndRestores() {
        QCOMPARE(ScreenCursor(), crDefault);
        // Odd i pushes crSQLWait and even i pushes crHandPoint, so with an even CursorStackSize
        // the top entry is crHandPoint and the one below it crSQLWait.
        for (int i = 1; i <= CursorStackSize; ++i)
            PushCursor(i % 2 ? crSQLWait : crHandPoint);
        QCOMPARE(ScreenCursor(), crHandPoint);
        try {
            // The push past CursorStackSize must throw before it changes the stack; the depth
            // check after the catch proves the rejected push left nothing behind.
            PushCursor(crSQLWait);
            QFAIL("51st push accepted");
        } catch (const ERirivarError& e) {
            QCOMPARE(e.message(), QStringLiteral("Overflow on cursor stack"));
        }
        QCOMPARE(CursorStackDepth(), CursorStackSize);
        QCOMPARE(overrideShape(), Qt::PointingHandCursor);

        // One pop uncovers the crSQLWait entry below, and the override cursor follows it to
        // Qt::WaitCursor.
        PopCursor();
        QCOMPARE(overrideShape(), Qt::WaitCursor);
        // Together with the pop above, this pops all CursorStackSize entries; once the stack is
        // empty, ScreenCursor is crDefault and no override cursor remains.
        for (int i = 1; i < CursorStackSize; ++i)
            PopCursor();
        QCOMPARE(ScreenCursor(), crDefault);
        QCOMPARE(overrideShape(), std::nullopt);
        try {
            PopCursor();
            QFAIL("pop on empty stack accepted");
        } catch (const ERirivarError& e) {
            QCOMPARE(e.message(), QStringLiteral("Underflow on cursor stack"));
        }
        QCOMPARE(CursorStackDepth(), 0);
    }

    // A TCursorScope must pop its wait cursor when an exception leaves its block; otherwise the
    // cursor would stay on the stack after the error, and cleanup's depth check would fail as
    // well.
    void cursorScopeRestoresOnError() {
        try {
            // Constructing the scope pushes crSQLWait, which appears on screen as Qt::WaitCursor.
            const TCursorScope wait;
            QCOMPARE(overrideShape(), Qt::WaitCursor);
            throw ERirivarError(QStringLiteral("database gone"));
        } catch (const ERirivarError&) {
        }
        QCOMPARE(overrideShape(), std::nullopt);
        QCOMPARE(CursorStackDepth(), 0);
    }

    // Two answers are queued in order and consumed one per question: yes for the first and no for
    // the second. The service moves the cursor to crArrow while it answers, and the test checks
    // that AskYesNo restores crSQLWait afterwards.
    void askYesNo() {
        CursorChangingService service;
        // This local scope puts the cursor-changing service in place of m_dialogs for the rest of
        // this test.
        const DialogServiceScope scope(&service);
        const TCursorScope wait;
        service.answerYes();
        service.answerNo();
        QVERIFY(AskYesNo(QStringLiteral("OK to overwrite"), QStringLiteral("Comparison Name already used")));
        QVERIFY(!AskYesNo(QStringLiteral("Second"), QStringLiteral("Caption")));
        // Although the service set crArrow during each question, AskYesNo leaves the cursor that
        // was current before the box.
        QCOMPARE(ScreenCursor(), crSQLWait);
        QCOMPARE(overrideShape(), Qt::WaitCursor);
        QCOMPARE(service.texts(), (QStringList{QStringLiteral("OK to overwrite"), QStringLiteral("Second")}));
        QCOMPARE(service.captions().first(), QStringLiteral("Comparison Name already used"));
        QCOMPARE(service.shown().first().kind, ScriptedDialogService::Kind::YesNo);
        QVERIFY(service.errors().isEmpty());
    }

    // A question with no queued answer, or whose next answer is a text rather than yes or no,
    // returns false and logs one error each, so two errors are expected. These errors are on the
    // local service, which cleanup does not check.
    void unansweredQuestionIsNoAndReported() {
        ScriptedDialogService service;
        const DialogServiceScope scope(&service);
        QVERIFY(!AskYesNo(QStringLiteral("Sure?"), QStringLiteral("Q")));
        // A text answer given to a yes/no question counts as a mismatch, not as yes.
        service.answerText(QStringLiteral("x"));
        QVERIFY(!AskYesNo(QStringLiteral("Again?"), QStringLiteral("Q")));
        QCOMPARE(service.errors().size(), 2);
    }

    // Queued answers are taken in order: the text answers the first InputQuery, the first cancel
    // the second InputQuery and the last cancel the InputBox. InfoBox takes no answer.
    void infoBoxAndInputBox() {
        InfoBox(QStringLiteral("Saved"), QStringLiteral("Note"));
        m_dialogs.answerText(QStringLiteral("Monthly"));
        m_dialogs.answerCancel();
        m_dialogs.answerCancel();
        QString name;
        QVERIFY(
            InputQuery(QStringLiteral("New comparison name"), QStringLiteral("Please enter a name"), name));
        QCOMPARE(name, QStringLiteral("Monthly"));
        // A cancelled InputQuery returns false and leaves the variable as it was.
        QVERIFY(
            !InputQuery(QStringLiteral("New comparison name"), QStringLiteral("Please enter a name"), name));
        QCOMPARE(name, QStringLiteral("Monthly"));
        // A cancelled InputBox returns its default text rather than an empty string.
        QCOMPARE(InputBox(QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("dflt")),
                 QStringLiteral("dflt"));

        const auto& shown = m_dialogs.shown();
        // Four boxes: the message and three input boxes.
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown[0].kind, ScriptedDialogService::Kind::Message);
        QCOMPARE(shown[0].text, QStringLiteral("Saved"));
        QCOMPARE(shown[0].caption, QStringLiteral("Note"));
        QCOMPARE(shown[1].kind, ScriptedDialogService::Kind::Input);
        QCOMPARE(shown[1].caption, QStringLiteral("New comparison name"));
        QCOMPARE(shown[1].text, QStringLiteral("Please enter a name"));
        // The second input box was offered the current value of name as its starting text, so
        // InputQuery passes its in-out argument in as the initial value.
        QCOMPARE(shown[2].value, QStringLiteral("Monthly"));
    }

    void qtServiceShowsRealBoxes() {
        // The program's own service: answer the real boxes from a timer, as a user would.
        QtDialogService qt;
        const DialogServiceScope scope(&qt);
        const TCursorScope wait;
        // Starts as WaitCursor so that, if the timer never runs inside a box, the later check for
        // no override cursor fails.
        std::optional<Qt::CursorShape> cursorWhileShown = Qt::WaitCursor;
        QString seenText, seenCaption;
        // The timer is started before the modal call. Its zero delay makes it fire inside the
        // box's own event loop, where activeModalWidget is the box. act is captured by value
        // because each answer lambda is a temporary; the locals are captured by reference because
        // the test function outlives every box.
        auto answer = [&](auto act) {
            QTimer::singleShot(0, [&, act] {
                QWidget* modal = QApplication::activeModalWidget();
                QVERIFY(modal);
                // Records the override cursor while the box is open. The test expects none, so the
                // real service takes the wait cursor off while the user answers and puts it back
                // afterwards.
                cursorWhileShown = overrideShape();
                seenCaption = modal->windowTitle();
                act(modal);
            });
        };

        answer([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            seenText = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        QVERIFY(AskYesNo(QStringLiteral("OK to continue?"), QStringLiteral("Question")));
        QCOMPARE(seenText, QStringLiteral("OK to continue?"));
        QCOMPARE(seenCaption, QStringLiteral("Question"));
        QCOMPARE(cursorWhileShown, std::nullopt);
        QCOMPARE(overrideShape(), Qt::WaitCursor);

        answer([&](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::No)->click(); });
        QVERIFY(!AskYesNo(QStringLiteral("Again?"), QStringLiteral("Question")));

        answer([&](QWidget* w) {
            auto* input = qobject_cast<QInputDialog*>(w);
            QVERIFY(input);
            // The label and the starting value are joined with "|", so one comparison checks both;
            // the input dialog shows the incoming name as its starting text.
            seenText = input->labelText() + QLatin1Char('|') + input->textValue();
            input->setTextValue(QStringLiteral("Weekly"));
            input->accept();
        });
        QString name = QStringLiteral("Monthly");
        QVERIFY(
            InputQuery(QStringLiteral("New comparison name"), QStringLiteral("Please enter a name"), name));
        QCOMPARE(name, QStringLiteral("Weekly"));
        QCOMPARE(seenText, QStringLiteral("Please enter a name|Monthly"));
        QCOMPARE(seenCaption, QStringLiteral("New comparison name"));

        // A rejected dialog makes InputQuery return false and keeps the value from the accepted
        // dialog before it.
        answer([&](QWidget* w) { qobject_cast<QInputDialog*>(w)->reject(); });
        QVERIFY(!InputQuery(QStringLiteral("C"), QStringLiteral("P"), name));
        QCOMPARE(name, QStringLiteral("Weekly"));
    }

    // Rows give the rule by character code: a dot is added only when the last character sorts
    // above '.', so "!" and ")" stay as they are, "/" gets a dot, and an empty message stays
    // empty.
    void exceptionText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter_gets_dot")
            << QStringLiteral("Table not found") << QStringLiteral("Table not found.");
        QTest::newRow("dot_kept") << QStringLiteral("Failed.") << QStringLiteral("Failed.");
        QTest::newRow("bang_below_dot") << QStringLiteral("Failed!") << QStringLiteral("Failed!");
        QTest::newRow("closing_paren_below_dot") << QStringLiteral("(x)") << QStringLiteral("(x)");
        QTest::newRow("slash_above_dot") << QStringLiteral("a/") << QStringLiteral("a/.");
        QTest::newRow("empty") << QString() << QString();
    }
    void exceptionText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ExceptionText(message), shown);
    }

    // ShowException goes through the dialog service with the critical icon and the application's
    // display name as caption, and passes its text through ExceptionText, which adds the final
    // dot.
    void showExceptionUsesErrorBox() {
        ShowException(QStringLiteral("Boom"));
        QCOMPARE(m_dialogs.shown().size(), 1);
        QCOMPARE(m_dialogs.shown().first().icon, DialogService::Icon::Critical);
        QCOMPARE(m_dialogs.shown().first().text, QStringLiteral("Boom."));
        QCOMPARE(m_dialogs.shown().first().caption, QGuiApplication::applicationDisplayName());
    }

    // SameTextNoCase ignores letter case, including for non-ASCII letters, but treats a letter and
    // its accented form as different; two null strings are equal.
    void stringHelpers_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("case_differs") << QStringLiteral("Select") << QStringLiteral("sELECT") << true;
        QTest::newRow("non_ascii_case")
            << QStringLiteral("\u00C4rger") << QStringLiteral("\u00E4RGER") << true;
        QTest::newRow("accent_differs") << QStringLiteral("a") << QStringLiteral("\u00E1") << false;
        QTest::newRow("different") << QStringLiteral("abc") << QStringLiteral("abd") << false;
        QTest::newRow("empty") << QString() << QString() << true;
    }
    void stringHelpers() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(SameTextNoCase(a, b), same);
    }

    void stripAmpersandsAndMinInt() {
        // Every ampersand is removed, doubled ones included: "&&Monthly Rep&ort" loses all three
        // and becomes "Monthly Report".
        QCOMPARE(StripAmpersands(QStringLiteral("&&Monthly Rep&ort")), QStringLiteral("Monthly Report"));
        QCOMPARE(StripAmpersands(QStringLiteral("plain")), QStringLiteral("plain"));
        QCOMPARE(MinInt(3, -4), -4);
        QCOMPARE(MinInt(7, 7), 7);
    }

    void shellErrorTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("out_of_memory") << 0 << QStringLiteral("System was Out of Memory");
        QTest::newRow("file_not_found") << 2 << QStringLiteral("File not found");
        QTest::newRow("path_not_found") << 3 << QStringLiteral("Path not found");
        QTest::newRow("invalid_executable") << 11 << QStringLiteral("Executable file was invalid");
        QTest::newRow("needs_32_bits") << 21 << QStringLiteral("Application requires 32-bits");
        QTest::newRow("code_not_in_table") << 17 << QStringLiteral("Failed to load <x.doc> with error17");
        QTest::newRow("no_association") << 31 << QStringLiteral("Failed to load <x.doc> with error31");
    }
    void shellErrorTexts() {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(ShellErrorText(code, QStringLiteral("x.doc")), text);
    }

    // A web address goes straight to the URL opener with no dialog, and ShellOpen reports success
    // as a result of 32 or more.
    void shellOpenWebAddress() {
        const QString address = QStringLiteral("https://www.example.org/ririvar");
        QVERIFY(ShellOpen(address) >= 32);
        QCOMPARE(m_opened, QList<QUrl>{QUrl(address)});
        QVERIFY(m_dialogs.shown().isEmpty());
    }

    // The spec has the form "file|parameters|folder". The error caption is "Failed to shell using
    // <parameters> in <folder>", with empty parts left empty, hence the double space when no
    // parameters are given. %1 stands for the temporary folder's path.
    void shellOpenFailures_data() {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<bool>("openerSucceeds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("missing_file")
            << QStringLiteral("%1/missing.txt") << true << QStringLiteral("File not found : %1/missing.txt")
            << QStringLiteral("Failed to shell using  in ");
        QTest::newRow("missing_folder") << QStringLiteral("%1/nodir/x.txt|-v") << true
                                        << QStringLiteral("Path not found : %1/nodir/x.txt")
                                        << QStringLiteral("Failed to shell using -v in ");
        // The document exists, but the opener fails, so the text is the error31 form with the
        // whole spec in angle brackets, then " : " and the file.
        QTest::newRow("nothing_opens_document")
            << QStringLiteral("%1/doc.txt||%1") << false
            << QStringLiteral("Failed to load <%1/doc.txt||%1> with error31 : %1/doc.txt")
            << QStringLiteral("Failed to shell using  in %1");
        QTest::newRow("nothing_opens_address")
            << QStringLiteral("mailto:someone@example.org") << false
            << QStringLiteral(
                   "Failed to load <mailto:someone@example.org> with error31 : mailto:someone@example.org")
            << QStringLiteral("Failed to shell using  in ");
    }
    // Each row creates doc.txt in a fresh folder, so only the named missing file or folder is
    // absent. ShellOpen must return 0 and show exactly one box.
    void shellOpenFailures() {
        QFETCH(QString, spec);
        QFETCH(bool, openerSucceeds);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QTemporaryDir dir;
        QFile doc(dir.filePath(QStringLiteral("doc.txt")));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.close();
        m_openerSucceeds = openerSucceeds;
        QCOMPARE(ShellOpen(spec.arg(dir.path())), 0);
        QCOMPARE(m_dialogs.texts(), QStringList{text.arg(dir.path())});
        QCOMPARE(m_dialogs.captions(), QStringList{caption.arg(dir.path())});
    }

    void shellOpenDocumentUsesDesktopOpener() {
        QTemporaryDir dir;
        QFile doc(dir.filePath(QStringLiteral("report.csv")));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.close();
        // A relative file name with a folder part is resolved against that folder and then handed
        // to the URL opener as a local-file URL.
        QVERIFY(ShellOpen(QStringLiteral("report.csv||") + dir.path()) >= 32);
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(doc.fileName())});
    }

    // An executable program is started, not passed to the URL opener. The script records its first
    // two arguments and its working folder, to show that parameters are split with quotes grouping
    // words and that the folder part becomes the working folder.
    void shellOpenRunsProgramWithParametersInFolder() {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("record.sh"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script writes to out.tmp and then renames it, so out.txt appears only once it is
        // complete and the waiting check below cannot read a half-written file.
        f.write("#!/bin/sh\nprintf '%s|%s|%s\\n' \"$1\" \"$2\" \"$(pwd)\" > out.tmp\nmv out.tmp out.txt\n");
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The quoted "two words" must arrive as one argument, so $2 is "two words".
        QVERIFY(ShellOpen(script + QStringLiteral("|first \"two words\"|") + dir.path()) >= 32);
        QFile out(dir.filePath(QStringLiteral("out.txt")));
        // The program runs on its own, so the test polls for its output for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(out.exists(), 10000);
        QVERIFY(out.open(QIODevice::ReadOnly));
        // The expected folder is canonicalised so that a symbolic link in the temporary path does
        // not make the pwd output differ.
        QCOMPARE(QString::fromUtf8(out.readAll()).trimmed(),
                 QStringLiteral("first|two words|") + QFileInfo(dir.path()).canonicalFilePath());
        QVERIFY(m_opened.isEmpty());
    }
};

QTEST_MAIN(tst_Utils)
#include "tst_Utils.moc"
