// The ririvar program run as a process (offscreen): "_user=" picks the settings file, which is written
// only when something changed; SIGTERM, SIGINT and SIGHUP close the window the ordinary way (with a message
// box up, too) and the program ends normally.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

class tst_ririvarProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void userArgumentPicksFileLeftAloneWhenUnchanged();
    void changedSettingIsWrittenToThePickedFile();
    void stopSignalsEndTheProgramNormally_data();
    void stopSignalsEndTheProgramNormally();
    void stopSignalClosesAMessageBoxToo();

private:
    //! Starts the program with Arguments and waits until it handles the stop signals.
    bool start(QProcess& process, const QStringList& arguments);
    //! Sends Signal and waits for the program to end; true when it ended by itself with status 0.
    bool stop(QProcess& process, int signal = SIGTERM);
    QString settingsFolder() const { return m_dir->filePath(QStringLiteral("appdata/Zirideva")); }
    static QByteArray read(const QString& path);
    static void write(const QString& path, const QByteArray& content);

    std::optional<QTemporaryDir> m_dir;
};

void tst_ririvarProgram::init() {
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(settingsFolder()));
}

bool tst_ririvarProgram::start(QProcess& process, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("AppData"), m_dir->filePath(QStringLiteral("appdata")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir->filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_dir->path());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(RIRIVAR_PROGRAM), arguments);
    if (!process.waitForStarted(10000))
        return false;
    // Ready once SIGTERM is caught: the bit of signal 15 in the caught-signals mask.
    const QString status = QStringLiteral("/proc/%1/status").arg(process.processId());
    for (int waited = 0; waited < 30000; waited += 50) {
        for (const QByteArray& line : read(status).split('\n')) {
            if (line.startsWith("SigCgt:") &&
                (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1)
                return true;
        }
        QTest::qWait(50);
    }
    return false;
}

bool tst_ririvarProgram::stop(QProcess& process, int signal) {
    QTest::qWait(300); // let the window come up
    ::kill(pid_t(process.processId()), signal);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray tst_ririvarProgram::read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_ririvarProgram::write(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void tst_ririvarProgram::userArgumentPicksFileLeftAloneWhenUnchanged() {
    const QString alice = QDir(settingsFolder()).filePath(QStringLiteral("ririvar_alice.INI"));
    const QByteArray content = "Zeta=keep\nMaximised=0\n"; // unsorted: a rewrite would sort it
    write(alice, content);
    QProcess process;
    QVERIFY(start(process, {QStringLiteral("_user=alice")}));
    QVERIFY(stop(process));
    QCOMPARE(read(alice), content);
    QCOMPARE(QDir(settingsFolder()).entryList(QDir::Files), QStringList{QStringLiteral("ririvar_alice.INI")});
}

void tst_ririvarProgram::changedSettingIsWrittenToThePickedFile() {
    const QString bob = QDir(settingsFolder()).filePath(QStringLiteral("ririvar_bob.INI"));
    write(bob, "Zeta=keep\nMaximised=no\n"); // not "1": the window is not maximised, and "0" is stored
    QProcess process;
    QVERIFY(start(process, {QStringLiteral("_user=bob")}));
    QVERIFY(stop(process));
    QCOMPARE(read(bob), QByteArray("Maximised=0\r\nZeta=keep\r\n")); // sorted, as the store writes it
    QCOMPARE(QDir(settingsFolder()).entryList(QDir::Files), QStringList{QStringLiteral("ririvar_bob.INI")});
}

void tst_ririvarProgram::stopSignalsEndTheProgramNormally_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_ririvarProgram::stopSignalsEndTheProgramNormally() {
    QFETCH(int, signal);
    QProcess process;
    QVERIFY(start(process, {QStringLiteral("_user=carol")}));
    QVERIFY(stop(process, signal));
    // Nothing changed in the run, so no settings file was made.
    QCOMPARE(QDir(settingsFolder()).entryList(QDir::Files), QStringList());
}

void tst_ririvarProgram::stopSignalClosesAMessageBoxToo() {
    // An unknown saved comparison puts up a message box; the stop signal closes it and then the window.
    QProcess process;
    QVERIFY(
        start(process, {QStringLiteral("_user=dave"), QStringLiteral("--saved"), QStringLiteral("Nope")}));
    QTest::qWait(700);
    QVERIFY(stop(process));
}

QTEST_GUILESS_MAIN(tst_ririvarProgram)
#include "tst_ririvarProgram.moc"
