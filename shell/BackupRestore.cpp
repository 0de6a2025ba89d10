#include "BackupRestore.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "AppState.h"
#include "DatabaseHolders.h"
#include "Messages.h"
#include "Paths.h"
#include "Schema.h"
#include "Settings.h"
#include "StartUp.h"

namespace {

using namespace backuptexts;

// The reason goes on a second line of the same message; without one the headline stands alone.
AdminOutcome Failed(const QString& headline, const QString& reason = {}) {
    return {false, {reason.isEmpty() ? headline : headline + u'\n' + reason}};
}

AdminOutcome Done(const QString& file) { return {true, {BackupDone + u'\n' + file}}; }

const QString kBackupSection = QStringLiteral("数据备份");
const QString kBackupFolderKey = QStringLiteral("备份目录");

// A path beside base that does not exist yet: base + suffix, or with "-2", "-3", … added.
QString FreePath(const QString& base) {
    // For a base "x" the paths tried are "x", then "x-2", then "x-3".
    QString path = base;
    for (int n = 2; QFileInfo::exists(path); ++n) path = base + QStringLiteral("-%1").arg(n);
    return path;
}

// An empty step falls back to ConnectDatabase. The old connection is dropped first in both cases.
bool Reconnect(Connection& connection, const ConnectStep& reconnect) {
    connection.Disconnect();
    return reconnect ? reconnect(connection) : ConnectDatabase(connection);
}

QString EngineError(sqlite3* db, int rc) {
    const char* text = db ? sqlite3_errmsg(db) : nullptr;
    return QString::fromUtf8(text && rc != SQLITE_OK ? text : sqlite3_errstr(rc));
}

bool Exec(sqlite3* db, const char* sql, QString* error) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error) *error = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

QString IntegrityOf(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK)
        return EngineError(db, SQLITE_ERROR);
    QString verdict;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    else
        verdict = EngineError(db, rc);
    sqlite3_finalize(statement);
    return verdict == u"ok" ? QString() : verdict;
}

// Copies every page of source's main database into destination's in one step, under the engine's
// locks: the destination sees either all of it or (on failure) none of it.
bool CopyPages(sqlite3* destination, sqlite3* source, QString* error) {
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup) {
        *error = EngineError(destination, sqlite3_errcode(destination));
        return false;
    }
    int rc = SQLITE_OK;
    for (int tries = 0; tries < 100; ++tries) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
        sqlite3_sleep(50);
    }
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    if (finished != SQLITE_OK) {
        *error = EngineError(destination, finished);
        return false;
    }
    return true;
}

// A database file opened by the engine alone, beside the program's connection.
class EngineFile {
  public:
    EngineFile(const QString& path, int flags) {
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            error_ = EngineError(db_, rc);
            sqlite3_close(db_);
            db_ = nullptr;
        } else {
            sqlite3_busy_timeout(db_, 5000);
        }
    }
    ~EngineFile() { sqlite3_close(db_); }
    EngineFile(const EngineFile&) = delete;
    EngineFile& operator=(const EngineFile&) = delete;
    sqlite3* Handle() const { return db_; }
    QString Error() const { return error_; }

  private:
    sqlite3* db_ = nullptr;
    QString error_;
};

// Keeps every other connection out of the live file from construction to destruction: the program's
// connection takes the exclusive lock and, in exclusive locking mode, keeps it between transactions.
class ExclusiveHold {
    static constexpr int kLockTries = 5000;
    static constexpr int kConnectionBusyMs = 5000;  // the connection's own wait, as it opens

  public:
    explicit ExclusiveHold(sqlite3* db) : db_(db) {
        // Writers that commit one after another leave the lock free for moments only: look every
        // millisecond instead of the engine's growing sleeps, for about as long as its usual wait.
        sqlite3_busy_handler(
            db_, [](void*, int tries) { return tries < kLockTries && sqlite3_sleep(1) >= 0 ? 1 : 0; },
            nullptr);
        held_ = Exec(db_, "PRAGMA locking_mode=EXCLUSIVE", &error_) &&
                Exec(db_, "BEGIN EXCLUSIVE", &error_) && Exec(db_, "COMMIT", &error_);
        sqlite3_busy_timeout(db_, kConnectionBusyMs);
    }
    ~ExclusiveHold() {
        // Back to normal locking; the lock goes with the next read.
        Exec(db_, "PRAGMA locking_mode=NORMAL", nullptr);
        Exec(db_, "select count(*) from sqlite_master", nullptr);
    }
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;
    bool Held() const { return held_; }
    QString Error() const { return error_; }

