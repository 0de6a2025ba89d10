#pragma once

// Backup and restore of the database corvandb.
// Embedded database: the backup is a consistent copy written by SQLite (VACUUM INTO); the restore
// checks the chosen file against the creation script, and then, with every other connection locked out,
// copies the live database page by page into a kept copy beside it and the backup into the live
// database (the engine's backup API: the file is never replaced beneath other connections). It is
// refused while another program holds the database. SQL Server: the server writes and reads the backup file,
// so paths are paths of the server's machine.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

#include "Database.h"

// Opens a connection to the program's database again after a restore (the start-up's ConnectDatabase).
using ConnectStep = std::function<bool(Connection&)>;

// What a backup or restore ends with: the messages to show, in order.
struct AdminOutcome {
    bool ok = false;
    QStringList messages;
};

// The folder proposed for backups: the user's documents folder (his home folder when he has none),
// without a trailing separator.
QString DefaultBackupFolder();
// The folder of the last successful backup, kept in the settings file (section 数据备份, key 备份目录);
// false when it cannot be written.
bool RememberBackupFolder(const QString& folder);
// Where the restore's file chooser opens: the folder of the last backup while it exists, otherwise
// DefaultBackupFolder().
QString RestoreChooserFolder();

// The moment as it goes into file names: yyyyMMddHHmmss.
QString FileMomentText(const QDateTime& moment);
// "corvandb" + moment + ".bak".
QString BackupFileName(const QDateTime& moment);

// Writes a full backup into folder. Nothing is overwritten; a missing or unwritable folder is refused.
// The success message names the file written on its second line.
AdminOutcome BackupDatabase(Connection& connection, const QString& folder, const QDateTime& moment);

// "" when backupFile may be restored on this connection; otherwise the message to show. On the embedded
// database the file must be a sound SQLite database holding our tables.
QString CheckRestoreChoice(Connection& connection, const QString& backupFile);
// Why an embedded backup file cannot be restored; "" when it can.
QString CheckEmbeddedBackupFile(const QString& backupFile);

// Replaces the database by the backup. Embedded: in place on the open connection; on any failure the
// database keeps (or gets back) exactly its old content. SQL Server: reconnects connection through
// reconnect afterwards (empty: the start-up's ConnectDatabase).
AdminOutcome RestoreDatabase(Connection& connection, const QString& backupFile, const QDateTime& moment,
                             const ConnectStep& reconnect = {});

// SQL Server: the statement that writes the backup, the file path bound as one value.
struct ServerStatement {
    QString sql;
    QVariantList values;
};
ServerStatement ServerBackupStatement(const QString& folder, const QDateTime& moment);

// The SQL Server restore as a sequence of steps over the main connection.
struct ServerRestoreSteps {
    std::function<bool()> connectMaster;  // disconnect, then connect to the database "master"
    std::function<StatementResult(const QString&, const QVariantList&)> execute;
    std::function<bool()> reconnectMain;  // disconnect, then connect to corvandb again
    // After a restore: how the restored database falls short of the program's tables and columns ("" when
    // it does not). May be empty.
    std::function<QString()> checkRestored;
};
AdminOutcome RunServerRestore(const QString& backupFile, const ServerRestoreSteps& steps);

// Seconds since the server last restored corvandb (nullopt when it never did or cannot be asked).
using LastRestoreProbe = std::function<std::optional<qint64>()>;
// On SQL Server, for a write that failed because the connection was cut: when the server restored
// corvandb after the connection was opened (connectedAt), the text that says the database was replaced
// and the program must be restarted; "" otherwise.
QString ReplacedDatabaseExplanation(bool server, const QString& error, const QDateTime& connectedAt,
                                    const QDateTime& now, const LastRestoreProbe& secondsSinceLastRestore);
// Makes failed writes explain themselves that way, asking the server's restore history over a
// connection of its own with the stored server values; the shared failure messages of every window
// ("数据保存失败！", "删除失败！") name the cause of the main connection's last failed statement too.
void InstallReplacedDatabaseExplainer();

namespace backuptexts {
inline const QString BackupDone = QStringLiteral("数据备份成功！");
inline const QString BackupFailed = QStringLiteral("数据备份失败！");
inline const QString RestoreDone = QStringLiteral("数据还原恢复成功！");
inline const QString RestoreFailed = QStringLiteral("数据还原恢复失败！");
inline const QString NoBackupFile = QStringLiteral("请选择要恢复的备份文件！");
inline const QString ConfirmRestore = QStringLiteral(
    "还原恢复将用备份文件中的数据替换当前数据库中的全部数据（当前数据库先另存一份副本），现在确定要还原恢复么"
    "？");
inline const QString MasterConnectFailed = QStringLiteral("数据库连接失败，无法继续执行还原恢复操作！");
inline const QString UseMasterFailed = QStringLiteral("切换数据库失败！");
inline const QString OfflineFailed = QStringLiteral("数据库离线操作失败！");
inline const QString OnlineFailed = QStringLiteral("数据库重新上线操作失败！");
inline const QString RestoreUnchecked =
    QStringLiteral("数据还原已执行，但无法连接还原后的数据库，没有检查其中的数据表。");
inline const QString RestoredShapeWrong = QStringLiteral("还原后的数据库与本系统的数据库结构不符：%1。");
inline const QString DatabaseReplaced =
    QStringLiteral("数据库已被还原替换，本程序与数据库的连接已失效，数据没有保存。请重新启动程序！");
inline const QString ReconnectFailed = QStringLiteral("无法重新连接数据库，请重新启动程序！");
}  // namespace backuptexts
