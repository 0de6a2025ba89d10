#pragma once

// Emptying chosen tables so a school can start afresh. 管理员表 is never offered nor emptied, so the
// administrator can always log in.

#include <QString>
#include <QStringList>

class Connection;

// The tables that may be emptied, as the catalogue lists them (the dialect's user-table query);
// ok false when the catalogue could not be read.
QStringList InitialisableTables(Connection& connection, bool* ok = nullptr);

// True when the connection is on a database of ours (its user tables are there).
bool IsOurDatabase(Connection& connection);

struct InitialisationResult {
    bool ok = false;
    QString message;      // the message to show
    QString failedTable;  // the table whose emptying failed, if any
};

// Empties every ticked table in one transaction: all of them or none. Only names the catalogue lists
// are accepted.
InitialisationResult InitialiseTables(Connection& connection, const QStringList& tickedTables);

namespace inittexts {
inline const QString NoneTicked = QStringLiteral("请选择要初始化的数据表！");
inline const QString Confirm =
    QStringLiteral("初始化后数据库中原有的信息将被全部清除，现在确定要初始化所选的全部数据表么？");
inline const QString Done = QStringLiteral("初始化操作完成！");
inline const QString NotOurDatabase = QStringLiteral("当前连接的不是本系统的数据库，不能执行初始化操作！");
}  // namespace inittexts
