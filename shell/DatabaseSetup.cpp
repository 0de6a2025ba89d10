#include "DatabaseSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>

#ifdef Q_OS_WIN
#define NOMINMAX
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

#include "Cipher.h"
#include "DatabaseHolders.h"
#include "IniFile.h"
#include "Schema.h"
#include "Settings.h"

namespace {

const QString kSection = QStringLiteral("数据库信息");
const QString kServerKey = QStringLiteral("服务器地址");
const QString kUserKey = QStringLiteral("数据库用户名");
const QString kPasswordKey = QStringLiteral("数据库密码");
const QString kChoiceKey = QStringLiteral("数据库类型");
const QString kChoiceEmbedded = QStringLiteral("embedded");
const QString kChoiceServer = QStringLiteral("sqlserver");
const QString kInstanceSuffix = QStringLiteral("\\SQLEXPRESS");

QString DatabaseName() { return QString::fromLatin1(kServerDatabaseName); }

QString ResultLine(const StatementResult& result) {
    if (result.ok) return QStringLiteral("\n执行结果：成功");
    return QStringLiteral("\n执行结果：失败（%1）").arg(result.error.trimmed());
}

// The piece without its comment lines and surrounding blanks, to tell what kind of piece it is.
QString PieceStatement(const QString& piece) {
    // "-- tables", a blank line and "  USE [corvandb]" come out as "USE [corvandb]", so that
    // IsUsePiece can test the very start of the text.
    QStringList lines;
    for (const QString& line : piece.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QStringLiteral("--"))) lines.append(trimmed);
    }
    return lines.join(u'\n');
}

bool IsUsePiece(const QString& statement) {
    static const QRegularExpression use(QStringLiteral("^USE\\s"), QRegularExpression::CaseInsensitiveOption);
    return use.match(statement).hasMatch();
}

