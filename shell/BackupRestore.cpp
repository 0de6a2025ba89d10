/*
 * Backs up and restores the database, by file operations for SQLite and by SQL statements for a
 * server. BackupDatabase and RestoreDatabase choose the way by the connection's dialect and return
 * an AdminOutcome with the messages to show. An SQLite restore checks the chosen file,
 * disconnects, keeps a copy of the current database, swaps the files and puts the copy back if the
 * result cannot be used. A server restore runs through master as a sequence of steps supplied as
 * functions. Once a restore has given up the connection, it tries to reconnect on success and
 * failure alike.
 */
#include "BackupRestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <filesystem>

#include "AppState.h"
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

// A restored database must hold every table of ours, as the start-up requires.
bool HoldsOurTables(Connection& connection) { return HoldsTables(connection, OurTableNames()); }

// A path beside base that does not exist yet: base + suffix, or with "-2", "-3", … added.
QString FreePath(const QString& base) {
    // For a base "x" the paths tried are "x", then "x-2", then "x-3".
    QString path = base;
    for (int n = 2; QFileInfo::exists(path); ++n) path = base + QStringLiteral("-%1").arg(n);
    return path;
}

// Puts source in place of target: a copy in target's folder renamed over it, so target is never half
// written. The copy takes target's permissions.
bool ReplaceFile(const QString& source, const QString& target, const QString& moment, QString* error) {
    // QFile::copy does not overwrite, so the name must be free. Lying beside target, the copy is
    // normally on the same file system, which a rename needs in order to replace target in one
    // step.
    const QString temporary = FreePath(target + QStringLiteral(".restoring-") + moment);
    if (!QFile::copy(source, temporary)) {
        *error = QStringLiteral("无法复制文件：%1").arg(QDir::toNativeSeparators(source));
        return false;
    }
    // Set before the rename, so target does not appear under its name with the permissions of the
    // backup file.
    if (QFileInfo::exists(target)) QFile::setPermissions(temporary, QFile::permissions(target));
    // With an error code the rename reports failure instead of throwing, which leaves the chance
    // to remove the temporary copy.
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), code);
    if (code) {
        QFile::remove(temporary);
        *error = QStringLiteral("无法替换数据库文件：%1").arg(QString::fromLocal8Bit(code.message()));
        return false;
    }
    return true;
}