  private:
    sqlite3* db_;
    bool held_ = false;
    QString error_;
};

// Why the database file cannot serve as ours ("" when it can): its tables, columns, triggers and views
// against those the creation script makes.
QString ShapeRefusal(Connection& candidate) {
    SchemaShape expected, actual;
    QString error;
    if (!ScriptSchemaShape(SqliteScriptPath(), &expected, &error)) return error;
    if (!ReadSchemaShape(candidate, &actual)) return QStringLiteral("无法读取所选文件的数据库结构。");
    const QString mismatch = SchemaMismatch(expected, actual);
    if (mismatch.isEmpty()) return {};
    return QStringLiteral("所选备份文件与本系统的数据库结构不符：%1。").arg(mismatch);
}

// Checks the folder before SQLite writes anything, so that the user gets a specific reason, then
// lets SQLite write the backup itself.
AdminOutcome BackupEmbedded(Connection& connection, const QString& folder, const QDateTime& moment) {
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists() || !folderInfo.isDir())
        return Failed(BackupFailed,
                      QStringLiteral("备份目录不存在：%1").arg(QDir::toNativeSeparators(folder)));
    {
        // Permission bits do not tell everything (read-only mounts, network folders): try it.
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("corvandb-XXXXXX.probe")));
        // The probe file is removed when its block ends, before the backup is written.
        if (!probe.open())
            return Failed(BackupFailed,
                          QStringLiteral("备份目录不能写入：%1").arg(QDir::toNativeSeparators(folder)));
    }
    const QString target = QDir(folder).filePath(BackupFileName(moment));
    // File names resolve to one second, so a second backup within the same second is refused here.
    // This check also makes the removal after a failed write correct: the file can then only stem
    // from this attempt.
    if (QFileInfo::exists(target))
        return Failed(BackupFailed,
                      QStringLiteral("备份文件已存在：%1").arg(QDir::toNativeSeparators(target)));
    // VACUUM INTO writes a consistent copy of the open database, including changes still in the
    // write-ahead log, which a plain file copy could miss.
    const StatementResult written = connection.ExecuteStatement(QStringLiteral("VACUUM INTO ?"), {target});
    if (!written.ok) {
        QFile::remove(target);  // a partial file; it did not exist before
        return Failed(BackupFailed, written.error);
    }
    return Done(QDir::toNativeSeparators(target));
}

