// The database connection of a query page: an OLE DB style connection string (ConnectionString), a login
// prompt switch (LoginPrompt), open, close and the connected state, over a Qt SQL connection with a unique
// connection name. The connection string is translated into a Qt driver by translateConnectionString
// (ConnectionTarget.h); Access files are opened as SQLite snapshots (AccessSnapshot.h).
//
// Properties and the members behind them:
//   ConnectionString -> connectionString() / setConnectionString()  (setting it closes, never opens)
//   LoginPrompt      -> loginPrompt() / setLoginPrompt()
//   Connected        -> isConnected() / setConnected(), open(), close()
//
// The program only reads: SQLite files and snapshots are opened read-only, with extension loading off and
// writes refused (query_only), and a missing file is never created; PostgreSQL sessions are read-only from
// the login on and again before every statement (a statement cannot make the next one writable); MySQL
// sessions are switched to read-only transactions; ODBC connections ask for read-only access. Every attempt
// is bounded by the login timeout ("Connect Timeout" in the string, else loginTimeout()), also against a
// server that accepts and never answers (ServerProbe.h). Error texts carry the driver's own message and
// never a password. Server notices (PostgreSQL WARNING/NOTICE) go to the notice handler, and nowhere else.
//
// Qt's SQL module keeps its list of drivers in a global that it sets up on first use without a lock; opening
// connections on two threads at the same time could register its clean-up twice, and the clean-up then runs
// forever when the application object is destroyed. The first opening in the process therefore sets that
// list up alone (std::call_once) before any connection is made.
#pragma once

#include "ConnectionTarget.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AdoQuery;

//! What the login dialog is asked to show.
struct LoginRequest {
    QString caption;  //!< "Database Login"
    QString userName; //!< pre-filled: the user found in the connection string
};

//! What the login dialog answers with OK.
struct LoginAnswer {
    QString userName; //!< user name to connect with
    QString password; //!< password to connect with
};

//! The login dialog: returns the user's answer, or no value for Cancel.
using LoginPromptHandler = std::function<std::optional<LoginAnswer>(const LoginRequest&)>;

//! Receives a message the server sent beside the results ("WARNING:  ..."), without its line end. Called on
//! the thread that runs the statement.
using NoticeHandler = std::function<void(const QString&)>;

//! A database connection with an OLE DB style connection string.
class AdoConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ConnectionString READ connectionString WRITE setConnectionString)
    Q_PROPERTY(bool LoginPrompt READ loginPrompt WRITE setLoginPrompt)
    Q_PROPERTY(bool Connected READ isConnected WRITE setConnected NOTIFY connectedChanged)
public:
    //! Caption of the login dialog.
    static constexpr const char* loginCaption = "Database Login";

    explicit AdoConnection(QObject* parent = nullptr);
    ~AdoConnection() override;

    //! The connection string as set (passwords in plain text).
    [[nodiscard]] QString connectionString() const { return m_connectionString; }
    //! Sets the connection string; an open connection is closed first. Does not open.
    void setConnectionString(const QString& text);

    //! Whether open() asks for user name and password through the login prompt handler.
    [[nodiscard]] bool loginPrompt() const { return m_loginPrompt; }
    //! Switches the login prompt on or off.
    void setLoginPrompt(bool on) { m_loginPrompt = on; }

    //! Seconds a login attempt may take when the string has no "Connect Timeout"; 15 by default.
    [[nodiscard]] int loginTimeout() const { return m_loginTimeout; }
    //! Sets the default login timeout in seconds (at least 1).
    void setLoginTimeout(int seconds) { m_loginTimeout = qMax(1, seconds); }

    //! Opens the connection (nothing when already open); raises ERirivarError with the driver's message.
    //! With the login prompt on, the handler is asked first (user pre-filled from the string) and its answer
    //! replaces user and password for this attempt; Cancel fails the attempt. Without a handler the string's
    //! own credentials are used.
    void open();
    //! Closes every query on the connection, then the connection.
    void close();
    //! Whether the connection is open.
    [[nodiscard]] bool isConnected() const { return !m_connectionName.isEmpty(); }
    //! open() for true, close() for false.
    void setConnected(bool on);

    //! The backend of the open connection (valid while connected).
    [[nodiscard]] Backend backend() const { return m_backend; }
    //! How the database of the open connection reads SQL (valid while connected).
    [[nodiscard]] SqlSyntax syntax() const { return m_syntax; }
    //! The Qt SQL connection name while open, else empty. Use it for short-lived QSqlDatabase handles only.
    [[nodiscard]] QString connectionName() const { return m_connectionName; }
    //! A handle on the open Qt SQL connection (invalid when closed); do not keep it beyond the call.
    [[nodiscard]] QSqlDatabase database() const;

    //! The names of the connection's tables and views, system tables excluded, sorted ignoring case.
    [[nodiscard]] QStringList tableNames() const;

    //! Replaces this connection's login prompt (by default the process-wide handler is used).
    void setLoginPromptHandler(LoginPromptHandler handler) { m_loginHandler = std::move(handler); }
    //! Sets the process-wide login prompt (the program's "Database Login" dialog; tests install a script).
    static void setDefaultLoginPromptHandler(LoginPromptHandler handler);

    //! Where server notices go (none by default: they are dropped). Set it before open().
    void setNoticeHandler(NoticeHandler handler) { m_noticeHandler = std::move(handler); }

    //! The secret values of the connection string and of the last login, for cleaning messages about it.
    [[nodiscard]] QStringList secrets() const { return m_secrets; }

Q_SIGNALS:
    //! The connection was opened or closed.
    void connectedChanged(bool connected);

private:
    friend class AdoQuery;
    void attach(AdoQuery* query);
    void detach(AdoQuery* query);
    [[noreturn]] void fail(const QString& message);
    //! Makes the session read-only where a statement could have changed that (before every statement).
    void beforeStatement();
    //! Lets the open queries give the connection free for another statement (before every statement).
    void releaseQueries(const AdoQuery* except) const;
    //! Read-only settings of a freshly opened Qt SQL connection; raises when one cannot be made.
    void secureSession(const QSqlDatabase& db, const ConnectionTarget& target);
    static void receiveNotice(void* connection, const char* message);

    QString m_connectionString;              //!< as set
    bool m_loginPrompt = true;               //!< ask for user and password at open
    int m_loginTimeout = 15;                 //!< seconds
    QString m_connectionName;                //!< QSqlDatabase connection name while open
    Backend m_backend = Backend::Sqlite;     //!< backend of the open connection
    SqlSyntax m_syntax = SqlSyntax::Unknown; //!< how the open connection's database reads SQL
    QString m_readOnlyStatement;             //!< SQL that makes the session read-only again, or empty
    QStringList m_secrets;                   //!< secret values of the string and the last login
    NoticeHandler m_noticeHandler;           //!< where server notices go
    QList<AdoQuery*> m_queries;              //!< queries on this connection (closed with it)
    LoginPromptHandler m_loginHandler;       //!< this connection's login prompt, if set
};

//! Opens a connection the way every part of the program does: close; open with the login prompt off, errors
//! swallowed; if still closed, open again with the login prompt on, its error going to the caller.
void OpenConnection(AdoConnection& connection);
