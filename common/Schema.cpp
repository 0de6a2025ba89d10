#include "Schema.h"

#include <QFile>

#include "Database.h"
#include "Paths.h"

const QStringList& OurTableNames() {
    static const QStringList names = {
        "管理员表",       "用户权限信息表",       "使用单位",         "学生类别表", "教师类别表",
        "学期信息表",     "时间段信息表",         "课程信息表",       "课室信息表", "授课类型选项表",
        "管理机构信息表", "教学班信息表",         "学生与班级关系表", "学生信息表", "充值记录表",
        "财务明细表",     "学生非课程消费记录表", "消费记录表",       "教师信息表", "排课计划表",
        "每周课程安排表", "教师教学记录表"};
    return names;
}

const QStringList& AccountTableNames() {
    static const QStringList names = {"管理员表", "用户权限信息表"};
    return names;
}

bool HoldsTables(Connection& connection, const QStringList& tables) {
    return MissingTables(connection, tables).isEmpty();
}

QStringList MissingTables(Connection& connection, const QStringList& tables) {
    QStringList missing;
    Recordset rs(connection);
    for (const QString& table : tables) {
        const QString probe = QStringLiteral("select count(*) from %1 where 1 = 0")
                                  .arg(connection.Dialect().QuoteIdentifier(table));
        if (!rs.OpenQuery(probe)) missing.append(table);
        rs.CloseRecordset();
    }
    return missing;
}

QString IncompleteDatabaseMessage(const QStringList& missing) {
    return QStringLiteral(
               "数据库corvandb不完整，缺少数据表：%1。请检查数据库创建日志，或恢复一份完整的备份！")
        .arg(missing.join(QStringLiteral("、")));
}

QStringList PlainIndexStatements(const QString& script, DatabaseKind kind) {
    QStringList statements;
    QString text = script;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (kind == DatabaseKind::Sqlite) {
        // Statements end with ";" at a line end; a unique index may not hold on old data and is left out.
        for (const QString& statement : text.split(QStringLiteral(";\n"))) {
            const QString trimmed = statement.trimmed();
            if (trimmed.startsWith(QStringLiteral("CREATE INDEX IF NOT EXISTS "), Qt::CaseInsensitive))
                statements.append(trimmed);
            else if (trimmed.contains(QStringLiteral("\nCREATE INDEX IF NOT EXISTS ")))
                statements.append(
                    trimmed.mid(trimmed.indexOf(QStringLiteral("\nCREATE INDEX IF NOT EXISTS ")) + 1));
        }
        return statements;
    }
    // The server script's pieces lie between lines "GO"; each index piece carries its own guard.
    QStringList piece;
    auto flush = [&] {
        const QString joined = piece.join(u'\n').trimmed();
        if (joined.contains(QStringLiteral("\nCREATE INDEX ")) && joined.startsWith(QStringLiteral("IF ")))
            statements.append(joined);
        piece.clear();
    };
    for (const QString& line : text.split(u'\n')) {
        if (line.trimmed().compare(QStringLiteral("GO"), Qt::CaseInsensitive) == 0)
            flush();
        else if (!line.trimmed().startsWith(QStringLiteral("--")))
            piece.append(line);
    }
    flush();
    return statements;
}

int AddMissingIndexes(Connection& connection, const QString& script) {
    if (!connection.IsOpen()) return -1;
    const bool sqlite = connection.Dialect().IsSqlite();
    auto indexCount = [&connection, sqlite]() -> qint64 {
        Recordset rs(connection);
        const QString sql = sqlite ? QStringLiteral("select count(*) from sqlite_master where type = 'index'")
                                   : QStringLiteral("select count(*) from sys.indexes");
        return rs.OpenQuery(sql) ? rs.ReadLong(0) : -1;
    };
    const qint64 before = indexCount();
    bool ok = true;
    for (const QString& statement : PlainIndexStatements(script, connection.Dialect().Kind()))
        ok = connection.ExecuteStatement(statement).ok && ok;
    const qint64 after = indexCount();
    const int added = before >= 0 && after > before ? int(after - before) : 0;
    // The planner weighs the new indexes by the statistics.
    if (added > 0) RefreshPlannerStatistics(connection);
    return ok ? added : -1;
}

bool RefreshPlannerStatistics(Connection& connection) {
    if (!connection.IsOpen()) return false;
    // SQL Server keeps its statistics itself.
    if (!connection.Dialect().IsSqlite()) return true;
    return connection.ExecuteStatement(QStringLiteral("ANALYZE")).ok;
}

int AddMissingIndexesFromScript(Connection& connection) {
    if (!connection.IsOpen()) return -1;
    QFile file(connection.Dialect().IsSqlite() ? SqliteScriptPath() : ServerScriptPath());
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return AddMissingIndexes(connection, QString::fromUtf8(file.readAll()));
}