AdminOutcome RestoreEmbedded(Connection& connection, const QString& backupFile, const QDateTime& moment) {
    const QString database = connection.SqliteFile();
    sqlite3* live = connection.SqliteHandle();
    if (database.isEmpty() || !live)
        return Failed(RestoreFailed, QStringLiteral("当前数据库不是数据库文件。"));
    const QString refusal = CheckEmbeddedBackupFile(backupFile);
    if (!refusal.isEmpty()) return Failed(RestoreFailed, refusal);
    if (QFileInfo(backupFile).canonicalFilePath() == QFileInfo(database).canonicalFilePath())
        return Failed(RestoreFailed, QStringLiteral("所选文件就是当前正在使用的数据库文件。"));
    const QList<DatabaseHolder> others = OtherDatabaseHolders(database);
    if (!others.isEmpty()) return Failed(RestoreFailed, HeldElsewhereMessage(others));
    if (connection.InTransaction())
        return Failed(RestoreFailed, QStringLiteral("数据库正在写入，请稍后再试。"));

    // From here to the end no other connection reads or writes the file: what was live when the lock
    // was taken goes into the kept copy, and nothing can be acknowledged in between.
    const ExclusiveHold hold(live);
    if (!hold.Held())
        return Failed(RestoreFailed,
                      IsBusyError(hold.Error())
                          ? QStringLiteral("数据库正在被使用（另一个连接正在读写），请稍后再试。")
                          : QStringLiteral("无法锁定数据库：%1").arg(hold.Error()));

    const QString keptCopy = FreePath(database + QStringLiteral(".before-restore-") + FileMomentText(moment));
    QString error;
    {
        EngineFile kept(keptCopy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        const bool copied = kept.Handle() && CopyPages(kept.Handle(), live, &error);
        if (!kept.Handle()) error = kept.Error();
        if (copied) error = IntegrityOf(kept.Handle());
        if (!copied || !error.isEmpty()) {
            const QString reason = QStringLiteral("无法保存当前数据库的副本：%1（%2）")
                                       .arg(QDir::toNativeSeparators(keptCopy), error);
            QFile::remove(keptCopy);
            QFile::remove(keptCopy + QStringLiteral("-journal"));
            return Failed(RestoreFailed, reason);
        }
    }

    {
        EngineFile source(backupFile, SQLITE_OPEN_READONLY);
        if (!source.Handle()) return Failed(RestoreFailed, source.Error());
        if (!CopyPages(live, source.Handle(), &error))
            return Failed(RestoreFailed, QStringLiteral("数据库没有改变（%1）。").arg(error));
    }
    QString verdict = IntegrityOf(live);
    if (verdict.isEmpty()) verdict = ShapeRefusal(connection);
    if (!verdict.isEmpty()) {
        // Put back what was live, still under the same lock.
        EngineFile kept(keptCopy, SQLITE_OPEN_READONLY);
        if (!kept.Handle() || !CopyPages(live, kept.Handle(), &error))
            return Failed(RestoreFailed, QStringLiteral("原数据库无法放回，它的副本保存在：%1")
                                             .arg(QDir::toNativeSeparators(keptCopy)));
        return Failed(RestoreFailed,
                      QStringLiteral("还原后的数据库无法使用（%1），原数据库已放回。").arg(verdict));
    }
    OptimiseDatabase(connection);  // statistics of the old content would mislead the planner
    return {true,
            {RestoreDone + u'\n' +
             QStringLiteral("原数据库的副本保存在：%1").arg(QDir::toNativeSeparators(keptCopy))}};
}

QString CheckEmbeddedChoice(Connection& connection, const QString& backupFile) {
    QString refusal = CheckEmbeddedBackupFile(backupFile);
    // Told before the question, not after it.
    if (refusal.isEmpty() && !connection.SqliteFile().isEmpty()) {
        const QList<DatabaseHolder> others = OtherDatabaseHolders(connection.SqliteFile());
        if (!others.isEmpty()) refusal = HeldElsewhereMessage(others);
    }
    return refusal.isEmpty() ? QString() : RestoreFailed + u'\n' + refusal;
}

AdminOutcome BackupServer(Connection& connection, const QString& folder, const QDateTime& moment) {
    const ServerStatement backup = ServerBackupStatement(folder, moment);
    const StatementResult written = connection.ExecuteStatement(backup.sql, backup.values);
    if (!written.ok) return Failed(BackupFailed, written.error);
    return Done(backup.values.value(0).toString());  // a path of the server's machine, as written
}

// The file lies on the server's machine: the server judges it as it restores.
QString CheckServerChoice(Connection&, const QString&) { return {}; }

AdminOutcome RestoreServer(Connection& connection, const QString& backupFile, const ConnectStep& reconnect) {
    const app::State& s = app::state();
    ServerRestoreSteps steps;
    steps.connectMaster = [&] {
        connection.Disconnect();
        return connection.ConnectServer(s.DatabaseServer, QStringLiteral("master"), s.DatabaseUser,
                                        s.DatabasePassword);
    };
    steps.execute = [&](const QString& sql, const QVariantList& values) {
        return connection.ExecuteStatement(sql, values);
    };
    steps.reconnectMain = [&] { return Reconnect(connection, reconnect); };
    steps.checkRestored = [&] {
        SchemaShape expected, actual;
        QString error;
        if (!ScriptSchemaShape(SqliteScriptPath(), &expected, &error)) return error;
        if (!ReadSchemaShape(connection, &actual)) return QStringLiteral("无法读取数据库结构");
        return SchemaMismatch(expected, actual);
    };
    return RunServerRestore(backupFile, steps);
}

// The two ways of a backup and a restore: the embedded file through the engine, on this machine; the
// server's database by its own BACKUP and RESTORE statements, on files of the server's machine.
struct BackupProcedures {
    AdminOutcome (*backup)(Connection& connection, const QString& folder, const QDateTime& moment);
    QString (*checkChoice)(Connection& connection, const QString& backupFile);
    AdminOutcome (*restore)(Connection& connection, const QString& backupFile, const QDateTime& moment,
                            const ConnectStep& reconnect);
    // A restore replaces the database beneath the connections of other programs, whose failed writes
    // then say so.
    bool restoreCutsConnections;
};

// The one place that tells the two apart.
const BackupProcedures& ProceduresFor(const SqlDialect& dialect) {
    static const BackupProcedures embedded{
        BackupEmbedded, CheckEmbeddedChoice,
        [](Connection& connection, const QString& backupFile, const QDateTime& moment, const ConnectStep&) {
            return RestoreEmbedded(connection, backupFile, moment);
        },
        false};
    static const BackupProcedures server{
        BackupServer, CheckServerChoice,
        [](Connection& connection, const QString& backupFile, const QDateTime&,
           const ConnectStep& reconnect) { return RestoreServer(connection, backupFile, reconnect); },
        true};
    switch (dialect.Kind()) {
        case DatabaseKind::Sqlite:
            return embedded;
        case DatabaseKind::SqlServer:
            return server;
    }
    return embedded;
}

}  // namespace

