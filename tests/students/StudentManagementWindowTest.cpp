/*
 * Drives the student management window through its real controls against a small seeded database
 * and compares the grid, the messages and the stored rows with fixed expectations. Each test
 * starts from a new database, a clock fixed at 2024-05-01 09:00 and the user admin, so row
 * positions, ages and counts are known in advance. Message boxes are answered by a shared
 * responder that records their texts, while other modal dialogs are worked by callbacks registered
 * before the click that opens them. The row numbers used in the tests depend on the seed order and
 * on what earlier steps in the same test removed.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "AppState.h"
#include "Clock.h"
#include "Database.h"
#include "LedgerFixture.h"
#include "ListGrid.h"
#include "Messages.h"
#include "Report.h"
#include "Settings.h"
#include "StudentGridColumnsWindow.h"
#include "StudentLedger.h"
#include "StudentManagementWindow.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"
#include "WorkbookWriter.h"

namespace {

// Two categories named 小学 under different codes, a deleted student, a path tree.
bool SeedSchool(Connection& db) {
    // The rows are chosen for edge cases. The deletion state is null, empty or 否 for students who
    // must be listed, and 已删除 for the one who must not. 50%_折扣 and 50AB折扣 differ only where SQL
    // wildcards would match both. The enrolment on 2024-02-29 has a time of 15:30, which tests the
    // last day of a date range.
    return Run(db, QStringLiteral(
                       "insert into 学生类别表 values ('C1', '小学'), ('C2', '初中'), ('C3', '小学')")) &&
           Run(db, QStringLiteral("insert into 管理机构信息表 (本ID, 父ID, 机构名称, TreeCode) values "
                                  "(1, 0, '总部', '0>1'), (2, 1, '一分校', '0>1>2')")) &&
           Run(db,
               QStringLiteral(
                   "insert into 学生信息表 (学生编号, 姓名, 性别, 类别, 所属机构, 删除状态, 出生日期, "
                   "入学日期, "
                   "手机号码, 备用电话, 家长姓名, 家长联系方式, 家庭住址, 身份证号) values "
                   "('2024010001', '王芳', '女', 'C1', '总部一分校', null, '2010-05-01 00:00:00', "
                   "'2024-01-10 00:00:00', '139', '138', '王父', '137', '北京', '110'), "
                   "('2024010002', '李雷', '男', 'C2', '总部', '', '1899-12-30 00:00:00', "
                   "'2024-02-29 15:30:00', '', '', '', '', '', ''), "
                   "('2024010003', '50%_折扣', '男', 'C1', '总部一分校', '否', '2011-02-28 00:00:00', "
                   "'2024-03-01 00:00:00', '', '', '', '', '', ''), "
                   "('2024010004', '张三', '男', 'C1', '总部', '已删除', null, null, '', '', '', '', '', "
                   "''), "
                   "('2024010005', '50AB折扣', '女', 'C3', null, null, null, null, '', '', '', '', '', '')"));
}

// Row 0 of the grid holds the column captions, so a grid with no students still has one row.
QStringList Headers(const ListGrid& grid) {
    QStringList headers;
    for (int c = 0; c < grid.ColumnCount(); ++c) headers.append(grid.CellText(0, c));
    return headers;
}

// Reads column 2, the student number, from the first data row down and keeps the last four digits:
// 2024010003 becomes 0003. The result shows both which students are listed and in what order.
QStringList Keys(const ListGrid& grid) {
    QStringList keys;
    for (int r = 1; r < grid.RowCount(); ++r) keys.append(grid.CellText(r, 2).right(4));
    return keys;
}

// Reads the soft-deleted numbers straight from the table, so a test can tell a row marked as
// deleted from one that has merely left the grid. The inner query sorts the numbers to give a
// stable text to compare.
QString Deleted(Connection& db) {
    return Value(db,
                 QStringLiteral("select group_concat(学生编号, ',') from (select 学生编号 from 学生信息表 "
                                "where 删除状态 = '已删除' order by 学生编号)"))
        .toString();
}

}  // namespace

class StudentManagementWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before each test function and before each data row of a data-driven one.
    // The database must be in the application state before a test builds its window, because the
    // window lists students as soon as it is constructed.
    void init() {
        BeginTestSession(responder_);
        // Ages depend on today's date, so a fixed clock keeps the expected age of 14 true in any
        // year.
        SetClockForTests([] { return QDateTime(QDate(2024, 5, 1), QTime(9, 0)); });
        program_ = std::make_unique<TestProgramDirectory>();
        db_ = CreateTestDatabase();
        QVERIFY(db_ && SeedSchool(*db_));
        // The application state only borrows this pointer; db_ keeps the ownership until cleanup.
        app::state().MainConnection = db_.get();
        app::state().CurrentUserName = QStringLiteral("admin");
    }
    void cleanup() {
        EndTestSession();
        db_.reset();
        program_.reset();
        SetClockForTests(nullptr);
    }

    // The tabs follow the table's own order, not the codes: a category added later comes last.
    void categoryTabsInTableOrder() {
        // C0 sorts before C1 as a code but is inserted last, so a tab order taken from the codes
        // would put 学前 right after 所有.
        QVERIFY(Run(*db_, QStringLiteral("insert into 学生类别表 values ('C0', '学前')")));
        StudentManagementWindow window;
        QCOMPARE(window.CategoryTabCaptions(), (QStringList{"所有", "小学", "初中", "小学", "学前"}));
    }

    void tabsTreeAndDetails() {
        StudentManagementWindow window;
        auto* grid = Find<ListGrid>(window, "高级表格1");
        auto* tabs = Find<QTabBar>(window, "高级选择夹_学生信息管理");
        QCOMPARE(window.CategoryTabCaptions(), (QStringList{"所有", "小学", "初中", "小学"}));
        // 0004 is the only student missing, as it is the only one marked 已删除; 0005 is listed
        // although its path and dates are null.
        QCOMPARE(Keys(*grid), (QStringList{"0001", "0002", "0003", "0005"}));
        QCOMPARE(Find<QLabel>(window, "透明标签_汇总显示")->text(), QStringLiteral("当前数据条数：4"));
        QCOMPARE(Headers(*grid).mid(0, 5), (QStringList{"选择", "序号", "学生编号", "姓名", "性别"}));
        // The no-date value shows empty.
        QCOMPARE(grid->CellText(2, 5), QString());
        QCOMPARE(grid->CellText(1, 5), QStringLiteral("2010-05-01"));
        // The first student is current and his details are shown.
        QCOMPARE(window.CurrentStudentNumber(), QStringLiteral("2024010001"));
        QCOMPARE(app::state().SelectedStudentNumber, QStringLiteral("2024010001"));
        // Two stored columns share one box here: the mobile number 139 and the spare number 138
        // become 139/138. The parent's box joins name and contact in the same way.
        QCOMPARE(Text(window, "编辑框_电话"), QStringLiteral("139/138"));
        QCOMPARE(Text(window, "编辑框_家长姓名"), QStringLiteral("王父(137)"));
        QCOMPARE(Text(window, "编辑框_身份证号"), QStringLiteral("110"));

        // Tabs filter by the category code, not by the caption they share.
        tabs->setCurrentIndex(3);
        // Tab 0 is 所有, so tab 3 is the third category, C3. Filtering by the caption 小学 would have
        // returned 0001 and 0003 as well.
        QCOMPARE(Keys(*grid), (QStringList{"0005"}));
        tabs->setCurrentIndex(1);
        QCOMPARE(Keys(*grid), (QStringList{"0001", "0003"}));

        // A node covers its descendants; "所有" lists the NULL path too.
        auto* tree = Find<QTreeWidget>(window, "树型框1");
        tabs->setCurrentIndex(0);
        // The search is recursive because the node may lie below the top level, and exactly one
        // match is required before first() is used.
        const auto top = tree->findItems(QStringLiteral("总部"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(top.size(), 1);
        tree->setCurrentItem(top.first());
        // 0005 drops out because its path is null, while both 总部 and 总部一分校 belong to the chosen
        // node.
        QCOMPARE(Keys(*grid), (QStringList{"0001", "0002", "0003"}));
        tree->setCurrentItem(top.first()->child(0));
        // The child is 一分校, so 0002, which sits directly under 总部, is no longer covered.
        QCOMPARE(Keys(*grid), (QStringList{"0001", "0003"}));
        tree->setCurrentItem(tree->topLevelItem(0));
        QCOMPARE(Keys(*grid).size(), 4);
        QVERIFY(responder_.shown.isEmpty());
    }

    void searchesAndBadInput() {
        StudentManagementWindow window;
        auto* grid = Find<ListGrid>(window, "高级表格1");
        Click(window, "按钮_查询");
        QCOMPARE(responder_.Last(), QStringLiteral("请输入要查询的关键词！"));
        Type(window, "编辑框_关键词", QStringLiteral("50%_"));
        Click(window, "按钮_查询");
        // The percent sign and underscore count as plain text. As wildcards they would also have
        // matched 50AB折扣 and added 0005.
        QCOMPARE(Keys(*grid), (QStringList{"0003"}));
        // The mode holds across tabs; the keyword taken at the press holds too.
        Type(window, "编辑框_关键词", QStringLiteral("王"));
        Find<QTabBar>(window, "高级选择夹_学生信息管理")->setCurrentIndex(1);
        // 王 is typed but not searched for, so the list still follows 50%_. Had the tab change read
        // the box again, 0001 would be listed instead.
        QCOMPARE(Keys(*grid), (QStringList{"0003"}));
        // Back to all categories, because the next expected student, 0002, is in C2 and tab 1
        // would hide it.
        Find<QTabBar>(window, "高级选择夹_学生信息管理")->setCurrentIndex(0);

        // A date that is no date refuses and leaves the list.
        Type(window, "编辑框_起始日期", QStringLiteral("2024-02-30"));
        Type(window, "编辑框_终止日期", QStringLiteral("2024-03-01"));
        Click(window, "按钮_时段查询");
        QVERIFY(responder_.Last().contains(QStringLiteral("不是有效的日期")));
        QCOMPARE(Keys(*grid), (QStringList{"0003"}));
        Type(window, "编辑框_起始日期", QStringLiteral("2024-02-29"));
        Type(window, "编辑框_终止日期", QStringLiteral("2024-02-29"));
        Click(window, "按钮_时段查询");
        // Start and end are the same day, yet the enrolment at 15:30 is found, so the range runs
        // to the end of its last day and not to midnight at its start.
        QCOMPARE(Keys(*grid), (QStringList{"0002"}));
        // The date column follows the combo's index.
        Find<QComboBox>(window, "组合框_日期类型")->setCurrentIndex(0);
        Type(window, "编辑框_起始日期", QStringLiteral("2010-01-01"));
        Type(window, "编辑框_终止日期", QStringLiteral("2011-12-31"));
        Type(window, "编辑框_关键词", QStringLiteral("'"));
        Click(window, "按钮_时段和关键词组合查询");
        // No seeded field contains a quote mark, so the combined search empties the list, and with
        // it both the window's current student and the shared selection.
        QCOMPARE(Keys(*grid), QStringList());
        QCOMPARE(window.CurrentStudentNumber(), QString());
        QCOMPARE(app::state().SelectedStudentNumber, QString());

        // With no data row current, the single-student commands refuse whatever was selected before.
        app::state().SelectedStudentNumber = QStringLiteral("2024010001");
        // Remembers how many messages there are so far, so that the comparison below covers just
        // the four refusals.
        const int shown = responder_.shown.size();
        Click(window, "超级按钮_修改学生");
        Click(window, "超级按钮_缴费充值");
        Click(window, "超级按钮_充值历史明细");
        Click(window, "超级按钮_教学班调整");
        QCOMPARE(responder_.shown.mid(shown),
                 (QStringList{"没有数据被选择，不能执行此操作！", "没有数据被选择，不能执行此操作！",
                              "没有数据被选择，不能执行此操作！", "没有学生被选择，不能执行此操作！"}));

        // Sort by name, descending, from the combos' indexes.
        Find<QComboBox>(window, "组合框_排序字段")->setCurrentIndex(1);
        Find<QComboBox>(window, "组合框_排序方式")->setCurrentIndex(1);
        // Refreshing also ends the search: all four students return although the keyword and date
        // boxes are still filled.
        Click(window, "按钮_刷新");
        // Descending by character code: 王 comes before 李, both before the names starting with a
        // digit, and 50AB before 50%_ because A has a higher code than the percent sign.
        QCOMPARE(Keys(*grid), (QStringList{"0001", "0002", "0005", "0003"}));
    }

    // Each ledger window can change the balance (a delete, a purchase); the list shows it when it returns,
    // with the student still current and every tick kept.
    void ledgerWindowsLeaveTheNewBalanceInTheList_data() {
        // The column names must equal the variable names used with QFETCH, which looks the values
        // up by name.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("top-up history") << "超级按钮_充值历史明细"
                                        << "学生充值明细";
        QTest::newRow("lesson charges") << "超级按钮_上课消费明细"
                                        << "学生消费明细";
        QTest::newRow("purchases") << "超级按钮_非课程消费管理"
                                   << "学生非课消费管理";
    }
    void ledgerWindowsLeaveTheNewBalanceInTheList() {
        QFETCH(QString, command);
        QFETCH(QString, title);
        StudentManagementWindow window;
        auto* grid = Find<ListGrid>(window, "高级表格1");
        // The column is found by its caption, so the test does not depend on its position; indexOf
        // gives -1 when the caption is absent, which the next check catches.
        const int balance = int(Headers(*grid).indexOf(QStringLiteral("充值余额")));
        QVERIFY(balance > 0);
        QCOMPARE(grid->CellText(3, 2), QStringLiteral("2024010003"));
        QCOMPARE(grid->CellText(3, balance), QStringLiteral("￥0.00"));
        // Rows 1 and 3 are ticked and row 3 is made current, so a reload that loses either the
        // ticks or the current row shows up below.
        grid->SetCell(1, 0, CellKindCheck, true);
        grid->SetCell(3, 0, CellKindCheck, true);
        grid->SetCurrentCell(3, 2);
        // Registered before the click, since a modal dialog keeps the click from returning until
        // it closes. The top-up of 25.5 is saved while the dialog is open and stands for any
        // balance change made there.
        WhenModalOpens([this, title](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), title);
            QVERIFY(SaveNewTopUp(*db_, {QStringLiteral("2024010003"), {}, "2024-05-01 9:0:0", "25.5", "学费"},
                                 "admin")
                        .ok);
        });
        Click(window, command.toUtf8().constData());
        QCOMPARE(grid->CellText(3, 2), QStringLiteral("2024010003"));
        QCOMPARE(grid->CellText(3, balance), QStringLiteral("￥25.50"));
        QCOMPARE(window.ChosenStudentNumber(), QStringLiteral("2024010003"));
        QCOMPARE(app::state().SelectedStudentNumber, QStringLiteral("2024010003"));
        // The unticked rows are checked too, so ticks that moved to other rows would fail as well.
        QVERIFY(grid->IsTicked(1, 0) && !grid->IsTicked(2, 0) && grid->IsTicked(3, 0) &&
                !grid->IsTicked(4, 0));
    }

    void hostileColumnListAndFailedList() {
        // The setting is written before the window exists, because the first load already uses it.
        // The subquery entry gives no column, while 学生编号 appears although the setting does not
        // list it.
        QVERIFY(WriteSetting(QStringLiteral("学生管理界面表单项目"), QStringLiteral("所有"),
                             QStringLiteral("姓名,(select 用户密码 from 管理员表) as 性别,年龄,出生日期")));
        StudentManagementWindow window;
        auto* grid = Find<ListGrid>(window, "高级表格1");
        QCOMPARE(Headers(*grid), (QStringList{"选择", "序号", "学生编号", "姓名", "年龄", "出生日期"}));
        // Born on 2010-05-01 with the clock at 2024-05-01: the birthday itself already counts,
        // giving 14.
        QCOMPARE(grid->CellText(1, 4), QStringLiteral("14"));
        QCOMPARE(grid->CellText(2, 4), QString());  // the no-date value has no age

        // The list that cannot be read says so and shows nothing.
        QVERIFY(Run(*db_, QStringLiteral("alter table 学生信息表 rename to 旧学生信息表")));
        // With the table renamed, the next read fails; the old rows must not stay, so just the
        // caption row is left and the count goes to 0.
        Click(window, "按钮_刷新");
        QCOMPARE(responder_.Last(), QStringLiteral("学生列表读取失败！"));
        QCOMPARE(grid->RowCount(), 1);
        QCOMPARE(Find<QLabel>(window, "透明标签_汇总显示")->text(), QStringLiteral("当前数据条数：0"));
    }

    void softDeleteAndClearAll() {
        StudentManagementWindow window;
        auto* grid = Find<ListGrid>(window, "高级表格1");
        app::state().CurrentUserName = QStringLiteral("clerk");
        Click(window, "超级按钮_删除学生");
        Click(window, "超级按钮_清空学生数据");
        // Confirmation questions are recorded in the same list, so exactly two entries also prove
        // that a clerk is refused before any question is asked.
        QCOMPARE(responder_.shown,
                 (QStringList{"对不起，你没有删除会员权，请联系管理员授予。",
                              "此操作 属危险操作，只能由具有最高管理权的 admin账户来操作！"}));
        app::state().CurrentUserName = QStringLiteral("admin");

        // Ticked rows go, the current one stays unless ticked; a refused update leaves that student, who
        // is named, and the others go.
        grid->SetCell(2, 0, CellKindCheck, true);
        // Rows 2 and 4 are 0002 and 0005. The trigger makes the update of 0005 fail, so one
        // deletion succeeds and one is refused within the same command.
        grid->SetCell(4, 0, CellKindCheck, true);
        QVERIFY(Run(*db_, QStringLiteral("create trigger refuse before update on 学生信息表 when "
                                         "new.学生编号='2024010005' begin select raise(abort, 'x'); end")));
        Click(window, "超级按钮_删除学生");
        QCOMPARE(responder_.shown.mid(2),
                 (QStringList{"确定要删除当前选中的全部学生么？", "以下学生未能删除：2024010005"}));
        QCOMPARE(responder_.cancelByDefault, QStringList{"确定要删除当前选中的全部学生么？"});
        // 0004 was already deleted in the seed; 0002 is the one this command added.
        QCOMPARE(Deleted(*db_), QStringLiteral("2024010002,2024010004"));
        QCOMPARE(Keys(*grid), (QStringList{"0001", "0003", "0005"}));

        QVERIFY(Run(*db_, QStringLiteral("drop trigger refuse")));
        // After the reload the rows are 0001, 0003 and 0005, so row 3 is now 0005. Declining the
        // question must keep its tick, because the second click deletes it without ticking again.
        grid->SetCell(3, 0, CellKindCheck, true);
        responder_.confirm = [](const QString&) { return false; };
        Click(window, "超级按钮_删除学生");
        QCOMPARE(Deleted(*db_), QStringLiteral("2024010002,2024010004"));
        responder_.confirm = [](const QString&) { return true; };
        Click(window, "超级按钮_删除学生");
        QCOMPARE(Deleted(*db_), QStringLiteral("2024010002,2024010004,2024010005"));
        QCOMPARE(Keys(*grid), (QStringList{"0001", "0003"}));

        // Nothing ticked: the current row.
        grid->SetCurrentCell(2, 2);
        Click(window, "超级按钮_删除学生");
        QCOMPARE(Deleted(*db_), QStringLiteral("2024010002,2024010003,2024010004,2024010005"));

        // Emptied so that the comparison after the next command sees its question alone.
        responder_.cancelByDefault.clear();
        Click(window, "超级按钮_清空学生数据");
        QCOMPARE(responder_.Last(), QStringLiteral("学生信息清空执行完成！"));
        QCOMPARE(responder_.cancelByDefault,
                 QStringList{"当前操作会清空全部学生数据，清空后不能恢复。现在确定要清空么？"});
        // Unlike the delete command, which only marks rows, clearing removes them from the table,
        // including those already marked as deleted.
        QCOMPARE(Value(*db_, QStringLiteral("select count(*) from 学生信息表")).toInt(), 0);
        QCOMPARE(grid->RowCount(), 1);
    }

    void columnConfigurationAndWidths() {
        StudentManagementWindow window;
        auto* grid = Find<ListGrid>(window, "高级表格1");
        WhenModalOpens([this](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("表单显示项目配置"));
            auto* displayed = Find<QListWidget>(*dialog, "列表框_表单显示项目");
            auto* candidates = Find<QListWidget>(*dialog, "列表框_待选择项目");
            QCOMPARE(displayed->count(), 0);
            QCOMPARE(candidates->item(candidates->count() - 1)->text(), QStringLiteral("年龄"));
            // 学生编号 and 学生ID are not offered for choice; the saved list further down begins with
            // 学生编号 all the same.
            QVERIFY(candidates->findItems(QStringLiteral("学生编号"), Qt::MatchExactly).isEmpty());
            QVERIFY(candidates->findItems(QStringLiteral("学生ID"), Qt::MatchExactly).isEmpty());
            for (const char* name : {"年龄", "姓名", "家庭住址"}) {
                candidates->setCurrentItem(
                    candidates->findItems(QString::fromUtf8(name), Qt::MatchExactly).first());
                Click(*dialog, "按钮_右移");
            }
            // The chosen order is 年龄, 姓名, 家庭住址. Moving the last entry up twice gives 家庭住址, 年龄, 姓名;
            // the second click works without selecting again, so the selection has to follow the
            // moved entry.
            displayed->setCurrentRow(2);
            Click(*dialog, "按钮_上移");
            Click(*dialog, "按钮_上移");
            QCOMPARE(Find<QGroupBox>(*dialog, "分组框6")->title(), QStringLiteral("表单显示项目(3)"));
            Click(*dialog, "按钮_保存配置");
            QCOMPARE(responder_.Last(),
                     QStringLiteral("所有表单显示项目保存完毕！主界面刷新后可显示新配置效果！"));
        });
        Click(window, "超级按钮_表项配置");
        QCOMPARE(ReadSetting(QStringLiteral("学生管理界面表单项目"), QStringLiteral("所有")),
                 QStringLiteral("学生编号,家庭住址,年龄,姓名"));
        // The new columns are in the grid as soon as the dialog has closed, with no press of the
        // refresh button.
        QCOMPARE(Headers(*grid), (QStringList{"选择", "序号", "学生编号", "家庭住址", "年龄", "姓名"}));

        // Widths saved on one tab apply to that tab only.
        grid->SetColumnWidth(3, 177);
        QMenu* menu = window.findChild<QMenu*>(QStringLiteral("右键菜单"));
        QVERIFY(menu);
        // The first menu action saves the widths. Triggering it directly avoids opening the
        // context menu. The saved text separates widths with a bar, so section 3 belongs to grid
        // column 3.
        menu->actions().first()->trigger();
        QCOMPARE(responder_.Last(), QStringLiteral("【成功】表单自定义列宽保存成功！"));
        QCOMPARE(
            ReadSetting(QStringLiteral("学生信息管理表单配置"), QStringLiteral("所有")).section(u'|', 3, 3),
            QStringLiteral("177"));
        Click(window, "按钮_刷新");
        // The refresh builds the list again, so the width of 177 can only last if the saved value
        // is applied.
        QCOMPARE(grid->ColumnWidth(3), 177);
        Find<QTabBar>(window, "高级选择夹_学生信息管理")->setCurrentIndex(2);
        QVERIFY(grid->ColumnWidth(3) != 177);
    }

    void cardsOfTickedRows() {
        StudentManagementWindow window;
        auto* grid = Find<ListGrid>(window, "高级表格1");
        Click(window, "超级按钮_打印证卡");
        QCOMPARE(responder_.Last(), QStringLiteral("请先选择数据！"));
        // Row 3 is ticked before row 1 to show that the cards follow the grid order and not the
        // order of ticking.
        grid->SetCell(3, 0, CellKindCheck, true);
        grid->SetCell(1, 0, CellKindCheck, true);
        bool previewed = false;
        // The cast gives null for any other kind of dialog, so the flag becomes true only for a
        // print preview.
        WhenModalOpens(
            [&previewed](QWidget* dialog) { previewed = qobject_cast<QPrintPreviewDialog*>(dialog); });
        Click(window, "超级按钮_打印证卡");
        QVERIFY(previewed);
        // The cards are those of the ticked rows, top to bottom.
        QStringList printed;
        // The hook hands over the report itself, so the student numbers can be read from its rows.
        SetReportPreviewHook([&printed](Report& report) {
            for (int row = 0; row < report.Rows().Count(); ++row)
                printed.append(report.Rows().Value(row, QStringLiteral("学生编号")).toString());
        });
        Click(window, "超级按钮_打印证卡");
        // The hook refers to the local list printed, so it is removed before that list goes out of
        // scope.
        SetReportPreviewHook({});
        QCOMPARE(printed, (QStringList{"2024010001", "2024010003"}));
    }

    // The data-set import of students leaves the new students in the open list.
    void datasetImportReloadsTheList() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("new.xlsx"));
        {
            WorkbookWriter writer(path, QStringLiteral("Sheet1"));
            const QStringList cells = {"编号", "姓名", "", "新生甲", "", "新生乙"};
            // Lays the flat list out in two columns: index 3, 新生甲, goes to row 3 / 2 + 1 = 2 and
            // column 3 % 2 + 1 = 2. Row 1 holds the captions, and both new students have an empty
            // number.
            for (int i = 0; i < cells.size(); ++i) writer.WriteText(i / 2 + 1, i % 2 + 1, cells[i]);
            // The workbook must be closed successfully before the import opens the same path.
            QVERIFY(writer.Close());
        }
        StudentManagementWindow window;
        auto* grid = Find<ListGrid>(window, "高级表格1");
        QCOMPARE(Keys(*grid).size(), 4);
        // Two dialogs open one inside the other. The handler for the inner one is registered from
        // within the outer one, before the button that opens it is clicked.
        WhenModalOpens([&](QWidget* mode) {
            mode->findChild<QComboBox*>(QStringLiteral("组合框1"))->setCurrentIndex(1);
            WhenModalOpens([&](QWidget* dataset) {
                Type(*dataset, "编辑框_EXCEL文档", path);
                Type(*dataset, "编辑框_终止列", QStringLiteral("B"));
                Click(*dataset, "按钮_读入表列");
                Click(*dataset, "按钮_读入接收字段");
                // The picks follow the same order on both sides, source columns first and
                // receiving fields after, so 编号 pairs with 学生编号 and 姓名 with 姓名.
                const QList<QPair<const char*, const char*>> picks = {{"列表框_可导出字段", "编号"},
                                                                      {"列表框_可导出字段", "姓名"},
                                                                      {"列表框_可接收字段", "学生编号"},
                                                                      {"列表框_可接收字段", "姓名"}};
                for (const auto& pick : picks) {
                    auto* list = Find<QListWidget>(*dataset, pick.first);
                    // value(0) gives a null item when nothing matches, where first() would need a
                    // list that is not empty.
                    list->setCurrentItem(
                        list->findItems(QString::fromUtf8(pick.second), Qt::MatchExactly).value(0));
                    Click(*dataset, QByteArray(pick.first) == "列表框_可导出字段" ? "按钮_导出字段选择"
                                                                                  : "按钮_接收字段选择");
                }
                Click(*dataset, "按钮_执行导入");
            });
            Click(*mode, "按钮1");
        });
        Click(window, "超级按钮_导入人员");
        // Two rows are written from three sheet rows, as the captions are not data. On failure the
        // actual last message is printed.
        QVERIFY2(responder_.Last().startsWith(QStringLiteral("导入结束：写入 2 行")),
                 qPrintable(responder_.Last()));
        // The four seeded students plus the two imported ones, in a window that was open all the
        // time.
        QCOMPARE(Keys(*grid).size(), 6);
    }

  private:
    messages::TestResponder responder_;
    std::unique_ptr<TestProgramDirectory> program_;
    // Owned here and replaced for each test; the application state and the window work on this
    // same connection.
    std::unique_ptr<Connection> db_;
};

// Supplies main, which creates the application object and runs the test slots. The moc output is
// included because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(StudentManagementWindowTest)
#include "StudentManagementWindowTest.moc"
