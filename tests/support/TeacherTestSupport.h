/*
 * Seeds teachers, plans and teaching records through Run and reads plans and grids back as short
 * texts that a test compares in one step. The rows are tied only by the numbers passed in: a plan
 * names its teacher, a record names its teacher and its plan. Nothing is recomputed here, so the
 * caller picks remaining hours that fit the records it adds.
 */
#pragma once

// Rows the teacher tests start from: teachers, plans and their teaching records.

#include <QtTest>

#include "Database.h"
#include "ListGrid.h"
#include "StudentTestSupport.h"

// The default deleted value is an invalid QVariant, which is bound as NULL and stands for a
// teacher not marked deleted.
inline void AddTeacher(Connection& db, const QString& number, const QString& name,
                       const QVariant& deleted = {}, const QString& customNumber = {},
                       const QString& idNumber = {}, const QString& institution = {},
                       const QString& category = {}, const QString& birth = QStringLiteral("1899-12-30")) {
    Run(db,
        "insert into 教师信息表 (教师编号, 姓名, 删除状态, 自定编号, 身份证号, 所属机构, 类别, 出生日期) "
        "values (?, ?, ?, ?, ?, ?, ?, ?)",
        {number, name, deleted, customNumber, idNumber, institution, category,
         QDate::fromString(birth, Qt::ISODate)});
}

inline void AddPlan(Connection& db, const QString& plan, const QString& teacher, double total,
                    double remaining, const QString& state = QStringLiteral("执行中"),
                    const QString& course = {}) {
    Run(db,
        "insert into 排课计划表 (排课号, 授课教师, 总课时数, 剩余时数, 状态, 课程) values (?, ?, ?, ?, ?, ?)",
        {plan, teacher, total, remaining, state, course});
}

inline void AddRecord(Connection& db, const QString& record, const QString& teacher, const QString& plan,
                      double hours) {
    Run(db,
        "insert into 教师教学记录表 (教学记录号, 授课教师, 教学课程, 教学时数, 授课日期) values (?, ?, ?, ?, "
        "'2024-03-10')",
        {record, teacher, plan, hours});
}

// 剩余时数 and 状态 of a plan: "8 执行中".
inline QString PlanHoursAndState(Connection& db, const QString& plan) {
    Recordset rs(db);
    if (!rs.OpenQuery("select 剩余时数, 状态 from 排课计划表 where 排课号 = ?", {plan}) ||
        rs.RecordCount() == 0)
        return QStringLiteral("gone");
    // The default number format drops trailing zeros: 8.0 reads as "8", 4.5 as "4.5".
    return QString::number(rs.ReadReal(0)) + " " + rs.ReadText(1);
}

// The texts of one grid column over the data rows (the totals row "合计" left out).
inline QStringList GridColumn(const ListGrid& grid, int column) {
    QStringList texts;
    // Row 0 holds the headers, so a grid without data gives an empty list.
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.CellText(row, 0) == QStringLiteral("合计") ||
            grid.CellText(row, 1) == QStringLiteral("合计"))
            continue;
        texts.append(grid.CellText(row, column));
    }
    return texts;
}