bool IsCreateDatabasePiece(const QString& statement) {
    // Searched anywhere in the piece, unlike USE, so a CREATE DATABASE that stands behind an IF
    // guard is found as well.
    static const QRegularExpression create(QStringLiteral("\\bCREATE\\s+DATABASE\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return create.match(statement).hasMatch();
}

// The condition on an empty password makes the statement repeatable: an administrator who already
// has a password keeps it, and the update then touches no row.
const QString kAdminPasswordUpdate = QStringLiteral(
    "update 管理员表 set 用户密码 = ? where 用户名称 = ? and (用户密码 is null or 用户密码 = '')");

void Notify(const std::function<void()>& f) {
    if (f) f();
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

const QString kConnectionFailed = QStringLiteral("数据库连接失败，请检查相关设置是否正确。");

// Without its script nothing was made, so the connection fails; the second line says why.
QString ConnectionFailedMessage(const QString& missingScript) {
    return kConnectionFailed + QStringLiteral("\n缺少数据库创建脚本：") + Native(missingScript);
}

const QStringList kJournalSuffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm")};

// A journal left from an earlier file of the same name must not meet a new database, since SQLite
// could try to apply it; hence the side files go too.
void RemoveWithJournals(const QString& path) {
    QFile::remove(path);
    for (const QString& suffix : kJournalSuffixes) QFile::remove(path + suffix);
}

// Creates the database file from the script; the file appears at databasePath only when complete.
EmbeddedOpenResult CreateEmbeddedDatabase(const QString& databasePath, const QString& scriptPath,
                                          const SetupObserver& observer) {
    EmbeddedOpenResult result;
    auto log = [&](const QString& entry) {
        if (observer.creationLog) observer.creationLog(entry);
    };
    auto fail = [&](const QString& reason) {
        result.message = QStringLiteral("内置数据库创建失败：%1").arg(reason);
        if (observer.creationFinished) observer.creationFinished(false);
        return result;
    };
    Notify(observer.creationStarted);
    log(QStringLiteral("创建内置数据库：%1").arg(Native(databasePath)));

    QFile scriptFile(scriptPath);
    if (!scriptFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取创建脚本 %1").arg(Native(scriptPath)));
    const QString script = QString::fromUtf8(scriptFile.readAll());
    scriptFile.close();

    const QString folder = QFileInfo(databasePath).absolutePath();
    if (!QDir().mkpath(folder)) return fail(QStringLiteral("无法创建文件夹 %1").arg(Native(folder)));

    const QString partial =
        databasePath + QStringLiteral(".creating-%1").arg(QCoreApplication::applicationPid());
    RemoveWithJournals(partial);
    QString error;
    {
        Connection scratch;
        if (!scratch.ConnectSqlite(partial)) {
            error = scratch.LastError();
        } else {
            Transaction transaction(scratch);
            StatementResult run = scratch.ExecuteScript(script);
            log(script.trimmed() + ResultLine(run));
            const QStringList missing = run.ok ? MissingTables(scratch) : QStringList();
            if (!missing.isEmpty()) {
                run.ok = false;
                run.error = QStringLiteral("脚本没有建立数据表：%1").arg(missing.join(QStringLiteral("、")));
            }
            if (run.ok) {
                const QString hash = HashPassword(InitialAdminPassword());
                run = hash.isEmpty()
                          ? StatementResult{false, 0, {}, QStringLiteral("密码散列失败")}
                          : scratch.ExecuteStatement(kAdminPasswordUpdate, {hash, QStringLiteral("admin")});
                if (run.ok && run.rowsAffected != 1) {
                    run.ok = false;
                    run.error = QStringLiteral("脚本没有建立admin账户");
                }
                log(QStringLiteral("设置管理员初始密码") + ResultLine(run));
            }
            if (run.ok && !transaction.Commit()) run = {false, 0, {}, scratch.LastError()};
            if (run.ok) OptimiseDatabase(scratch);
            if (run.ok) RefreshPlannerStatistics(scratch);
            if (!run.ok) error = run.error;
            scratch.Disconnect();
        }
    }
    if (error.isEmpty() && !QFile::rename(partial, databasePath))
        error = QStringLiteral("无法把新建的文件改名为 %1").arg(Native(databasePath));
    if (!error.isEmpty()) {
        RemoveWithJournals(partial);
        return fail(error.trimmed());
    }
    result.ok = true;
    result.created = true;
    if (observer.creationFinished) observer.creationFinished(true);
    return result;
}

}  // namespace

// ---------------------------------------------------------------- settings

DatabaseChoice ReadDatabaseChoice() {
    // An explicit choice wins, whatever its case or surrounding blanks. Any other value, or none,
    // falls through to the stored server address: present means SQL Server, absent means the
    // embedded database. The address is only tested for being empty, so it need not be deciphered.
    const QString choice = ReadSetting(kSection, kChoiceKey).trimmed().toLower();
    if (choice == kChoiceEmbedded) return DatabaseChoice::Embedded;
    if (choice == kChoiceServer) return DatabaseChoice::SqlServer;
    return ReadSetting(kSection, kServerKey).isEmpty() ? DatabaseChoice::Embedded : DatabaseChoice::SqlServer;
}

ServerSettings ReadServerSettings() {
    ServerSettings settings;
    settings.server = ReadEncipheredSetting(kSection, kServerKey);
    settings.password = ReadEncipheredSetting(kSection, kPasswordKey);
    settings.user = ReadEncipheredSetting(kSection, kUserKey);
    return settings;
}

bool SaveServerSettings(const ServerSettings& settings) {
    // In the lines below the write stands to the left of "&& ok", so the remaining values are
    // still written after one has failed, and the result is true only when all four succeeded.
    bool ok = WriteEncipheredSetting(kSection, kServerKey, settings.server);
    ok = WriteEncipheredSetting(kSection, kUserKey, settings.user) && ok;
    ok = WriteEncipheredSetting(kSection, kPasswordKey, settings.password) && ok;
    ok = WriteSetting(kSection, kChoiceKey, kChoiceServer) && ok;
    return ok;
}

bool SaveEmbeddedChoice() { return WriteSetting(kSection, kChoiceKey, kChoiceEmbedded); }

// ---------------------------------------------------------------- server name and script

QString ToggleServerName(const QString& server) {
    // Switches between the default and the named instance and keeps a port: "db1,1433" becomes
    // "db1\SQLEXPRESS,1433" and that becomes "db1,1433" again. The comma stays with the port part,
    // so joining the two needs no separator.
    const int comma = server.indexOf(u',');
    QString host = comma >= 0 ? server.left(comma) : server;
    const QString port = comma >= 0 ? server.mid(comma) : QString();
    QString bare = host;
    while (bare.endsWith(u' ')) bare.chop(1);
    // The suffix is recognised in any case but added in capitals, so "db1\sqlexpress" goes to
    // "db1" and from there to "db1\SQLEXPRESS".
    if (bare.endsWith(kInstanceSuffix, Qt::CaseInsensitive)) {
        bare.chop(kInstanceSuffix.size());
        host = bare;
    } else {
        host = bare + kInstanceSuffix;
    }
    return host + port;
}

QStringList SplitScriptPieces(const QString& script) {
    QStringList pieces;
    QStringList current;
    // Blank pieces are dropped, so two GO lines in a row, or one at the end of the script, do not
    // send an empty statement to the server.
    auto flush = [&] {
        const QString piece = current.join(u'\n');
        if (!piece.trimmed().isEmpty()) pieces.append(piece.trimmed());
        current.clear();
    };
    QString text = script;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : text.split(u'\n')) {
        // GO has to be alone on its line to separate; it is a convention of the SQL Server tools
        // and not a statement the server would accept.
        if (line.trimmed().compare(QStringLiteral("GO"), Qt::CaseInsensitive) == 0) {
            flush();
        } else {
            current.append(line);
        }
    }
    // The last piece need not be followed by GO.
    flush();
    return pieces;
}

// ---------------------------------------------------------------- server connection

bool ConnectionConnector::Connect(const QString& server, const QString& database, const QString& user,
                                  const QString& password) {
    return connection_.ConnectServer(server, database, user, password);
}

void ConnectionConnector::Disconnect() { connection_.Disconnect(); }

StatementResult ConnectionConnector::Execute(const QString& sql, const QVariantList& values) {
    return connection_.ExecuteStatement(sql, values);
}

// Three answers are possible: true, false, or nullopt when the question itself failed.
// RunServerScript stops on nullopt instead of taking it for an absent database.
std::optional<bool> ConnectionConnector::DatabaseExists(const QString& name) {
    Recordset rs(connection_);
    if (!rs.OpenQuery(QStringLiteral("select case when DB_ID(?) is null then 0 else 1 end"), {name}) ||
        rs.AtEnd())
        return std::nullopt;
    const bool exists = rs.ReadInteger(0) == 1;
    rs.CloseRecordset();
    return exists;
}

// An empty name stands for a failed query. It does not equal the name of our database, so callers
// that compare the two stop.
QString ConnectionConnector::CurrentDatabase() {
    Recordset rs(connection_);
    if (!rs.OpenQuery(QStringLiteral("select DB_NAME()"))) return {};
    const QString name = rs.ReadText(0);
    rs.CloseRecordset();
    return name;
}

QStringList ConnectionConnector::MissingTables() {
    // A server database made by an older script may lack the indexes that make a second workstation's
    // duplicate impossible; the guarded script adds them like a missing table.
    const QStringList tables = ::MissingTables(connection_);
    return tables.isEmpty() ? MissingKeyIndexes(connection_) : tables;
}

bool ConnectServerDatabase(ServerConnector& connector, const ServerSettings& settings) {
    return connector.Connect(settings.server, DatabaseName(), settings.user, settings.password);
}

bool TryConnectDatabase(ServerConnector& connector, ServerSettings& settings, const SetupObserver& observer) {
    Notify(observer.connectingStarted);
    connector.Disconnect();
    bool ok = ConnectServerDatabase(connector, settings);
    // When both forms fail, settings.server stays in its toggled form. RunServerScript then starts
    // from that form and toggles back, so "db1" is tried against master as "db1\SQLEXPRESS" first
    // and as "db1" second.
    if (!ok) {
        settings.server = ToggleServerName(settings.server);
        ok = ConnectServerDatabase(connector, settings);
    }
    Notify(observer.connectingFinished);
    return ok;
}

namespace {

// One run of the server script: its log, kept in the result and handed to the observer entry by entry.
class ServerScriptRun {
  public:
    ServerScriptRun(ServerConnector& connector, const SetupObserver& observer)
        : connector_(connector), observer_(observer) {}

    // For a new database (completing false: nothing runs when corvandb exists already) or to complete an
    // existing one (every piece is guarded, so it may run again).
    CreationResult Run(ServerSettings& settings, const QString& scriptPath, bool completing) {
        connector_.Disconnect();
        Notify(observer_.creationStarted);
        if (!ConnectMaster(settings)) return Finish(false);
        const std::optional<bool> exists = connector_.DatabaseExists(DatabaseName());
        if (!exists) {
            Log(QStringLiteral("查询数据库 %1 是否已存在\n执行结果：失败").arg(DatabaseName()));
            return Finish(false);
        }
        if (*exists && !completing) {
            // The database is there but could not be opened: creating it again would change nothing.
            Log(QStringLiteral("数据库 %1 已存在，不执行创建脚本。").arg(DatabaseName()));
            return Finish(true);
        }
        QStringList pieces;
        if (!ReadPieces(scriptPath, &pieces)) return Finish(false);
        const PiecesRun ran = RunPieces(pieces);
        if (ran.stopped) return Finish(false);
        const bool password = SetAdminPassword(ran.inOurDatabase);
        return Finish(ran.allOk && password);
    }

  private:
    struct PiecesRun {
        bool stopped = false;        // a piece would have landed outside corvandb: nothing after it ran
        bool allOk = true;           // every piece that ran succeeded
        bool inOurDatabase = false;  // the last piece ran in corvandb (none moved elsewhere since)
    };

    void Log(const QString& entry) {
        if (!result_.log.isEmpty()) result_.log += QStringLiteral("\n\n");
        result_.log += entry;
        if (observer_.creationLog) observer_.creationLog(entry);
    }

    CreationResult Finish(bool ok) {
        connector_.Disconnect();
        result_.ok = ok;
        if (observer_.creationFinished) observer_.creationFinished(ok);
        return result_;
    }

    // master on the server, or on the server with its name toggled (kept in settings).
    bool ConnectMaster(ServerSettings& settings) {
        const QString master = QStringLiteral("master");
        bool connected = connector_.Connect(settings.server, master, settings.user, settings.password);
        if (!connected) {
            settings.server = ToggleServerName(settings.server);
            connected = connector_.Connect(settings.server, master, settings.user, settings.password);
        }
        if (!connected) {
            result_.message = QStringLiteral("数据库初始连接失败，请检查相关内容输入是否正确！");
            Log(QStringLiteral("连接服务器 %1 的master数据库\n执行结果：失败").arg(settings.server));
        }
        return connected;
    }

    bool ReadPieces(const QString& scriptPath, QStringList* pieces) {
        QFile scriptFile(scriptPath);
        if (!scriptFile.open(QIODevice::ReadOnly)) {
            Log(QStringLiteral("无法读取数据库创建脚本：%1").arg(Native(scriptPath)));
            result_.scriptMissing = true;
            return false;
        }
        *pieces = SplitScriptPieces(QString::fromUtf8(scriptFile.readAll()));
        if (pieces->isEmpty()) {
            Log(QStringLiteral("数据库创建脚本中没有可执行的语句：%1").arg(Native(scriptPath)));
            return false;
        }
        return true;
    }

    // Runs the pieces with [DataName] replaced by [corvandb]. Before the first table piece after every USE
    // the current database is checked, so no table is ever made in master; a failing table piece is
    // logged and the rest still run.
    PiecesRun RunPieces(const QStringList& pieces) {
        PiecesRun ran;
        const QString quotedName = QStringLiteral("[%1]").arg(DatabaseName());
        for (const QString& rawPiece : pieces) {
            const QString piece = QString(rawPiece).replace(QStringLiteral("[DataName]"), quotedName);
            const QString statement = PieceStatement(piece);
            const bool usePiece = IsUsePiece(statement);
            const bool createPiece = IsCreateDatabasePiece(statement);
            if (!usePiece && !createPiece && !ran.inOurDatabase) {
                const QString current = connector_.CurrentDatabase();
                if (current.compare(DatabaseName(), Qt::CaseInsensitive) != 0) {
                    Log(piece + QStringLiteral("\n执行结果：未执行（当前数据库是“%1”而不是%2，停止创建）")
                                    .arg(current, DatabaseName()));
                    ran.stopped = true;
                    return ran;
                }
                ran.inOurDatabase = true;
            }
            const StatementResult run = connector_.Execute(piece);
            Log(piece + ResultLine(run));
            if (usePiece) ran.inOurDatabase = false;
            if (!run.ok) {
                ran.allOk = false;
                // Without the database, or outside it, the remaining pieces would land in master.
                if (usePiece || createPiece) {
                    ran.stopped = true;
                    return ran;
                }
            }
        }
        return ran;
    }

    // The administrator's empty password, as the script leaves it, becomes the initial one.
    bool SetAdminPassword(bool inOurDatabase) {
        if (!inOurDatabase &&
            connector_.CurrentDatabase().compare(DatabaseName(), Qt::CaseInsensitive) != 0) {
            Log(QStringLiteral("设置管理员初始密码\n执行结果：未执行（不在数据库%1中）").arg(DatabaseName()));
            return false;
        }
        const QString hash = HashPassword(InitialAdminPassword());
        const StatementResult password =
            hash.isEmpty() ? StatementResult{false, 0, {}, QStringLiteral("密码散列失败")}
                           : connector_.Execute(kAdminPasswordUpdate, {hash, QStringLiteral("admin")});
        Log(QStringLiteral("设置管理员初始密码") + ResultLine(password));
        return password.ok;
    }

    ServerConnector& connector_;
    const SetupObserver& observer_;
    CreationResult result_;
};

CreationResult RunServerScript(ServerConnector& connector, ServerSettings& settings,
                               const QString& scriptPath, const SetupObserver& observer, bool completing) {
    return ServerScriptRun(connector, observer).Run(settings, scriptPath, completing);
}

}  // namespace

CreationResult CreateDatabaseFromScript(ServerConnector& connector, ServerSettings& settings,
                                        const QString& scriptPath, const SetupObserver& observer) {
    return RunServerScript(connector, settings, scriptPath, observer, false);
}

CreationResult CompleteDatabaseFromScript(ServerConnector& connector, ServerSettings& settings,
                                          const QString& scriptPath, const SetupObserver& observer) {
    return RunServerScript(connector, settings, scriptPath, observer, true);
}

QString CompletionQuestion(const QStringList& missing) {
    return QStringLiteral(
               "数据库corvandb不完整，缺少数据表：%1。现在要运行数据库创建脚本补全缺少的数据表么？")
        .arg(missing.join(QStringLiteral("、")));
}

ConnectResult ConnectWithSettings(ServerConnector& connector, ServerSettings& settings,
                                  const QString& scriptPath, const SetupObserver& observer,
                                  const CompletionConfirmation& confirmCompletion) {
    ConnectResult result;
    // Adds the message, closes the connection and returns false, so that complete() can use it
    // directly as its return value.
    auto refuse = [&](const QString& message) {
        if (!message.isEmpty()) result.messages.append(message);
        connector.Disconnect();
        return false;
    };
    // A database that lacks tables of ours is not taken for a good one; it may be completed by the
    // script, whose pieces leave what exists alone.
    auto complete = [&] {
        QStringList missing = connector.MissingTables();
        if (missing.isEmpty()) return true;
        // An empty callback counts as a refusal, so tables are not added to an existing database
        // without consent.
        if (!confirmCompletion || !confirmCompletion(missing))
            return refuse(IncompleteDatabaseMessage(missing));
        connector.Disconnect();
        const CreationResult completed =
            CompleteDatabaseFromScript(connector, settings, scriptPath, observer);
        // completed.ok is not consulted. A missing script ends the attempt here; after any other
        // outcome the tables are counted again below, and that count decides.
        if (completed.scriptMissing) return refuse(ConnectionFailedMessage(scriptPath));
        if (!completed.message.isEmpty()) result.messages.append(completed.message);
        // The script run left the connection closed, so it is opened anew before the tables can be
        // checked.
        if (!TryConnectDatabase(connector, settings, observer)) return refuse(kConnectionFailed);
        missing = connector.MissingTables();
        return missing.isEmpty() || refuse(IncompleteDatabaseMessage(missing));
    };
    if (TryConnectDatabase(connector, settings, observer)) {
        result.ok = complete();
        return result;
    }
    connector.Disconnect();
    const CreationResult created = CreateDatabaseFromScript(connector, settings, scriptPath, observer);
    if (created.scriptMissing) {
        result.messages.append(ConnectionFailedMessage(scriptPath));
        return result;
    }
    if (!created.ok) {
        // The specific reason comes first, where there is one, and the general message after it.
        if (!created.message.isEmpty()) result.messages.append(created.message);
        result.messages.append(QStringLiteral("数据库创建失败，请检查相关设置是否正确。"));
        return result;
    }
    if (!TryConnectDatabase(connector, settings, observer)) {
        result.messages.append(kConnectionFailed);
        return result;
    }
    // A database fresh from the script goes through the same table check as one that was there
    // before.
    result.ok = complete();
    return result;
}

// ---------------------------------------------------------------- both databases

bool InitialiseAdminPassword(Connection& connection) {
    // Gives the administrator the initial password only while he has none. True also means that
    // there was nothing to do, including when no admin row exists; false means that the query, the
    // hashing or the update failed.
    Recordset rs(connection);
    if (!rs.OpenQuery(QStringLiteral("select 用户名称, 用户密码 from 管理员表 where 用户名称 = ?"),
                      {QStringLiteral("admin")}))
        return false;
    bool needed = false;
    for (rs.MoveFirst(); !rs.AtEnd(); rs.MoveNext()) {
        // The name is compared again here because SQL Server may ignore case in the query,
        // depending on its collation, and would then return "Admin" too.
        if (rs.ReadText(0) == u"admin" && rs.ReadText(1).isEmpty()) needed = true;
    }
    rs.CloseRecordset();
    if (!needed) return true;
    const QString hash = HashPassword(InitialAdminPassword());
    if (hash.isEmpty()) return false;
    return connection.ExecuteStatement(kAdminPasswordUpdate, {hash, QStringLiteral("admin")}).ok;
}

bool OptimiseDatabase(Connection& connection) {
    if (!connection.IsOpen()) return false;
    const QString statement = connection.Dialect().OptimiseStatement();
    return statement.isEmpty() || connection.ExecuteStatement(statement).ok;
}

bool CanWriteDatabase(Connection& connection) {
    if (!connection.IsOpen()) return false;
    const SqlDialect& dialect = connection.Dialect();
    if (dialect.WriteProbeQuery().isEmpty()) return true;
    Recordset rs(connection);
    if (!rs.OpenQuery(dialect.WriteProbeQuery())) return false;
    const qint64 version = rs.ReadLong(0);
    rs.CloseRecordset();
    Transaction probe(connection);
    if (!probe.IsActive()) return false;
    // Writes the header page with its own value, then rolls back: needs the file and its journal.
    return connection.ExecuteStatement(dialect.WriteProbeStatement(version)).ok;
}

bool ProcessIsRunning(qint64 pid) {
    // On the POSIX side kill() takes 0 and negative numbers as process groups, so such a value
    // would ask about something other than one process.
    if (pid <= 0) return false;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // A process that exists but may not be opened answers "access denied", which counts as
    // running; other errors are taken to mean that it is gone.
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    // A number beyond pid_t would be cut by the cast below and could hit an unrelated process.
    if (pid > std::numeric_limits<pid_t>::max()) return false;
    // Signal 0 only asks; a process of another user answers "not permitted" but is there.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

int RemoveStaleCreationFiles(const QString& databasePath) {
    const QFileInfo database(databasePath);
    const QDir folder = database.absoluteDir();
    // "corvandb.sqlite.creating-4242-journal" matches and yields 4242. The file name is escaped so
    // that its dot stands for itself, and at most 18 digits are accepted because such a number
    // fits into qint64.
    const QRegularExpression partialName(QStringLiteral("^%1\\.creating-(\\d{1,18})(-journal|-wal|-shm)?$")
                                             .arg(QRegularExpression::escape(database.fileName())));
    int removed = 0;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = partialName.match(name);
        // A running process keeps its files, as it may still be writing them. A file that cannot
        // be removed is passed over and not counted.
        if (!match.hasMatch() || ProcessIsRunning(match.captured(1).toLongLong())) continue;
        if (QFile::remove(folder.filePath(name))) ++removed;
    }
    return removed;
}

bool SettingsFileReadable(const QString& path) {
    const QFileInfo info(path);
    // The size is tested before opening, and nothing is read: the opening only shows whether
    // reading is permitted.
    if (!info.isFile() || info.size() > MaxIniFileSize) return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

QString EmbeddedBusyMessage(const QString& path) {
    return QStringLiteral(
               "内置数据库正忙：另一个程序正在写入它，等待超时。数据库文件没有问题，请稍后再试：\n%1")
        .arg(Native(path));
}

QString UnreadableSettingsMessage(const QString& path) {
    return QStringLiteral("设置文件无法读取（文件过大、已损坏或没有读取权限）：\n%1\n请重新设置数据库连接。")
        .arg(Native(path));
}

namespace {

// Runs the SQLite script on an open database of ours: every statement is guarded, so only what is
// missing is made.
bool CompleteEmbeddedDatabase(Connection& connection, const QString& scriptPath) {
    QFile scriptFile(scriptPath);
    if (!scriptFile.open(QIODevice::ReadOnly)) return false;
    const QString script = QString::fromUtf8(scriptFile.readAll());
    Transaction transaction(connection);
    // A failure at any of the three steps returns before or at the commit. The caller ignores the
    // result and counts the missing tables again instead.
    return transaction.IsActive() && connection.ExecuteScript(script).ok && transaction.Commit();
}

}  // namespace

EmbeddedOpenResult OpenEmbeddedDatabase(Connection& connection, const QString& databasePath,
                                        const QString& scriptPath, const SetupObserver& observer,
                                        const CompletionConfirmation& confirmCompletion) {
    connection.Disconnect();
    // Creations that were killed leave their partial files behind; a running one keeps its own.
    RemoveStaleCreationFiles(databasePath);
    EmbeddedOpenResult result;
    const QFileInfo file(databasePath);
    if (file.exists() && observer.openAnyway) {
        const QList<DatabaseHolder> others = OtherDatabaseHolders(databasePath);
        if (!others.isEmpty() && !observer.openAnyway(OpenAnywayQuestion(others))) {
            result.declined = true;
            return result;
        }
    }
    const auto busy = [&] {
        connection.Disconnect();
        result.ok = false;
        result.message = EmbeddedBusyMessage(databasePath);
        return result;
    };
    if (!file.exists()) {
        result = CreateEmbeddedDatabase(databasePath, scriptPath, observer);
        if (!result.ok) return result;
    }
    if (!connection.ConnectSqlite(databasePath)) {
        if (connection.LastErrorBusy()) return busy();
        result.ok = false;
        result.message = QStringLiteral("内置数据库文件无法打开，文件可能已损坏或不是数据库文件：\n%1")
                             .arg(Native(databasePath));
        return result;
    }
    if (!HoldsTables(connection, AccountTableNames())) {
        if (connection.LastErrorBusy()) return busy();
        connection.Disconnect();
        result.ok = false;
        result.message = QStringLiteral(
                             "文件 %1 不是本程序的数据库（其中没有管理员表），不能使用。\n"
                             "请移走或改名该文件后重新连接，或改用SQL Server数据库。")
                             .arg(Native(databasePath));
        return result;
    }
    if (!CanWriteDatabase(connection)) {
        if (connection.LastErrorBusy()) return busy();
        connection.Disconnect();
        result.ok = false;
        result.message =
            QStringLiteral(
                "内置数据库文件是只读的，无法写入数据：\n%1\n请检查该文件及其所在文件夹的写入权限。")
                .arg(Native(databasePath));
        return result;
    }
    // The same full list of tables as on the server; a database made by an older script may be completed.
    QStringList missing = MissingTables(connection);
    if (!missing.isEmpty() && confirmCompletion && confirmCompletion(missing)) {
        CompleteEmbeddedDatabase(connection, scriptPath);
        missing = MissingTables(connection);
    }
    if (!missing.isEmpty()) {
        if (connection.LastErrorBusy()) return busy();
        connection.Disconnect();
        result.ok = false;
        result.message = IncompleteDatabaseMessage(missing);
        return result;
    }
    // Held for the program's life, so that a second program is told and a restore can tell.
    HoldEmbeddedDatabase(databasePath);
    result.ok = true;
    result.message.clear();
    return result;
}
