// Settings store: user list and defaults list of name=value lines, their files, and the exit save.
#include "uParameters.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringDecoder>

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

//! The one instance of the store's state for the process.
struct Store {
    QStringList userList;     //!< user list, in file order, new names appended
    QStringList defaultsList; //!< defaults list, sorted case-insensitively, no case-insensitive duplicates
    QString userName;         //!< the user that chose the user settings file
    QString userFilePath;     //!< user settings file; empty before loading
    QString defaultsFilePath; //!< defaults file; empty before loading
    QString programBase;      //!< override of the program base; empty = running program
    bool dirty = false;       //!< set by every SetParam
    bool userFileUnreadable = false; //!< the user file existed at loading but could not be read
    QString userFileError;           //!< why the user file could not be read
    QString defaultsFileError;       //!< why the defaults file could not be read
};

Store& store() {
    static Store s;
    return s;
}

constexpr int maxCommandLineValue = 1000;
constexpr int maxLoginName = 128;

//! Arguments of the process: the application object's when it exists, else the kernel's copy.
QStringList processArguments() {
    if (QCoreApplication::instance())
        return QCoreApplication::arguments();
    QStringList args;
    QFile f(QStringLiteral("/proc/self/cmdline"));
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> parts = f.readAll().split('\0');
        for (const QByteArray& p : parts)
            args << QString::fromLocal8Bit(p);
        if (!args.isEmpty() && args.last().isEmpty())
            args.removeLast(); // the list ends with a NUL
    }
    return args;
}

//! Full path of the running program file.
QString programFilePath() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!exe.isEmpty())
        return exe;
    return QDir::current().absoluteFilePath(QStringLiteral("ririvar"));
}

bool asciiLetterEqual(QChar a, QChar b) {
    if (a == b)
        return true;
    const char16_t ua = a.unicode(), ub = b.unicode();
    auto lower = [](char16_t c) -> char16_t { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
    return ua < 128 && ub < 128 && lower(ua) == lower(ub);
}

bool sameName(const QString& line, const QString& name) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    return QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0;
}

qsizetype indexOfName(const QStringList& list, const QString& name) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (sameName(list.at(i), name))
            return i;
    return -1;
}

//! Case-insensitive order of whole lines under the user's locale; ties broken by code points so the
//! order is total and repeatable.
void sortLinesNoCase(QStringList& lines) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(lines.begin(), lines.end(), [&](const QString& a, const QString& b) {
        const int c = collator.compare(a, b);
        if (c != 0)
            return c < 0;
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

//! Decodes a settings file: UTF-8 (a leading byte-order mark is dropped); a file that is not valid UTF-8
//! was written in a single-byte code page and is read as Latin-1 so no character is lost.
QString decodeSettingsText(const QByteArray& bytes) {
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        text = QString::fromLatin1(data);
    return text;
}

//! Splits a text into lines at CR LF, CR or LF; a final line break does not start another line.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

//! Settings files are small; a larger "file" is not one (a device such as /dev/zero would never end).
constexpr qint64 maxSettingsFileBytes = 16 * 1024 * 1024;

//! Reads a settings file into lines; false, with the reason, when the file exists but cannot be read. Only
//! regular files are read (opened without waiting, so a FIFO cannot block the program), up to the bound.
bool readLines(const QString& path, QStringList& lines, QString& error) {
    lines.clear();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QByteArray bytes;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
    } else if (!S_ISREG(st.st_mode)) {
        error = QStringLiteral("it is not a regular file");
    } else {
        bytes.resize(qsizetype(qMin<qint64>(st.st_size, maxSettingsFileBytes)) + 1);
        qsizetype filled = 0;
        for (;;) {
            if (filled == bytes.size()) {
                if (filled > maxSettingsFileBytes)
                    break;
                bytes.resize(qMin<qint64>(maxSettingsFileBytes + 1, filled * 2 + 4096));
            }
            const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n < 0)
                    error = QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
            filled += n;
        }
        bytes.truncate(filled);
        if (error.isEmpty() && filled > maxSettingsFileBytes)
            error = QStringLiteral("it is larger than %1 bytes").arg(maxSettingsFileBytes);
    }
    ::close(fd);
    if (!error.isEmpty())
        return false;
    lines = splitLines(decodeSettingsText(bytes));
    return true;
}

