// Version information and the about box: the sub-block a key is read from, values from the loaded block
// only, the labels as "caption : value", and "Compiled : " with the program file's own date.
#include "formRirivarAbout.h"

#include "RirivarTestMain.h"
#include "uVersionInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Each test starts with no version block loaded, because cleanup releases whatever the previous
// test loaded.
class tst_formRirivarAbout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // valuesOnlyWhileLoaded and aboutBoxWithoutVersionBlock depend on this release, because they
    // expect nothing loaded at the start.
    void cleanup() { ReleaseVersionInfo(); }
    void subBlockName_data();
    void subBlockName();
    void valuesOnlyWhileLoaded();
    void firstTranslationChoosesTheStrings();
    void builtBlockCarriesProjectVersion();
    void aboutBoxLabels();
    void aboutBoxWithoutVersionBlock();
    void aboutBoxTwiceShowsSameValues();
    void compiledTextIsFileDate();
};

// The sub-block is "\StringFileInfo\", then the language and the code page, each as four lowercase
// hex digits, then "\" and the key.
void tst_formRirivarAbout::subBlockName_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("us_english_western") << 0x0409 << 0x04E4 << "ProductName"
                                        << "\\StringFileInfo\\040904e4\\ProductName";
    QTest::newRow("neutral_unicode") << 0x0000 << 0x04B0 << "Comments"
                                     << "\\StringFileInfo\\000004b0\\Comments";
    // The prefix "\StringFileInfo\040904e4\" is 25 characters, so a 300-character key is cut to
    // 230 and the whole name to 255 characters.
    QTest::newRow("long_key_cut_at_255") << 0x0409 << 0x04E4 << QString(300, QLatin1Char('k'))
                                         << ("\\StringFileInfo\\040904e4\\" + QString(230, QLatin1Char('k')));
}

void tst_formRirivarAbout::subBlockName() {
    QFETCH(int, language);
    QFETCH(int, codePage);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(VersionInfoSubBlock({quint16(language), quint16(codePage)}, key), expected);
}

// Values come only from a loaded block: before LoadVersionInfo and after ReleaseVersionInfo every
// key reads empty, as does an unknown key while loaded.
void tst_formRirivarAbout::valuesOnlyWhileLoaded() {
    QVERIFY(!VersionInfoLoaded());
    QCOMPARE(GetVersionInfoValue(QStringLiteral("ProductName")), QString());
    LoadVersionInfo();
    QCOMPARE(GetVersionInfoValue(QStringLiteral("ProductName")), QStringLiteral("Ririvar"));
    QCOMPARE(GetVersionInfoValue(QStringLiteral("NoSuchKey")), QString());
    ReleaseVersionInfo();
    QCOMPARE(GetVersionInfoValue(QStringLiteral("ProductName")), QString());
}

// Only the first translation's sub-block is read. The second translation's strings, such as its
// Comments, are never reached, and a block with no translation gives no values at all.
void tst_formRirivarAbout::firstTranslationChoosesTheStrings() {
    TVersionBlock block;
    block.translations << TVersionTranslation{0x0409, 0x04E4} << TVersionTranslation{0x0407, 0x04E4};
    block.strings.insert(QStringLiteral("\\StringFileInfo\\040904e4\\ProductName"),
                         QStringLiteral("English"));
    block.strings.insert(QStringLiteral("\\StringFileInfo\\040704e4\\ProductName"),
                         QStringLiteral("Deutsch"));
    block.strings.insert(QStringLiteral("\\StringFileInfo\\040704e4\\Comments"),
                         QStringLiteral("nur Deutsch"));
    // LoadVersionInfo with a block replaces whatever block was loaded before, as the second call
    // below relies on.
    LoadVersionInfo(block);
    QCOMPARE(GetVersionInfoValue(QStringLiteral("ProductName")), QStringLiteral("English"));
    QCOMPARE(GetVersionInfoValue(QStringLiteral("Comments")), QString());
    // Without a translation entry nothing can be read.
    block.translations.clear();
    LoadVersionInfo(block);
    QCOMPARE(GetVersionInfoValue(QStringLiteral("ProductName")), QString());
}

