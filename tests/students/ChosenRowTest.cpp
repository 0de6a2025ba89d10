/*
 * Checks that commands working on one grid row act on the row the user chose, and refuse when the
 * grid merely framed a row on taking the focus. Before a test, init() builds a seeded database,
 * points app::state() at it and starts a timer that closes stray modal dialogs; cleanup() takes
 * this down again. One test drives a bare grid and one the delete command of the finance window.
 * The data-driven test sends many window commands through the same steps: open the window, frame a
 * row, run the command, then compare the messages and the database text before and after.
 */
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "AppState.h"
#include "ClassSignInWindow.h"
#include "Database.h"
#include "FinanceFixture.h"
#include "FinancialDataWindow.h"
#include "GridFiller.h"
#include "LessonHourReviewWindow.h"
#include "ListGrid.h"
#include "Messages.h"
#include "ReferenceData.h"
#include "ReferenceDataWindow.h"
#include "StudentClassMembershipWindow.h"
#include "StudentLedger.h"
#include "StudentManagementWindow.h"
#include "TeacherLessonRecordsWindow.h"
#include "TeacherManagementWindow.h"
#include "TeachingClassManagementWindow.h"
#include "TeachingPlanManagementWindow.h"
#include "TestDatabase.h"
#include "TestSession.h"
#include "TopUpHistoryWindow.h"

using namespace finance_fixture;

namespace {

// The grid takes the keyboard focus as by Tab: with no current cell it frames its first row without
// selecting it.
void TabInto(ListGrid& grid) {
    // sendEvent() delivers the event before it returns, so the caller can check the framed row on
    // the next line.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&grid, &focus);
}

// A grid that only frames a row: refilled (a reset of its rows, which forgets the current cell), then
// given the focus.
void FrameOnly(ListGrid& grid) {
    { const ListGrid::BulkUpdate refill(grid); }
    // The braces above end the guard's life first, so the refill is over before the focus event
    // arrives and the framing works on the settled rows.
    TabInto(grid);
}

// Clicks a cell by its grid row, where row 0 is the header. The model counts data rows alone, so
// grid row 3 is model row 2.
void ClickRow(ListGrid& grid, int row, int column) {
    const QModelIndex cell = grid.model()->index(row - 1, column);
    // visualRect() gives the cell's place for the present scroll position, so a row outside the
    // visible part has to be scrolled in first or the click would miss it.
    grid.scrollTo(cell);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
}

// Extra rows for the windows beyond the ledgers, in the semester the windows open on (2024秋): a
// teaching class with a member and the plan P202401002 with a weekly lesson; a completed plan of the
// first teacher with a weekly lesson; a classroom.
bool SeedMore(Connection& c) {
    // The class goes in first because the membership and the plan below name its number. The later
    // steps start with "ok &&", so after a failed statement the rest is skipped and false is
    // returned.
    bool ok = Run(c, QStringLiteral("insert into 教学班信息表 (班号, 班名) values ('B2024010001', '一班')"));
    ok = ok && Run(c,
                   QStringLiteral("insert into 学生与班级关系表 (所属学期, 学生号, 教学班) values "
                                  "('XQ002', ?, 'B2024010001')"),
                   {kZhang});
    // Changes a plan that has to be in the table by now, so SeedSchool() must run before this
    // function, as it does in init().
    ok = ok &&
         Run(c, QStringLiteral("update 排课计划表 set 授课对象 = 'B2024010001' where 排课号 = ?"), {kPlan2});
    // Two hours in total and none left, to go with the completed state.
    ok =
        ok &&
        Run(c, QStringLiteral("insert into 排课计划表 (排课号, 所属学期, 授课教师, 课程, 总课时数, 剩余时数, "
                              "状态) values ('P202401003', 'XQ002', 'J202401001', 'KC001', 2, 0, '已完成')"));
    // One weekly lesson for each of the two plans, on different weekdays but in the same period
    // SD001.
    ok = ok && Run(c,
                   QStringLiteral("insert into 每周课程安排表 (周计划号, 对应排课号, 周几, 教学时段) values "
                                  "('P20240100201', ?, '一', 'SD001'), ('P20240100301', 'P202401003', '二', "
                                  "'SD001')"),
                   {kPlan2});
    ok = ok && Run(c, QStringLiteral("insert into 课室信息表 (课室编号, 课室名称) values ('JS01', '一教')"));
    return ok;
}

// Every row of the tables a command here may change, as text.
QString WholeSnapshot(Connection& c) {
    QString text = Snapshot(c);
    // The sort by a key column makes unchanged tables give the same text twice; without it the
    // database may return the rows in another order and a comparison could fail for no reason.
    for (const char* sql :
         {"select * from 学生信息表 order by 学生编号", "select * from 教师信息表 order by 教师编号",
          "select * from 排课计划表 order by 排课号", "select * from 每周课程安排表 order by 周计划号",
          "select * from 教学班信息表 order by 班号", "select * from 学生与班级关系表 order by 生班ID",
          "select * from 课室信息表 order by 课室编号"}) {
        Recordset rs(c);
        if (!rs.OpenQuery(QString::fromUtf8(sql))) return QStringLiteral("unreadable");
        for (; !rs.AtEnd(); rs.MoveNext()) {
            // The bar after each field keeps neighbours apart: the values 1 and 23 give "1|23|",
            // while 12 and 3 give "12|3|". Without it both would read "123" and the change would
            // go unnoticed.
            for (int f = 0; f < rs.FieldCount(); ++f) text += rs.ReadValue(f).toString() + u'|';
            text += u'\n';
        }
    }
    return text;
}

using WindowMaker = std::function<std::unique_ptr<QWidget>(Connection&)>;

// Maker for windows that can be built from one null argument. It ignores the connection, which is
// in the signature for the windows that take it. The caller owns the result.
template <typename W>
WindowMaker Make() {
    return [](Connection&) { return std::unique_ptr<QWidget>(std::make_unique<W>(nullptr)); };
}

// Runs a command: a button by object name, or the action of that text in a pop-up menu of the window.
void RunCommand(QWidget& window, const QString& command) {
    // Three lookups are tried in turn and the first hit wins: a button's object name, a menu
    // action's text, then the object name of any action below the window. A disabled button or
    // action ignores the call, so the caller would then find no refusal text and its comparison
    // would fail.
    if (auto* button = window.findChild<QPushButton*>(command)) {
        button->click();
        return;
    }
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (action->text() == command) {
                action->trigger();
                return;
            }
        }
    }
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->objectName() == command) {
            action->trigger();
            return;
        }
    }
    // QFAIL records the failure and returns from this function only; the calling test goes on with
    // its next line.
    QFAIL(qPrintable(QStringLiteral("no command ") + command));
}

}  // namespace

