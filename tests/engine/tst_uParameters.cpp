// Tests of the settings store: command-line user, file placement, lookup rules, and the exit save.
#include "uParameters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test gets a fresh temporary folder. AppData points into it and the program base lies beside
// it, so the files these tests create or read stay inside that folder.
class tst_uParameters : public QObject {
    Q_OBJECT

private:
    // Replaced in init for each test. Destroying the previous folder removes its files.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_appData;     //!< what "AppData" points at
    QString m_programBase; //!< program base inside the temporary folder

    // If the open fails, QVERIFY returns from this helper only. The write is skipped, and the
    // calling test fails at its next check.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns empty bytes when the file cannot be opened. A missing file therefore fails any
    // comparison with non-empty content.
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Expected path of a user's file under AppData. Callers pass the name with its spaces already
    // removed.
    QString userFile(const QString& user) const {
        return m_appData + QStringLiteral("/Zirideva/ririvar_") + user + QStringLiteral(".INI");
    }

private Q_SLOTS:
    // AppData and the program base are set before each test, so every path the store derives lands
    // in the temporary folder.
    void init() {
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        m_appData = m_tmp->filePath(QStringLiteral("appdata"));
        QVERIFY(QDir().mkpath(m_appData));
        QVERIFY(QDir().mkpath(m_tmp->filePath(QStringLiteral("prog"))));
        m_programBase = m_tmp->filePath(QStringLiteral("prog/ririvar"));
        qputenv("AppData", m_appData.toLocal8Bit());
        ResetUserParams();
        SetProgramBase(m_programBase);
    }
    // Clears the store and unsets AppData, so neither carries into a later test.
    void cleanup() {
        ResetUserParams();
        qunsetenv("AppData");
    }