//! The defaults list: sorted, and a line equal ignoring case to one already taken is dropped (one pass with
//! a set of case-folded lines, so large files load in n log n).
QStringList defaultsFromLines(const QStringList& lines) {
    QStringList sorted = lines;
    sortLinesNoCase(sorted);
    QStringList result;
    QSet<QString> taken;
    taken.reserve(sorted.size());
    for (const QString& line : std::as_const(sorted)) {
        const QString folded = line.toCaseFolded();
        if (taken.contains(folded))
            continue;
        taken.insert(folded);
        result << line;
    }
    return result;
}

//! Network file systems: a program on one of these keeps its settings beside itself, as on a network drive.
bool isNetworkFileSystem(const QByteArray& type) {
    static const char* const kinds[] = {
        "nfs",         "nfs4",  "cifs",      "smb",        "smb3",  "smbfs", "ncpfs",       "afs",
        "9p",          "ceph",  "glusterfs", "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2", "fuse.glusterfs",
        "fuse.rclone", "lustre"};
    return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return type == k; });
}

//! True when the block device behind the mount is marked removable by the kernel (USB sticks, cards).
bool isRemovableDevice(const QByteArray& device) {
    if (!device.startsWith("/dev/"))
        return false;
    const QString name = QString::fromLocal8Bit(device.mid(5));
    const QString sysPath = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (sysPath.isEmpty())
        return false;
    for (const QString& dir : {sysPath, QFileInfo(sysPath).path()}) {
        QFile f(dir + QStringLiteral("/removable"));
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "1";
    }
    return false;
}

//! Stand-in for "is a fixed drive": a local, non-removable file system.
bool isFixedDrive(const QString& path) {
    const QStorageInfo info(QFileInfo(path).absolutePath());
    if (!info.isValid())
        return false;
    return !isNetworkFileSystem(info.fileSystemType()) && !isRemovableDevice(info.device());
}

//! The "AppData" folder: the environment variable of that name, else the XDG configuration folder.
QString appDataFolder() {
    QString appData = qEnvironmentVariable("AppData");
    if (appData.isEmpty())
        appData = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (appData.isEmpty()) {
        const QString home = QDir::homePath();
        if (!home.isEmpty())
            appData = home + QStringLiteral("/.config");
    }
    return appData;
}

} // namespace

QString GetCommandLineValue(const QString& name) {
    return GetCommandLineValue(name, processArguments());
}

QString GetCommandLineValue(const QString& name, const QStringList& arguments) {
    QString result;
    const qsizetype keyLength = name.size() + 1;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg.size() < keyLength)
            continue;
        bool match = arg.at(name.size()) == QLatin1Char('=');
        for (qsizetype c = 0; match && c < name.size(); ++c)
            match = asciiLetterEqual(arg.at(c), name.at(c));
        if (match)
            result = arg.mid(keyLength, maxCommandLineValue);
    }
    return result;
}

