/*
 * Checks the teaching-plan list, the lesson-hour slip, the completed mark and the plan management
 * window against a small seeded school. init builds the database and hangs it on app::state();
 * cleanup ends the session before the connection goes. The first tests call the query and command
 * functions directly; the last two drive the window's widgets by object name and read the outcome
 * from its grids, the tables and responder_.Last(). In the grids' own row numbers the header is
 * row 0, so a row count is one more than the plans or teachers listed.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

#include "AppState.h"
#include "Database.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PlanManagement.h"
#include "Report.h"
#include "TeachingFixture.h"
#include "TeachingPlanManagementWindow.h"
#include "TestDatabase.h"
#include "TestSession.h"

using namespace fixture;

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies rows
// to the slot it is named after. init and cleanup surround each row, so a test may delete or mark
// plans without putting them back.
class PlanManagementTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        BeginTestSession(responder_);
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        // The state gets a borrowed pointer; db_ stays the owner, and the pointer is dead once
        // cleanup resets db_.
        app::state().MainConnection = db_.get();
        app::state().OrganisationName = QStringLiteral("星光培训学校");
        QVERIFY(SeedReference(*db_));
        // Two teachers named 赵老师 with a plan each; a completed plan; a plan of the earlier semester.
        QVERIFY(AddPlan(*db_, {QStringLiteral("P202603001")}));
        // Fields left unset take the fixture's defaults. The expectations below rest on them:
        // teacher J202605001, class B2026050001, semester XQ002, state 待执行 and the course 数学.
        Plan namesake{QStringLiteral("P202603002")};
        namesake.teacher = QStringLiteral("J202605002");
        namesake.teachingClass = QStringLiteral("B2026050002");
        QVERIFY(AddPlan(*db_, namesake));
        Plan done{QStringLiteral("P202603003")};
        done.state = kPlanStateCompleted;
        done.course = QStringLiteral("KC002");
        QVERIFY(AddPlan(*db_, done));
        Plan earlier{QStringLiteral("P202603004")};
        earlier.semester = QStringLiteral("XQ001");
        QVERIFY(AddPlan(*db_, earlier));
        // The first and third lessons share Monday and slot S01. When the first plan has been
        // deleted, the third is the one that P202603009 joins in a single timetable cell.
        QVERIFY(AddLesson(*db_, QStringLiteral("P20260300101"), QStringLiteral("P202603001"), "一", "S01"));
        QVERIFY(AddLesson(*db_, QStringLiteral("P20260300102"), QStringLiteral("P202603001"), "三", "S02"));
        QVERIFY(AddLesson(*db_, QStringLiteral("P20260300301"), QStringLiteral("P202603003"), "一", "S01"));
        // One plan, two records by different teachers: 2 + 3 = 5 hours. A sum restricted to the
        // plan's own teacher would give 2.
        QVERIFY(Run(*db_, QStringLiteral(
                              "insert into 教师教学记录表 (教学记录号, 授课教师, 教学课程, 教学时数) values "
                              "('J202603010001', 'J202605001', 'P202603001', 2), "
                              "('J202603010002', 'J202605003', 'P202603001', 3)")));
    }
    void cleanup() {
        EndTestSession();
        db_.reset();
    }

    // Plans are found by the owner's key, the semester's code and the state; the keyword matches its
    // wildcards as plain characters.
    void planListFilters_data() {
        // The number is cast to PlanOwnerKind: 0 goes with teacher numbers as owner, 1 with a
        // class number.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("semester");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("plans");
        QTest::newRow("teacher") << 0 << "J202605001"
                                 << "XQ002"
                                 << ""
                                 << "" << QStringList{"P202603001", "P202603003"};
        // Both teachers are called 赵老师, so a search by name would return three plans of this
        // semester here instead of one.
        QTest::newRow("namesake") << 0 << "J202605002"
                                  << "XQ002"
                                  << ""
                                  << "" << QStringList{"P202603002"};
        QTest::newRow("earlier semester") << 0 << "J202605001"
                                          << "XQ001"
                                          << ""
                                          << "" << QStringList{"P202603004"};
        QTest::newRow("state") << 0 << "J202605001"
                               << "XQ002"
                               << "已完成"
                               << "" << QStringList{"P202603003"};
        QTest::newRow("class") << 1 << "B2026050001"
                               << "XQ002"
                               << "待执行"
                               << "" << QStringList{"P202603001"};
        // Matches the course 英语 of P202603003; the teacher's other plan of the semester is 数学 and
        // drops out.
        QTest::newRow("keyword") << 0 << "J202605001"
                                 << "XQ002"
                                 << ""
                                 << "英" << QStringList{"P202603003"};
        // Passed unescaped into a LIKE pattern, % would match both of the teacher's plans. No
        // course name contains the character itself, so nothing is found.
        QTest::newRow("wildcard keyword") << 0 << "J202605001"
                                          << "XQ002"
                                          << ""
                                          << "%" << QStringList{};
        // An empty owner means no plans, not an owner filter left off.
        QTest::newRow("no owner") << 0 << ""
                                  << "XQ002"
                                  << ""
                                  << "" << QStringList{};
    }
    void planListFilters() {
        QFETCH(int, kind);
        QFETCH(QString, owner);
        QFETCH(QString, semester);
        QFETCH(QString, state);
        QFETCH(QString, keyword);
        QFETCH(QStringList, plans);
        PlanListFilter filter;
        filter.kind = PlanOwnerKind(kind);
        filter.ownerKey = owner;
        filter.semesterCode = semester;
        filter.state = state;
        // An empty keyword switches the keyword filter off, so field has an effect just in the two
        // keyword rows.
        filter.keywordOn = !keyword.isEmpty();
        filter.field = QStringLiteral("课程名称");
        filter.keyword = keyword;
        Recordset rs(*db_);
        QVERIFY(OpenPlanList(rs, filter));
        QStringList found;
        // Plans are collected in the order of the recordset and compared as a list, so the
        // expected order counts too: P202603001 before P202603003.
        for (; !rs.AtEnd(); rs.MoveNext()) found << rs.ReadText(QStringLiteral("排课号"));
        QCOMPARE(found, plans);
    }

    // 完成时数 sums every record of the plan; the sheet carries the school's name and the plan's row.
    void doneHoursAndSheet() {
        Recordset rs(*db_);
        // State and keyword keep the filter's defaults, which lets the waiting and the completed
        // plan through.
        QVERIFY(OpenPlanList(
            rs, {PlanOwnerKind::Teacher, QStringLiteral("J202605001"), QStringLiteral("XQ002")}));
        QCOMPARE(rs.ReadReal(QStringLiteral("完成时数")), 5.0);
        rs.MoveNext();
        // The second row is P202603003, which has no teaching records: its sum is null, not 0, and
        // callers have to expect that.
        QVERIFY(rs.IsNull(rs.FieldIndex(QStringLiteral("完成时数"))));

        // Declared before the report, so it is destroyed after it and lasts for the whole
        // preparation of the slip.
        TestProgramDirectory program;
        Report report;
        QVERIFY(PrepareLessonHourSlip(report, QStringLiteral("P202603001"), QStringLiteral("星光培训学校"),
                                      db_.get()));
        QCOMPARE(report.StaticText(QStringLiteral("落款单位")), QStringLiteral("星光培训学校"));
        QCOMPARE(report.Rows().Count(), 1);
        QCOMPARE(report.Rows().Value(0, QStringLiteral("授课人")).toString(), QStringLiteral("赵老师"));
        QCOMPARE(report.Rows().Value(0, QStringLiteral("完成时数")).toDouble(), 5.0);
    }

    void markCompleted() {
        QCOMPARE(MarkPlanCompleted(*db_, QStringLiteral("P202603001")).message, QStringLiteral("标注成功！"));
        // Marking a plan that is already completed succeeds again with the same message.
        QCOMPARE(MarkPlanCompleted(*db_, QStringLiteral("P202603001")).message, QStringLiteral("标注成功！"));
        QCOMPARE(
            Value(*db_, QStringLiteral("select 状态 from 排课计划表 where 排课号='P202603001'")).toString(),
            kPlanStateCompleted);
        // No plan has this number. An update that touches no row has to count as a failure, not as
        // a mark made.
        const TeachingResult gone = MarkPlanCompleted(*db_, QStringLiteral("P209901001"));
        QVERIFY(!gone.ok);
        QCOMPARE(gone.message, QStringLiteral("标注失败！"));
    }

    // The window: the first teacher's plans, his namesake's kept apart; commands refuse without a plan or
    // on the wrong tab; delete takes the plan and its lessons, not its records; the timetable tab draws
    // both lessons of a crowded cell.
    void windowOffscreen() {
        TeachingPlanManagementWindow window;
        window.resize(1200, 700);
        window.show();
        auto* owners = Find<ListGrid>(window, "高级表格_授课教师和对象列表");
        auto* plans = Find<ListGrid>(window, "高级表格_计划表");
        auto* weekly = Find<ListGrid>(window, "高级表格_周课");
        // Header plus three teachers. Opening the window has already selected the first of them
        // and his first plan, without a click.
        QCOMPARE(owners->RowCount(), 4);
        QCOMPARE(plans->RowCount(), 3);
        QCOMPARE(plans->CellText(1, 2), QStringLiteral("P202603001"));
        // The selection is also published program-wide; the label and the weekly grid (header plus
        // two lessons) follow the same plan.
        QCOMPARE(app::state().SelectedPlanNumber, QStringLiteral("P202603001"));
        QCOMPARE(weekly->RowCount(), 3);
        QCOMPARE(Find<QLabel>(window, "标签_当前授课计划")->text(),
                 QStringLiteral("课程：数学，教师：赵老师，对象：数学班"));
        // Fifteen columns in the grid beside the weekly group: each still shows its header and dates.
        for (int column = 2; column < plans->ColumnCount(); ++column)
            QVERIFY2(plans->ColumnWidth(column) >
                         plans->fontMetrics().horizontalAdvance(plans->CellText(0, column)),
                     qPrintable(plans->CellText(0, column)));
        QVERIFY(plans->ColumnWidth(8) > plans->fontMetrics().horizontalAdvance(plans->CellText(1, 8)));
        // Column 1 is kept at zero width, which is why the width check above begins at column 2.
        QCOMPARE(plans->ColumnWidth(1), 0);
        QCOMPARE(Find<QLabel>(window, "标签2")->text(), QStringLiteral("学期"));
        QCOMPARE(Find<QLabel>(window, "标签1")->text(), QStringLiteral("查询字段"));
        QCOMPARE(Find<QLabel>(window, "标签3")->text(), QStringLiteral("关键词"));

        owners->SetCurrentCell(2, 2);  // the other 赵老师
        QCOMPARE(plans->RowCount(), 2);
        QCOMPARE(plans->CellText(1, 2), QStringLiteral("P202603002"));
        // The namesake's plan has no lessons, so the grid is down to its header and the command
        // below has no weekly row to act on.
        QCOMPARE(weekly->RowCount(), 1);
        QCOMPARE(app::state().SelectedTeacherNumber, QStringLiteral("J202605002"));
        Find<QPushButton>(window, "按钮_修改按周排课")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请在周课计划明细中选择 一条 周课计划！"));

        owners->SetCurrentCell(3, 2);  // 孙老师: no plans
        QCOMPARE(plans->RowCount(), 1);
        // A teacher without plans must clear the published key. If the previous teacher's plan
        // number stayed, the commands below would act on a plan that is not on show.
        QVERIFY(app::state().SelectedPlanNumber.isEmpty());
        Find<QPushButton>(window, "按钮_打印课时单")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请先选择数据！"));
        Find<QPushButton>(window, "按钮_新增按周排课")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请先选择数据！"));

        owners->SetCurrentCell(1, 2);
        // Tab 2 leaves the completed plan alone in the list. Tab 3, chosen below, lists both
        // states again, which the deletion further down needs to reach the waiting plan.
        Find<QTabBar>(window, "高级选择夹_计划状态")->setCurrentIndex(2);
        QCOMPARE(plans->RowCount(), 2);
        QCOMPARE(plans->CellText(1, 2), QStringLiteral("P202603003"));
        Find<QTabBar>(window, "高级选择夹_计划状态")->setCurrentIndex(3);

        Find<QLineEdit>(window, "编辑框_关键词")->clear();
        Find<QPushButton>(window, "按钮_查询")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请输相应关键词！"));
        // One teacher matches 孙, giving header plus one; the refresh brings back the three even
        // though the search text was not cleared.
        Find<QLineEdit>(window, "编辑框_左侧搜索关键词")->setText(QStringLiteral("孙"));
        Find<QPushButton>(window, "按钮_左侧搜索")->click();
        QCOMPARE(owners->RowCount(), 2);
        Find<QPushButton>(window, "按钮_左侧刷新")->click();
        QCOMPARE(owners->RowCount(), 4);

        // Delete the current plan: its lessons go, its teaching records stay.
        plans->SetCurrentCell(1, 1);
        Find<QPushButton>(window, "按钮_删除授课计划")->click();
        // The question warns with the number of teaching records, here the two seeded ones. The
        // deletion below shows that the responder agreed.
        QVERIFY(responder_.Last().startsWith(
            QStringLiteral("确定要删除当前选择的授课计划？？\n该授课计划已有2条教师教学记录")));
        // Four plans were seeded, so three remain; the two records of the deleted plan are kept
        // although their plan is gone.
        QCOMPARE(TableRows(*db_, QStringLiteral("排课计划表")), 3);
        QCOMPARE(
            Value(*db_, QStringLiteral("select count(*) from 每周课程安排表 where 对应排课号='P202603001'"))
                .toInt(),
            0);
        QCOMPARE(TableRows(*db_, QStringLiteral("教师教学记录表")), 2);
        QCOMPARE(plans->RowCount(), 2);

        // The timetable of the first teacher: P202603003 alone is left; a second plan's lesson at the same
        // time shares its cell.
        QVERIFY(AddPlan(*db_, {QStringLiteral("P202603009")}));
        // Both rows are written behind the window's back. They show up because changing to the
        // timetable tab reads the database again.
        QVERIFY(AddLesson(*db_, QStringLiteral("P20260300901"), QStringLiteral("P202603009"), "一", "S01"));
        Find<QTabBar>(window, "高级选择夹_计划")->setCurrentIndex(TeachingPlanManagementWindow::TimetableTab);
        // The same grid now holds the timetable: a heading row over the slots, and a slot column
        // followed by seven days.
        QCOMPARE(plans->RowCount(), 4);
        QCOMPARE(plans->ColumnCount(), 8);
        QCOMPARE(plans->CellText(0, 1), QStringLiteral("一"));
        QCOMPARE(plans->CellText(0, 7), QStringLiteral("日"));
        QCOMPARE(plans->CellText(1, 0), QStringLiteral("第一节"));
        QVERIFY(plans->CellText(1, 1).contains(QStringLiteral("英语")));
        QVERIFY(plans->CellText(1, 1).contains(QStringLiteral("数学")));
        // LessonCount numbers slots and days from 0 without the headings, so (0, 0) is the cell
        // that CellText calls (1, 1).
        QCOMPARE(window.ShownTimetable().LessonCount(0, 0), 2);
        // The crowded cell shows every line: its row is as tall as its wrapped text.
        const QRect room(0, 0, plans->columnWidth(1) - 7, 100000);
        // rowHeight is Qt's own and does not count the header, so its row 0 is CellText's row 1,
        // while the column numbers agree. The rectangle is far taller than the text, so just its
        // width decides how the lines wrap.
        QVERIFY(plans->rowHeight(0) >
                plans->fontMetrics().boundingRect(room, Qt::TextWordWrap, plans->CellText(1, 1)).height());
        Find<QPushButton>(window, "按钮_修改授课计划")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请先切换到明细选项卡，选择一条计划明细后再执行此操作！"));
        Find<QPushButton>(window, "按钮_新增按周排课")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请先切换到计划明细选项卡！"));

        Find<QTabBar>(window, "高级选择夹_计划")
            ->setCurrentIndex(TeachingPlanManagementWindow::PlanDetailsTab);
        Find<QPushButton>(window, "按钮_打印周课表")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请先切换显示周课程表！"));
        // A mark acts on the plan the window shows, whatever the program-wide key says.
        plans->SetCurrentCell(1, 1);
        const QString shown = plans->CellText(1, 2);
        // Points the global key at the other teacher's plan. If the command took its plan from
        // there, P202603002 would turn completed; the last check finds it still waiting.
        app::state().SelectedPlanNumber = QStringLiteral("P202603002");
        Find<QPushButton>(window, "按钮_授课完成标注")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("标注成功！"));
        QCOMPARE(
            Value(*db_, QStringLiteral("select 状态 from 排课计划表 where 排课号=?"), {shown}).toString(),
            kPlanStateCompleted);
        QCOMPARE(
            Value(*db_, QStringLiteral("select 状态 from 排课计划表 where 排课号='P202603002'")).toString(),
            kPlanStateWaiting);
    }

    // After 授课完成标注 the plan just marked is still the current one, so 打印课时单 takes it.
    void markedPlanStaysCurrent() {
        // Adds to the first teacher's list, so that there is a row below the first to mark.
        Plan second{QStringLiteral("P202603005")};
        QVERIFY(AddPlan(*db_, second));
        TeachingPlanManagementWindow window;
        auto* plans = Find<ListGrid>(window, "高级表格_计划表");
        QVERIFY(plans->RowCount() > 2);
        plans->SetCurrentCell(2, 2);
        const QString marked = plans->CellText(2, 2);
        // The marked plan must differ from the first row's. Marking reloads the list, and a reload
        // that fell back to row 1 would otherwise pass unnoticed.
        QVERIFY(marked != plans->CellText(1, 2));
        Find<QPushButton>(window, "按钮_授课完成标注")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("标注成功！"));
        QCOMPARE(app::state().SelectedPlanNumber, marked);
        QCOMPARE(plans->CellText(plans->CurrentRow(), 2), marked);
    }

  private:
    messages::TestResponder responder_;
    std::unique_ptr<Connection> db_;
};

// The class with Q_OBJECT is declared in this .cpp, so its generated code has to be included here
// at the end; without it the program does not link.
QTEST_MAIN(PlanManagementTest)
#include "PlanManagementTest.moc"
