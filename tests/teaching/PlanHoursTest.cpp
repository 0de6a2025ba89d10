/*
 * Checks how a plan's remaining hours and state follow from its total and its teaching records,
 * what deleting a plan takes along and leaves behind, and how long work is announced to the user.
 * The chain under test runs in one direction: the records are summed into the remaining hours, and
 * the state is then derived from total and remainder. Every test that needs data makes its own
 * in-memory database, so tests share no rows. The busy observer, by contrast, belongs to the whole
 * process and has to be taken out again by the test that sets it.
 */
#include <QApplication>
#include <QLabel>
#include <QtTest>

#include "BusyNoticeWindow.h"
#include "BusyScope.h"
#include "Database.h"
#include "PlanHours.h"
#include "TestDatabase.h"
#include "TestHelpers.h"

namespace {

using Hours = QList<double>;

// Returns the result instead of failing the test itself, so QVERIFY reports the caller's line.
// Total, remainder and state are stored as given, even when they contradict each other, which
// several tests rely on.
bool AddPlan(Connection& db, const QString& number, double total, double remaining, const QString& state) {
    return db
        .ExecuteStatement(
            QStringLiteral("insert into 排课计划表 (排课号, 总课时数, 剩余时数, 状态) values (?, ?, ?, ?)"),
            {number, total, remaining, state})
        .ok;
}

// Adds one record for each entry and stops at the first that fails; an empty list succeeds without
// adding anything. The counter is static, so numbers do not repeat between calls within one run:
// the first key is J202605010001, the next J202605010002.
bool AddRecords(Connection& db, const QString& plan, const Hours& hours) {
    static int serial = 0;
    for (double h : hours) {
        const QString key = QStringLiteral("J20260501%1").arg(++serial, 4, 10, QLatin1Char('0'));
        if (!db.ExecuteStatement(
                   QStringLiteral(
                       "insert into 教师教学记录表 (教学记录号, 教学课程, 教学时数) values (?, ?, ?)"),
                   {key, plan, h})
                 .ok)
            return false;
    }
    return true;
}

// A missing plan gives an empty text, which differs from every state used here.
QString StateOf(Connection& db, const QString& plan) {
    return Value(db, QStringLiteral("select 状态 from 排课计划表 where 排课号=?"), {plan}).toString();
}

// A missing plan reads as 0.0, the same as a plan that is used up, so check the outcome of the
// call under test before relying on this value.
double RemainingOf(Connection& db, const QString& plan) {
    return Value(db, QStringLiteral("select 剩余时数 from 排课计划表 where 排课号=?"), {plan}).toDouble();
}

}  // namespace

class PlanHoursTest : public QObject {
    Q_OBJECT

  private slots:
    // clang-format off
    void stateTable_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QString>("state");  // "" : no state fits, 状态 stays