QString GetLoginName() {
    QString name;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd pwd{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &pwd, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        name = QString::fromLocal8Bit(found->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name.left(maxLoginName);
}

QString RemoveSpaces(const QString& s) {
    QString result = s;
    result.remove(QLatin1Char(' '));
    return result;
}

QString ProgramBase() {
    if (!store().programBase.isEmpty())
        return store().programBase;
    const QFileInfo program(programFilePath());
    // The extension is what follows the last dot of the file name ("ririvar.exe" -> "ririvar").
    const QString fileName = program.fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    return program.absolutePath() + QLatin1Char('/') + stem;
}

void SetProgramBase(const QString& base) {
    store().programBase = base;
}

QString UserParamFileName(const QString& userName) {
    const QString path = ProgramBase() + QLatin1Char('_') + RemoveSpaces(userName) + QStringLiteral(".INI");
    try {
        if (!isFixedDrive(path))
            return path;
        const QString appData = appDataFolder();
        const QString folder = appData + QStringLiteral("/Zirideva");
        if (!appData.isEmpty() && QFileInfo(appData).isDir() && !QFileInfo(folder).exists())
            QDir().mkpath(folder);
        if (!appData.isEmpty() && QFileInfo(folder).isDir())
            return folder + QLatin1Char('/') + QFileInfo(path).fileName();
    } catch (...) {
        // Choosing the folder is best effort: the file stays beside the program.
    }
    return path;
}

void InitUserParams() {
    InitUserParams(processArguments());
}

void InitUserParams(const QStringList& arguments) {
    Store& s = store();
    s.dirty = false;
    QString user = GetCommandLineValue(QStringLiteral("_user"), arguments);
    if (user.isEmpty())
        user = GetLoginName();
    LoadUserParams(user);
}

void LoadUserParams(const QString& userName) {
    Store& s = store();
    s.userName = userName;
    s.defaultsFilePath = ProgramBase() + QStringLiteral("_DefaultUser.INI");
    s.userFilePath = UserParamFileName(userName);

    s.userList.clear();
    s.userFileUnreadable = false;
    s.userFileError.clear();
    if (QFileInfo::exists(s.userFilePath) && !readLines(s.userFilePath, s.userList, s.userFileError)) {
        s.userList.clear();
        s.userFileUnreadable = true;
    }

    s.defaultsList.clear();
    s.defaultsFileError.clear();
    QStringList lines;
    if (QFileInfo::exists(s.defaultsFilePath) && readLines(s.defaultsFilePath, lines, s.defaultsFileError))
        s.defaultsList = defaultsFromLines(lines);
}

QString GetParam(const QString& name, const QString& defaultValue) {
    const Store& s = store();
    for (const QStringList* list : {&s.userList, &s.defaultsList}) {
        const qsizetype i = indexOfName(*list, name);
        if (i >= 0) {
            const QString& line = list->at(i);
            return line.mid(line.indexOf(QLatin1Char('=')) + 1);
        }
    }
    return defaultValue;
}

void SetParam(const QString& name, const QString& value) {
    Store& s = store();
    const qsizetype i = indexOfName(s.userList, name);
    if (value.isEmpty()) {
        if (i >= 0)
            s.userList.removeAt(i);
    } else if (i >= 0) {
        s.userList[i] = name + QLatin1Char('=') + value;
    } else {
        s.userList << name + QLatin1Char('=') + value;
    }
    s.dirty = true;
}

QStringList GetUserParams() {
    return store().userList;
}

void GetUserParams(QStringList& target) {
    target = store().userList;
}

bool SaveUserParams() {
    Store& s = store();
    if (!s.dirty)
        return true;
    if (s.userFilePath.isEmpty() || s.userFileUnreadable)
        return false;
    try {
        sortLinesNoCase(s.userList);
        QByteArray bytes;
        for (const QString& line : std::as_const(s.userList)) {
            bytes += line.toUtf8();
            bytes += "\r\n";
        }
        const bool isNew = !QFileInfo::exists(s.userFilePath);
        QSaveFile file(s.userFilePath);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The file holds scrambled passwords: a new one is readable by its owner only. An existing file
        // keeps the permissions the user gave it.
        if (isNew)
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (file.write(bytes) != bytes.size()) {
            file.cancelWriting();
            return false;
        }
        if (!file.commit())
            return false;
        s.dirty = false;
        return true;
    } catch (...) {
        return false;
    }
}

void ResetUserParams() {
    store() = Store();
}

bool UserParamsDirty() {
    return store().dirty;
}

QString UserParamsUserName() {
    return store().userName;
}

QString UserParamsFilePath() {
    return store().userFilePath;
}

QString DefaultParamsFilePath() {
    return store().defaultsFilePath;
}

QString UserParamsReadError() {
    return store().userFileError;
}

QString DefaultParamsReadError() {
    return store().defaultsFileError;
}
