/*
 * Compares what a connected database holds with what the creation script makes, and adds plain
 * indexes it lacks. Single tables and key indexes are probed by query. For a full comparison, a
 * shape is read from the database through the dialect's queries and another from a scratch
 * database that ran the script, and the two are then set against each other as text. The index
 * part cuts the guarded statements out of the script, runs them all and measures the outcome by
 * counting indexes before and after.
 */
#include "Schema.h"

#include <QDir>
#include <QFile>

#include "Database.h"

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

// An empty list of tables gives true.
bool HoldsTables(Connection& connection, const QStringList& tables) {
    return MissingTables(connection, tables).isEmpty();
}

QStringList MissingTables(Connection& connection, const QStringList& tables) {
    QStringList missing;
    Recordset rs(connection);
    for (const QString& table : tables) {
        // The condition matches no row, so the engine has to resolve the table name but has
        // nothing to count. Whether the query opens is the whole answer; its value is not read.
        const QString probe = QStringLiteral("select count(*) from %1 where 1 = 0")
                                  .arg(connection.Dialect().QuoteIdentifier(table));
        if (!rs.OpenQuery(probe)) missing.append(table);
        rs.CloseRecordset();
    }
    return missing;
}

QStringList MissingKeyIndexes(Connection& connection) {
    static const QList<QPair<QString, QString>> indexes = {
        {QStringLiteral("消费记录表"), QStringLiteral("UX_消费记录表_课程时段日期学生")},
        {QStringLiteral("学生与班级关系表"), QStringLiteral("UX_学生与班级关系表_学期学生班级")}};
    const QString probe = connection.Dialect().IndexExistsQuery();
    QStringList missing;
    for (const auto& [table, index] : indexes) {
        Recordset rs(connection);
        // A query that fails counts as a missing index, just like a count of 0.
        if (!rs.OpenQuery(probe, {table, index}) || rs.ReadInteger(0) == 0)
            missing.append(QStringLiteral("%1的唯一索引%2").arg(table, index));
    }
    return missing;
}

QString IncompleteDatabaseMessage(const QStringList& missing) {
    return QStringLiteral(
               "数据库corvandb不完整，缺少数据表：%1。请检查数据库创建日志，或恢复一份完整的备份！")
        .arg(missing.join(QStringLiteral("、")));
}

namespace {

// Adds to the map without clearing it. simplified() turns each run of blanks and line breaks into
// one blank, so "CREATE VIEW a\n  AS" and "CREATE VIEW a AS" compare equal; a difference in case
// still counts.
bool ReadNamedTexts(Connection& connection, const QString& sql, QMap<QString, QString>* into) {
    Recordset rs(connection);
    if (!rs.OpenQuery(sql)) return false;
    for (; !rs.AtEnd(); rs.MoveNext()) into->insert(rs.ReadText(0), rs.ReadText(1).simplified());
    return true;
}

// At most a few names, so that a message stays readable.
QString NameList(const QStringList& names) {
    // The number after the names is the total, not the rest: 8 names give the first six and then
    // "等8个".
    constexpr int kShown = 6;
    QString text = names.mid(0, kShown).join(QStringLiteral("、"));
    if (names.size() > kShown) text += QStringLiteral("等%1个").arg(names.size());
    return text;
}

}  // namespace

// The shape is emptied first, so nothing of an earlier read remains; after false it may be partly
// filled.
bool ReadSchemaShape(Connection& connection, SchemaShape* shape) {
    *shape = {};
    const SqlDialect::ShapeQueries queries = connection.Dialect().SchemaShapeQueries();
    Recordset rs(connection);
    if (!rs.OpenQuery(queries.columns)) return false;
    // One row per column: table name, then column name. The first row of a table creates its
    // entry, and its columns keep the order of the query.
    for (; !rs.AtEnd(); rs.MoveNext()) shape->tables[rs.ReadText(0)].append(rs.ReadText(1));
    rs.CloseRecordset();
    return ReadNamedTexts(connection, queries.triggers, &shape->triggers) &&
           ReadNamedTexts(connection, queries.views, &shape->views);
}

bool ScriptSchemaShape(const QString& scriptPath, SchemaShape* shape, QString* error) {
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取数据库创建脚本：%1").arg(QDir::toNativeSeparators(scriptPath));
        return false;
    }
    Connection scratch;
    if (!scratch.ConnectSqlite(QStringLiteral(":memory:"))) {
        *error = scratch.LastError();
        return false;
    }
    const StatementResult run = scratch.ExecuteScript(QString::fromUtf8(file.readAll()));
    // The shape is read only after the script ran without error, so the message comes from
    // whichever of the two steps failed.
    if (!run.ok || !ReadSchemaShape(scratch, shape)) {
        *error = run.ok ? scratch.LastError() : run.error;
        return false;
    }
    return true;
}

