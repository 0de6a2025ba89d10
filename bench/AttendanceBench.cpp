// Attendance figures, run by hand: seeds its own school (1,000,000 lesson charges, 100,000 teaching
// records) into a temporary SQLite file, then times one scan from the key to the refreshed signed-in
// list, the plan window's owner switch and a week's timetable, and prints the sign-in's query plans.

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

#include "AppState.h"
#include "Clock.h"
#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "PlanManagement.h"
#include "SchoolGenerator.h"
#include "StudentSignIn.h"
#include "TeachingWindow.h"
#include "WeekTimetable.h"

namespace {

// Seed and main tie these counts together by remainders: 2,000 plans over 400 classes and 500
// teachers give 5 plans to a class and 4 to a teacher, and each student gets 1,000,000 / 20,000 =
// 50 charges. Changing one count shifts those loads and with them the timings.
constexpr int kStudents = 20000, kTeachers = 500, kPlans = 2000, kCharges = 1000000, kRecords = 100000;

// Fills the school inside one transaction. A failed creation script or charge insert returns
// false, which ends the run in main. Apart from the weekdays and slots of the weekly lessons, the
// rows follow from the loop counters alone.
bool Seed(Connection& c) {
    if (!c.ExecuteScript(SqliteCreationScript()).ok) return false;
    // The fixed seed gives the same weekly lessons on each run, so that runs can be compared.
    std::mt19937 random(20261221);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    QSqlQuery q(c.Database());
    // Without an open transaction SQLite would commit each insert on its own, more than a million
    // times.
    c.ExecuteStatement(QStringLiteral("begin"));
    c.ExecuteStatement(QStringLiteral("insert into 学期信息表 values ('XQ001', '2026春')"));
    for (int s = 1; s <= 6; ++s)
        c.ExecuteStatement(
            QStringLiteral("insert into 时间段信息表 (时段号, 时段名) values (?, ?)"),
            {QStringLiteral("S%1").arg(s, 2, 10, QLatin1Char('0')), QStringLiteral("第%1节").arg(s)});
    q.prepare(QStringLiteral(
        "insert into 学生信息表 (学生编号, 姓名, 自定编号, 优惠方式, 优惠值) values (?, ?, ?, '比例', 0.1)"));
    for (int i = 0; i < kStudents; ++i) {
        // exec resets the bind position, so each round starts again at the first placeholder; the
        // calls must keep the order of the question marks.
        q.addBindValue(QStringLiteral("2026%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("学生%1").arg(i));
        // The timed scan finds students by this number, so the nine-digit padding must match the
        // one in main.
        q.addBindValue(QStringLiteral("K%1").arg(i, 9, 10, QLatin1Char('0')));
        q.exec();
    }
    q.prepare(QStringLiteral("insert into 教师信息表 (教师编号, 姓名) values (?, ?)"));
    for (int i = 0; i < kTeachers; ++i) {
        q.addBindValue(QStringLiteral("J2026%1").arg(i, 5, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("教师%1").arg(i));
        q.exec();
    }
    q.prepare(
        QStringLiteral("insert into 排课计划表 (排课号, 所属学期, 授课对象, 授课教师, 课程, 总课时数, "
                       "剩余时数, 课时学费, 状态) "
                       "values (?, 'XQ001', ?, ?, 'KC1', 1000, 1000, 100, '执行中')"));
    for (int i = 0; i < kPlans; ++i) {
        q.addBindValue(QStringLiteral("P2026%1").arg(i, 5, 10, QLatin1Char('0')));
        // Plans 10, 410, 810, 1210 and 1610 share class B2026000010, which gives a class timetable
        // ten weekly lessons.
        q.addBindValue(QStringLiteral("B2026%1").arg(i % 400, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("J2026%1").arg(i % kTeachers, 5, 10, QLatin1Char('0')));
        q.exec();
    }
    q.prepare(QStringLiteral(
        "insert into 每周课程安排表 (周计划号, 对应排课号, 周几, 教学时段) values (?, ?, ?, ?)"));
    for (int i = 0; i < kPlans; ++i)
        for (int w = 1; w <= 2; ++w) {
            // The plan number followed by 01 or 02: plan 1 gets P20260000101 and P20260000102, the
            // two that the timed scan alternates between.
            q.addBindValue(
                QStringLiteral("P2026%1%2").arg(i, 5, 10, QLatin1Char('0')).arg(w, 2, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("P2026%1").arg(i, 5, 10, QLatin1Char('0')));
            q.addBindValue(QStringList{"一", "三", "五"}[pick(3)]);
            q.addBindValue(QStringLiteral("S0%1").arg(1 + pick(6)));
            q.exec();
        }
    // Charges: each (plan, slot, day, student) once, as the sign-in writes them.
    q.prepare(QStringLiteral(
        "insert into 消费记录表 (消费记录号, 消费人, 消费课程, 消费课时, 课时单价, 上课日期, 上课时段, "
        "消费时间, 消费金额, 消费事由, 经手人) values (?, ?, ?, 2, 90, ?, ?, ?, 180, '听课消费', 'admin')"));
    const QDate first(2023, 1, 1);
    // Charge 123456 falls on day 123, 2023-05-04, as X202305040457, for student 2026003456, plan
    // P202601636 and slot S01. A student comes round again only after 20,000 charges, 20 days
    // later, so nobody is charged twice on one day.
    for (int i = 0; i < kCharges; ++i) {
        const QDate day = first.addDays(i / 1000);
        q.addBindValue(QStringLiteral("X%1%2")
                           .arg(day.toString(QStringLiteral("yyyyMMdd")))
                           .arg(i % 1000 + 1, 4, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("2026%1").arg(i % kStudents, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("P2026%1").arg((i / 7) % kPlans, 5, 10, QLatin1Char('0')));
        // Text in this form sorts in date order, which the range conditions on this column rely
        // on.
        q.addBindValue(day.toString(QStringLiteral("yyyy-MM-dd")));
        q.addBindValue(QStringLiteral("S0%1").arg(1 + i % 6));
        q.addBindValue(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00"));
        if (!q.exec()) {
            std::printf("charge %d: %s\n", i, qPrintable(q.lastError().text()));
            return false;
        }
    }
    q.prepare(QStringLiteral(
        "insert into 教师教学记录表 (教学记录号, 授课教师, 教学课程, 教学时数, 授课日期, 教学时段) "
        "values (?, ?, ?, 2, ?, 'S01')"));
    for (int i = 0; i < kRecords; ++i) {
        const int plan = i % kPlans;
        q.addBindValue(QStringLiteral("J%1").arg(i, 12, 10, QLatin1Char('0')));
        // The same remainder as in the plan table, so that a record names its plan's own teacher:
        // record 4321 has plan 321 and teacher J202600321.
        q.addBindValue(QStringLiteral("J2026%1").arg(plan % kTeachers, 5, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("P2026%1").arg(plan, 5, 10, QLatin1Char('0')));
        q.addBindValue(first.addDays(i / 100).toString(QStringLiteral("yyyy-MM-dd")) +
                       QStringLiteral(" 10:00:00"));
        q.exec();
    }
    c.ExecuteStatement(QStringLiteral("commit"));
    // Gathers the table statistics that SQLite's planner weighs when it picks indexes, so it has
    // to come after the rows are in.
    c.ExecuteStatement(QStringLiteral("analyze"));
    return true;
}

// Times each call of f(i) separately and prints the upper median, which for 50 runs is the 26th
// smallest. There is no warm-up call, so the cost of a cold first run counts too. times must be at
// least 1, since an empty vector has no median or last element.
template <typename F>
void Time(const char* what, int times, F&& f) {
    QVector<double> ms;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer t;
        t.start();
        f(i);
        ms.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-40s median %7.2f ms   worst %7.2f ms   (%d runs)\n", what, ms[ms.size() / 2], ms.last(),
                times);
}

// Prints how SQLite would carry out a statement. With the explain prefix the statement itself is
// not executed, so even the update passed in below changes no balance.
void Plan(Connection& c, const char* what, const QString& sql, const QVariantList& values) {
    Recordset rs(c);
    rs.OpenQuery(QStringLiteral("explain query plan ") + sql, values);
    std::printf("%s:\n", what);
    // Column 3 of the result holds the readable detail; the columns before it are node numbers.
    for (; !rs.AtEnd(); rs.MoveNext()) std::printf("    %s\n", qPrintable(rs.ReadText(3)));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Declared before the connection and so destroyed after it: the folder is removed with its
    // database file only once c is gone.
    QTemporaryDir dir;
    Connection c;
    if (!c.ConnectSqlite(dir.filePath(QStringLiteral("attend.sqlite")))) return 1;
    QElapsedTimer seeding;
    seeding.start();
    if (!Seed(c)) return 1;
    std::printf("seeded %d charges, %d teaching records in %.1f s\n", kCharges, kRecords,
                seeding.elapsed() / 1000.0);
    app::state().MainConnection = &c;
    app::state().CurrentUserName = QStringLiteral("admin");

    ListGrid list;
    // Each run takes another student, K000000000 to K000001813 in steps of 37, because a repeated
    // one would already be signed in to this lesson. The list read afterwards is for the same
    // plan, slot and day as the scan.
    Time("scan: key to refreshed signed-in list", 50, [&](int i) {
        const StudentSignIn input{QStringLiteral("P2026000010%1").arg(1 + i % 2),
                                  QStringLiteral("自定编号"),
                                  QStringLiteral("K%1").arg(i * 37, 9, 10, QLatin1Char('0')),
                                  QStringLiteral("2"),
                                  QStringLiteral("S03"),
                                  CurrentDate(),
                                  QStringLiteral("admin")};
        const SignInResult result = SignInStudentForLesson(c, input);
        // A refusal does not end the run: the list is still read and the time still counts.
        if (!result.ok) std::printf("  refused: %s\n", qPrintable(result.refusal));
        Recordset rs(c);
        OpenSignedInList(rs, {QStringLiteral("P202600001"), QStringLiteral("S03"), CurrentDate()});
        FillGridFromRecordset(list, {}, rs, false);
    });
    ListGrid plans, weekly;
    Time("plan window: owner switch", 50, [&](int i) {
        // Steps of 7 reach 50 different teachers, from 0 to 343, so no run asks for the owner of
        // the run before.
        const QString teacher = QStringLiteral("J2026%1").arg(i * 7 % kTeachers, 5, 10, QLatin1Char('0'));
        Recordset rs(c);
        OpenPlanList(rs, {PlanOwnerKind::Teacher, teacher, QStringLiteral("XQ001")});
        FillGridFromRecordset(plans, {}, rs, false);
        // Takes the plan number from the first row of the grid just filled, so the plan list must
        // be in the grid before the weekly lessons are opened.
        OpenPlanWeeklyLessons(rs, plans.CellText(1, teachingui::kPlanNumberColumn));
        FillGridFromRecordset(weekly, {}, rs, false);
    });
    Time("timetable of a week", 50, [&](int i) {
        QList<TimetableSlot> timeSlots;
        QList<TimetableLesson> lessons;
        LoadTimetableSlots(c, timeSlots);
        LoadTimetableLessons(c, PlanOwnerKind::TeachingClass,
                             QStringLiteral("B2026%1").arg(i % 400, 6, 10, QLatin1Char('0')),
                             QStringLiteral("XQ001"), lessons);
        ComputeWeekTimetable(timeSlots, lessons);
    });

    // The day is a half-open range, from today up to but not including tomorrow, so it also
    // matches a stored value that carries a time of day. The order follows the placeholders.
    const QVariantList lesson = {QStringLiteral("P202600001"), QStringLiteral("S03"), CurrentDate(),
                                 CurrentDate().addDays(1)};
    // The student is the fifth placeholder, hence appended after the four lesson values.
    Plan(c, "duplicate test",
         QStringLiteral(
             "select count(*) from 消费记录表 c where c.消费课程=? and c.上课时段=? and c.上课日期>=? and "
             "c.上课日期<? and c.消费人=?"),
         lesson + QVariantList{QStringLiteral("2026000001")});
    Plan(c, "signed-in list",
         QStringLiteral(
             "select c.消费记录号, s.姓名 from 消费记录表 c left join 学生信息表 s on s.学生编号=c.消费人 "
             "where c.消费课程=? and c.上课时段=? and c.上课日期>=? and c.上课日期<? order by c.消费记录号"),
         lesson);
    // The balance is top-ups less lesson charges less other purchases. A sum over no rows is null
    // and would turn the whole balance null, hence each coalesce to 0: with no top-ups and 50
    // charges of 180, this student would come to -9000.
    Plan(c, "balance recompute",
         QStringLiteral("update 学生信息表 set 充值余额=round(coalesce((select sum(充值金额) from 充值记录表 "
                        "where 充值人=学生信息表.学生编号),0)"
                        "-coalesce((select sum(消费金额) from 消费记录表 where 消费人=学生信息表.学生编号),0)"
                        "-coalesce((select sum(消费金额) from 学生非课程消费记录表 where "
                        "消费人=学生信息表.学生编号),0),2) "
                        "where 学生编号=?"),
         {QStringLiteral("2026000001")});
    return 0;
}
