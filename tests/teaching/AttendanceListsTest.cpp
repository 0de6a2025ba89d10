/*
 * Checks the lists behind class sign-in and lesson hour review, first through the queries that
 * fill them and then through the windows that show them. Each test gets its own in-memory database
 * with the reference rows, published as the program's main connection, because the windows are
 * given no connection of their own. The tests add plans, lessons, members or records, open a list
 * and compare its rows; the window tests press buttons and read the last message from the
 * responder.
 */
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

#include "AppState.h"
#include "AttendanceLists.h"
#include "ClassSignInWindow.h"
#include "Database.h"
#include "LessonHourReviewWindow.h"
#include "ListGrid.h"
#include "Messages.h"
#include "TeachingFixture.h"
#include "TestDatabase.h"
#include "TestSession.h"

using namespace fixture;

namespace {

// Collects one field over all rows in their order. It rewinds first, so it can be called again on
// the same recordset, and leaves the cursor past the last row; a caller that then reads a single
// row must call MoveFirst itself.
QStringList Column(Recordset& rs, const QString& field) {
    QStringList values;
    for (rs.MoveFirst(); !rs.AtEnd(); rs.MoveNext()) values << rs.ReadText(field);
    return values;
}

}  // namespace

class AttendanceListsTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test function and each data row. The session is reset first because the
    // reset also touches the program-wide state in which the new connection is then stored.
    void init() {
        BeginTestSession(responder_);
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        app::state().MainConnection = db_.get();
        QVERIFY(SeedReference(*db_));
    }
    // The session ends before the connection is destroyed, so the program-wide state never holds a
    // pointer to a freed database.
    void cleanup() {
        EndTestSession();
        db_.reset();
    }

    // A plan's lessons are offered while hours remain and it is neither reviewed nor completed.
    void openPlans_data() {
        // Each row changes one thing about an otherwise offered plan. An invalid QVariant is
        // stored as NULL, so the rows also show that a missing state or review does not hide the
        // lesson.
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<QVariant>("review");
        QTest::addColumn<bool>("listed");
        QTest::newRow("waiting") << 20.0 << QVariant("待执行") << QVariant() << true;
        QTest::newRow("running, to review") << 5.0 << QVariant("执行中") << QVariant("待复核") << true;
        QTest::newRow("no state") << 5.0 << QVariant() << QVariant() << true;
        QTest::newRow("no hours") << 0.0 << QVariant("执行中") << QVariant() << false;
        QTest::newRow("completed") << 5.0 << QVariant("已完成") << QVariant() << false;
        QTest::newRow("reviewed") << 5.0 << QVariant("执行中") << QVariant("已复核") << false;
    }
    void openPlans() {
        QFETCH(double, remaining);
        QFETCH(QVariant, state);
        QFETCH(QVariant, review);
        QFETCH(bool, listed);
        QVERIFY(AddPlan(*db_, {QStringLiteral("P202603001")}));
        // The update needs no where clause, since the plan just added is the only one in the
        // table.
        QVERIFY(Run(*db_, QStringLiteral("update 排课计划表 set 剩余时数=?, 状态=?, 复核情况=?"),
                    {remaining, state, review}));
        QVERIFY(AddLesson(*db_, QStringLiteral("P20260300101"), QStringLiteral("P202603001"), "三", "S01"));
        Recordset rs(*db_);
        QVERIFY(OpenSignInLessons(rs, {QStringLiteral("XQ002")}));
        // The single lesson is either listed or not, so the count is 1 or 0.
        QCOMPARE(rs.RecordCount(), listed ? 1 : 0);
    }

    // Weekday tabs, semesters and the keyword (its wildcards plain).
    void lessonFilters() {
        QVERIFY(AddPlan(*db_, {QStringLiteral("P202603001")}));
        // The third lesson belongs to this plan of the other semester. It falls on the same
        // weekday and period as the first, so only the semester can keep it out of the lists
        // below.
        Plan earlier{QStringLiteral("P202603002")};
        earlier.semester = QStringLiteral("XQ001");
        QVERIFY(AddPlan(*db_, earlier));
        QVERIFY(AddLesson(*db_, QStringLiteral("P20260300101"), QStringLiteral("P202603001"), "三", "S01"));
        QVERIFY(AddLesson(*db_, QStringLiteral("P20260300102"), QStringLiteral("P202603001"), "五", "S02"));
        QVERIFY(AddLesson(*db_, QStringLiteral("P20260300201"), QStringLiteral("P202603002"), "三", "S01"));
        Recordset rs(*db_);
        // Weekday 0 means every day and 3 means 三: the first call finds both lessons of the
        // semester, the second only the one ending in 101.
        QVERIFY(OpenSignInLessons(rs, {QStringLiteral("XQ002"), 0}));
        QCOMPARE(Column(rs, QStringLiteral("周计划号")), (QStringList{"P20260300101", "P20260300102"}));
        QVERIFY(OpenSignInLessons(rs, {QStringLiteral("XQ002"), 3}));
        QCOMPARE(Column(rs, QStringLiteral("周计划号")), (QStringList{"P20260300101"}));
        QVERIFY(OpenSignInLessons(
            rs, {QStringLiteral("XQ002"), 0, true, QStringLiteral("上课时段"), QStringLiteral("第二")}));
        QCOMPARE(Column(rs, QStringLiteral("周计划号")), (QStringList{"P20260300102"}));
        // In a LIKE pattern a bare underscore matches any one character and would list every
        // lesson with a course name. Finding none shows that the keyword is taken literally.
        QVERIFY(OpenSignInLessons(
            rs, {QStringLiteral("XQ002"), 0, true, QStringLiteral("课程名称"), QStringLiteral("_")}));
        QCOMPARE(rs.RecordCount(), 0);
    }

    // Members of the plan's class whatever the semester of their membership, each once, with their
    // charged hours.
    void planStudents() {
        QVERIFY(AddPlan(*db_, {QStringLiteral("P202603001")}));
        QVERIFY(AddStudent(*db_, "2026030001", "王芳", "K1", "1"));
        QVERIFY(AddStudent(*db_, "2026030002", "李雷", "K2", "2"));
        QVERIFY(AddStudent(*db_, "2026030003", "韩梅", "K3", "3"));
        // The memberships cover three cases: 韩梅 joined the class only in the other semester and
        // still counts, 王芳 is in it twice and must appear once, and 李雷 also belongs to a second
        // class that must not matter.
        QVERIFY(AddMember(*db_, "XQ001", "2026030003", "B2026050001"));
        QVERIFY(AddMember(*db_, "XQ002", "2026030001", "B2026050001"));
        QVERIFY(AddMember(*db_, "XQ001", "2026030001", "B2026050001"));
        QVERIFY(AddMember(*db_, "XQ002", "2026030002", "B2026050001"));
        QVERIFY(AddMember(*db_, "XQ001", "2026030002", "B2026050002"));
        // Three charges of 2 hours on different days give 王芳 the 6 hours expected below, which
        // leaves 14 of 20.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(
                Run(*db_,
                    QStringLiteral(
                        "insert into 消费记录表 (消费记录号, 消费人, 消费课程, 消费课时, 上课日期, 上课时段) "
                        "values (?, '2026030001', 'P202603001', 2, ?, 'S01')"),
                    {QStringLiteral("X2026030%1").arg(i), QDate(2026, 3, i)}));
        Recordset rs(*db_);
        QVERIFY(OpenPlanStudents(rs, QStringLiteral("P202603001")));
        QCOMPARE(Column(rs, QStringLiteral("学生编号")),
                 (QStringList{"2026030001", "2026030002", "2026030003"}));
        // Column left the cursor at the end, so it goes back to the first student, 王芳, before her
        // hours are read.
        rs.MoveFirst();
        QCOMPARE(rs.ReadReal(QStringLiteral("已上课时")), 6.0);
        QCOMPARE(rs.ReadReal(QStringLiteral("未上课时")), 14.0);
        QCOMPARE(PlanSemester(*db_, QStringLiteral("P202603001")), QStringLiteral("XQ002"));
    }

    // The class sign-in window: first lesson chosen, keys cleared when the list empties, the teacher
    // registration told the plan's semester whatever the combo shows.
    void classSignInWindow() {
        QVERIFY(AddPlan(*db_, {QStringLiteral("P202603001")}));
        QVERIFY(AddLesson(*db_, QStringLiteral("P20260300101"), QStringLiteral("P202603001"), "三", "S01"));
        // The lesson must be in the database before this line, because the constructor already
        // fills the list and selects its first row.
        ClassSignInWindow window;
        auto* lessons = Find<ListGrid>(window, "高级表格1");
        // The header counts as a row: 2 means one lesson, and 1 further down means an empty list.
        QCOMPARE(lessons->RowCount(), 2);
        QCOMPARE(app::state().SelectedWeeklyLessonNumber, QStringLiteral("P20260300101"));
        QCOMPARE(app::state().SelectedPlanNumber, QStringLiteral("P202603001"));
        // Filled before the window is shown: the columns the filler sized still show their headers.
        for (int column = 4; column < lessons->ColumnCount(); ++column)
            QVERIFY2(lessons->ColumnWidth(column) >
                         lessons->fontMetrics().horizontalAdvance(lessons->CellText(0, column)),
                     qPrintable(lessons->CellText(0, column)));
        // Width 0 keeps the column in the grid but out of sight.
        QCOMPARE(lessons->ColumnWidth(2), 0);
        Find<QTabBar>(window, "高级选择夹1")->setCurrentIndex(1);  // 星期一: nothing
        QCOMPARE(lessons->RowCount(), 1);
        QVERIFY(app::state().SelectedWeeklyLessonNumber.isEmpty());
        // With no lesson selected the button must stop at a message instead of using the number
        // chosen earlier.
        Find<QPushButton>(window, "按钮_学生上课登记")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请在周课计划明细中选择 一条 周课计划！"));
        Find<QPushButton>(window, "按钮_查询")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请输入关键词！"));
    }

    // Review: a completed plan moves between the tabs; 完成时数 counts the plan teacher's records only.
    void reviewTransitions() {
        Plan done{QStringLiteral("P202603001")};
        done.state = kPlanStateCompleted;
        QVERIFY(AddPlan(*db_, done));
        QVERIFY(AddPlan(*db_, {QStringLiteral("P202603002")}));  // not completed: on neither tab
        // Two teachers gave hours on the same plan, 4 and 3. The expected 4 shows that the
        // colleague's hours are not added, which would make 7.
        QVERIFY(Run(*db_, QStringLiteral(
                              "insert into 教师教学记录表 (教学记录号, 授课教师, 教学课程, 教学时数) values "
                              "('J202603010001', 'J202605001', 'P202603001', 4), "
                              "('J202603010002', 'J202605003', 'P202603001', 3)")));
        Recordset rs(*db_);
        QVERIFY(OpenReviewPlans(rs, QStringLiteral("J202605001"), QStringLiteral("XQ002"), false));
        QCOMPARE(Column(rs, QStringLiteral("排课号")), (QStringList{"P202603001"}));
        rs.MoveFirst();
        QCOMPARE(rs.ReadReal(QStringLiteral("完成时数")), 4.0);

        LessonHourReviewWindow window;
        auto* plans = Find<ListGrid>(window, "高级表格_授课计划执行情况");
        auto* tabs = Find<QTabBar>(window, "高级选择夹1");
        // The header and the completed plan; the plan that is not completed is missing.
        QCOMPARE(plans->RowCount(), 2);
        // Each button works on one tab only. Pressed on the wrong one, it answers with a hint and
        // the plan stays where it is.
        Find<QPushButton>(window, "按钮_取消复核")->click();
        QCOMPARE(responder_.Last(),
                 QStringLiteral("请先切换到【已复核】选项卡，选择一条计划明细后再执行此操作！"));
        Find<QPushButton>(window, "按钮_复核标注")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("标注成功！"));
        // Marking refreshes the list at once: the plan leaves this tab and only the header
        // remains, so the next press finds nothing to mark.
        QCOMPARE(plans->RowCount(), 1);
        Find<QPushButton>(window, "按钮_复核标注")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请先选择数据！"));
        tabs->setCurrentIndex(LessonHourReviewWindow::ReviewedTab);
        QCOMPARE(plans->RowCount(), 2);
        Find<QPushButton>(window, "按钮_复核标注")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请先切换待复核选项卡，选择一条计划明细后再执行此操作！"));
        Find<QPushButton>(window, "按钮_取消复核")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("取消复核成功！"));
        // Cancelling writes the to-review text back into the column; it does not clear it to NULL.
        QCOMPARE(Value(*db_, QStringLiteral("select 复核情况 from 排课计划表 where 排课号='P202603001'"))
                     .toString(),
                 kToReview);
        tabs->setCurrentIndex(LessonHourReviewWindow::ToReviewTab);
        QCOMPARE(plans->RowCount(), 2);
        // No plan has this number, so the update reaches no row, and that must be reported as a
        // failure.
        QCOMPARE(MarkPlanReview(*db_, QStringLiteral("P209901001"), true).message,
                 QStringLiteral("标注失败！"));
    }

  private:
    // The session keeps a pointer to this member, so it has to live as long as the tests run; init
    // empties it for each of them.
    messages::TestResponder responder_;
    std::unique_ptr<Connection> db_;
};

QTEST_MAIN(AttendanceListsTest)
#include "AttendanceListsTest.moc"