        QTest::newRow("nothing given")              << 10.0 << 10.0          << "待执行";
        // Here nothing is given and nothing is left, both at once. The expected state shows that
        // the comparison with the total is decided first.
        QTest::newRow("empty plan")                 << 0.0  << 0.0           << "待执行";
        // This row and the next enclose the tolerance: a difference of 5e-8 still counts as
        // nothing given, while 2e-7 already counts as started.
        QTest::newRow("within the tolerance")       << 10.0 << 10.0 - 5e-8   << "待执行";
        QTest::newRow("just beyond the tolerance")  << 10.0 << 10.0 - 2e-7   << "执行中";
        QTest::newRow("half an hour given")         << 10.0 << 9.5           << "执行中";
        QTest::newRow("all given")                  << 10.0 << 0.0           << "已完成";
        // The same tolerance applies at zero, so a rounding remainder does not keep a finished
        // plan open.
        QTest::newRow("remaining a hair above 0")   << 10.0 << 5e-8          << "已完成";
        QTest::newRow("more given than planned")    << 10.0 << -2.5          << "已完成";
        // 12 hours left of 10 is neither untouched, started nor finished, so the rule answers with
        // an empty text.
        QTest::newRow("remaining above total")      << 10.0 << 12.0          << "";
        // The remainder is above the total here too, but none is left, and that is enough for the
        // completed state.
        QTest::newRow("negative total, none left")  << -5.0 << 0.0           << "已完成";
    }
    // clang-format on

    // The pure rule and the routine that stores it agree, row by row.
    void stateTable() {
        QFETCH(double, total);
        QFETCH(double, remaining);
        QFETCH(QString, state);
        QCOMPARE(PlanStateForHours(total, remaining), state);

        auto db = CreateTestDatabase();
        QVERIFY(db);
        // The stored state is a text the rule never yields, so a state left alone can be told from
        // one written again with the same value.
        QVERIFY(AddPlan(*db, QStringLiteral("P202605001"), total, remaining, QStringLiteral("原状态")));
        // An empty expected state means that the routine must report NoStateFits and leave the
        // column as it was.
        QCOMPARE(UpdatePlanStatusFromHours(*db, QStringLiteral("P202605001")),
                 state.isEmpty() ? HoursOutcome::NoStateFits : HoursOutcome::Done);
        QCOMPARE(StateOf(*db, QStringLiteral("P202605001")),
                 state.isEmpty() ? QStringLiteral("原状态") : state);
    }

    // clang-format off
    void recompute_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<Hours>("records");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QString>("state");

        QTest::newRow("no records")        << 12.0 << Hours{}                 << 12.0 << "待执行";
        QTest::newRow("halves")            << 10.0 << Hours{2.5, 3}           << 4.5  << "执行中";
        QTest::newRow("exactly used up")   << 10.0 << Hours{4, 6}             << 0.0  << "已完成";
        // The remainder may go below zero: 10 - 12 is stored as -2, not cut off at 0, so the
        // overrun stays visible.
        QTest::newRow("overrun")           << 10.0 << Hours{8, 4}             << -2.0 << "已完成";
        // These decimals have no exact binary form and their sum may miss 10 by a tiny amount. The
        // state still has to come out as completed, through the tolerance of the rule.
        QTest::newRow("thirds add to 10")  << 10.0 << Hours{3.33, 3.33, 3.34} << 0.0  << "已完成";
    }
    // clang-format on

    void recompute() {
        QFETCH(double, total);
        QFETCH(Hours, records);
        QFETCH(double, remaining);
        QFETCH(QString, state);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        // A stale remainder and a hand-set state are both replaced.
        QVERIFY(AddPlan(*db, QStringLiteral("P202605001"), total, 3, QStringLiteral("已完成")));
        // This plan holds a 7-hour record but keeps a remainder of 20. Were it recomputed along
        // with the first plan it would drop to 13, which the last check would catch.
        QVERIFY(AddPlan(*db, QStringLiteral("P202605002"), 20, 20, QStringLiteral("待执行")));
        QVERIFY(AddRecords(*db, QStringLiteral("P202605001"), records));
        QVERIFY(AddRecords(*db, QStringLiteral("P202605002"), {7}));

        // The order matters, since the state is derived from the stored remainder. With the stale
        // 3 of 12 hours, the row without records would come out as 执行中 instead of 待执行.
        QCOMPARE(RecomputeRemainingHours(*db, QStringLiteral("P202605001")), HoursOutcome::Done);
        QCOMPARE(BusyNoticeWindow::OpenCount(), 0);
        QCOMPARE(UpdatePlanStatusFromHours(*db, QStringLiteral("P202605001")), HoursOutcome::Done);
        // Compared with a margin, because sums such as 3.33 + 3.33 + 3.34 need not give an exact
        // zero.
        QVERIFY(qAbs(RemainingOf(*db, QStringLiteral("P202605001")) - remaining) < 1e-9);
        QCOMPARE(StateOf(*db, QStringLiteral("P202605001")), state);
        // The other plan is not touched.
        QCOMPARE(RemainingOf(*db, QStringLiteral("P202605002")), 20.0);
    }

    void unknownPlanChangesNothing() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(AddPlan(*db, QStringLiteral("P202605001"), 10, 10, QStringLiteral("待执行")));
        // An unknown number is reported as PlanGone, apart from Failed, and must not create a plan
        // row.
        QCOMPARE(RecomputeRemainingHours(*db, QStringLiteral("P202605099")), HoursOutcome::PlanGone);
        QCOMPARE(UpdatePlanStatusFromHours(*db, QStringLiteral("P202605099")), HoursOutcome::PlanGone);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 排课计划表")), 1);
    }

    // A teaching record outlives its plan: deleting it and refreshing the gone plan's hours in one
    // transaction commits, while a failing statement is told apart and fails the step.
    void recordDeleteAfterPlanDelete() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(AddPlan(*db, QStringLiteral("P202605001"), 10, 10, QStringLiteral("待执行")));
        QVERIFY(AddRecords(*db, QStringLiteral("P202605001"), {2, 3}));
        QVERIFY(DeleteTeachingPlan(*db, QStringLiteral("P202605001")).ok);
        {
            // The block ends the transaction before the checks that follow. The refresh has to
            // return true for the missing plan, or a caller that stops on false could not delete
            // such a record.
            Transaction transaction(*db);
            QVERIFY(db->ExecuteStatement(QStringLiteral("delete from 教师教学记录表 where 教学时数=2")).ok);
            QVERIFY(RefreshPlanHoursAndState(*db, QStringLiteral("P202605001")));
            QVERIFY(transaction.Commit());
        }
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 教师教学记录表")), 1);

        QVERIFY(AddPlan(*db, QStringLiteral("P202605002"), 10, 10, QStringLiteral("待执行")));
        // Without the table the hours cannot be summed, although the plan exists. This must come
        // back as Failed, and the refresh must return false so that the caller can roll back.
        QVERIFY(db->ExecuteStatement(QStringLiteral("drop table 教师教学记录表")).ok);
        QCOMPARE(RecomputeRemainingHours(*db, QStringLiteral("P202605002")), HoursOutcome::Failed);
        QVERIFY(!RefreshPlanHoursAndState(*db, QStringLiteral("P202605002")));
        QCOMPARE(StateOf(*db, QStringLiteral("P202605002")), QStringLiteral("待执行"));
    }

    void deleteKeepsRecordsAndCharges() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(AddPlan(*db, QStringLiteral("P202605001"), 10, 10, QStringLiteral("待执行")));
        QVERIFY(AddPlan(*db, QStringLiteral("P202605002"), 10, 10, QStringLiteral("待执行")));
        // Two weekly lessons belong to the plan to be deleted and one to the other plan, so the
        // single lesson left at the end shows that the delete is limited to its own plan.
        for (const auto& [lesson, plan] : QList<QPair<QString, QString>>{{"P20260500101", "P202605001"},
                                                                         {"P20260500102", "P202605001"},
                                                                         {"P20260500201", "P202605002"}})
            QVERIFY(db->ExecuteStatement(
                          QStringLiteral("insert into 每周课程安排表 (周计划号, 对应排课号) values (?, ?)"),
                          {lesson, plan})
                        .ok);
        // Two records of 2 hours each: the question below must name 2 records, not 4 hours.
        QVERIFY(AddRecords(*db, QStringLiteral("P202605001"), {2, 2}));
        QVERIFY(
            db
                ->ExecuteStatement(QStringLiteral(
                    "insert into 消费记录表 (消费记录号, 消费课程) values ('X202605010001', 'P202605001')"))
                .ok);

        // The question says what stays behind; a plan without attendance gets the plain question.
        QCOMPARE(
            PlanDeleteQuestion(*db, QStringLiteral("P202605001")),
            QStringLiteral("确定要删除当前选择的授课计划？？\n该授课计划已有2条教师教学记录和1条学生上课消费"
                           "记录，删除授课计划后这些记录仍会保留，但不再显示课时酬金和学期。"));
        QCOMPARE(PlanDeleteQuestion(*db, QStringLiteral("P202605002")),
                 QStringLiteral("确定要删除当前选择的授课计划？？"));

        const TeachingResult result = DeleteTeachingPlan(*db, QStringLiteral("P202605001"));
        QVERIFY(result.ok);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 排课计划表 where 排课号='P202605001'")), 0);
        QCOMPARE(
            Count(*db, QStringLiteral("select count(*) from 每周课程安排表 where 对应排课号='P202605001'")),
            0);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 每周课程安排表")), 1);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 排课计划表")), 1);
        // The records still carry the number of the deleted plan, and so does the student's charge
        // checked next.
        QCOMPARE(
            Count(*db, QStringLiteral("select count(*) from 教师教学记录表 where 教学课程='P202605001'")), 2);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 消费记录表 where 消费课程='P202605001'")),
                 1);
    }

    void failedDeleteLeavesEverything_data() {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<bool>("refuseLessonDelete");
        // This number has a weekly lesson but no plan row, as if someone else had removed the plan
        // first.
        QTest::newRow("plan deleted meanwhile") << "P202605009" << false;
        QTest::newRow("weekly lessons cannot go") << "P202605001" << true;
    }

    void failedDeleteLeavesEverything() {
        QFETCH(QString, plan);
        QFETCH(bool, refuseLessonDelete);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(AddPlan(*db, QStringLiteral("P202605001"), 10, 10, QStringLiteral("待执行")));
        QVERIFY(db->ExecuteStatement(
                      QStringLiteral("insert into 每周课程安排表 (周计划号, 对应排课号) values "
                                     "('P20260500101', 'P202605001'), ('P20260500901', 'P202605009')"))
                    .ok);
        // The trigger makes every delete of a weekly lesson fail, so the step breaks inside the
        // database.
        if (refuseLessonDelete)
            QVERIFY(
                db->ExecuteStatement(QStringLiteral("create trigger refuse before delete on 每周课程安排表 "
                                                    "begin select raise(abort, 'refused'); end"))
                    .ok);

        const TeachingResult result = DeleteTeachingPlan(*db, plan);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, QStringLiteral("删除失败！"));
        // Both counts match the start. In the case without a plan this includes its weekly lesson,
        // which must not vanish when the delete as a whole fails.
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 排课计划表")), 1);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 每周课程安排表")), 2);
    }

    void busyNoticeShowsWhileItLives() {
        {
            // The notice is tied to the object's scope: the window is open from here to the
            // closing brace, and the count is back at 0 after it.
            const BusyNotice notice;
            QCOMPARE(BusyNoticeWindow::OpenCount(), 1);
            BusyNoticeWindow* window = nullptr;
            // The notice offers no access to its window, so the test looks for a visible one of
            // that type among the top-level widgets.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<BusyNoticeWindow*>(top); w && w->isVisible()) window = w;
            QVERIFY(window);
            QCOMPARE(window->size(), QSize(614, 131));
            QCOMPARE(window->findChild<QLabel*>(QStringLiteral("透明标签1"))->text(),
                     QStringLiteral("正在执行，请稍候...."));
        }
        QCOMPARE(BusyNoticeWindow::OpenCount(), 0);
    }
    // The recomputation announces itself once through the observer (no window of its own), and the
    // program's observer shows the notice only while a span lasts.
    void recomputeIsOneBusySpan() {
        // Counts the announcements instead of opening a window. It is registered by address, so it
        // must stay alive until another observer takes its place.
        struct Recorder : BusyObserver {
            int begins = 0, ends = 0;
            void BusyBegins() override { ++begins; }
            void BusyEnds() override { ++ends; }
        } recorder;
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(AddPlan(*db, QStringLiteral("P202605001"), 10, 10, QStringLiteral("待执行")));
        SetBusyObserver(&recorder);
        QCOMPARE(RecomputeRemainingHours(*db, QStringLiteral("P202605001")), HoursOutcome::Done);
        QCOMPARE(recorder.begins, 1);
        QCOMPARE(recorder.ends, 1);
        {
            // The outer span reports one begin and one end, and the recomputation inside adds
            // none. The totals therefore go from 1 to 2, not to 3.
            const BusyScope outer;  // a caller's own span: the nested one is not reported again
            QCOMPARE(RecomputeRemainingHours(*db, QStringLiteral("P202605001")), HoursOutcome::Done);
        }
        QCOMPARE(recorder.begins, 2);
        QCOMPARE(recorder.ends, 2);

        // From here the program's own observer is in place, and a span opens a real notice window.
        InstallBusyNotices();
        {
            const BusyScope span;
            QCOMPARE(BusyNoticeWindow::OpenCount(), 1);
        }
        QCOMPARE(BusyNoticeWindow::OpenCount(), 0);
        // Removes the observer, so that later work in this process opens no notice.
        SetBusyObserver(nullptr);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it; the macro
// supplies main and the application object that the widgets need.
QTEST_MAIN(PlanHoursTest)
#include "PlanHoursTest.moc"
