/*
 * Empties chosen tables in one transaction and keeps the students' balances in line with what is
 * left. InitialiseTables first makes sure that something is ticked, that the database is the
 * expected one and that InitialisableTables lists each name; nothing is written until all of this
 * holds. If a ledger table is among those emptied, the balances are recomputed before the commit.
 */
#include "SystemInitialisation.h"

#include <algorithm>

#include "Database.h"
#include "Schema.h"
#include "StudentLedger.h"

namespace {
// The engine's own tables; the catalogue query leaves them out already.
bool IsEngineTable(const QString& name) { return name.startsWith(QStringLiteral("sqlite_")); }

// The ledgers the students' balances are derived from.
bool IsLedgerTable(const QString& name) {
    return name == u"充值记录表" || name == u"消费记录表" || name == u"学生非课程消费记录表";
}
}  // namespace

// After a failed query the list is empty and ok is false, which lets a caller tell an unreadable
// catalogue from a database with nothing to empty.
QStringList InitialisableTables(Connection& connection, bool* ok) {
    QStringList tables;
    Recordset rs(connection);
    const bool opened = rs.OpenQuery(connection.Dialect().UserTablesQuery());
    if (ok) *ok = opened;
    for (; opened && !rs.AtEnd(); rs.MoveNext()) {
        const QString name = rs.ReadText(0);
        if (!name.isEmpty() && !IsEngineTable(name) && name != u"管理员表") tables.append(name);
    }
    return tables;
}

bool IsOurDatabase(Connection& connection) { return HoldsTables(connection, AccountTableNames()); }

InitialisationResult InitialiseTables(Connection& connection, const QStringList& tickedTables) {
    if (tickedTables.isEmpty()) return {false, inittexts::NoneTicked, {}};
    if (!IsOurDatabase(connection)) return {false, inittexts::NotOurDatabase, {}};
    bool listed = false;
    const QStringList known = InitialisableTables(connection, &listed);
    if (!listed) return {false, QStringLiteral("初始化失败：无法读取数据表目录，数据没有改变！"), {}};
    // One unlisted name refuses the whole call before any delete. 管理员表 is such a name, since
    // InitialisableTables leaves it out.
    for (const QString& table : tickedTables) {
        if (!known.contains(table))
            return {false,
                    QStringLiteral("初始化失败：数据库中没有可初始化的数据表 %1，数据没有改变！").arg(table),
                    table};
    }

    // The returns between here and Commit leave the deletes uncommitted, and their messages count
    // on the transaction undoing them.
    Transaction transaction(connection);
    if (!transaction.IsActive())
        return {false, QStringLiteral("初始化失败：无法开始事务，数据没有改变！"), {}};
    for (const QString& table : tickedTables) {
        // A table name cannot be bound as a parameter, so it goes into the text, quoted by the
        // dialect.
        const StatementResult emptied = connection.ExecuteStatement(
            QStringLiteral("delete from %1").arg(connection.Dialect().QuoteIdentifier(table)));
        if (!emptied.ok)
            return {false, QStringLiteral("初始化失败：数据表 %1 无法清空，所有数据已恢复原状！").arg(table),
                    table};
    }
    // Balances follow the emptied ledgers in the same transaction.
    if (std::any_of(tickedTables.begin(), tickedTables.end(), IsLedgerTable) &&
        !RecomputeAllStudentBalances(connection))
        return {false, QStringLiteral("初始化失败：学生充值余额无法重新结算，所有数据已恢复原状！"), {}};
    if (!transaction.Commit())
        return {false, QStringLiteral("初始化失败：无法提交更改，所有数据已恢复原状！"), {}};
    return {true, inittexts::Done, {}};
}