    // Key matching ignores case and covers the whole key before '='. The last match wins, and an
    // empty value counts as absent. The value runs from the first '=' to the end, the first
    // argument is skipped, and values are cut to 1000 characters.
    void commandLineValue_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        const QString prog = QStringLiteral("ririvar");
        QTest::newRow("absent") << QStringList{prog, QStringLiteral("-x")} << QString();
        QTest::newRow("plain") << QStringList{prog, QStringLiteral("_user=anna")} << QStringLiteral("anna");
        QTest::newRow("key_in_capitals")
            << QStringList{prog, QStringLiteral("_USER=John Smith")} << QStringLiteral("John Smith");
        QTest::newRow("last_wins") << QStringList{prog, QStringLiteral("_USER=first"),
                                                  QStringLiteral("_user=second")}
                                   << QStringLiteral("second");
        QTest::newRow("longer_key_no_match") << QStringList{prog, QStringLiteral("_username=x")} << QString();
        QTest::newRow("empty_value") << QStringList{prog, QStringLiteral("_user=")} << QString();
        QTest::newRow("value_with_equals")
            << QStringList{prog, QStringLiteral("_user=a=b")} << QStringLiteral("a=b");
        // The first element is taken as the program name and is not searched, even when it looks
        // like a key.
        QTest::newRow("program_name_skipped") << QStringList{QStringLiteral("_user=prog")} << QString();
        // 1200 characters go in and only the first 1000 come back.
        QTest::newRow("value_cut_at_1000")
            << QStringList{prog, QStringLiteral("_user=") + QString(1200, QLatin1Char('v'))}
            << QString(1000, QLatin1Char('v'));
    }
    void commandLineValue() {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QCOMPARE(GetCommandLineValue(QStringLiteral("_user"), args), expected);
    }

    // Only space characters are removed; the tab stays.
    void removeSpacesKeepsOtherWhiteSpace() {
        QCOMPARE(RemoveSpaces(QStringLiteral("John  Smith\tJr")), QStringLiteral("JohnSmith\tJr"));
    }

    void loginNameIsProcessOwner() {
        const QString name = GetLoginName();
        QVERIFY(!name.isEmpty());
        QVERIFY(name.size() <= 128);
    }

    // The user name keeps its double space, while the file name drops it. InitUserParams creates
    // the folder under AppData. The defaults file sits beside the program base, and the store
    // starts clean.
    void userFromCommandLineChoosesFileUnderAppData() {
        InitUserParams({QStringLiteral("ririvar"), QStringLiteral("_User=John  Smith")});
        QCOMPARE(UserParamsUserName(), QStringLiteral("John  Smith"));
        QCOMPARE(UserParamsFilePath(), userFile(QStringLiteral("JohnSmith")));
        QVERIFY(QFileInfo(m_appData + QStringLiteral("/Zirideva")).isDir());
        QCOMPARE(DefaultParamsFilePath(), m_programBase + QStringLiteral("_DefaultUser.INI"));
        QVERIFY(!UserParamsDirty());
    }

    void withoutCommandLineTheLoginNameIsUsed() {
        InitUserParams({QStringLiteral("ririvar")});
        QCOMPARE(UserParamsUserName(), GetLoginName());
    }

    // When AppData names a folder that does not exist, the file goes beside the program base
    // instead. The missing folder is not created.
    void missingAppDataFolderKeepsFileBesideProgram() {
        qputenv("AppData", m_tmp->filePath(QStringLiteral("nowhere")).toLocal8Bit());
        QCOMPARE(UserParamFileName(QStringLiteral("a b")), m_programBase + QStringLiteral("_ab.INI"));
        QVERIFY(!QFileInfo::exists(m_tmp->filePath(QStringLiteral("nowhere"))));
    }

    // With an empty base, the store derives an absolute base from the running test executable,
    // ending in its name with no extension.
    void programBaseDropsExtension() {
        SetProgramBase(QString());
        const QString base = ProgramBase();
        QVERIFY(base.endsWith(QStringLiteral("/tst_uParameters")));
        QVERIFY(QFileInfo(base).isAbsolute());
    }

    // Lookups in the defaults file ignore case. A key with an empty value returns empty text
    // rather than the fallback. The section header holds no '=' and is not found as a key.
    void defaultsAndUserValues() {
        writeFile(m_programBase + QStringLiteral("_DefaultUser.INI"),
                  "Colour=Red\r\nSize=10\r\n[Section]\r\nEmpty=\r\n");
        LoadUserParams(QStringLiteral("tester"));
        QCOMPARE(GetParam(QStringLiteral("colour"), QStringLiteral("none")), QStringLiteral("Red"));
        QCOMPARE(GetParam(QStringLiteral("Missing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
        QCOMPARE(GetParam(QStringLiteral("Empty"), QStringLiteral("dflt")), QString());
        QCOMPARE(GetParam(QStringLiteral("[Section]"), QStringLiteral("dflt")), QStringLiteral("dflt"));

        SetParam(QStringLiteral("Colour"), QStringLiteral("Blue"));
        QCOMPARE(GetParam(QStringLiteral("Colour")), QStringLiteral("Blue"));
        // An empty value under a differently cased key removes the user's line, so the default
        // shows through again. The store still counts as dirty.
        SetParam(QStringLiteral("COLOUR"), QString());
        QCOMPARE(GetParam(QStringLiteral("Colour")), QStringLiteral("Red"));
        QVERIFY(GetUserParams().isEmpty());
        QVERIFY(UserParamsDirty());
    }

    // The two default lines differing only in key case still answer the lookup. The user lines
    // hold only what SetParam adds.
    void defaultsDropCaseInsensitiveDuplicateLines() {
        writeFile(m_programBase + QStringLiteral("_DefaultUser.INI"), "B=2\nA=1\na=1\n");
        LoadUserParams(QStringLiteral("tester"));
        QCOMPARE(GetParam(QStringLiteral("a")), QStringLiteral("1"));
        SetParam(QStringLiteral("x"), QStringLiteral("y"));
        QCOMPARE(GetUserParams(), QStringList{QStringLiteral("x=y")});
    }

    // SetParam replaces a matching line in place, using the new key spelling, and appends new keys
    // at the end. A line without '=' keeps its position, and a value is split at the first '='
    // only.
    void setParamReplacesInPlaceWithNewSpelling() {
        QVERIFY(QDir().mkpath(m_appData + QStringLiteral("/Zirideva")));
        writeFile(userFile(QStringLiteral("tester")),
                  "first=1\r\nno separator line\r\nSecond=a=b\r\nthird=3\r\n");
        LoadUserParams(QStringLiteral("tester"));
        QCOMPARE(GetParam(QStringLiteral("second")), QStringLiteral("a=b"));
        SetParam(QStringLiteral("SECOND"), QStringLiteral("x"));
        SetParam(QStringLiteral("new"), QStringLiteral("n"));
        QStringList lines;
        GetUserParams(lines);
        QCOMPARE(lines, (QStringList{QStringLiteral("first=1"), QStringLiteral("no separator line"),
                                     QStringLiteral("SECOND=x"), QStringLiteral("third=3"),
                                     QStringLiteral("new=n")}));
        QVERIFY(UserParamsDirty());
    }

    // CR LF, LF and a lone CR all end a line, and blank lines stay as empty entries. A leading
    // UTF-8 byte order mark is skipped, and a last line without an ending is still read.
    void lineEndsAcceptedOnReading_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cr_lf") << QByteArray("a=1\r\nb=2\r\n\r\nc=3");
        QTest::newRow("lf") << QByteArray("a=1\nb=2\n\nc=3\n");
        QTest::newRow("cr") << QByteArray("a=1\rb=2\r\rc=3\r");
        QTest::newRow("utf8_bom") << QByteArray("\xEF\xBB\xBF"
                                                "a=1\r\nb=2\r\n\r\nc=3\r\n");
    }
    void lineEndsAcceptedOnReading() {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(m_appData + QStringLiteral("/Zirideva")));
        writeFile(userFile(QStringLiteral("tester")), content);
        LoadUserParams(QStringLiteral("tester"));
        QCOMPARE(GetUserParams(), (QStringList{QStringLiteral("a=1"), QStringLiteral("b=2"), QString(),
                                               QStringLiteral("c=3")}));
    }

    // The byte 0xE9 is not valid UTF-8 here, yet the accented character comes back intact rather
    // than a replacement mark.
    void singleByteFileReadWithoutLoss() {
        QVERIFY(QDir().mkpath(m_appData + QStringLiteral("/Zirideva")));
        writeFile(userFile(QStringLiteral("tester")), "Name=Caf\xE9\r\n");
        LoadUserParams(QStringLiteral("tester"));
        QCOMPARE(GetParam(QStringLiteral("Name")), QStringLiteral("Caf\u00E9"));
    }

    // Loading alone leaves the store clean, so the save succeeds without creating a file.
    void noSetParamWritesNothing() {
        LoadUserParams(QStringLiteral("tester"));
        QVERIFY(SaveUserParams());
        QVERIFY(!QFileInfo::exists(UserParamsFilePath()));
    }

    // The saved lines are sorted by key and end in CR LF, the last one included, with the text in
    // UTF-8. The save clears the dirty flag.
    void saveWritesSortedCrLfUtf8AndReloads() {
        LoadUserParams(QStringLiteral("tester"));
        SetParam(QStringLiteral("zeta"), QStringLiteral("1"));
        SetParam(QStringLiteral("Alpha"), QStringLiteral("x=y"));
        SetParam(QStringLiteral("beta"), QStringLiteral("Gr\u00FC\u00DFe \u65E5\u672C"));
        QVERIFY(SaveUserParams());
        QVERIFY(!UserParamsDirty());
        const QByteArray expected = QByteArray("Alpha=x=y\r\nbeta=") +
                                    QStringLiteral("Gr\u00FC\u00DFe \u65E5\u672C").toUtf8() +
                                    QByteArray("\r\nzeta=1\r\n");
        QCOMPARE(readFile(UserParamsFilePath()), expected);

        // The store is reset and the program base set again, as init does, before reloading from
        // disk.
        ResetUserParams();
        SetProgramBase(m_programBase);
        LoadUserParams(QStringLiteral("tester"));
        QCOMPARE(GetParam(QStringLiteral("BETA")), QStringLiteral("Gr\u00FC\u00DFe \u65E5\u672C"));
        QCOMPARE(GetUserParams().size(), 3);
    }

    // After the save the file has no group or other permissions. The folder holds only that file,
    // so nothing else written during the save remains.
    void saveIsPrivateAndLeavesNoTemporaryFile() {
        LoadUserParams(QStringLiteral("tester"));
        SetParam(QStringLiteral("Connection"), QStringLiteral("Password=0A0B"));
        QVERIFY(SaveUserParams());
        const QFileInfo info(UserParamsFilePath());
        QCOMPARE(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                       QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(QDir(info.path()).entryList(QDir::Files | QDir::Hidden), QStringList{info.fileName()});
    }

    void unreadableUserFileKeepsStartingAndIsNotOverwritten() {
        // A folder where the file should be cannot be read as a file, whatever the privileges of the test.
        QVERIFY(QDir().mkpath(userFile(QStringLiteral("tester"))));
        // A folder at the file's path cannot be read as a file, so loading yields no lines. The
        // save then fails and the folder is left in place.
        LoadUserParams(QStringLiteral("tester"));
        QVERIFY(GetUserParams().isEmpty());
        SetParam(QStringLiteral("a"), QStringLiteral("1"));
        QVERIFY(!SaveUserParams());
        QVERIFY(QFileInfo(userFile(QStringLiteral("tester"))).isDir());
    }

    // Removing the folder after loading makes the write fail. The store stays dirty, so the change
    // is still pending.
    void failedSaveKeepsStoreDirty() {
        LoadUserParams(QStringLiteral("tester"));
        SetParam(QStringLiteral("a"), QStringLiteral("1"));
        QVERIFY(QDir().rmdir(m_appData + QStringLiteral("/Zirideva")));
        QVERIFY(!SaveUserParams());
        QVERIFY(UserParamsDirty());
    }

    // Before LoadUserParams the store works in memory. Saving fails, and nothing is created under
    // AppData.
    void storeBeforeLoadingIsEmptyAndNeverWrites() {
        QCOMPARE(GetParam(QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
        SetParam(QStringLiteral("x"), QStringLiteral("1"));
        QCOMPARE(GetParam(QStringLiteral("x")), QStringLiteral("1"));
        QVERIFY(!SaveUserParams());
        QVERIFY(QDir(m_appData).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_uParameters)
#include "tst_uParameters.moc"