// Tables and columns that only actual has are not reported. Table names must match exactly, column
// names in any case.
QString SchemaMismatch(const SchemaShape& expected, const SchemaShape& actual) {
    QStringList parts;
    QStringList missingTables;
    for (auto it = expected.tables.cbegin(); it != expected.tables.cend(); ++it) {
        if (!actual.tables.contains(it.key())) missingTables.append(it.key());
    }
    if (!missingTables.isEmpty()) parts.append(QStringLiteral("缺少数据表：%1").arg(NameList(missingTables)));
    for (auto it = expected.tables.cbegin(); it != expected.tables.cend(); ++it) {
        const auto found = actual.tables.constFind(it.key());
        // A table that is absent was reported above; its columns are not listed again.
        if (found == actual.tables.cend()) continue;
        QStringList missingColumns;
        for (const QString& column : it.value())
            if (!found->contains(column, Qt::CaseInsensitive)) missingColumns.append(column);
        if (!missingColumns.isEmpty())
            parts.append(QStringLiteral("数据表%1缺少字段：%2").arg(it.key(), NameList(missingColumns)));
    }
    // A name that want lacks is looked up as "\n". No text read by ReadNamedTexts can equal that,
    // since simplified() leaves no line break, so an unknown name is reported even when its own
    // text is empty.
    auto extras = [&](const QMap<QString, QString>& want, const QMap<QString, QString>& have,
                      const QString& kind) {
        QStringList names;
        for (auto it = have.cbegin(); it != have.cend(); ++it)
            if (want.value(it.key(), QStringLiteral("\n")) != it.value()) names.append(it.key());
        if (!names.isEmpty()) parts.append(QStringLiteral("多出%1：%2").arg(kind, NameList(names)));
    };
    extras(expected.triggers, actual.triggers, QStringLiteral("触发器"));
    extras(expected.views, actual.views, QStringLiteral("视图"));
    return parts.join(QStringLiteral("；"));
}

QStringList PlainIndexStatements(const QString& script, DatabaseKind kind) {
    QStringList statements;
    QString text = script;
    // The splits and the searches for "\nCREATE INDEX" below rely on bare line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (kind == DatabaseKind::Sqlite) {
        // Statements end with ";" at a line end; a unique index may not hold on old data and is left out.
        for (const QString& statement : text.split(QStringLiteral(";\n"))) {
            const QString trimmed = statement.trimmed();
            // Comment lines above a statement stay in its piece, so the index may begin further
            // down. In "-- list\nCREATE INDEX IF NOT EXISTS a" the break is at 7 and the cut
            // starts at 8, at the word CREATE. "CREATE UNIQUE INDEX" matches neither test.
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
    // Keeps a piece only if it opens with its "IF " guard and has a line starting with "CREATE
    // INDEX ". The piece is cleared either way, so a rejected one does not run into the next.
    auto flush = [&] {
        const QString joined = piece.join(u'\n').trimmed();
        if (joined.contains(QStringLiteral("\nCREATE INDEX ")) && joined.startsWith(QStringLiteral("IF ")))
            statements.append(joined);
        piece.clear();
    };
    for (const QString& line : text.split(u'\n')) {
        // GO separates batches for the client tools and is no statement the server knows, so it
        // never enters a piece. Comment lines are dropped because one above the guard would keep
        // the piece from starting with "IF ".
        if (line.trimmed().compare(QStringLiteral("GO"), Qt::CaseInsensitive) == 0)
            flush();
        else if (!line.trimmed().startsWith(QStringLiteral("--")))
            piece.append(line);
    }
    // The last piece may have no GO after it; an empty one is rejected by the tests in flush.
    flush();
    return statements;
}

int AddMissingIndexes(Connection& connection, const QString& script) {
    if (!connection.IsOpen()) return -1;
    auto indexCount = [&connection]() -> qint64 {
        Recordset rs(connection);
        return rs.OpenQuery(connection.Dialect().IndexCountQuery()) ? rs.ReadLong(0) : -1;
    };
    // A guarded statement succeeds whether or not it makes an index, so only the counts tell: 12
    // before and 15 after means 3 added.
    const qint64 before = indexCount();
    bool ok = true;
    // The statement stands before "&& ok" so that it still runs after an earlier one failed.
    for (const QString& statement : PlainIndexStatements(script, connection.Dialect().Kind()))
        ok = connection.ExecuteStatement(statement).ok && ok;
    const qint64 after = indexCount();
    // If either count could not be read (-1), nothing is taken as added.
    const int added = before >= 0 && after > before ? int(after - before) : 0;
    // The planner weighs the new indexes by the statistics.
    if (added > 0) RefreshPlannerStatistics(connection);
    // One failed statement gives -1 even when others added indexes and the statistics were
    // refreshed.
    return ok ? added : -1;
}

bool RefreshPlannerStatistics(Connection& connection) {
    if (!connection.IsOpen()) return false;
    // SQL Server keeps its statistics itself.
    const QString statement = connection.Dialect().StatisticsStatement();
    // An empty statement means this kind of database needs none, which counts as success.
    return statement.isEmpty() || connection.ExecuteStatement(statement).ok;
}

// Also gives -1 when the connection is closed or the script cannot be read.
int AddMissingIndexesFromScript(Connection& connection) {
    if (!connection.IsOpen()) return -1;
    QFile file(connection.Dialect().CreationScriptPath());
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return AddMissingIndexes(connection, QString::fromUtf8(file.readAll()));
}
