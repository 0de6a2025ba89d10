/*
 * Drives the financial data window through its real widgets against a freshly seeded database,
 * then checks what the grid, the settings, the database and the messages hold. The init slot
 * builds the surroundings in a fixed order: responder, program directory, database, the
 * application's main connection and last the window, whose grid and tab bar are kept as raw
 * pointers. Tests press buttons, pick tabs or trigger actions, and read the result from the grid,
 * from the window's last query or by a query of their own. The long-list tests insert rows behind
 * the window and compare the paged grid or the exported workbook with the whole result.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "AppState.h"
#include "Database.h"
#include "ExportProgressWindow.h"
#include "Exports.h"
#include "FinanceFixture.h"
#include "FinancialData.h"
#include "FinancialDataWindow.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "Messages.h"
#include "Paths.h"
#include "Report.h"
#include "Settings.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"
#include "Workbook.h"

using namespace finance_fixture;

namespace {

// The texts come back in the combo's own order, unsorted, so a comparison also fixes the order of
// the choices.
QStringList Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
    return items;
}

// The record numbers listed (column 2), without the totals row.
QStringList Listed(const ListGrid& grid) {
    // Row 0 is the header and the last row the totals, so a grid of five rows gives the numbers of
    // rows 1 to 3. With the header alone the loop does not run and the list is empty.
    QStringList numbers;
    for (int row = 1; row < grid.RowCount() - 1; ++row) numbers.append(grid.CellText(row, 2));
    // Sorted, so that comparisons do not depend on the order in which the statement returns its
    // rows; longListsArePaged checks that order separately.
    numbers.sort();
    return numbers;
}

}  // namespace

// Qt Test runs init and cleanup around each test function and around each data row, so every run
// starts with a new database, program directory and window.
class FinancialDataWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        BeginTestSession(responder_);
        program_ = std::make_unique<TestProgramDirectory>();
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        QVERIFY(SeedSchool(*db_));
        // The window is handed no connection, so the application state must point to the open
        // database before the constructor runs. The pointer is a plain one: db_ stays the owner.
        app::state().MainConnection = db_.get();
        window_ = std::make_unique<FinancialDataWindow>(nullptr);
        window_->show();
        // Some tests send mouse clicks to positions on the tab bar, so the window has to be on
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        grid_ = Find<ListGrid>(*window_, "高级表格1");
        tabs_ = Find<QTabBar>(*window_, "高级选择夹_账目复核分类显示");
        QVERIFY(grid_ && tabs_);
    }
    void cleanup() {
        // The window goes before the connection that was in force while it was built and used;
        // freeing db_ first would leave it with a dangling pointer in the application state.
        window_.reset();
        EndTestSession();
        db_.reset();
        program_.reset();
    }

    void opensOnEveryTopUp() {
        QCOMPARE(window_->CurrentTab(), 0);
        QCOMPARE(tabs_->count(), 4);
        QCOMPARE(tabs_->tabText(3), QStringLiteral("学生非课消费明细"));
        // No button has been pressed yet, so the list shows that the window queries on opening.
        QCOMPARE(Listed(*grid_), QStringList({"C202403050001", "C202403050002", "C202403060001"}));
        QCOMPARE(grid_->CellText(grid_->RowCount() - 1, 1), QStringLiteral("合计"));
        QCOMPARE(grid_->CellText(0, 0), QStringLiteral("选择"));
        QCOMPARE(grid_->ColumnWidth(2), 120);
        auto* semester = Find<QComboBox>(*window_, "组合框_学期");
        QCOMPARE(Items(semester), QStringList({"全部学期", "2024秋", "2024春"}));
        // The semesters are loaded, but the box stays disabled on the top-up tab;
        // conditionLifecycle finds it enabled on tab 1.
        QVERIFY(!semester->isEnabled());
        QCOMPARE(Find<QComboBox>(*window_, "组合框_查询字段")->currentText(), QStringLiteral("经手人"));
        QCOMPARE(Find<QComboBox>(*window_, "组合框_查询字段2")->currentText(), QStringLiteral("经手人"));
        QCOMPARE(Find<QComboBox>(*window_, "组合框_日期类型")->currentText(), QStringLiteral("充值时间"));
        QCOMPARE(Find<QComboBox>(*window_, "组合框_排序字段")->itemText(1), QStringLiteral("充值流水号"));
        auto* tree = Find<QTreeWidget>(*window_, "树型框1");
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("所有"));
        QCOMPARE(window_->InstitutionPath(), QStringLiteral("所有"));
        QVERIFY(responder_.shown.isEmpty());
    }

    // A tree node keeps the persons whose institution path contains the node's path.
    void treeNodeFilters() {
        auto* tree = Find<QTreeWidget>(*window_, "树型框1");
        // MatchRecursive alone asks for the exact text at any depth, because MatchExactly is zero.
        // The size check below guards the call to first().
        const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("一部"), Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        tree->setCurrentItem(found.first());
        // The path holds more than the node's own text: 一部 is found in the tree, 总校一部 is what the
        // filter works with.
        QCOMPARE(window_->InstitutionPath(), QStringLiteral("总校一部"));
        QCOMPARE(Listed(*grid_), QStringList({"C202403050001", "C202403050002"}));
        // Moving to another node replaces the earlier filter instead of narrowing it further, so
        // the third record is back.
        tree->setCurrentItem(tree->topLevelItem(0));
        QCOMPARE(Listed(*grid_).size(), 3);
    }

    // The keyword is taken when the button is pressed; re-picking the tab keeps the condition, another tab
    // drops it and refills the field boxes.
    void conditionLifecycle() {
        QTest::mouseClick(tabs_, Qt::LeftButton, {}, tabs_->tabRect(1).center());
        QCOMPARE(window_->CurrentTab(), 1);
        QCOMPARE(Find<QComboBox>(*window_, "组合框_查询字段2")->currentText(), QStringLiteral("课程名称"));
        QVERIFY(Find<QComboBox>(*window_, "组合框_学期")->isEnabled());
        auto* keyword = Find<QLineEdit>(*window_, "编辑框_关键词");
        Find<QComboBox>(*window_, "组合框_查询字段")->setCurrentText(QStringLiteral("姓名"));
        keyword->setText(QStringLiteral("张"));
        Find<QPushButton>(*window_, "按钮_查询")->click();
        QCOMPARE(Listed(*grid_), QStringList{"X202403050001"});
        QCOMPARE(window_->QueryMode(), FinanceMode::Keywords);

        keyword->setText(QStringLiteral("李"));  // not pressed: the condition stays "张"
        // A real click is needed here: setCurrentIndex with the index already current emits no
        // currentChanged, so it could not stand for picking the same tab again.
        QTest::mouseClick(tabs_, Qt::LeftButton, {}, tabs_->tabRect(1).center());
        QCOMPARE(Listed(*grid_), QStringList{"X202403050001"});
        QCOMPARE(keyword->text(), QStringLiteral("李"));

        // Marks the second keyword box, to show that a change of tab empties the first box but not
        // this one.
        Find<QLineEdit>(*window_, "编辑框_关键词2")->setText(QStringLiteral("kept"));
        QTest::mouseClick(tabs_, Qt::LeftButton, {}, tabs_->tabRect(2).center());
        QCOMPARE(window_->CurrentTab(), 2);
        QCOMPARE(window_->QueryMode(), FinanceMode::None);
        QVERIFY(keyword->text().isEmpty());
        QCOMPARE(Find<QLineEdit>(*window_, "编辑框_关键词2")->text(), QStringLiteral("kept"));
        QCOMPARE(Items(Find<QComboBox>(*window_, "组合框_查询字段")),
                 QStringList({"姓名", "课程名称", "排课号", "身份证号"}));
        QCOMPARE(Find<QComboBox>(*window_, "组合框_查询字段")->currentText(), QStringLiteral("姓名"));
        QCOMPARE(Find<QComboBox>(*window_, "组合框_查询字段2")->currentText(), QStringLiteral("身份证号"));
        QCOMPARE(Items(Find<QComboBox>(*window_, "组合框_日期类型")), QStringList{"授课日期"});
        // The full list shows that the condition itself is gone, not just the text in its box.
        QCOMPARE(Listed(*grid_).size(), 3);
    }

    void dayRangeButtons() {
        // Month and day without leading zeros are accepted, and mean the same as the padded form
        // in the other box.
        Find<QLineEdit>(*window_, "编辑框_起始日期")->setText(QStringLiteral("2024-3-5"));
        Find<QLineEdit>(*window_, "编辑框_终止日期")->setText(QStringLiteral("2024-03-05"));
        Find<QPushButton>(*window_, "按钮_时段查询")->click();
        QVERIFY(responder_.shown.isEmpty());
        // Start and end name the same day and records still come back, so the end day belongs to
        // the range.
        QCOMPARE(Listed(*grid_), QStringList({"C202403050001", "C202403050002"}));
        QCOMPARE(window_->QueryMode(), FinanceMode::DateRange);
        Find<QLineEdit>(*window_, "编辑框_关键词")->setText(QStringLiteral("乙"));
        // Takes the dates still standing in the boxes together with the new keyword, which cuts
        // the two rows to one.
        Find<QPushButton>(*window_, "按钮_时段和关键词组合查询")->click();
        QCOMPARE(Listed(*grid_), QStringList{"C202403050002"});
        // The condition leaves the window as values to bind, kept beside the statement text;
        // longListsArePaged runs the two again in the same way.
        QCOMPARE(window_->LastQuery().values.size(), 3);
    }

    // A refused button leaves the grid and the condition as they were.
    void refusedButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("keyword empty") << "按钮_查询"
                                       << ""
                                       << ""
                                       << "" << financetexts::KeywordMissing;
        QTest::newRow("two keywords, first empty") << "按钮_查询2"
                                                   << ""
                                                   << ""
                                                   << "" << financetexts::KeywordMissing;
        // The end date is filled in, so a single missing date is enough for this message.
        QTest::newRow("no dates") << "按钮_时段查询"
                                  << ""
                                  << ""
                                  << "2024-03-05" << financetexts::DatesMissing;
        // Both dates are good, which leaves the empty keyword as the one reason to refuse.
        QTest::newRow("combined, no keyword") << "按钮_时段和关键词组合查询"
                                              << ""
                                              << "2024-03-05"
                                              << "2024-03-05" << financetexts::KeywordMissing;
        QTest::newRow("combined, no dates") << "按钮_时段和关键词组合查询"
                                            << "甲"
                                            << ""
                                            << "" << financetexts::DatesMissing;
        // Both are real days, so it is their order that is refused.
        QTest::newRow("reversed") << "按钮_时段查询"
                                  << ""
                                  << "2024-03-06"
                                  << "2024-03-05" << financetexts::DatesReversed;
        // 2024 is a leap year, yet February ends on the 29th. The end date is good, so the message
        // has to name the start.
        QTest::newRow("not a date") << "按钮_时段查询"
                                    << ""
                                    << "2024-02-30"
                                    << "2024-03-05" << financetexts::StartDateInvalid;
    }
    void refusedButtons() {
        QFETCH(QString, button);
        QFETCH(QString, keyword);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        // Sets up a condition that lists two of the three records; a refused button that dropped
        // it would show up as three rows and another mode.
        Find<QLineEdit>(*window_, "编辑框_关键词")->setText(QStringLiteral("甲"));
        Find<QPushButton>(*window_, "按钮_查询")->click();
        const QStringList before = Listed(*grid_);
        QCOMPARE(before.size(), 2);
        Find<QLineEdit>(*window_, "编辑框_关键词")->setText(keyword);
        Find<QLineEdit>(*window_, "编辑框_起始日期")->setText(start);
        Find<QLineEdit>(*window_, "编辑框_终止日期")->setText(end);
        window_->findChild<QPushButton*>(button)->click();
        QCOMPARE(responder_.Last(), message);
        QCOMPARE(Listed(*grid_), before);
        // The mode stays that of the last accepted button, even when the refused one asks for a
        // date range.
        QCOMPARE(window_->QueryMode(), FinanceMode::Keywords);
    }

    // The delete acts on the grid's current data row; the totals row and no row are refused.
    void deleteCurrentRow() {
        QTest::mouseClick(tabs_, Qt::LeftButton, {}, tabs_->tabRect(1).center());
        auto* remove = window_->findChild<QAction*>(QStringLiteral("删除当前明细"));
        QVERIFY(remove);
        const QString before = Snapshot(*db_);
        // No cell has been made current yet, so there is no charge number to act on.
        remove->trigger();
        QCOMPARE(responder_.Last(), financetexts::NothingSelected);
        // The totals row is a valid grid position but no record, so it must yield an empty number
        // instead of its cell text.
        grid_->SetCurrentCell(grid_->RowCount() - 1, 2);
        QVERIFY(window_->SelectedChargeNumber().isEmpty());
        remove->trigger();
        // One message for each of the two refused triggers; the snapshot then shows that neither
        // wrote anything.
        QCOMPARE(responder_.shown.size(), 2);
        QCOMPARE(Snapshot(*db_), before);

        // Finds the row by its number, below the header, so the test does not rely on a row order.
        // The charge has to be in the fixture for the search to end.
        int row = 1;
        while (grid_->CellText(row, 2) != QStringLiteral("X202403050001")) ++row;
        // The current cell is in column 3, but the number comes from column 2 of the same row.
        grid_->SetCurrentCell(row, 3);
        QCOMPARE(window_->SelectedChargeNumber(), QStringLiteral("X202403050001"));
        remove->trigger();
        QCOMPARE(responder_.shown.size(), 2);  // no question, no message
        QCOMPARE(Listed(*grid_), QStringList{"X202403060001"});
        // The person's stored balance is checked beside the list, because a charge and the money
        // it took must stay in step.
        QCOMPARE(Balance(*db_, kZhang), 80.0);
        // Listing again leaves no row selected, so triggering once more cannot take the next
        // record by accident.
        QVERIFY(window_->SelectedChargeNumber().isEmpty());
    }

    void deleteThatFailsChangesNothing() {
        QTest::mouseClick(tabs_, Qt::LeftButton, {}, tabs_->tabRect(2).center());
        // The trigger makes each update of 排课计划表 fail on this connection. In SQLite, raise(abort)
        // undoes just the failing statement and leaves an open transaction as it is, so the
        // unchanged snapshot below needs the delete to roll back its other steps itself.
        QVERIFY(Run(*db_, QStringLiteral("create temp trigger 故障 before update on 排课计划表 begin "
                                         "select raise(abort, 'injected'); end")));
        const QString before = Snapshot(*db_);
        const QStringList listed = Listed(*grid_);
        int row = 1;
        while (grid_->CellText(row, 2) != QStringLiteral("J202403050001")) ++row;
        grid_->SetCurrentCell(row, 2);
        window_->findChild<QAction*>(QStringLiteral("删除当前明细"))->trigger();
        QCOMPARE(responder_.Last(), financetexts::DeleteFailed);
        QCOMPARE(Snapshot(*db_), before);
        QCOMPARE(Listed(*grid_), listed);
    }

    // Saved widths come back on the same tab, in a new window too; other tabs keep theirs.
    void widthsPerTab() {
        QTest::mouseClick(tabs_, Qt::LeftButton, {}, tabs_->tabRect(2).center());
        // Neither tab 0 nor tab 1 has 77 in this column, as the checks below confirm, so finding
        // it later can only mean the saved value.
        grid_->SetColumnWidth(3, 77);
        window_->findChild<QAction*>(QStringLiteral("保存当前表单列宽配置"))->trigger();
        QCOMPARE(responder_.Last(), financetexts::WidthsSaved);
        // The setting's key is the tab's title, which is what keeps the tabs apart within one
        // section.
        const QString saved = ReadSetting(financetexts::SettingsSection, QStringLiteral("教师授课明细"));
        // Widths are joined with a bar in column order, so field 3 belongs to column 3. The number
        // of fields equals the column count, so nothing trails the last width.
        QCOMPARE(saved.split(u'|').value(3), QStringLiteral("77"));
        QCOMPARE(saved.split(u'|').size(), grid_->ColumnCount());

        // Assigning the new window destroys the old one with its child widgets, so both raw
        // pointers must be looked up again before use.
        window_ = std::make_unique<FinancialDataWindow>(nullptr);
        grid_ = Find<ListGrid>(*window_, "高级表格1");
        tabs_ = Find<QTabBar>(*window_, "高级选择夹_账目复核分类显示");
        QVERIFY(grid_->ColumnWidth(3) != 77);
        tabs_->setCurrentIndex(1);
        QVERIFY(grid_->ColumnWidth(3) != 77);
        tabs_->setCurrentIndex(2);
        QCOMPARE(grid_->ColumnWidth(3), 77);
        QCOMPARE(grid_->ColumnWidthsText(), saved);
    }

    void damagedOrUnwritableWidths() {
        // These are the widths in force before the damaged text is read; the two checks after each
        // refresh compare with them.
        const int first = grid_->ColumnWidth(0);
        const int third = grid_->ColumnWidth(3);
        // Neither entry is a number and column 3 has no entry at all, so the refresh has nothing
        // to apply.
        QVERIFY(WriteSetting(financetexts::SettingsSection, QStringLiteral("学生充值明细"),
                             QStringLiteral("a|b|")));
        Find<QPushButton>(*window_, "按钮_刷新")->click();
        QCOMPARE(grid_->ColumnWidth(0), first);
        QCOMPARE(grid_->ColumnWidth(3), third);
        // Entries are judged one by one: "a" leaves column 0 alone while 55 is applied to column
        // 1.
        QVERIFY(WriteSetting(financetexts::SettingsSection, QStringLiteral("学生充值明细"),
                             QStringLiteral("a|55|")));
        Find<QPushButton>(*window_, "按钮_刷新")->click();
        QCOMPARE(grid_->ColumnWidth(0), first);
        QCOMPARE(grid_->ColumnWidth(1), 55);
        QVERIFY(responder_.shown.isEmpty());

        // A settings file that cannot be written.
        QVERIFY(QFile::remove(SettingsFilePath()));
        // A folder in place of the file makes the write fail whatever rights the test runs with,
        // which a read-only flag would not ensure.
        QVERIFY(QDir().mkpath(SettingsFilePath()));
        window_->findChild<QAction*>(QStringLiteral("保存当前表单列宽配置"))->trigger();
        QCOMPARE(responder_.Last(), financetexts::WidthsNotSaved);
    }

    // The printed list is the query on show; the preview opens over the window.
    void printOpensThePreview() {
        QString shown;
        // The click below blocks in the preview's own event loop, so the timer is set beforehand.
        // It fires inside that loop, notes the dialog's class and closes it, which lets the click
        // return.
        QTimer::singleShot(50, [&shown] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                shown = QString::fromLatin1(dialog->metaObject()->className());
                dialog->close();
            }
        });
        Find<QPushButton>(*window_, "超级按钮_打印表单")->click();
        QCOMPARE(shown, QStringLiteral("QPrintPreviewDialog"));
        QVERIFY(responder_.shown.isEmpty());
    }

    // Money and hours print as the grid shows them on every tab, computed columns too.
    void printShowsMoneyAsTheGrid_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("totals");
        // Each expected text is the totals row with its cells run together: label, hours where the
        // tab has them, then the money columns.
        QTest::newRow("top-ups") << 0 << QStringLiteral("合计￥350.00");
        QTest::newRow("lesson charges") << 1 << QStringLiteral("合计3￥100.00");
        QTest::newRow("lesson pay") << 2 << QStringLiteral("合计5￥200.00￥400.00");
    }

    void printShowsMoneyAsTheGrid() {
        QFETCH(int, tab);
        QFETCH(QString, totals);
        tabs_->setCurrentIndex(tab);
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("list.pdf"));
        // The hook gets the report in place of the preview and writes it to a PDF. A failing
        // QVERIFY in it leaves just the lambda, but still marks the test as failed.
        SetReportPreviewHook([&](Report& report) { QVERIFY(report.WritePdf(pdf)); });
        Find<QPushButton>(*window_, "超级按钮_打印表单")->click();
        // The hook outlives this function, so it is taken out at once; otherwise later prints
        // would call a lambda whose captured locals are gone.
        SetReportPreviewHook({});
        QProcess process;
        // The final "-" sends the text to standard output. If the tool cannot be started,
        // waitForFinished returns false and the test fails.
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(60000));
        // The layout option pads columns with blanks of varying width, so all white space is
        // removed: "合计  3  ￥100.00" becomes "合计3￥100.00".
        const QString text = QString::fromUtf8(process.readAllStandardOutput())
                                 .remove(QRegularExpression(QStringLiteral("\\s+")));
        QVERIFY2(text.contains(totals), qPrintable(text));
        // Checks a data row as well as the totals: 2 and ￥100.00 stand beside their product,
        // ￥200.00.
        if (tab == 2) QVERIFY2(text.contains(QStringLiteral("2￥100.00￥200.00")), qPrintable(text));
        QVERIFY(responder_.shown.isEmpty());
    }

    // A statement the database refuses is told, and the grid is left empty.
    void refusedStatementIsTold() {
        QVERIFY(Run(*db_, QStringLiteral("drop table 学生非课程消费记录表")));
        tabs_->setCurrentIndex(3);
        QCOMPARE(responder_.Last(), financetexts::QueryFailed);
        // Just the header is left; a totals row would suggest that the query had succeeded with no
        // records.
        QCOMPARE(grid_->RowCount(), 1);
        QVERIFY(!window_->LastQuery().ok);
        // Printing after a failed query tells a second message. A preview would block here, as no
        // timer is set to close it.
        Find<QPushButton>(*window_, "超级按钮_打印表单")->click();
        QCOMPARE(responder_.shown.size(), 2);
    }

    // A list longer than a page: the grid holds the first page, the totals row is that of every row (as a
    // grid filled with all of them has it), scrolling fetches the rest in the statement's order, and a
    // delete on a fetched row acts on it and lists again from the first page.
    void longListsArePaged() {
        // Numbers are padded to five digits: i = 7 gives '000007', whose last five characters make
        // X202403900007. Hours run through 0.5, 1.5 and 2.5, and amounts are never zero (i = 97
        // gives 0.01), so a missing row would change the totals.
        QVERIFY(
            Run(*db_,
                QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<2500) "
                               "insert into 消费记录表 (消费记录号, 消费人, 消费课程, 消费课时, 课时单价, "
                               "上课日期, 消费金额, 经手人) select 'X2024039'||substr('00000'||i, -5), "
                               "?, ?, 0.5 + (i % 3), 30, '2024-03-05', round((i % 97) * 1.37 + 0.01, 2), "
                               "'甲会计' from n"),
                {kZhang, kPlan1}));
        tabs_->setCurrentIndex(1);
        // The 2500 inserted charges and the two of the fixture.
        const int all = 2502;
        // One page of records plus the header and the totals row.
        QCOMPARE(grid_->RowCount(), kFinancePageRows + 2);
        QCOMPARE(grid_->CellText(grid_->RowCount() - 1, 1), QStringLiteral("合计"));

        // Builds the reference: the window's own statement and values, read to the end into a
        // second, unpaged grid.
        Recordset rs(*db_);
        QVERIFY(rs.OpenQuery(window_->LastQuery().sql, window_->LastQuery().values));
        // SQLite gives a computed column no declared type, so the types are set by hand before the
        // grid is filled; the texts compared below depend on them.
        for (const auto& [field, type] : FinanceExpressionFieldTypes(1)) rs.SetFieldType(field, type);
        ListGrid full;
        FillGridFromRecordset(full, FinanceTotalColumns(), rs, true);
        QCOMPARE(full.RowCount(), all + 2);
        const int totals = grid_->RowCount() - 1;
        for (int column = 1; column < full.ColumnCount(); ++column)
            QCOMPARE(grid_->CellText(totals, column), full.CellText(full.RowCount() - 1, column));
        // Guards the comparison above, which two empty cells would also pass.
        QVERIFY(!grid_->CellText(totals, 11).isEmpty());  // 消费金额

        // Scrolling to the end makes the view fetch page after page.
        for (int page = 2; page <= 3; ++page) {
            grid_->scrollToBottom();
            // The view fetches in the event loop, so the row count is polled. After page 3 it must
            // stop at 2502 + 2, which needs pages of at least 834 rows.
            QTRY_COMPARE(grid_->RowCount(), std::min(all, page * kFinancePageRows) + 2);
        }
        QVERIFY(!grid_->GridModel()->canFetchMore({}));
        // Compared row by row without sorting, so a page fetched twice, left out or in another
        // order fails here.
        for (int row = 1; row < full.RowCount(); ++row)
            QCOMPARE(grid_->CellText(row, 2), full.CellText(row, 2));
        QCOMPARE(grid_->CellText(all + 1, 1), QStringLiteral("合计"));
        QCOMPARE(grid_->CellKind(all + 1, 0), CellKindPlain);  // no tick box on the totals row
        QCOMPARE(grid_->CellKind(all, 0), CellKindCheck);
        // The running number goes on across pages and equals the grid row.
        QCOMPARE(grid_->CellText(2000, 1), QStringLiteral("2000"));
        // The tick box can be changed on a fetched row, while its data cells stay read-only.
        QVERIFY(!grid_->IsReadOnly(2000, 0));
        QVERIFY(grid_->IsReadOnly(2000, 3));

        // Read before the delete, because listing again drops the fetched pages and row 2000 with
        // them.
        const QString chosen = grid_->CellText(2000, 2);
        grid_->SetCurrentCell(2000, 3);
        QCOMPARE(window_->SelectedChargeNumber(), chosen);
        window_->findChild<QAction*>(QStringLiteral("删除当前明细"))->trigger();
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(Value(*db_, QStringLiteral("select count(*) from 消费记录表 where 消费记录号=?"), {chosen})
                     .toInt(),
                 0);
        QCOMPARE(grid_->RowCount(), kFinancePageRows + 2);
        // The totals follow: 消费课时 (column 6) less the deleted row's hours.
        const double hours = full.CellValue(all + 1, 6).toDouble() - full.CellValue(2000, 6).toDouble();
        // The grid named full still holds the state before the delete, and its rows match the
        // window's, so its row 2000 is the deleted charge. NumberText puts the difference into the
        // form the cell shows.
        QCOMPARE(grid_->CellText(grid_->RowCount() - 1, 6), ListGridModel::NumberText(hours));
    }

    // The export writes every row of the query on show, with its header and totals row, though the grid
    // holds only the first page.
    void exportWritesEveryRow() {
        // Adds 1500 top-ups to the three of the fixture, numbered C202403900001 to C202403901500.
        QVERIFY(Run(
            *db_,
            QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<1500) "
                           "insert into 充值记录表 (充值流水号, 充值人, 充值时间, 充值金额, 经手人) select "
                           "'C2024039'||substr('00000'||i, -5), ?, '2024-03-09 10:00:00', i, '丙会计' "
                           "from n"),
            {kLi}));
        QTemporaryDir folder;
        SetExportFolderForTests(folder.path());
        QString opened;
        // Stands in for opening the finished workbook: it notes the path and reports success, so
        // no outside program starts.
        SetWorkbookOpenerForTests([&opened](const QString& path) {
            opened = path;
            return true;
        });
        // The rows were added behind the window, so it must query again before the export.
        Find<QPushButton>(*window_, "按钮_刷新")->click();
        QCOMPARE(grid_->RowCount(), kFinancePageRows + 2);
        Find<QPushButton>(*window_, "超级按钮_导出表单")->click();
        SetWorkbookOpenerForTests(nullptr);
        SetExportFolderForTests(QString());
        QVERIFY(responder_.shown.isEmpty());
        QVERIFY(!opened.isEmpty());
        const WorkbookReadResult read = ReadWorkbook(opened);
        QVERIFY2(read.ok, qPrintable(read.error));
        const WorkbookSheet& sheet = read.workbook.sheets.first();
        // Row 1 stays empty, the header in row 2, then 1503 rows and the totals row.
        QCOMPARE(sheet.LastRow(), 2 + 1503 + 1);
        // Sheet columns count from 1 and grid columns from 0, so the number in grid column 2 is
        // found in sheet column 3.
        QCOMPARE(sheet.Text(2, 3), QStringLiteral("充值流水号"));
        QCOMPARE(sheet.Text(sheet.LastRow(), 2), QStringLiteral("合计"));
        QStringList numbers;
        // Data rows run from 3 to the last but one: with 1506 rows in use that is 3 to 1505, or
        // 1503 numbers.
        for (int row = 3; row < sheet.LastRow(); ++row) numbers.append(sheet.Text(row, 3));
        QCOMPARE(numbers.size(), 1503);
        // The count alone would miss one row written twice in place of another; the set shows that
        // the numbers differ.
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 1503);
        QVERIFY(numbers.contains(QStringLiteral("C202403901500")));
    }

  private:
    // Collects the messages the window shows, so that no test waits for a person to answer.
    messages::TestResponder responder_;
    std::unique_ptr<TestProgramDirectory> program_;
    std::unique_ptr<Connection> db_;
    std::unique_ptr<FinancialDataWindow> window_;
    // Both pointers belong to the current window and are valid only as long as it lives.
    ListGrid* grid_ = nullptr;
    QTabBar* tabs_ = nullptr;
};

QTEST_MAIN(FinancialDataWindowTest)
#include "FinancialDataWindowTest.moc"
