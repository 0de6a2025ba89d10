/*
 * Lists the tables the program expects and probes a connected database for them one by one.
 * MissingTables does the probing, HoldsTables only asks whether its list came back empty, and
 * IncompleteDatabaseMessage turns such a list into the text for the user.
 */
#include "Schema.h"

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

bool HoldsTables(Connection& connection, const QStringList& tables) {
    return MissingTables(connection, tables).isEmpty();
}

QStringList MissingTables(Connection& connection, const QStringList& tables) {
    QStringList missing;
    Recordset rs(connection);
    for (const QString& table : tables) {
        // The condition 1 = 0 matches no row, so the probe needs no data from a big table yet
        // still fails when the table is absent.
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
