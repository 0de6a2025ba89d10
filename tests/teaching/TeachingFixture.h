/*
 * Fills a test database with a small school through inline helpers that report success as a bool.
 * SeedReference goes first, because the defaults in Plan name its semester XQ002, class
 * B2026050001, teacher J202605001 and course KC001, and AddPlan writes its type LX01. Lessons then
 * refer to a plan by number, and members to a student and a class. The helpers keep no state of
 * their own; what they share is the data behind the Connection passed in.
 */
#pragma once

// A small school the plan, sign-in and review tests share: reference data, owners of the same name,
// plans and their weekly lessons, students with their discounts.

#include <QString>
#include <QVariant>
#include <QWidget>
#include <QtTest>

#include "Database.h"
#include "TestHelpers.h"

namespace fixture {

// Two semesters; three slots; two rooms; two courses; one type; two teachers both named 赵老师 and a
// third; two classes both named 数学班.
inline bool SeedReference(Connection& db) {
    // The chain stops at the first insert that fails, so a false result can leave the earlier
    // tables filled.
    return Run(db,
               QStringLiteral("insert into 学期信息表 values ('XQ001', '2025秋'), ('XQ002', '2026春')")) &&
           Run(db, QStringLiteral("insert into 时间段信息表 (时段号, 时段名) values ('S01', '第一节'), "
                                  "('S02', '第二节'), ('S03', '第三节')")) &&
           Run(db, QStringLiteral("insert into 课室信息表 (课室编号, 课室名称) values ('R01', '101室'), "
                                  "('R02', '202室')")) &&
           Run(db, QStringLiteral("insert into 课程信息表 values ('KC001', '数学'), ('KC002', '英语')")) &&
           Run(db, QStringLiteral("insert into 授课类型选项表 values ('LX01', '小班')")) &&
           Run(db, QStringLiteral("insert into 教师信息表 (教师编号, 自定编号, 姓名, 身份证号) values "
                                  "('J202605001', 'T01', '赵老师', '110101198001010011'), "
                                  "('J202605002', 'T02', '赵老师', '110101198001010022'), "
                                  "('J202605003', 'T03', '孙老师', '110101198001010033')")) &&
           Run(db, QStringLiteral("insert into 教学班信息表 (班号, 班名) values ('B2026050001', '数学班'), "
                                  "('B2026050002', '数学班'), ('B2026050003', '英语班')"));
}

struct Plan {
    QString number;
    QString semester = QStringLiteral("XQ002");
    QString teachingClass = QStringLiteral("B2026050001");
    QString teacher = QStringLiteral("J202605001");
    QString course = QStringLiteral("KC001");
    // Independent of remaining: a plan with 8 of 20 hours taught needs remaining set to 12 as
    // well, and a changed total does not carry over.
    double total = 20;
    double remaining = 20;
    // A QVariant, so that a test can also store a plan without a fee.
    QVariant fee = 100.0;
    QString state = QStringLiteral("待执行");
    QVariant review;
};

inline bool AddPlan(Connection& db, const Plan& plan) {
    // The values bind by position, so the ten entries of the list must keep the order of the ten
    // question marks. Type LX01, the pay of 50 and both dates are fixed in the statement.
    return Run(
        db,
        QStringLiteral("insert into 排课计划表 (排课号, 所属学期, 授课对象, 授课教师, 课程, 授课类型, "
                       "总课时数, 剩余时数, 课时学费, 课时酬金, 状态, 复核情况, 开始日期, 结束日期) "
                       "values (?, ?, ?, ?, ?, 'LX01', ?, ?, ?, 50, ?, ?, '2026-03-01', '2026-07-01')"),
        {plan.number, plan.semester, plan.teachingClass, plan.teacher, plan.course, plan.total,
         plan.remaining, plan.fee, plan.state, plan.review});
}

inline bool AddLesson(Connection& db, const QString& number, const QString& plan, const QString& weekday,
                      const QString& slot, const QString& room = QStringLiteral("R01")) {
    return Run(db,
               QStringLiteral("insert into 每周课程安排表 (周计划号, 对应排课号, 周几, 教学时段, 所在教室) "
                              "values (?, ?, ?, ?, ?)"),
               {number, plan, weekday, slot, room});
}

inline bool AddStudent(Connection& db, const QString& number, const QString& name, const QString& own,
                       const QString& identity, const QVariant& discountKind = {},
                       const QVariant& discount = {}, const QVariant& deleted = {}) {
    // The last three parameters default to an empty QVariant, which gives a student with no
    // discount and no deletion mark.
    return Run(db,
               QStringLiteral("insert into 学生信息表 (学生编号, 姓名, 自定编号, 身份证号, 优惠方式, 优惠值, "
                              "删除状态) values (?, ?, ?, ?, ?, ?, ?)"),
               {number, name, own, identity, discountKind, discount, deleted});
}

inline bool AddMember(Connection& db, const QString& semester, const QString& student,
                      const QString& teachingClass) {
    // Membership is stored per semester, so a student who stays in a class needs one row for each.
    return Run(db, QStringLiteral("insert into 学生与班级关系表 (所属学期, 学生号, 教学班) values (?, ?, ?)"),
               {semester, student, teachingClass});
}

}  // namespace fixture
