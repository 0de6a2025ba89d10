#pragma once

// Reaching the database: the stored connection values, SQL Server connection with the instance-name
// toggle, creation of corvandb from the T-SQL script, and the embedded SQLite database beside the program.
// No widgets here; the windows pass an observer to show their notices and the creation log.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "Database.h"

// The name of the program's database on the server (and of [DataName] in the script).
inline constexpr char kServerDatabaseName[] = "corvandb";

// The three values of section 数据库信息 (kept in memory as plain text).
struct ServerSettings {
    QString server;
    QString user;
    QString password;
};

enum class DatabaseChoice { Embedded, SqlServer };

// Which database the settings file chooses. Key 数据库类型 (plain "embedded" / "sqlserver"); when it is
// missing, a stored server address means SQL Server, otherwise the embedded database.
DatabaseChoice ReadDatabaseChoice();
// The three values deciphered ("" for what is missing or does not decipher).
ServerSettings ReadServerSettings();
// Writes the three values enciphered and 数据库类型=sqlserver; false when the file cannot be written.
bool SaveServerSettings(const ServerSettings& settings);
// Writes 数据库类型=embedded and leaves the stored server values as they are.
bool SaveEmbeddedChoice();

// "PC" <-> "PC\SQLEXPRESS". Works on the part before a ",port": only a trailing "\SQLEXPRESS" (any case)
// is cut, anything else gets "\SQLEXPRESS" appended.
QString ToggleServerName(const QString& server);

// The pieces of a T-SQL script between lines that hold nothing but GO (blanks around it and any case
// allowed). A GO inside a line or a word is no separator. Pieces of nothing but blanks are left out.
QStringList SplitScriptPieces(const QString& script);

// What the start-up windows show while the database is reached or made. Every member may be empty.
struct SetupObserver {
    std::function<void()> connectingStarted;          // before a connection attempt to corvandb
    std::function<void()> connectingFinished;         // after it
    std::function<void()> creationStarted;            // creation of a database begins
    std::function<void(const QString&)> creationLog;  // one entry of the creation log
    std::function<void(bool ok)> creationFinished;    // creation ended, with its result
    // Another program holds the embedded database: asked the question, true opens it anyway. Empty: open.
    std::function<bool(const QString& question)> openAnyway;
};

// The operations the connection logic needs from a server; MainConnection in the program, a double in
// tests. Statements run on the database the last Connect opened (or the one a USE moved to).
class ServerConnector {
  public:
    virtual ~ServerConnector() = default;
    virtual bool Connect(const QString& server, const QString& database, const QString& user,
                         const QString& password) = 0;
    virtual void Disconnect() = 0;
    virtual StatementResult Execute(const QString& sql, const QVariantList& values = {}) = 0;
    // Whether the named database exists on the server; nullopt when that cannot be asked.
    virtual std::optional<bool> DatabaseExists(const QString& name) = 0;
    // The database the statements run on now ("" when unknown).
    virtual QString CurrentDatabase() = 0;
    // The tables of ours the connected database lacks (a creation that failed half-way leaves some out);
    // when none, the unique indexes it lacks.
    virtual QStringList MissingTables() { return {}; }
};

// ServerConnector over a Connection (SQL Server through ODBC).
class ConnectionConnector : public ServerConnector {
  public:
    explicit ConnectionConnector(Connection& connection) : connection_(connection) {}
    bool Connect(const QString& server, const QString& database, const QString& user,
                 const QString& password) override;
    void Disconnect() override;
    StatementResult Execute(const QString& sql, const QVariantList& values = {}) override;
    std::optional<bool> DatabaseExists(const QString& name) override;
    QString CurrentDatabase() override;
    QStringList MissingTables() override;

  private:
    Connection& connection_;
};

// Opens database corvandb with the settings.
bool ConnectServerDatabase(ServerConnector& connector, const ServerSettings& settings);

// Connects to corvandb; when that fails, toggles settings.server and tries once more. The toggled
// name stays in settings.server. The result is that of the last attempt.
bool TryConnectDatabase(ServerConnector& connector, ServerSettings& settings,
                        const SetupObserver& observer = {});