QString DefaultBackupFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A fresh account may have no documents folder yet; a proposed folder must exist to be used.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    folder = QDir::toNativeSeparators(QDir::cleanPath(folder));
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) folder.chop(1);
    return folder;
}

// Fixed width with the largest unit first, so names sort by time. Backup names, the kept copy and
// the temporary copy all use this form.
QString FileMomentText(const QDateTime& moment) { return moment.toString(QStringLiteral("yyyyMMddHHmmss")); }

QString BackupFileName(const QDateTime& moment) {
    return QStringLiteral("corvandb") + FileMomentText(moment) + QStringLiteral(".bak");
}

AdminOutcome BackupDatabase(Connection& connection, const QString& folder, const QDateTime& moment) {
    if (folder.trimmed().isEmpty()) return Failed(BackupFailed, QStringLiteral("请选择备份文件保存目录。"));
    if (!connection.IsOpen()) return Failed(BackupFailed, QStringLiteral("数据库没有连接。"));
    return ProceduresFor(connection.Dialect()).backup(connection, folder, moment);
}

bool RememberBackupFolder(const QString& folder) {
    return WriteSetting(kBackupSection, kBackupFolderKey, QDir::toNativeSeparators(folder));
}

QString RestoreChooserFolder() {
    const QString last = ReadSetting(kBackupSection, kBackupFolderKey);
    // The remembered folder may have gone since, or may be a path of the server's machine; then
    // the default is proposed.
    if (!last.isEmpty() && QFileInfo(QDir::fromNativeSeparators(last)).isDir()) return last;
    return DefaultBackupFolder();
}

QString CheckEmbeddedBackupFile(const QString& backupFile) {
    if (backupFile.trimmed().isEmpty()) return NoBackupFile;
    const QFileInfo info(backupFile);
    if (!info.exists() || !info.isFile())
        return QStringLiteral("备份文件不存在：%1").arg(QDir::toNativeSeparators(backupFile));
    const QString notOurs = QStringLiteral("所选文件不是本系统的备份文件。");
    const QString damaged = QStringLiteral("所选备份文件已损坏。");
    QFile header(backupFile);
    if (!header.open(QIODevice::ReadOnly)) return notOurs;
    const bool sqliteFile = header.read(16) == QByteArray("SQLite format 3", 16);
    header.close();
    if (!sqliteFile) return notOurs;
    Connection probe;
    if (!probe.ConnectSqlite(info.absoluteFilePath())) return damaged;
    Recordset rs(probe);
    if (!rs.OpenQuery(QStringLiteral("PRAGMA integrity_check")) || rs.ReadText(0) != u"ok") return damaged;
    rs.CloseRecordset();
    if (!HoldsTables(probe, AccountTableNames())) return notOurs;
    const QStringList missing = MissingTables(probe);
    if (!missing.isEmpty())
        return QStringLiteral("所选备份文件不完整，缺少数据表：%1。请选择一份完整的备份文件。")
            .arg(missing.join(QStringLiteral("、")));
    return ShapeRefusal(probe);
}

QString CheckRestoreChoice(Connection& connection, const QString& backupFile) {
    if (backupFile.trimmed().isEmpty()) return NoBackupFile;
    return ProceduresFor(connection.Dialect()).checkChoice(connection, backupFile);
}

AdminOutcome RestoreDatabase(Connection& connection, const QString& backupFile, const QDateTime& moment,
                             const ConnectStep& reconnect) {
    if (backupFile.trimmed().isEmpty()) return {false, {NoBackupFile}};
    return ProceduresFor(connection.Dialect()).restore(connection, backupFile, moment, reconnect);
}

