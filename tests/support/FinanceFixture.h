/*
 * Fills a database with fixed rows through SeedSchool and reads derived values back as plain
 * numbers or text for comparison. The ledger rows are inserted directly, and the balances and plan
 * hours are computed from them as the last step. Tests can take a Snapshot before and after a
 * command to see whether any of the covered rows changed.
 */
#pragma once

// A small school for the financial data tests: two institutions, three students (one with a name full of
// LIKE wildcards and an apostrophe), a teacher, two plans in two semesters, and rows of all four ledgers
// around the day 2024-03-05, with balances and plan hours derived from them.

#include <QDate>
#include <QDateTime>
#include <QtTest>

#include "Database.h"
#include "PlanHours.h"
#include "StudentLedger.h"
#include "TestHelpers.h"

namespace finance_fixture {

inline const QString kZhang = QStringLiteral("2024030001");  // 张三, 总校一部
inline const QString kLi = QStringLiteral("2024030002");     // 李四, 总校二部
inline const QString kOdd = QStringLiteral("2024030003");    // 50%_[x]'s, 总校一部
// Put unescaped into a LIKE pattern, the percent sign would match far more than this name, and the
// apostrophe would end a quoted literal. SeedSchool therefore binds the name as a parameter.
inline const QString kOddName = QStringLiteral("50%_[x]'s");
inline const QString kPlan1 = QStringLiteral("P202401001");  // semester 2024春
inline const QString kPlan2 = QStringLiteral("P202401002");  // semester 2024秋

// The month is fixed to March 2024, so the day alone places a row before, on or after the 5th.
inline QDateTime At(int day, int h, int m, int s) { return QDateTime(QDate(2024, 3, day), QTime(h, m, s)); }

// Each step runs only if those before it succeeded, and the result is false after the first
// failure. The function opens no transaction of its own, so a caller should not go on with the
// data after false.
inline bool SeedSchool(Connection& c) {
    // The tree code repeats the parent's code as a prefix: '1.2' and '1.3' lie under '1'. Students
    // and teachers name their institution by the joined names, such as 总校一部.
    bool ok = Run(c, QStringLiteral("insert into 管理机构信息表 (本ID, 父ID, 机构名称, TreeCode) values "
                                    "(1, 0, '总校', '1'), (2, 1, '一部', '1.2'), (3, 1, '二部', '1.3')"));
    ok = ok &&
         Run(c, QStringLiteral("insert into 学期信息表 values ('XQ001', '2024春'), ('XQ002', '2024秋')"));
    ok = ok && Run(c, QStringLiteral("insert into 课程信息表 values ('KC001', '数学'), ('KC002', '英语')"));
    ok = ok && Run(c, QStringLiteral("insert into 授课类型选项表 values ('LX01', '一对一')"));
    ok = ok && Run(c, QStringLiteral("insert into 时间段信息表 values ('SD001', '上午', '8:00', '11:30')"));
    ok = ok && Run(c,
                   QStringLiteral("insert into 学生信息表 (学生编号, 姓名, 身份证号, 所属机构) values "
                                  "(?, '张三', '110101201001011234', '总校一部'), "
                                  "(?, '李四', '110101201102022345', '总校二部'), (?, ?, '', '总校一部')"),
                   {kZhang, kLi, kOdd, kOddName});
    ok = ok && Run(c, QStringLiteral("insert into 教师信息表 (教师编号, 姓名, 身份证号, 所属机构) values "
                                     "('J202401001', '王老师', '110101198001011111', '总校一部'), "
                                     "('J202401002', '赵老师', '110101198002022222', '总校二部')"));
    // Remaining hours start equal to the total and the state as 待执行. Both are starting values that
    // the refresh at the end works out again.
    ok = ok &&
         Run(c,
             QStringLiteral("insert into 排课计划表 (排课号, 所属学期, 授课教师, 课程, 授课类型, 总课时数, "
                            "剩余时数, 课时学费, 课时酬金, 状态) values "
                            "(?, 'XQ001', 'J202401001', 'KC001', 'LX01', 10, 10, 30, 100, '待执行'), "
                            "(?, 'XQ002', 'J202401002', 'KC002', 'LX01', 4, 4, 40, 80, '待执行')"),
             {kPlan1, kPlan2});
    const QString topUp = QStringLiteral(
        "insert into 充值记录表 (充值流水号, 充值人, 充值时间, 充值金额, 充值事由, 经手人) values (?, ?, ?, "
        "?, ?, ?)");
    // The times sit on the edges of the day: 23:59:59 and 0:00:00 on the 5th both belong to it,
    // and 0:00:00 on the 6th does not. A filter for the 5th must find 100 + 50 = 150, and one that
    // includes the next midnight would wrongly add 200.
    ok = ok && Run(c, topUp, {"C202403050001", kZhang, At(5, 23, 59, 59), 100.0, "学费", "甲会计"});
    ok = ok && Run(c, topUp, {"C202403050002", kOdd, At(5, 0, 0, 0), 50.0, "学费", "乙会计"});
    ok = ok && Run(c, topUp, {"C202403060001", kLi, At(6, 0, 0, 0), 200.0, "续费", "甲会计"});
    const QString charge = QStringLiteral(
        "insert into 消费记录表 (消费记录号, 消费人, 消费课程, 消费课时, 课时单价, 上课日期, 上课时段, "
        "消费时间, "
        "消费金额, 消费事由, 经手人) values (?, ?, ?, ?, ?, ?, 'SD001', ?, ?, '听课消费', ?)");
    // The amount is hours times unit price, 2 × 30 = 60, and must be kept in step by hand when
    // either is changed.
    ok = ok &&
         Run(c, charge,
             {"X202403050001", kZhang, kPlan1, 2, 30.0, QDate(2024, 3, 5), At(5, 9, 0, 0), 60.0, "甲会计"});
    ok =
        ok && Run(c, charge,
                  {"X202403060001", kLi, kPlan2, 1, 40.0, QDate(2024, 3, 6), At(6, 9, 0, 0), 40.0, "乙会计"});
    const QString record = QStringLiteral(
        "insert into 教师教学记录表 (教学记录号, 授课教师, 教学课程, 教学时数, 授课日期, 教学时段, 经手人) "
        "values (?, ?, ?, ?, ?, 'SD001', ?)");
    ok = ok && Run(c, record, {"J202403050001", "J202401001", kPlan1, 2, At(5, 23, 59, 59), "甲会计"});
    ok = ok && Run(c, record, {"J202403060001", "J202401001", kPlan1, 2, At(6, 0, 0, 0), "甲会计"});
    // This record names a plan that is not in the plan table, so a query that joins plans strictly
    // would drop it.
    ok = ok && Run(c, record, {"J202403070001", "J202401002", "P202312999", 1, At(7, 10, 0, 0), "乙会计"});
    const QString purchase = QStringLiteral(
        "insert into 学生非课程消费记录表 (消费记录号, 消费学期, 消费时间, 消费人, 消费商品, 消费数量, "
        "商品单价, "
        "商品总价, 优惠金额, 消费金额, 消费事由, 经手人) values (?, ?, ?, ?, '教材', 1, ?, ?, 0, ?, '', "
        "'甲会计')");
    // Quantity is 1 and discount 0, so the same figure serves as unit price, total price and
    // amount paid.
    ok = ok && Run(c, purchase, {"F202403050001", "XQ001", QDate(2024, 3, 5), kZhang, 20.0, 20.0, 20.0});
    ok = ok && Run(c, purchase, {"F202403060001", "XQ002", QDate(2024, 3, 6), kOdd, 15.0, 15.0, 15.0});
    // Must follow all ledger inserts, since these calls derive their results from the rows present
    // at that moment.
    ok = ok && RecomputeAllStudentBalances(c);
    ok = ok && RefreshPlanHoursAndState(c, kPlan1) && RefreshPlanHoursAndState(c, kPlan2);
    return ok;
}

inline double Balance(Connection& c, const QString& student) {
    return Value(c, QStringLiteral("select 充值余额 from 学生信息表 where 学生编号=?"), {student}).toDouble();
}

// Joins remaining hours and state with a bar, for example "6|待执行" for 6 hours, so one comparison
// covers both. A query that cannot be opened gives an empty string.
inline QString PlanHours(Connection& c, const QString& plan) {
    Recordset rs(c);
    if (!rs.OpenQuery(QStringLiteral("select 剩余时数, 状态 from 排课计划表 where 排课号=?"), {plan}))
        return {};
    return QString::number(rs.ReadReal(0)) + u'|' + rs.ReadText(1);
}

// Every row of the four tables a delete may touch, with the balances and plan hours, as text.
inline QString Snapshot(Connection& c) {
    QString text;
    // The fixed sort orders make two snapshots of the same data identical. The table 财务明细表 is not
    // among the queries, so changes there do not show.
    for (const char* sql :
         {"select * from 充值记录表 order by 充值ID", "select * from 消费记录表 order by 消费ID",
          "select * from 学生非课程消费记录表 order by ID",
          "select * from 教师教学记录表 order by 教学记录ID",
          "select 学生编号, 充值余额 from 学生信息表 order by 学生编号",
          "select 排课号, 剩余时数, 状态 from 排课计划表 order by 排课号"}) {
        Recordset rs(c);
        if (!rs.OpenQuery(QString::fromUtf8(sql))) return QStringLiteral("unreadable");
        for (; !rs.AtEnd(); rs.MoveNext()) {
            for (int f = 0; f < rs.FieldCount(); ++f) text += rs.ReadValue(f).toString() + u'|';
            text += u'\n';
        }
    }
    return text;
}

}  // namespace finance_fixture