// An empty step falls back to ConnectDatabase. The old connection is dropped first in both cases.
bool Reconnect(Connection& connection, const ConnectStep& reconnect) {
    connection.Disconnect();
    return reconnect ? reconnect(connection) : ConnectDatabase(connection);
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

// The order matters: refusals come first, while the connection is still up; then the disconnect,
// the journal check, the kept copy and the swap. Up to the swap the current database file is
// unchanged, so giving up only means reconnecting.
AdminOutcome RestoreEmbedded(Connection& connection, const QString& backupFile, const QDateTime& moment,
                             const ConnectStep& reconnect) {
    const QString database = connection.SqliteFile();
    if (database.isEmpty()) return Failed(RestoreFailed, QStringLiteral("当前数据库不是数据库文件。"));
    const QString refusal = CheckEmbeddedBackupFile(backupFile);
    if (!refusal.isEmpty()) return Failed(RestoreFailed, refusal);
    // Canonical paths resolve symbolic links and relative parts, so the database is recognised
    // under another path too.
    if (QFileInfo(backupFile).canonicalFilePath() == QFileInfo(database).canonicalFilePath())
        return Failed(RestoreFailed, QStringLiteral("所选文件就是当前正在使用的数据库文件。"));

    const QString momentText = FileMomentText(moment);
    // SQLite normally folds the log into the database and deletes it when the last connection
    // closes, so the journal test below must come after this.
    connection.Disconnect();

    // For failures after the disconnect but before a successful swap: reconnects to the old
    // database and adds a second message if that fails.
    auto abandon = [&](const QString& reason) {
        AdminOutcome outcome = Failed(RestoreFailed, reason);
        if (!Reconnect(connection, reconnect)) outcome.messages.append(ReconnectFailed);
        return outcome;
    };
    // A journal left behind belongs to the current file (another connection is writing, or a crash
    // is still to be rolled back): replacing the file now would spoil the restored one.
    const QFileInfo wal(database + QStringLiteral("-wal"));
    // An empty log holds no changes and does not stop the restore; it is removed after the swap.
    if (QFileInfo::exists(database + QStringLiteral("-journal")) || (wal.exists() && wal.size() > 0))
        return abandon(QStringLiteral("数据库正在被使用，请关闭其他使用它的程序后再试。"));

    // The copy is made while this connection is closed and is not deleted afterwards, even when
    // the restore succeeds.
    const QString keptCopy = FreePath(database + QStringLiteral(".before-restore-") + momentText);
    if (!QFile::copy(database, keptCopy))
        return abandon(
            QStringLiteral("无法保存当前数据库的副本：%1").arg(QDir::toNativeSeparators(keptCopy)));

    QString error;
    if (!ReplaceFile(backupFile, database, momentText, &error)) return abandon(error);
    // These side files describe the old content; SQLite must not find them next to the restored
    // file.
    QFile::remove(database + QStringLiteral("-wal"));
    QFile::remove(database + QStringLiteral("-shm"));

    // Opening alone is not enough: the connection must be up and our tables present, otherwise the
    // old database goes back.
    if (Reconnect(connection, reconnect) && connection.IsOpen() && HoldsOurTables(connection)) {
        OptimiseDatabase(connection);  // statistics of the old content would mislead the planner
        return {true, {RestoreDone}};
    }

    // Put the old database back.
    connection.Disconnect();
    AdminOutcome outcome = Failed(RestoreFailed, QStringLiteral("还原后的数据库无法打开，原数据库已放回。"));
    if (!ReplaceFile(keptCopy, database, momentText, &error)) {
        // Replaces the message instead of adding to it, since the headline text claims that the
        // old database was put back. The user needs the path of the copy to recover by hand.
        outcome.messages = {
            RestoreFailed + u'\n' +
            QStringLiteral("原数据库无法放回，它的副本保存在：%1").arg(QDir::toNativeSeparators(keptCopy))};
    }
    if (!Reconnect(connection, reconnect)) outcome.messages.append(ReconnectFailed);
    return outcome;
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

// A server writes the file itself, so the folder is not checked on this machine; a bad path shows
// up as the statement's error.
AdminOutcome BackupDatabase(Connection& connection, const QString& folder, const QDateTime& moment) {
    if (folder.trimmed().isEmpty()) return Failed(BackupFailed, QStringLiteral("请选择备份文件保存目录。"));
    if (!connection.IsOpen()) return Failed(BackupFailed, QStringLiteral("数据库没有连接。"));
    if (connection.Dialect().IsSqlite()) return BackupEmbedded(connection, folder, moment);
    const ServerStatement backup = ServerBackupStatement(folder, moment);
    const StatementResult written = connection.ExecuteStatement(backup.sql, backup.values);
    if (!written.ok) return Failed(BackupFailed, written.error);
    return Done(backup.values.value(0).toString());  // a path of the server's machine, as written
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

// Returns "" for a usable file, else the reason. The checks run from cheap to costly and use a
// connection of their own, so the program's connection is not touched.
QString CheckEmbeddedBackupFile(const QString& backupFile) {
    if (backupFile.trimmed().isEmpty()) return NoBackupFile;
    const QFileInfo info(backupFile);
    if (!info.exists() || !info.isFile())
        return QStringLiteral("备份文件不存在：%1").arg(QDir::toNativeSeparators(backupFile));
    const QString notOurs = QStringLiteral("所选文件不是本系统的备份文件。");
    const QString damaged = QStringLiteral("所选备份文件已损坏。");
    QFile header(backupFile);
    if (!header.open(QIODevice::ReadOnly)) return notOurs;
    // The signature is 15 characters and a closing zero byte; the explicit length 16 keeps that
    // zero in the comparison. Testing it first matters because SQLite would open an empty file as
    // an empty database.
    const bool sqliteFile = header.read(16) == QByteArray("SQLite format 3", 16);
    header.close();
    if (!sqliteFile) return notOurs;
    Connection probe;
    if (!probe.ConnectSqlite(info.absoluteFilePath())) return damaged;
    Recordset rs(probe);
    // A sound database answers with the single row "ok"; otherwise the rows describe the damage.
    if (!rs.OpenQuery(QStringLiteral("PRAGMA integrity_check")) || rs.ReadText(0) != u"ok") return damaged;
    rs.CloseRecordset();
    // Without the account tables the file counts as foreign. With them, any other missing table
    // makes it an incomplete backup, and the message names what is missing.
    if (!HoldsTables(probe, AccountTableNames())) return notOurs;
    const QStringList missing = MissingTables(probe);
    if (missing.isEmpty()) return {};
    return QStringLiteral("所选备份文件不完整，缺少数据表：%1。请选择一份完整的备份文件。")
        .arg(missing.join(QStringLiteral("、")));
}

// Lets a caller refuse a choice before starting the restore; RestoreEmbedded repeats the file
// check when it runs.
QString CheckRestoreChoice(Connection& connection, const QString& backupFile) {
    if (backupFile.trimmed().isEmpty()) return NoBackupFile;
    if (!connection.Dialect().IsSqlite()) return {};  // the file lies on the server's machine
    const QString refusal = CheckEmbeddedBackupFile(backupFile);
    return refusal.isEmpty() ? QString() : RestoreFailed + u'\n' + refusal;
}

AdminOutcome RestoreDatabase(Connection& connection, const QString& backupFile, const QDateTime& moment,
                             const ConnectStep& reconnect) {
    if (backupFile.trimmed().isEmpty()) return {false, {NoBackupFile}};
    if (connection.Dialect().IsSqlite()) return RestoreEmbedded(connection, backupFile, moment, reconnect);

    const app::State& s = app::state();
    ServerRestoreSteps steps;
    // The session must leave corvandb, because a database cannot be restored while connections are
    // using it.
    steps.connectMaster = [&] {
        connection.Disconnect();
        return connection.ConnectServer(s.DatabaseServer, QStringLiteral("master"), s.DatabaseUser,
                                        s.DatabasePassword);
    };
    steps.execute = [&](const QString& sql, const QVariantList& values) {
        return connection.ExecuteStatement(sql, values);
    };
    // The steps capture local variables by reference, so they may be used only while this function
    // runs, as RunServerRestore does.
    steps.reconnectMain = [&] { return Reconnect(connection, reconnect); };
    return RunServerRestore(backupFile, steps);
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

// Runs the server restore purely through the given steps, so the sequence does not depend on a
// real connection. Each early return passes through finish, which adds a message if the reconnect
// fails.
AdminOutcome RunServerRestore(const QString& backupFile, const ServerRestoreSteps& steps) {
    AdminOutcome outcome;
    // Whatever happens after the first step, the program ends up connected to corvandb again.
    auto finish = [&](AdminOutcome result) {
        if (!steps.reconnectMain()) result.messages.append(ReconnectFailed);
        return result;
    };
    if (!steps.connectMaster()) return finish({false, {MasterConnectFailed}});
    if (!steps.execute(QStringLiteral("use master"), {}).ok) return finish({false, {UseMasterFailed}});
    // ROLLBACK IMMEDIATE ends the other sessions and undoes their open transactions instead of
    // waiting for them.
    if (!steps.execute(QStringLiteral("ALTER DATABASE corvandb SET OFFLINE WITH ROLLBACK IMMEDIATE"), {})
             .ok) {
        // It may have gone offline all the same; bring it back before leaving.
        steps.execute(QStringLiteral("ALTER DATABASE corvandb SET ONLINE"), {});
        return finish({false, {OfflineFailed}});
    }
    // FILE = 1 takes the first backup set in the file, and REPLACE allows overwriting the existing
    // database.
    const bool restored = steps
                              .execute(QStringLiteral("DECLARE @file nvarchar(4000) = ?; "
                                                      "RESTORE DATABASE corvandb FROM DISK = @file "
                                                      "WITH FILE = 1, NOUNLOAD, REPLACE, STATS = 10"),
                                       {backupFile})
                              .ok;
    outcome.messages.append(restored ? RestoreDone : RestoreFailed);
    // Tried after a failed restore too, so that the database does not stay offline. The messages
    // can then report both failures, in the order they happened.
    const bool online = steps.execute(QStringLiteral("ALTER DATABASE corvandb SET ONLINE"), {}).ok;
    if (!online) outcome.messages.append(OnlineFailed);
    outcome.ok = restored && online;
    outcome = finish(outcome);
    // The finish step only appends its message, so a failed reconnect has to be turned into a
    // failed outcome here.
    if (outcome.messages.contains(ReconnectFailed)) outcome.ok = false;
    return outcome;
}
