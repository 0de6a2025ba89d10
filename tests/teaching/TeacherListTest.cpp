/*
 * Tests the teacher list at two levels: the query and search checks called directly with data
 * rows, and the management and plan history windows driven through their buttons, tabs and menus.
 * Four teachers added before each test are built so that a wrong condition changes which numbers
 * come back. Window tests click, then compare grid columns, the responder's last message and the
 * database. Where a command opens a modal window, a zero timer is queued first, because the click
 * or trigger does not return until that window closes.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "AppState.h"
#include "ExcelDatasetImportWindow.h"
#include "ExportProgressWindow.h"
#include "Exports.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PersonList.h"
#include "PersonPieces.h"
#include "PersonRecords.h"
#include "Settings.h"
#include "TeacherManagementWindow.h"
#include "TeacherTestSupport.h"
#include "TeachingPlanHistoryWindow.h"
#include "TestDatabase.h"
#include "TestSession.h"
#include "Workbook.h"

namespace {

// Returns the teacher numbers in the order the query gives them. A failure comes back as a
// one-entry marker list, because an empty list is a valid result that one data row expects. The
// request is taken by value since its columns are filled in here.
QStringList Keys(Connection& db, PersonListRequest request) {
    QStringList tableColumns;
    if (!TableColumnNames(db, persons::Teachers(), tableColumns)) return {QStringLiteral("no columns")};
    request.columns = ResolveListColumns(persons::Teachers(), tableColumns, {});
    Recordset rs(db);
    if (!OpenPersonList(rs, persons::Teachers(), request)) return {QStringLiteral("refused")};
    QStringList keys;
    for (; !rs.AtEnd(); rs.MoveNext()) keys.append(rs.ReadText(0));
    return keys;
}

// The handler runs inside this call, so its effects can be checked on the next line. When it opens
// a modal window, the call returns only after that window closes.
void Click(QWidget* window, const char* name) {
    QTest::mouseClick(Find<QPushButton>(window, name), Qt::LeftButton);
}

}  // namespace

// One object serves all the tests, so members keep their values between them unless init or
// cleanup resets them.
class TeacherListTest : public QObject {
    Q_OBJECT

    messages::TestResponder responder_;
    std::unique_ptr<Connection> db_;
    // Created before the database and released after it, so the directory is there for as long as
    // the connection is.
    std::unique_ptr<TestProgramDirectory> programDir_;
    QStringList opened_;  // the exported files the desktop was asked to open

  private slots:
    void init() {
        BeginTestSession(responder_);
        programDir_ = std::make_unique<TestProgramDirectory>();
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        // A bare pointer to the connection db_ owns; windows must be gone before cleanup resets
        // it.
        app::state().MainConnection = db_.get();
        app::state().CurrentUserName = "admin";
        Run(*db_, "insert into 教师类别表 (教师类别号, 教师类别名) values ('01', '专职'), ('02', '兼职')");
        // The names 王100%_老师 and 王1000老师 part only where one has the wildcard characters, and A'1
        // contains a quote. The first two birthdays are one day apart, which tests the date
        // bounds. The four teachers also cover four delete states, of which only 已删除 hides a row.
        AddTeacher(*db_, "J202403001", "王100%_老师", {}, "A'1", {}, "总校语文组", "01", "1990-07-15");
        AddTeacher(*db_, "J202403002", "王1000老师", QString(""), {}, {}, "总校数学组", "02", "1990-07-16");
        AddTeacher(*db_, "J202403003", "李老师", QStringLiteral("否"), {}, {}, "分校", "01", "1985-01-01");
        AddTeacher(*db_, "J202403004", "已删老师", QStringLiteral("已删除"), {}, {}, "总校", "01");
    }
    // The opener and the export folder are set through free functions and would last into the next
    // test. The opener also captures this and writes to opened_.
    void cleanup() {
        SetWorkbookOpenerForTests(nullptr);
        SetExportFolderForTests(QString());
        opened_.clear();
        EndTestSession();
        db_.reset();
        programDir_.reset();
    }

    // The list's conditions: live rows (NULL, "", any text but 已删除), the path inside 所属机构, the
    // category by code, keywords matched literally, both date bounds included, the order.
    void listConditions_data() {
        // The rows show the codes in use: mode 0 has no condition, 1 is a keyword, 2 dates, 3
        // both; field 1 is the custom number and 2 the name. The keys column holds only the last
        // digit of each expected number, in list order.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("keys");
        QTest::newRow("all live") << "所有"
                                  << "" << 0 << 0 << ""
                                  << ""
                                  << "" << 0 << false << "1 2 3";
        // 总校 is found inside 总校语文组 and 总校数学组 but not in 分校. The deleted teacher is at 总校 as well
        // and still stays out.
        QTest::newRow("institution below") << "总校"
                                           << "" << 0 << 0 << ""
                                           << ""
                                           << "" << 0 << false << "1 2";
        // Teachers 1, 3 and 4 have code 01; 4 is deleted, and the descending order turns the rest
        // into 3 1.
        QTest::newRow("category code") << "所有"
                                       << "01" << 0 << 0 << ""
                                       << ""
                                       << "" << 0 << true << "3 1";
        // As a LIKE wildcard, 100% would also match 王1000老师; taken literally it is found only in
        // the first name.
        QTest::newRow("percent literal") << "所有"
                                         << "" << 1 << 2 << "100%"
                                         << ""
                                         << "" << 0 << false << "1";
        // With wildcards, %_ would match any name that is not empty.
        QTest::newRow("underscore literal") << "所有"
                                            << "" << 1 << 2 << "%_"
                                            << ""
                                            << "" << 0 << false << "1";
        // A quote pasted into the statement would end the string there and break the query.
        QTest::newRow("apostrophe") << "所有"
                                    << "" << 1 << 1 << "A'"
                                    << ""
                                    << "" << 0 << false << "1";
        // Both bounds are the same day. Teacher 1 shows that the bounds are included, and teacher
        // 2, born a day later, that nothing beyond them is.
        QTest::newRow("same day") << "所有"
                                  << "" << 2 << 0 << ""
                                  << "1990-07-15"
                                  << "1990-07-15" << 0 << false << "1";
        // No name contains 王1% literally, so the list is empty. Read as a wildcard it would find
        // teachers 1 and 2, whose birthdays both lie in the range.
        QTest::newRow("keyword and dates, wildcard literal") << "所有"
                                                             << "" << 3 << 2 << "王1%"
                                                             << "1990-01-01"
                                                             << "1990-12-31" << 0 << false << "";
        // 王 sorts after 李, and at the first difference 0 sorts after %, so descending gives
        // 王1000老师, 王100%_老师, 李老师.
        QTest::newRow("by name descending") << "所有"
                                            << "" << 0 << 0 << ""
                                            << ""
                                            << "" << 1 << true << "2 1 3";
        // An index no combo gives falls back to the first entry; nothing else reaches the statement.
        QTest::newRow("sort index outside") << "所有"
                                            << "" << 0 << 0 << ""
                                            << ""
                                            << "" << 5 << true << "3 2 1";
        // Field -1 falls back to the teacher number, which is why a whole number as keyword finds
        // teacher 2.
        QTest::newRow("search index outside") << "所有"
                                              << "" << 1 << -1 << "J202403002"
                                              << ""
                                              << "" << 0 << false << "2";
        QTest::newRow("custom number") << "所有"
                                       << "" << 1 << 1 << "A'1"
                                       << ""
                                       << "" << 0 << false << "1";
    }
    void listConditions() {
        QFETCH(QString, path);
        QFETCH(QString, category);
        QFETCH(int, mode);
        QFETCH(int, field);
        QFETCH(QString, keyword);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, sort);
        QFETCH(bool, descending);
        QFETCH(QString, keys);
        PersonListRequest request;
        request.institutionPath = path;
        request.categoryCode = category;
        request.searchMode = SearchMode(mode);
        request.searchField = field;
        request.keyword = keyword;
        // An empty text gives an invalid QDate; the rows that leave the dates out use modes 0 and
        // 1, which have no date condition.
        request.from = QDate::fromString(from, Qt::ISODate);
        request.to = QDate::fromString(to, Qt::ISODate);
        request.sortField = sort;
        request.descending = descending;
        QStringList expected;
        // Skipping empty parts matters for the row that expects nothing: a plain split of an empty
        // text gives one empty entry, not an empty list. The digit 2 becomes J202403002.
        for (const QString& key : keys.split(' ', Qt::SkipEmptyParts))
            expected.append(key == "refused" ? key : "J20240300" + key);
        QCOMPARE(Keys(*db_, request), expected);
    }

    // The rows fix the order of the checks: keyword, then both dates present, then both real, then
    // start not after end. Only the first problem is reported.
    void searchChecks_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("no keyword") << 1 << ""
                                    << ""
                                    << ""
                                    << "请输入要查询的关键词！";
        QTest::newRow("no dates") << 2 << ""
                                  << "2024-01-01"
                                  << ""
                                  << "请选择起始和终止时间！";
        // 2024 is a leap year, but February still ends on the 29th. The date was filled in, so the
        // message differs from the one for a missing date.
        QTest::newRow("impossible date") << 2 << ""
                                         << "2024-02-30"
                                         << "2024-03-01"
                                         << "起始时间或终止时间不是有效的日期，请按“2024-03-05”的格式填写！";
        QTest::newRow("reversed") << 2 << ""
                                  << "2024-03-02"
                                  << "2024-03-01"
                                  << "起始时间不能大于终止时间！";
        // The dates are reversed too, yet the keyword message comes, because that check runs
        // first.
        QTest::newRow("keyword first") << 3 << ""
                                       << "2024-03-02"
                                       << "2024-03-01"
                                       << "请输入要查询的关键词！";
        // Equal start and end dates are a valid range of one day.
        QTest::newRow("fine") << 3 << "王"
                              << "2024-03-01"
                              << "2024-03-01"
                              << "";
    }
    void searchChecks() {
        QFETCH(int, mode);
        QFETCH(QString, keyword);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        const SearchCheck check = CheckListSearch(SearchMode(mode), keyword, from, to);
        // A check passes exactly when it has no message, so the two fields cannot disagree.
        QCOMPARE(check.ok, message.isEmpty());
        QCOMPARE(check.message, message);
    }

    // The window lists, searches, filters by category tab and keeps per-tab widths; hostile widths in
    // the settings file are passed over.
    // The tabs follow the table's own order, not the codes: a category added later comes last.
    void categoryTabsInTableOrder() {
        // 00 would come first if the tabs were sorted by code; the row is inserted last and so
        // must give the last tab. 所有 does not come from the table and stays in front.
        Run(*db_, "insert into 教师类别表 (教师类别号, 教师类别名) values ('00', '外聘')");
        TeacherManagementWindow window;
        auto* tabs = Find<QTabBar>(&window, "高级选择夹_教师信息管理");
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i) captions.append(tabs->tabText(i));
        QCOMPARE(captions, (QStringList{"所有", "专职", "兼职", "外聘"}));
    }

    void windowListsAndSearches() {
        // Widths are stored under the tab's caption, one per column from 0. The three bad entries
        // stand for columns 2 to 4 and must be skipped without shifting the rest, so 77 still
        // belongs to column 5. They are written before the window is created.
        QVERIFY(WriteSetting(persons::Teachers().columnWidthSection, "专职", "30|40|abc|-5|999999|77"));
        TeacherManagementWindow window;
        auto* grid = Find<ListGrid>(&window, "高级表格1");
        // Row 0 of the grid is the header, and column 2 holds the teacher numbers.
        QCOMPARE(GridColumn(*grid, 2), (QStringList{"J202403001", "J202403002", "J202403003"}));
        QCOMPARE(grid->CellText(0, 5), QString("出生日期"));
        // Without saved widths the number and date columns show their whole texts.
        for (int column : {2, 5})
            QVERIFY(grid->ColumnWidth(column) >
                    grid->fontMetrics().horizontalAdvance(grid->CellText(1, column)));
        QCOMPARE(Find<QLabel>(&window, "透明标签_汇总显示")->text(), QString("当前数据条数：3"));
        // Opening the window makes the first teacher current and writes his number to the program
        // state, with no click needed.
        QCOMPARE(app::state().SelectedTeacherNumber, QString("J202403001"));

        Find<QTabBar>(&window, "高级选择夹_教师信息管理")->setCurrentIndex(1);  // 专职
        QCOMPARE(GridColumn(*grid, 2), (QStringList{"J202403001", "J202403003"}));
        QCOMPARE(grid->ColumnWidth(0), 30);
        QCOMPARE(grid->ColumnWidth(5), 77);

        // The search works within the chosen tab. As a wildcard, % would keep both 专职 teachers; as
        // a character it is only in the first name.
        Find<QLineEdit>(&window, "编辑框_关键词")->setText("%");
        Click(&window, "按钮_查询");
        QCOMPARE(GridColumn(*grid, 2), QStringList{"J202403001"});
        // A refused search must leave the list from the last valid one in place.
        Find<QLineEdit>(&window, "编辑框_起始日期")->setText("1990-07-16");
        Find<QLineEdit>(&window, "编辑框_终止日期")->setText("1990-07-15");
        Click(&window, "按钮_时段查询");
        QCOMPARE(responder_.Last(), QString("起始时间不能大于终止时间！"));
        QCOMPARE(GridColumn(*grid, 2), QStringList{"J202403001"});  // as it was
        // Refresh drops the search but keeps the tab: both 专职 teachers return, and 兼职 teacher 2
        // stays out.
        Click(&window, "按钮_刷新");
        QCOMPARE(GridColumn(*grid, 2), (QStringList{"J202403001", "J202403003"}));
        QCOMPARE(Find<QLabel>(&window, "透明标签_汇总显示")->text(), QString("当前数据条数：2"));
    }

    // Soft delete: admin alone; the ticked rows, or the current one when none is ticked.
    void windowSoftDelete() {
        TeacherManagementWindow window;
        auto* grid = Find<ListGrid>(&window, "高级表格1");
        // The user changes after the window is built, so the right has to be checked at the click.
        app::state().CurrentUserName = "clerk";
        Click(&window, "超级按钮_删除教师");
        QCOMPARE(responder_.Last(), QString("对不起，你没有删除教师权，请联系管理员授予。"));
        app::state().CurrentUserName = "admin";
        // The current row is teacher 3 and the ticked row is teacher 2. Only teacher 2 may go:
        // ticks take precedence over the current row. The delete relies on the responder agreeing
        // to questions when no confirm handler is set.
        grid->SetCurrentCell(3, 2);
        grid->SetCell(2, 0, CellKindCheck, true);
        Click(&window, "超级按钮_删除教师");
        QCOMPARE(responder_.Last(), QString("确定要删除当前选中的全部教师么？"));
        QCOMPARE(GridColumn(*grid, 2), (QStringList{"J202403001", "J202403003"}));
        // After the reload row 2 is teacher 3 and nothing is ticked, so the current row is used.
        grid->SetCurrentCell(2, 2);
        Click(&window, "超级按钮_删除教师");
        QCOMPARE(GridColumn(*grid, 2), QStringList{"J202403001"});
        // Teacher 4 was already marked in init, and the two deletes here make three. The rows are
        // marked, not removed.
        QCOMPARE(Count(*db_, "select count(*) from 教师信息表 where 删除状态 = '已删除'"), 3);
        // Labels take ticked rows only.
        responder_.shown.clear();
        Click(&window, "超级按钮_条码打印");
        // Teacher 1 is still listed, but the label command does not fall back to the current row
        // as the delete does.
        QCOMPARE(responder_.Last(), QString("请先选择数据！"));
    }

    // A command reloads the list with the conditions of the last search, whatever the boxes hold now:
    // the deleted teacher leaves the list and no search message comes.
    void commandReloadKeepsTheSearchConditions_data() {
        // Each of the three searches finds teachers 1 and 2 by its own condition; 李老师, born in
        // 1985, fits none of them.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("keyword") << "按钮_查询"
                                 << "王"
                                 << ""
                                 << "";
        QTest::newRow("date range") << "按钮_时段查询"
                                    << ""
                                    << "1990-07-15"
                                    << "1990-07-16";
        QTest::newRow("keyword and dates") << "按钮_时段和关键词组合查询"
                                           << "王"
                                           << "1990-07-15"
                                           << "1990-07-16";
    }
    void commandReloadKeepsTheSearchConditions() {
        QFETCH(QString, button);
        QFETCH(QString, keyword);
        QFETCH(QString, from);
        QFETCH(QString, to);
        TeacherManagementWindow window;
        auto* grid = Find<ListGrid>(&window, "高级表格1");
        auto* keywordBox = Find<QLineEdit>(&window, "编辑框_关键词");
        auto* fromBox = Find<QLineEdit>(&window, "编辑框_起始日期");
        auto* toBox = Find<QLineEdit>(&window, "编辑框_终止日期");
        keywordBox->setText(keyword);
        fromBox->setText(from);
        toBox->setText(to);
        // The temporary from toUtf8 lives until the end of this statement, so the pointer stays
        // valid throughout the click.
        Click(&window, button.toUtf8().constData());
        QCOMPARE(GridColumn(*grid, 2), (QStringList{"J202403001", "J202403002"}));
        // The boxes change afterwards: emptied, reversed, another keyword.
        keywordBox->setText("李");
        fromBox->setText("");
        toBox->setText("1980-01-01");
        grid->SetCurrentCell(1, 2);
        responder_.shown.clear();
        Click(&window, "超级按钮_删除教师");
        // The whole message list is compared, not just the last one, so an extra search message
        // during the reload would fail.
        QCOMPARE(responder_.shown, QStringList{"确定要删除当前选中的全部教师么？"});
        // Reading the boxes again would search for 李 or complain about the missing date. Teacher 2
        // alone is what the earlier search gives once teacher 1 is deleted.
        QCOMPARE(GridColumn(*grid, 2), QStringList{"J202403002"});
        QCOMPARE(Find<QLabel>(&window, "透明标签_汇总显示")->text(), QString("当前数据条数：1"));
    }

    // A soft delete of several names the teachers it could not mark and marks the others.
    void windowSoftDeleteNamesTheTeachersLeft() {
        TeacherManagementWindow window;
        auto* grid = Find<ListGrid>(&window, "高级表格1");
        grid->SetCell(1, 0, CellKindCheck, true);
        grid->SetCell(3, 0, CellKindCheck, true);
        // The grid was loaded before this, so it still shows and ticks a teacher whose row no
        // longer exists.
        Run(*db_, "delete from 教师信息表 where 教师编号 = 'J202403001'");  // purged meanwhile elsewhere
        Click(&window, "超级按钮_删除教师");
        QCOMPARE(responder_.Last(), QString("以下教师未能删除：J202403001"));
        // Teacher 4 from init and the ticked teacher 3. One teacher who cannot be marked does not
        // stop the others.
        QCOMPARE(Count(*db_, "select count(*) from 教师信息表 where 删除状态 = '已删除'"), 2);
        QCOMPARE(GridColumn(*grid, 2), QStringList{"J202403002"});
    }

    // The plan commands act on the plan row current in this window. A plan another window chose (the
    // program-wide value) is never the one deleted, and the question says what stays behind.
    void windowPlanCommandsOwnTheirKey() {
        Run(*db_, "insert into 课程信息表 (课程编号, 课程名称) values ('K1', '语文')");
        AddPlan(*db_, "P202403001", "J202403001", 10, 10, "待执行", "K1");
        AddPlan(*db_, "P202403002", "J202403001", 8, 6, "执行中", "K1");
        AddPlan(*db_, "P202403003", "J202403002", 4, 4, "待执行");
        // A weekly schedule row for the plan deleted at the end; it must go together with its
        // plan.
        Run(*db_, "insert into 每周课程安排表 (周计划号, 对应排课号) values ('P20240300201', 'P202403002')");
        TeacherManagementWindow window;
        auto* history = Find<ListGrid>(&window, "高级表格_教学历史记录");
        // The history follows the current teacher, here J202403001 in the first row, so the plan
        // of J202403002 is not listed.
        QCOMPARE(GridColumn(*history, 1), (QStringList{"P202403002", "P202403001"}));  // newest first
        QCOMPARE(history->ColumnWidth(0), 30);
        // The plan number column is hidden by a width of 0, but its cells can still be read, as
        // the checks here do.
        QCOMPARE(history->ColumnWidth(1), 0);
        // Grid rows count the header as row 0, while model rows do not. With two plans the grid
        // has four rows: the totals are grid row 3 and model row 2, hence the different offsets
        // here and in the width check.
        QCOMPARE(history->CellText(history->RowCount() - 1, 0), QString("合计"));
        // The narrow index column still shows the whole label of the totals row.
        QVERIFY(history->visualRect(history->model()->index(history->RowCount() - 2, 0)).width() >
                history->fontMetrics().horizontalAdvance(QString("合计")) + 20);

        auto* menu = Find<QMenu>(&window, "右键菜单2");
        // Actions are taken by position, so the text check that follows stops the test if the menu
        // order changes.
        QAction* remove = menu->actions().at(1);
        QCOMPARE(remove->text(), QString("删除排课"));

        // The totals row and no row: refused, whatever the program-wide value says.
        app::state().SelectedPlanNumber = "P202403003";
        history->SetCurrentCell(history->RowCount() - 1, 2);
        remove->trigger();
        QCOMPARE(responder_.Last(), QString("请先选择数据！"));
        QCOMPARE(Count(*db_, "select count(*) from 排课计划表"), 3);

        // Row 1 is P202403002, the newest plan. The program-wide value is then set to another plan
        // so that a command using it would show up.
        history->SetCurrentCell(1, 2);
        app::state().SelectedPlanNumber = "P202403003";  // written by another window meanwhile
        // Answering no lets the same command run repeatedly just to read its question.
        responder_.confirm = [](const QString&) { return false; };
        remove->trigger();
        // The shared question, with what stays behind: the plan has a teaching record.
        QCOMPARE(responder_.Last(), QString("确定要删除当前选择的授课计划？？"));
        // The record is added after the first question, so the count in the second must be read
        // afresh at each command. The weekly schedule row is not mentioned in either question.
        AddRecord(*db_, "J202403100001", "J202403001", "P202403002", 2);
        remove->trigger();
        const QString question(
            "确定要删除当前选择的授课计划？？\n该授课计划已有1条教师教学记录和0条学生上课消费记录，"
            "删除授课计划后这些记录仍会保留，但不再显示课时酬金和学期。");
        QCOMPARE(responder_.Last(), question);
        QCOMPARE(Count(*db_, "select count(*) from 排课计划表"), 3);

        // On the real box No is the default: Enter keeps the plan.
        messages::InstallTestResponder(nullptr);
        // These initial values survive if no message box is found, and the checks below then fail.
        QString shown;
        bool cancelIsDefault = false;
        // Queued before the command because the box blocks it: the lambda runs in the box's own
        // event loop and closes the box with Return, which lets trigger finish.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            shown = box->text();
            cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
            QTest::keyClick(box, Qt::Key_Return);
        });
        remove->trigger();
        // Put back before the checks, since a failing QCOMPARE leaves the function at once.
        messages::InstallTestResponder(&responder_);
        QCOMPARE(shown, question);
        QVERIFY(cancelIsDefault);
        QCOMPARE(Count(*db_, "select count(*) from 排课计划表"), 3);

        responder_.confirm = [](const QString&) { return true; };
        app::state().SelectedPlanNumber = "P202403003";
        remove->trigger();
        // PlanHoursAndState gives gone for a plan that is no longer there. P202403003, chosen
        // program-wide just before, must keep its 4 hours and its state.
        QCOMPARE(PlanHoursAndState(*db_, "P202403002"), QString("gone"));
        QCOMPARE(PlanHoursAndState(*db_, "P202403003"), QString("4 待执行"));
        QCOMPARE(Count(*db_, "select count(*) from 每周课程安排表"), 0);
        QCOMPARE(GridColumn(*history, 1), QStringList{"P202403001"});

        // The records tab has no plan commands.
        Find<QTabBar>(&window, "高级选择夹1")->setCurrentIndex(1);
        QCOMPARE(history->ColumnWidth(0), 30);
        // On the records tab no plan is current, so the modify command is refused even though the
        // program-wide value is still set.
        QCOMPARE(window.CurrentPlanNumber(), QString());
        menu->actions().at(0)->trigger();
        QCOMPARE(responder_.Last(), QString("请选择要修改的授课计划!"));
    }

    // The workbook commands: the import opens on 教师信息表 and the list is reloaded when it closes; the
    // ticked-rows export writes the ticked teacher only.
    void windowWorkbookCommands() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        SetExportFolderForTests(folder.path());
        // Stands in for opening the exported file on the desktop: it notes the path and reports
        // success.
        SetWorkbookOpenerForTests([this](const QString& path) {
            opened_.append(path);
            return true;
        });
        TeacherManagementWindow window;
        QCOMPARE(Find<QPushButton>(&window, "超级按钮_导入人员")->text(), QString("导入教师"));
        QCOMPARE(Find<QPushButton>(&window, "超级按钮_导出学生")->text(), QString("导出表单"));
        QCOMPARE(Find<QPushButton>(&window, "超级按钮_表单选择导出")->text(), QString("表单选择导出"));

        QString target;
        // The import window is modal and blocks the click, so this is queued first. The teacher is
        // added while that window is open; he can appear in the grid only if the list is reloaded
        // after it closes.
        QTimer::singleShot(0, [&] {
            auto* import = qobject_cast<ExcelDatasetImportWindow*>(QApplication::activeModalWidget());
            if (!import) return;
            target = Find<QComboBox>(import, "组合框_目标表名")->currentText();
            AddTeacher(*db_, "J202403005", "新来老师");  // as if the import wrote him
            import->close();
        });
        Click(&window, "超级按钮_导入人员");
        QCOMPARE(target, QString("教师信息表"));
        auto* grid = Find<ListGrid>(&window, "高级表格1");
        QCOMPARE(GridColumn(*grid, 2), (QStringList{"J202403001", "J202403002", "J202403003", "J202403005"}));

        grid->SetCell(3, 0, CellKindCheck, true);  // J202403003
        Click(&window, "超级按钮_表单选择导出");
        QCOMPARE(opened_.size(), 1);
        QVERIFY(QFileInfo(opened_.first()).fileName().startsWith("教师信息_"));
        const WorkbookReadResult read = ReadWorkbook(opened_.first());
        // Checked before first() is called, which needs a list that is not empty.
        QVERIFY(read.ok && !read.workbook.sheets.isEmpty());
        const WorkbookSheet& sheet = read.workbook.sheets.first();
        QCOMPARE(sheet.Text(1, 3), QString("教师编号"));
        // The export keeps grid positions, counted from 1 in the sheet: grid row 3, column 2
        // becomes sheet row 4, column 3. Unticked teachers leave their rows empty instead of
        // closing the gap, as the next two checks confirm for rows 2 and 5.
        QCOMPARE(sheet.Text(4, 3), QString("J202403003"));
        QCOMPARE(sheet.Kind(2, 3), CellKind::Empty);
        QCOMPARE(sheet.Kind(5, 3), CellKind::Empty);
    }

    // The plan history of a teacher: newest first with its totals; none without plans.
    void planHistory() {
        // The last arguments, 12 and -2, add up to the 10 expected in column 6 of the totals row,
        // so a negative value is subtracted and not dropped. Totalling the 10 and 8 would give 18.
        AddPlan(*db_, "P202403001", "J202403001", 10, 12);
        AddPlan(*db_, "P202404001", "J202403001", 8, -2);
        AddPlan(*db_, "P202403002", "J202403004", 6, 6);
        TeachingPlanHistoryWindow window("J202403001");
        auto* grid = Find<ListGrid>(&window, "高级表格1");
        QCOMPARE(grid->CellText(0, 3), QString("教学对象"));
        QCOMPARE(GridColumn(*grid, 1), (QStringList{"P202404001", "P202403001"}));
        QCOMPARE(grid->CellValue(grid->RowCount() - 1, 6).toDouble(), 10.0);
        QCOMPARE(Find<QLineEdit>(&window, "编辑框_姓名")->text(), QString("王100%_老师"));

        TeachingPlanHistoryWindow deleted("J202403004");  // a deleted teacher's plans show too
        QCOMPARE(GridColumn(*Find<ListGrid>(&deleted, "高级表格1"), 1), QStringList{"P202403002"});
        TeachingPlanHistoryWindow none("J202403003");
        // Only the header row is left: without plans there is no totals row either.
        QCOMPARE(Find<ListGrid>(&none, "高级表格1")->RowCount(), 1);
    }
};

// Supplies a main that creates the QApplication, which the windows, the modal boxes and the timers
// above need.
QTEST_MAIN(TeacherListTest)
#include "TeacherListTest.moc"