struct CreationResult {
    bool ok = false;
    bool scriptMissing = false;  // the script file could not be read: nothing ran
    QString message;             // shown to the user when ok is false and the reason is not in the log alone
    QString log;                 // the whole creation log
};

// Connects to master (toggling the server name once when that fails), and when corvandb does not exist
// yet runs the script's pieces with [DataName] replaced by [corvandb]. Stops when creating or entering
// the database fails, so no table is ever made in master; a failing table piece is logged and the rest
// still run. Afterwards the administrator's empty password is set to the initial one. The result is
// no when master cannot be reached or any piece failed.
CreationResult CreateDatabaseFromScript(ServerConnector& connector, ServerSettings& settings,
                                        const QString& scriptPath, const SetupObserver& observer = {});

// Runs the script's pieces on an existing corvandb that lacks tables: each piece is guarded, so what
// exists stays as it is and only the missing tables (and the admin row) are made. Same steps and result
// as CreateDatabaseFromScript otherwise.
CreationResult CompleteDatabaseFromScript(ServerConnector& connector, ServerSettings& settings,
                                          const QString& scriptPath, const SetupObserver& observer = {});

// The question asked before a database that lacks tables is completed (an OK/Cancel confirmation).
QString CompletionQuestion(const QStringList& missing);
// Asks whether to complete a database lacking the tables; true for OK.
using CompletionConfirmation = std::function<bool(const QStringList& missing)>;

struct ConnectResult {
    bool ok = false;
    QStringList messages;  // to show in this order
};

// The connect command of the settings window: try, create when that fails, try again. A database that
// lacks tables is refused; with confirmCompletion it is offered for completion first and checked again.
// A missing script gives the connection failure text with the file named on a second line.
ConnectResult ConnectWithSettings(ServerConnector& connector, ServerSettings& settings,
                                  const QString& scriptPath, const SetupObserver& observer = {},
                                  const CompletionConfirmation& confirmCompletion = {});

// Sets the administrator's password to the hash of the initial password when it is still empty (the
// row as the creation scripts leave it). False when reading or writing fails.
bool InitialiseAdminPassword(Connection& connection);

// PRAGMA optimize on the embedded database, so the planner's statistics follow the data; nothing to do
// on SQL Server (true). False when the connection is closed or the statement fails.
bool OptimiseDatabase(Connection& connection);

// A small write that is rolled back: false for a database that cannot be written (read-only file or folder).
bool CanWriteDatabase(Connection& connection);

struct EmbeddedOpenResult {
    bool ok = false;
    bool created = false;
    bool declined = false;  // another program holds the file and the user chose not to open it
    QString message;        // what to show when ok is false
};

// Opens the embedded database at databasePath on connection. A missing file is created from the SQLite
// script in one transaction, in a temporary file that is renamed into place only when complete. An
// existing file must be one of ours (it holds 管理员表 and 用户权限信息表), writable and hold every table
// of ours; otherwise the connection is left closed and the file untouched. With confirmCompletion, a
// file lacking tables is offered for completion by the (guarded) script first. When another program
// holds the file, observer.openAnyway is asked first; once open, this program holds it. A file that
// another connection keeps locked is reported as busy, not as read-only or damaged.
EmbeddedOpenResult OpenEmbeddedDatabase(Connection& connection, const QString& databasePath,
                                        const QString& scriptPath, const SetupObserver& observer = {},
                                        const CompletionConfirmation& confirmCompletion = {});

// Whether the process with this id is still running.
bool ProcessIsRunning(qint64 pid);
// Removes the partial files of creations that were killed (<database>.creating-<pid> and its -journal,
// -wal and -shm) whose process is gone; those of a running process stay. Returns how many were removed.
int RemoveStaleCreationFiles(const QString& databasePath);

// What the start-up says when another connection keeps the embedded database locked past the wait.
QString EmbeddedBusyMessage(const QString& path);

// Whether the settings file can be read: a file within the reader's size bound that opens.
bool SettingsFileReadable(const QString& path);
// What the start-up says about a settings file that exists but cannot be read.
QString UnreadableSettingsMessage(const QString& path);