// The block built into the program carries the project version macro and exactly one translation,
// in language 0x0409.
void tst_formRirivarAbout::builtBlockCarriesProjectVersion() {
    LoadVersionInfo();
    QCOMPARE(GetVersionInfoValue(QStringLiteral("ProductVersion")), QStringLiteral(RIRIVAR_VERSION));
    QVERIFY(GetVersionInfoValue(QStringLiteral("LegalCopyright")).contains(QStringLiteral("Zirideva")));
    QVERIFY(!GetVersionInfoValue(QStringLiteral("Comments")).isEmpty());
    QCOMPARE(BuiltVersionBlock().translations.size(), 1);
    QCOMPARE(BuiltVersionBlock().translations.first().language, quint16(0x0409));
}

// Each label reads "caption : value" with the value from the loaded block, and lblAge uses
// CompiledText on the running program's file. The OK button is the default and accepts the dialog.
void tst_formRirivarAbout::aboutBoxLabels() {
    LoadVersionInfo();
    TAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QCOMPARE(box.size(), QSize(298, 213));
    const auto text = [&box](const char* name) {
        return box.findChild<QLabel*>(QLatin1String(name))->text();
    };
    QCOMPARE(text("lblProductName"), QStringLiteral("Product Name : Ririvar"));
    QCOMPARE(text("lblVersion"), QStringLiteral("Version : " RIRIVAR_VERSION));
    QCOMPARE(text("lblCopyright"), QStringLiteral("Copyright : ") + GetVersionInfoValue("LegalCopyright"));
    QCOMPARE(text("lblComments"), QStringLiteral("Comments : ") + GetVersionInfoValue("Comments"));
    QCOMPARE(text("lblAge"), TAboutBox::CompiledText(QCoreApplication::applicationFilePath()));
    QVERIFY(text("lblAge").startsWith(QStringLiteral("Compiled : ")));
    auto* ok = box.findChild<QPushButton*>(QStringLiteral("OKButton"));
    QVERIFY(ok && ok->isDefault());
    // The box is shown before the click because a hidden widget does not react to the simulated
    // mouse click.
    box.show();
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

// Without a loaded block each label keeps its caption and separator with an empty value.
void tst_formRirivarAbout::aboutBoxWithoutVersionBlock() {
    TAboutBox box;
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("lblProductName"))->text(),
             QStringLiteral("Product Name : "));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("lblComments"))->text(), QStringLiteral("Comments : "));
}

// The two boxes show the same label texts, so building a box neither uses up nor changes the
// loaded values.
void tst_formRirivarAbout::aboutBoxTwiceShowsSameValues() {
    LoadVersionInfo();
    QStringList first, second;
    for (QStringList* texts : {&first, &second}) {
        TAboutBox box;
        for (const QLabel* label : box.findChildren<QLabel*>())
            *texts << label->text();
    }
    QCOMPARE(second, first);
}

// CompiledText formats the file's modification time as a two-digit day, the locale's short month
// name and the four-digit year joined by "-", then the 24-hour time to the minute. A file that
// does not exist gives an empty string.
void tst_formRirivarAbout::compiledTextIsFileDate() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("program"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 42));
    // The time is set before closing so that it is the file's last modification.
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    // The month name comes from QLocale, so the expected text holds on any system locale.
    QCOMPARE(TAboutBox::CompiledText(path), QStringLiteral("Compiled : 07-") +
                                                QLocale().monthName(3, QLocale::ShortFormat) +
                                                QStringLiteral("-2024 09:05"));
    QCOMPARE(TAboutBox::CompiledText(dir.filePath(QStringLiteral("missing"))), QString());
}

RIRIVAR_TEST_MAIN(tst_formRirivarAbout)
#include "tst_formRirivarAbout.moc"