// Lets the function type serve as a test data column. The macro has to stand at global scope,
// hence after the unnamed namespace.
Q_DECLARE_METATYPE(WindowMaker)

class ChosenRowTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the changes of another. SeedSchool() goes first because SeedMore() builds on its plan and
    // student.
    void init() {
        BeginTestSession(responder_);
        program_ = std::make_unique<TestProgramDirectory>();
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        QVERIFY(SeedSchool(*db_));
        QVERIFY(SeedMore(*db_));
        // A plain pointer: db_ keeps the ownership and has to outlive the windows, which are
        // locals of the tests and so are gone before cleanup().
        app::state().MainConnection = db_.get();
        app::state().CurrentUserName = QStringLiteral("admin");
        // A dialog a command opens by mistake is closed at once and told.
        closer_.setInterval(20);
        // A modal dialog runs its own event loop and would hold the test up for good. Timer events
        // are still delivered inside that loop, so closing the dialog from here lets the command
        // return. The name is noted before close(), as a dialog may be deleted when it closes.
        connect(&closer_, &QTimer::timeout, this, [this] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                opened_.append(dialog->objectName());
                dialog->close();
            }
        });
        closer_.start();
        // The test object lives through all data rows, so names noted in an earlier row have to
        // go.
        opened_.clear();
    }
    // The session ends while the connection that app::state() was given still exists. The database
    // then goes before the directory, the reverse of the order in which init() made them.
    void cleanup() {
        closer_.stop();
        EndTestSession();
        db_.reset();
        program_.reset();
    }

    // The routine itself: the current data row only when it is shown selected; not the totals row,
    // not a row the grid framed when it took the focus.
    void chosenRowOfTheGrid() {
        // ChosenRow() answers 0 for "no row chosen"; row 0 is the header, so that number cannot be
        // mistaken for a data row.
        ListGrid grid;
        grid.resize(400, 300);
        grid.show();
        Recordset rows(*db_);
        QVERIFY(rows.OpenQuery(
            QStringLiteral("select 充值流水号, 充值金额 from 充值记录表 order by 充值流水号")));
        // The named column is summed in an extra last row, so the three top-ups take rows 1 to 3
        // and the totals take row 4.
        FillGridFromRecordset(grid, {QStringLiteral("充值金额")}, rows, false);
        QCOMPARE(grid.RowCount(), 5);  // header, three top-ups, totals
        QVERIFY(grid.HasTotalsRow());
        QCOMPARE(grid.ChosenRow(), 0);
        TabInto(grid);
        QCOMPARE(grid.CurrentRow(), 1);  // framed
        QCOMPARE(grid.ChosenRow(), 0);
        QCOMPARE(grid.ChosenText(1), QString());
        // SetCurrentCell() also selects the row, which the focus event above did not do, so here
        // the current row and the chosen row agree.
        grid.SetCurrentCell(2, 1);
        QCOMPARE(grid.ChosenRow(), 2);
        QCOMPARE(grid.ChosenText(1), QStringLiteral("C202403050002"));
        grid.SetCurrentCell(4, 1);  // 合计
        // The totals row can be current, but it stands for no record, so a command must not get it
        // as its row.
        QCOMPARE(grid.CurrentRow(), 4);
        QCOMPARE(grid.ChosenRow(), 0);
        ClickRow(grid, 3, 1);
        QCOMPARE(grid.ChosenRow(), 3);
        // A right click (which opens a window's pop-up menu) chooses the row under it.
        QTest::mouseClick(grid.viewport(), Qt::RightButton, {},
                          grid.visualRect(grid.model()->index(0, 1)).center());
        // Model row 0 is grid row 1, so the choice has moved there from row 3.
        QCOMPARE(grid.ChosenRow(), 1);
        ClickRow(grid, 3, 1);
        // Ctrl and a click on the chosen row takes the choice back.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid.visualRect(grid.model()->index(2, 1)).center());
        // The row stays current although its selection is gone. A command that went by
        // CurrentRow() would still act on row 3.
        QCOMPARE(grid.CurrentRow(), 3);
        QCOMPARE(grid.ChosenRow(), 0);
    }

    // 删除当前明细 deletes nothing after the grid was tabbed into or refilled and activated again, and
    // deletes exactly the row the user chose.
    void financialDeleteActsOnTheChosenRow() {
        FinancialDataWindow window(nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* grid = window.findChild<ListGrid*>(QStringLiteral("高级表格1"));
        auto* tabs = window.findChild<QTabBar*>(QStringLiteral("高级选择夹_账目复核分类显示"));
        auto* remove = window.findChild<QAction*>(QStringLiteral("删除当前明细"));
        QVERIFY(grid && tabs && remove);
        // The tab is switched before the snapshot is taken and the grid is looked at, so that the
        // rows below are the ones of this tab.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());  // lesson charges
        const QString before = Snapshot(*db_);

        // First way to a framed row: the focus arrives by Tab while no cell is current.
        TabInto(*grid);
        QCOMPARE(grid->CurrentRow(), 1);
        remove->trigger();
        QCOMPARE(responder_.Last(), financetexts::NothingSelected);
        QCOMPARE(Snapshot(*db_), before);

        // Second way: the refresh refills the grid, and the focus then comes back because the
        // window was activated, with no Tab key involved. Row 1 is framed again and must again not
        // count as chosen.
        window.findChild<QPushButton*>(QStringLiteral("按钮_刷新"))->click();
        QFocusEvent activated(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(grid, &activated);
        QCOMPARE(grid->CurrentRow(), 1);
        // Emptied so that the comparison of the whole list below proves that this trigger showed
        // one message and no question besides.
        responder_.shown.clear();
        remove->trigger();
        QCOMPARE(responder_.shown, QStringList{financetexts::NothingSelected});
        QCOMPARE(Snapshot(*db_), before);

        // Looks the charge up by its number in column 2 instead of relying on its place in the
        // list. It must not be row 1, or a command that wrongly took the framed row would pass as
        // well.
        int row = 1;
        while (row < grid->RowCount() && grid->CellText(row, 2) != QStringLiteral("X202403060001")) ++row;
        QVERIFY(row > 1);  // not the framed first row
        ClickRow(*grid, row, 3);
        remove->trigger();
        // Both sides are checked: a neighbouring charge is still there and the clicked one is
        // gone, with the student's balance at 200.0 afterwards.
        QCOMPARE(
            Value(*db_, QStringLiteral("select count(*) from 消费记录表 where 消费记录号 = 'X202403050001'"))
                .toInt(),
            1);
        QCOMPARE(
            Value(*db_, QStringLiteral("select count(*) from 消费记录表 where 消费记录号 = 'X202403060001'"))
                .toInt(),
            0);
        QCOMPARE(Balance(*db_, kLi), 200.0);
    }

    // Every command that acts on one row of a grid refuses, with its own "nothing chosen" text, when the
    // grid only framed a row: nothing opens and nothing changes.
    void commandsRefuseAFramedRow_data() {
        // The values of a row are streamed in the order of these columns. Plain literals are
        // accepted for the QString columns and are read as UTF-8.
        QTest::addColumn<WindowMaker>("make");
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("refusal");
        const QString nothingChosen = QStringLiteral("没有数据被选择，不能执行此操作！");
        QTest::newRow("student: modify") << Make<StudentManagementWindow>() << "高级表格1"
                                         << "超级按钮_修改学生" << nothingChosen;
        QTest::newRow("student: top-up") << Make<StudentManagementWindow>() << "高级表格1"
                                         << "超级按钮_缴费充值" << nothingChosen;
        QTest::newRow("student: soft delete") << Make<StudentManagementWindow>() << "高级表格1"
                                              << "超级按钮_删除学生"
                                              << "请选择要删除的学生！";
        QTest::newRow("student: settle") << Make<StudentManagementWindow>() << "高级表格1"
                                         << "超级按钮_充值清算"
                                         << "当前没有数据被选择，请选择数据后再操作！";
        QTest::newRow("student: classes") << Make<StudentManagementWindow>() << "高级表格1"
                                          << "超级按钮_教学班调整"
                                          << "没有学生被选择，不能执行此操作！";
        QTest::newRow("student: top-up history") << Make<StudentManagementWindow>() << "高级表格1"
                                                 << "超级按钮_充值历史明细" << nothingChosen;
        QTest::newRow("teacher: modify") << Make<TeacherManagementWindow>() << "高级表格1"
                                         << "超级按钮_修改教师" << nothingChosen;
        QTest::newRow("teacher: soft delete") << Make<TeacherManagementWindow>() << "高级表格1"
                                              << "超级按钮_删除教师"
                                              << "请选择要删除的教师！";
        QTest::newRow("teacher: new plan") << Make<TeacherManagementWindow>() << "高级表格1"
                                           << "超级按钮_新增排课"
                                           << "请先选择教师！";
        // The same window has a second grid for plans. The grid named in a data row has to be the
        // one the command reads, otherwise framing a row there would prove nothing.
        QTest::newRow("teacher: delete plan") << Make<TeacherManagementWindow>() << "高级表格_教学历史记录"
                                              << "删除排课"
                                              << "请先选择数据！";
        QTest::newRow("teacher: modify plan") << Make<TeacherManagementWindow>() << "高级表格_教学历史记录"
                                              << "修改排课"
                                              << "请选择要修改的授课计划!";
        // This constructor needs a teacher number, so Make() does not fit. The lambda is wrapped
        // in WindowMaker because the streamed value must have exactly the type of the column.
        QTest::newRow("lesson records: delete") << WindowMaker([](Connection&) {
            return std::unique_ptr<QWidget>(
                std::make_unique<TeacherLessonRecordsWindow>(QStringLiteral("J202401001")));
        }) << "高级表格1"
                                                << "按钮_删除记录"
                                                << "没有记录被选择";
        QTest::newRow("top-up history: delete") << WindowMaker([](Connection&) {
            return std::unique_ptr<QWidget>(std::make_unique<TopUpHistoryWindow>(kZhang));
        }) << "高级表格1"
                                                << "按钮_删除充值记录" << ledgertexts::TopUpNotSelected;
        QTest::newRow("classes: modify") << Make<TeachingClassManagementWindow>() << "高级表格_教学班"
                                         << "按钮_修改教学班" << nothingChosen;
        QTest::newRow("classes: delete") << Make<TeachingClassManagementWindow>() << "高级表格_教学班"
                                         << "按钮_删除教学班" << nothingChosen;
        QTest::newRow("classes: new plan") << Make<TeachingClassManagementWindow>() << "高级表格_教学班"
                                           << "按钮_添加授课计划"
                                           << "请先选择教学对象！";
        QTest::newRow("classes: delete plan") << Make<TeachingClassManagementWindow>() << "高级表格_授课计划"
                                              << "按钮_删除授课计划"
                                              << "请先选择数据！";
        QTest::newRow("plans: delete") << Make<TeachingPlanManagementWindow>() << "高级表格_计划表"
                                       << "按钮_删除授课计划"
                                       << "请先选择数据！";
        QTest::newRow("plans: completed") << Make<TeachingPlanManagementWindow>() << "高级表格_计划表"
                                          << "按钮_授课完成标注"
                                          << "请先选择数据！";
        QTest::newRow("plans: delete weekly lesson")
            << Make<TeachingPlanManagementWindow>() << "高级表格_周课"
            << "按钮_删除按周排课"
            << "请在周课计划明细中选择 一条 周课计划！";
        QTest::newRow("review: mark") << Make<LessonHourReviewWindow>() << "高级表格_授课计划执行情况"
                                      << "按钮_复核标注"
                                      << "请先选择数据！";
        QTest::newRow("class sign-in: students") << Make<ClassSignInWindow>() << "高级表格1"
                                                 << "按钮_学生上课登记"
                                                 << "请在周课计划明细中选择 一条 周课计划！";
        QTest::newRow("class sign-in: teacher") << Make<ClassSignInWindow>() << "高级表格1"
                                                << "按钮_教师上课登记"
                                                << "请在周课计划明细中选择 一条 周课计划！";
        // Here the connection handed to the maker is used: the window takes it as a constructor
        // argument.
        QTest::newRow("classrooms: delete") << WindowMaker([](Connection& c) {
            return std::unique_ptr<QWidget>(
                std::make_unique<ReferenceDataWindow>(c, ReferenceKind::Classroom));
        }) << "高级表格1"
                                            << "按钮_删除" << messages::NothingSelectedText;
        // The list has a row to frame because SeedMore() put this student into a class.
        QTest::newRow("memberships: remove") << WindowMaker([](Connection& c) {
            return std::unique_ptr<QWidget>(std::make_unique<StudentClassMembershipWindow>(c, kZhang));
        }) << "高级表格1"
                                             << "按钮_删除所选记录"
                                             << "请选择要删除的数据！";
    }
    void commandsRefuseAFramedRow() {
        QFETCH(WindowMaker, make);
        QFETCH(QString, gridName);
        QFETCH(QString, command);
        QFETCH(QString, refusal);
        // Being a local, the window is destroyed when the test returns, also after a failed check,
        // and so before cleanup() releases the database.
        const std::unique_ptr<QWidget> window = make(*db_);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* grid = window->findChild<ListGrid*>(gridName);
        QVERIFY2(grid, qPrintable(gridName));
        // With the header alone there would be no row to frame, and a refusal would say nothing
        // about framed rows.
        QVERIFY2(grid->RowCount() > 1, "the grid lists rows");
        // Taken after the window has opened, so that the comparison at the end covers the command
        // alone.
        const QString before = WholeSnapshot(*db_);
        FrameOnly(*grid);
        QCOMPARE(grid->CurrentRow(), 1);
        QCOMPARE(grid->ChosenRow(), 0);
        // Drops whatever was shown while the window opened; the list compared below must hold the
        // refusal and nothing else.
        responder_.shown.clear();
        RunCommand(*window, command);
        QCOMPARE(responder_.shown, QStringList{refusal});
        // Holds the names noted by closer_. A command that opened a dialog for the framed row
        // would be caught here even if the dialog changed no data.
        QCOMPARE(opened_, QStringList());
        QCOMPARE(WholeSnapshot(*db_), before);
    }

  private:
    // Collects the texts of messages and questions; the tests read them through shown and Last().
    messages::TestResponder responder_;
    // Declared before db_, so that the connection is destroyed first if the test object goes away
    // with both still set.
    std::unique_ptr<TestProgramDirectory> program_;
    std::unique_ptr<Connection> db_;
    QTimer closer_;
    // Object names of the modal dialogs that closer_ had to close during the present data row.
    QStringList opened_;
};

// QTEST_MAIN sets up the application object that the widgets need and runs the slots. The moc file
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ChosenRowTest)
#include "ChosenRowTest.moc"