ServerStatement ServerBackupStatement(const QString& folder, const QDateTime& moment) {
    // The folder is a path of the server's machine: keep its own separator.
    QString path = folder;
    // "/var/backup" gets a slash, "D:\backup" a backslash. A folder with both kinds or with
    // neither gets a backslash.
    const QChar separator = folder.contains(u'\\') || !folder.contains(u'/') ? u'\\' : u'/';
    if (!path.endsWith(u'\\') && !path.endsWith(u'/')) path += separator;
    path += BackupFileName(moment);
    return {QStringLiteral("DECLARE @file nvarchar(4000) = ?; "
                           "BACKUP DATABASE corvandb TO DISK = @file WITH NOFORMAT, NOINIT, "
                           "NAME = N'corvandb-完整 数据库 备份', SKIP, NOREWIND, NOUNLOAD, STATS = 10"),
            {path}};
}

AdminOutcome RunServerRestore(const QString& backupFile, const ServerRestoreSteps& steps) {
    AdminOutcome outcome;
    // Whatever happens after the first step, the program ends up connected to corvandb again.
    auto finish = [&](AdminOutcome result) {
        if (!steps.reconnectMain()) result.messages.append(ReconnectFailed);
        return result;
    };
    if (!steps.connectMaster()) return finish({false, {MasterConnectFailed}});
    if (!steps.execute(QStringLiteral("use master"), {}).ok) return finish({false, {UseMasterFailed}});
    if (!steps.execute(QStringLiteral("ALTER DATABASE corvandb SET OFFLINE WITH ROLLBACK IMMEDIATE"), {})
             .ok) {
        // It may have gone offline all the same; bring it back before leaving.
        steps.execute(QStringLiteral("ALTER DATABASE corvandb SET ONLINE"), {});
        return finish({false, {OfflineFailed}});
    }
    const bool restored = steps
                              .execute(QStringLiteral("DECLARE @file nvarchar(4000) = ?; "
                                                      "RESTORE DATABASE corvandb FROM DISK = @file "
                                                      "WITH FILE = 1, NOUNLOAD, REPLACE, STATS = 10"),
                                       {backupFile})
                              .ok;
    const bool online = steps.execute(QStringLiteral("ALTER DATABASE corvandb SET ONLINE"), {}).ok;
    const bool connected = steps.reconnectMain();
    // Success is reported only for a database that holds what the program needs.
    const QString mismatch = restored && connected && steps.checkRestored ? steps.checkRestored() : QString();
    if (!restored)
        outcome.messages.append(RestoreFailed);
    else if (!mismatch.isEmpty())
        outcome.messages.append(RestoreFailed + u'\n' + RestoredShapeWrong.arg(mismatch));
    else
        outcome.messages.append(connected ? RestoreDone : RestoreUnchecked);
    if (!online) outcome.messages.append(OnlineFailed);
    if (!connected) outcome.messages.append(ReconnectFailed);
    outcome.ok = restored && online && connected && mismatch.isEmpty();
    return outcome;
}

QString ReplacedDatabaseExplanation(bool server, const QString& error, const QDateTime& connectedAt,
                                    const QDateTime& now, const LastRestoreProbe& secondsSinceLastRestore) {
    if (!server || !IsConnectionLostError(error) || !connectedAt.isValid() || !secondsSinceLastRestore)
        return {};
    const std::optional<qint64> since = secondsSinceLastRestore();
    if (!since || *since > connectedAt.secsTo(now)) return {};
    return DatabaseReplaced;
}

void InstallReplacedDatabaseExplainer() {
    SetFailureExplainer([](Connection& connection) {
        const LastRestoreProbe probe = []() -> std::optional<qint64> {
            const app::State& s = app::state();
            Connection server;
            if (!server.ConnectServer(s.DatabaseServer, QStringLiteral("master"), s.DatabaseUser,
                                      s.DatabasePassword))
                return std::nullopt;
            // Measured on the server's own clock.
            Recordset rs(server);
            if (!rs.OpenQuery(QStringLiteral("select datediff(second, max(restore_date), getdate()) from "
                                             "msdb.dbo.restorehistory where destination_database_name = ?"),
                              {QString::fromLatin1(kServerDatabaseName)}) ||
                rs.AtEnd() || rs.IsNull(0))
                return std::nullopt;
            return rs.ReadLong(0);
        };
        return ReplacedDatabaseExplanation(ProceduresFor(connection.Dialect()).restoreCutsConnections,
                                           connection.LastError(), connection.ConnectedAt(),
                                           QDateTime::currentDateTime(), probe);
    });
    // Every window's "数据保存失败！" and "删除失败！" tell the same cause, from the main connection's
    // last statement.
    messages::SetFailureCause([]() -> QString {
        Connection* connection = app::state().MainConnection;
        return connection ? ExplainFailure(*connection) : QString();
    });
}
