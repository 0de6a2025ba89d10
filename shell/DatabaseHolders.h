#pragma once

// The embedded database file is held by one program at a time. Every program that opens it keeps a
// lock file in the folder "<database>.holders" for its life, named after its computer, user and process;
// a lock whose process has ended is stale and is cleared by the next look.

#include <QList>
#include <QString>

struct DatabaseHolder {
    QString host;
    QString user;
    qint64 pid = 0;
    // "计算机 PC1 上的用户 zhang（进程 1234）"
    QString Describe() const;
};

// Registers this program as a holder of databasePath until ReleaseEmbeddedDatabase or the program ends.
// A hold of another file is released first. False when the lock file cannot be written.
bool HoldEmbeddedDatabase(const QString& databasePath);
void ReleaseEmbeddedDatabase();
// The file this program holds ("" when none).
QString HeldEmbeddedDatabase();

// The live holders of databasePath other than this program; stale locks are removed on the way.
QList<DatabaseHolder> OtherDatabaseHolders(const QString& databasePath);
// "A、B" of the holders' descriptions.
QString DescribeHolders(const QList<DatabaseHolder>& holders);

// The question asked at start-up when another program holds the database: OK opens it anyway.
QString OpenAnywayQuestion(const QList<DatabaseHolder>& holders);
// Why a restore is refused while other programs hold the database.
QString HeldElsewhereMessage(const QList<DatabaseHolder>& holders);

// The lock file a holder with these names keeps (for tests that stand in for another program).
QString HolderLockPath(const QString& databasePath, const QString& host, const QString& user, qint64 pid);
