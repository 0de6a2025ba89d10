#include "DatabaseHolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QUrl>
#include <memory>

namespace {

struct Hold {
    QString database;
    std::unique_ptr<QLockFile> lock;
};

Hold& CurrentHold() {
    static Hold hold;
    return hold;
}

QString HoldersFolder(const QString& databasePath) {
    return QFileInfo(databasePath).absoluteFilePath() + QStringLiteral(".holders");
}

QString UserName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty()) name = qEnvironmentVariable("USERNAME");
    return name.isEmpty() ? QStringLiteral("?") : name;
}

// File names keep only letters and digits as they are; anything else is percent-encoded.
QString Encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, {}, "~-._"));
}
QString Decoded(const QString& text) { return QUrl::fromPercentEncoding(text.toLatin1()); }

// host~user~pid.lock
bool ParseLockName(const QString& name, DatabaseHolder* holder) {
    if (!name.endsWith(QStringLiteral(".lock"))) return false;
    const QStringList parts = name.chopped(5).split(u'~');
    if (parts.size() != 3) return false;
    bool ok = false;
    holder->host = Decoded(parts[0]);
    holder->user = Decoded(parts[1]);
    holder->pid = parts[2].toLongLong(&ok);
    return ok;
}

std::unique_ptr<QLockFile> MakeLock(const QString& path) {
    auto lock = std::make_unique<QLockFile>(path);
    // Only a holder whose process has ended is stale; age says nothing about a running program.
    lock->setStaleLockTime(0);
    return lock;
}

}  // namespace

QString DatabaseHolder::Describe() const {
    return QStringLiteral("计算机 %1 上的用户 %2（进程 %3）").arg(host, user).arg(pid);
}

QString HolderLockPath(const QString& databasePath, const QString& host, const QString& user, qint64 pid) {
    return QDir(HoldersFolder(databasePath))
        .filePath(QStringLiteral("%1~%2~%3.lock").arg(Encoded(host), Encoded(user)).arg(pid));
}

bool HoldEmbeddedDatabase(const QString& databasePath) {
    Hold& hold = CurrentHold();
    const QString database = QFileInfo(databasePath).absoluteFilePath();
    if (hold.lock && hold.database == database) return true;
    ReleaseEmbeddedDatabase();
    if (!QDir().mkpath(HoldersFolder(database))) return false;
    auto lock = MakeLock(HolderLockPath(database, QSysInfo::machineHostName(), UserName(),
                                        QCoreApplication::applicationPid()));
    if (!lock->tryLock(0)) return false;
    hold.database = database;
    hold.lock = std::move(lock);
    return true;
}

void ReleaseEmbeddedDatabase() {
    Hold& hold = CurrentHold();
    if (!hold.lock) return;
    hold.lock->unlock();
    hold.lock.reset();
    QDir().rmdir(HoldersFolder(hold.database));  // only when no other holder is left in it
    hold.database.clear();
}

QString HeldEmbeddedDatabase() { return CurrentHold().database; }

QList<DatabaseHolder> OtherDatabaseHolders(const QString& databasePath) {
    QList<DatabaseHolder> holders;
    const QDir folder(HoldersFolder(databasePath));
    const Hold& hold = CurrentHold();
    const QString own = hold.lock ? hold.lock->fileName() : QString();
    for (const QString& name : folder.entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden)) {
        const QString path = folder.filePath(name);
        if (QFileInfo(path).absoluteFilePath() == QFileInfo(own).absoluteFilePath()) continue;
        DatabaseHolder holder;
        if (!ParseLockName(name, &holder)) continue;
        auto probe = MakeLock(path);
        if (probe->tryLock(0)) {
            probe->unlock();  // it was stale: the probe took it over and removed it
            continue;
        }
        qint64 pid = 0;
        QString host, application;
        if (probe->getLockInfo(&pid, &host, &application)) {
            holder.pid = pid;
            if (!host.isEmpty()) holder.host = host;
        }
        holders.append(holder);
    }
    return holders;
}

QString DescribeHolders(const QList<DatabaseHolder>& holders) {
    QStringList texts;
    for (const DatabaseHolder& holder : holders) texts.append(holder.Describe());
    return texts.join(QStringLiteral("、"));
}

QString OpenAnywayQuestion(const QList<DatabaseHolder>& holders) {
    return QStringLiteral(
               "数据库已在另一个程序中打开：%"
               "1。\n两个程序同时使用同一个数据库文件，还原恢复等操作将无法进行。"
               "\n要仍然打开它么？")
        .arg(DescribeHolders(holders));
}

QString HeldElsewhereMessage(const QList<DatabaseHolder>& holders) {
    return QStringLiteral("数据库正在被其他程序使用：%1。请先关闭其他程序，再执行还原恢复。")
        .arg(DescribeHolders(holders));
}
