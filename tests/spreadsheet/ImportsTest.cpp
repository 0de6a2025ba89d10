/*
 * Imports workbooks into the student and teacher tables, both by calling ImportSheetRows directly
 * and by operating the two import windows through their named controls. Most tests write a small
 * .xlsx into a temporary folder, read it back with ReadWorkbook and pair sheet columns with table
 * columns. They then compare the summary, the refused rows and what the database holds. init
 * stores one student marked as deleted, whose numbers still count as used. Messages go to a test
 * responder, so the tests can compare their text without anyone closing a box.
 */
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "AppState.h"
#include "BusyNoticeWindow.h"
#include "Clock.h"
#include "Database.h"
#include "ExcelDatasetImportWindow.h"
#include "ExportProgressWindow.h"
#include "Exports.h"
#include "FieldListMovesWindow.h"
#include "ImportModeWindow.h"
#include "ImportRows.h"
#include "Messages.h"
#include "RefusalListWindow.h"
#include "StudentExcelImportWindow.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"
#include "WindowKeys.h"
#include "Workbook.h"
#include "WorkbookFiles.h"
#include "WorkbookNoticeWindow.h"
#include "WorkbookWriter.h"

namespace {

// The frozen month decides the drawn numbers: students get 202612 followed by a four-digit count,
// teachers J202612 followed by three digits.
const QDateTime kNow(QDate(2026, 12, 21), QTime(15, 30, 12));

// A sheet cell as the test writes it: "d:2010-03-05" a date cell, "n:12.5" a number, else a text.
void WriteCell(WorkbookWriter& writer, int row, int column, const QString& spec) {
    // The two-character prefix is cut off with mid(2), so n:0.85 becomes the number 0.85. An empty
    // text writes no cell at all, which is how the tests make blank cells.
    if (spec.startsWith(QStringLiteral("d:")))
        writer.WriteMoment(row, column, QDateTime(QDate::fromString(spec.mid(2), Qt::ISODate), QTime(0, 0)),
                           true);
    else if (spec.startsWith(QStringLiteral("n:")))
        writer.WriteNumber(row, column, spec.mid(2).toDouble());
    else if (!spec.isEmpty())
        writer.WriteText(row, column, spec);
}

// Writes rows (cells separated by "|") from the given sheet row and column.
bool WriteSheet(const QString& path, const QString& sheetName, int firstRow, int firstColumn,
                const QStringList& rows) {
    // Splitting keeps empty parts, so positions hold: in bad|王五||1 the third cell is left out and
    // 1 still goes to the fourth column.
    WorkbookWriter writer(path, sheetName, false);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split(u'|');
        for (int c = 0; c < cells.size(); ++c) WriteCell(writer, firstRow + r, firstColumn + c, cells[c]);
    }
    // The file counts as written only if Close succeeds, so callers check this result before they
    // read the file.
    return writer.Close();
}

// Gives the first column of each row as text, in the order of the query. A NULL becomes an empty
// string and a query that fails gives an empty list, so queries that join several fields use
// coalesce where NULL must be seen.
QStringList Column(Connection& db, const QString& sql) {
    QStringList values;
    QSqlQuery query(db.Database());
    query.exec(sql);
    while (query.next()) values.append(query.value(0).toString());
    return values;
}

// Clicks the move button with the wanted item as the current one, the way a user picks a field.
// When the text is not in the list nothing is clicked, and the tests notice this by the counts in
// the group titles or by the import's result.
void Pick(QListWidget* from, const QString& text, QPushButton* move) {
    const auto items = from->findItems(text, Qt::MatchExactly);
    if (items.isEmpty()) return;
    from->setCurrentItem(items.first());
    move->click();
}

}  // namespace

class ImportsTest : public QObject {
    Q_OBJECT

    messages::TestResponder responder_;
    // The application state borrows this by plain pointer, so it has to live until cleanup.
    std::unique_ptr<Connection> db_;
    QTemporaryDir dir_;

  private slots:
    void init() {
        BeginTestSession(responder_);
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        app::state().MainConnection = db_.get();
        SetClockForTests([] { return kNow; });
        // This student is marked as deleted on purpose. Its number, identity number and custom
        // number must still be refused for others, and 2026120005 is the key from which drawn
        // numbers go on.
        QVERIFY(db_->ExecuteStatement(
                       "insert into 学生信息表 (学生编号, 姓名, 身份证号, 自定编号, 删除状态) values "
                       "('2026120005', '旧生', '110101199001010000', 'Z9', '已删除')")
                    .ok);
    }
    // The clock hook is global and would otherwise stay frozen for whatever runs next in the
    // process.
    void cleanup() {
        SetClockForTests(nullptr);
        db_.reset();
        EndTestSession();
    }

    // The importable columns are the table's own, but for the ones no import writes.
    void importableColumnsAreTheTables_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<QStringList>("never");
        // The table travels through the test data as an int and is turned back into the enum in
        // the test.
        QTest::newRow("students") << int(ImportTargetTable::Students)
                                  << QStringList{"学生ID", "照片", "充值余额"};
        QTest::newRow("teachers") << int(ImportTargetTable::Teachers) << QStringList{"照片"};
    }
    void importableColumnsAreTheTables() {
        QFETCH(int, table);
        QFETCH(QStringList, never);
        const auto target = ImportTargetTable(table);
        QStringList expected =
            Column(*db_, QStringLiteral("select name from pragma_table_info('%1')").arg(TableName(target)));
        // removeOne is false when the name is not there, so this also proves that each excluded
        // column still exists in the table. A renamed column fails here instead of slipping into
        // the import.
        for (const QString& name : never) QVERIFY(expected.removeOne(name));
        QStringList offered;
        for (const TargetColumn& column : ImportableColumns(target)) offered.append(column.name);
        // Compared as a list, so the offered columns must also follow the order of the table.
        QCOMPARE(offered, expected);
        // The name is given in small letters and must still find QQ号码, as look-ups disregard case.
        QCOMPARE(FindTargetColumn(target, QStringLiteral("qq号码"))->name, QStringLiteral("QQ号码"));
    }

    // Every row checked on its own: the good rows are written, each refused one listed with its reason.
    void rowChecksAndSummary() {
        const QString path = dir_.filePath(QStringLiteral("students.xlsx"));
        // The sheet begins at row 3, column 2, to show that reported row numbers are those of the
        // sheet and not positions in the data. The heading is in row 3, 张三 in row 4 and the last
        // row is 15.
        QVERIFY(WriteSheet(path, QStringLiteral("Sheet1"), 3, 2,
                           {
                               "学生编号|姓名|身份证号|出生日期|优惠值|自定编号|手机号码",
                               "2026120001|张三|110101200001010011|d:2010-03-05|n:0.85|A1|13800138000",
                               "2026120001|李四|||||",
                               "12345|王五||||",
                               "2026120005|重号||||",
                               "2026120006|赵六|110101199001010000|||",
                               "2026120007|钱七||2010-02-30||",
                               "||||||",
                               "2026120008|||||B2",
                               "2026120009|孙八|||abc|",
                               "2026120010|周九|||￥1,234.50|A1",
                               "2026120011|吴十||||a1",
                               "n:2026120012|郑一||2011/7/1|||n:13900139000",
                           }));
        const WorkbookReadResult read = ReadWorkbook(path);
        QVERIFY(read.ok);
        const WorkbookSheet& sheet = read.workbook.sheets.first();
        ImportRequest request;
        // Writes 否 into 删除状态 of the new rows, by which the query below tells them from the student
        // stored in init.
        request.markLive = true;
        request.headerRow = 3;
        request.lastRow = sheet.LastRow();
        const QStringList targets = {"学生编号", "姓名",     "身份证号", "出生日期",
                                     "优惠值",   "自定编号", "手机号码"};
        // Target i is fed from column 2 + i, so 学生编号 comes from column B and 手机号码 from column H.
        for (int i = 0; i < targets.size(); ++i) request.pairs.append({targets[i], {2 + i}});
        const ImportSummary summary = ImportSheetRows(*db_, sheet, request);
        QVERIFY2(summary.ok, qPrintable(summary.failure));
        // The twelve rows below the heading add up: 3 written, 8 refused and the blank row 10,
        // which is in neither count.
        QCOMPARE(summary.written, 3);
        // Duplicates inside the sheet name the earlier row, while those in the database say that
        // the number exists. Row 14 is missing here because its custom number a1 differs from A1
        // by case and is accepted.
        const QStringList reasons = {
            "5:学生编号“2026120001”与第 4 行重复",
            "6:学生编号“12345”不符合编号规则",
            "7:学生编号“2026120005”已存在",
            "8:身份证号“110101199001010000”已存在",
            "9:出生日期不是有效日期：2010-02-30",
            "11:姓名为空",
            "12:优惠值不是数字：abc",
            "13:自定编号“A1”与第 4 行重复",
        };
        QStringList refused;
        for (const RefusedRow& row : summary.refused)
            refused.append(QStringLiteral("%1:%2").arg(row.sheetRow).arg(row.reason));
        QCOMPARE(refused, reasons);
        QVERIFY(summary.Text().startsWith(QStringLiteral("导入结束：写入 3 行，拒绝 8 行。\n第 5 行：")));
        // Also shows how values are stored: a missing birth date becomes 1899-12-30 00:00:00,
        // 2011/7/1 gets its zeros, and the number cells 2026120012 and 13900139000 come out as
        // plain digits.
        QCOMPARE(
            Column(*db_,
                   "select 学生编号 || '/' || 删除状态 || '/' || 出生日期 || '/' || 手机号码 from 学生信息表 "
                   "where 删除状态 = '否' order by 学生编号"),
            (QStringList{"2026120001/否/2010-03-05 00:00:00/13800138000",
                         "2026120011/否/1899-12-30 00:00:00/",
                         "2026120012/否/2011-07-01 00:00:00/13900139000"}));
        QCOMPARE(Column(*db_, "select 优惠值 from 学生信息表 where 学生编号 = '2026120001'"),
                 QStringList{"0.85"});
    }

    // Drawn numbers follow the greatest key of the month, in sheet order.
    void drawnNumbers() {
        const QString path = dir_.filePath(QStringLiteral("new.xlsx"));
        QVERIFY(WriteSheet(path, QStringLiteral("Sheet1"), 1, 1, {"姓名|性别", "甲|男", "乙|女", "丙|男"}));
        const WorkbookReadResult read = ReadWorkbook(path);
        ImportRequest request;
        // The sheet has no number column, so each row gets the next free key. The last one used in
        // 2026-12 is 2026120005, which makes the three rows 6, 7 and 8; a deleted student's number
        // is not given out again.
        request.drawNumbers = true;
        request.markLive = true;
        request.lastRow = read.workbook.sheets[0].LastRow();
        request.pairs = {{"姓名", {1}}, {"性别", {2}}};
        QList<int> rows, pairs;
        ImportProgress progress;
        // Two pairs per row move the pairs bar to 1 x 100 / 2 = 50 and then to 100. Three rows
        // therefore give the six values compared below.
        progress.rows = [&](int v) { rows.append(v); };
        progress.pairs = [&](int v) { pairs.append(v); };
        const ImportSummary summary = ImportSheetRows(*db_, read.workbook.sheets[0], request, progress);
        QVERIFY(summary.ok);
        // Each row's pairs run the bar to its end; the rows bar ends full.
        QCOMPARE(pairs, (QList<int>{50, 100, 50, 100, 50, 100}));
        QCOMPARE(rows.last(), 100);
        QCOMPARE(summary.written, 3);
        QCOMPARE(
            Column(*db_, "select 学生编号 || 姓名 from 学生信息表 where 删除状态 = '否' order by 学生编号"),
            (QStringList{"2026120006甲", "2026120007乙", "2026120008丙"}));
    }

    // A database failure in a late row leaves nothing of the sheet behind.
    void databaseFailureRollsBack() {
        // The trigger refuses one chosen name, which makes the database itself fail in the middle
        // of the import. The row checks have no objection to this row, so the failure comes at the
        // write.
        QVERIFY(
            db_->ExecuteStatement("create trigger refuse before insert on 学生信息表 when new.姓名 = '失败' "
                                  "begin select raise(abort, 'refused by trigger'); end")
                .ok);
        QStringList rows = {"姓名"};
        // Student 900 is in sheet row 901, because the heading takes row 1; this is the row the
        // failure text has to name.
        for (int i = 1; i <= 1000; ++i)
            rows.append(i == 900 ? QStringLiteral("失败") : QStringLiteral("学生%1").arg(i));
        const QString path = dir_.filePath(QStringLiteral("many.xlsx"));
        QVERIFY(WriteSheet(path, QStringLiteral("Sheet1"), 1, 1, rows));
        const WorkbookReadResult read = ReadWorkbook(path);
        ImportRequest request;
        request.drawNumbers = true;
        request.lastRow = read.workbook.sheets[0].LastRow();
        request.pairs = {{"姓名", {1}}};
        const ImportSummary summary = ImportSheetRows(*db_, read.workbook.sheets[0], request);
        QVERIFY(!summary.ok);
        QVERIFY2(summary.Text().contains(QStringLiteral("第 901 行写入数据库失败")),
                 qPrintable(summary.Text()));
        // The single row left is the student from init, so the 899 rows written before the failure
        // were rolled back.
        QCOMPARE(Column(*db_, "select count(*) from 学生信息表"), QStringList{"1"});
    }

    // The expected moment is empty where the text must not be taken as a date. 20240305 is among
    // these: digits without separators could just as well be a number.
    void momentTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("moment");
        QTest::newRow("dashes") << "2024-03-05"
                                << "2024-03-05T00:00:00";
        QTest::newRow("slashes unpadded") << "2024/3/5"
                                          << "2024-03-05T00:00:00";
        QTest::newRow("Chinese") << "2024年3月5日"
                                 << "2024-03-05T00:00:00";
        QTest::newRow("with time") << "2024-03-05 9:07:03"
                                   << "2024-03-05T09:07:03";
        QTest::newRow("no such day") << "2024-02-30"
                                     << "";
        QTest::newRow("words") << "明天"
                               << "";
        QTest::newRow("digits only") << "20240305"
                                     << "";
    }
    void momentTexts() {
        QFETCH(QString, text);
        QFETCH(QString, moment);
        // An invalid moment is turned into an empty text, which lets good and bad input share one
        // comparison.
        const QDateTime m = MomentOfText(text);
        QCOMPARE(m.isValid() ? m.toString(Qt::ISODate) : QString(), moment);
    }

    void importModeWindow() {
        // Leaving the window without confirming keeps the choice it was opened with, here the data
        // set.
        ImportModeWindow keep(true);
        keep.reject();
        QVERIFY(keep.ImportAsDataSet());
        // Opened with false, it starts on the row-by-row entry. The second entry counts only
        // together with the click on the button.
        ImportModeWindow choose(false);
        auto* combo = Find<QComboBox>(choose, QStringLiteral("组合框1"));
        QCOMPARE(combo->currentText(), QStringLiteral("逐行读EXCEL导入"));
        combo->setCurrentIndex(1);
        Find<QPushButton>(choose, QStringLiteral("按钮1"))->click();
        QVERIFY(choose.ImportAsDataSet());
    }

    // The row-by-row window: a sheet not starting at A1, fields read and paired with the buttons,
    // the import with its summary, then the student list reloaded.
    void rowByRowWindow() {
        const QString path = dir_.filePath(QStringLiteral("window.xlsx"));
        // The block starts at C2, so the headings are in row 2, in columns C, D and F, with a
        // blank one in E. The data rows are 3 to 5.
        QVERIFY(WriteSheet(path, QStringLiteral("学生"), 2, 3,
                           {"编号|名字||电话", "2026120001|张三||13800138000",
                            "2026120002|李四||+8613900139000", "bad|王五||1"}));
        int refreshed = 0;
        // The callback stands for the student list that opened the window; counting its calls
        // shows whether the list would be loaded again.
        StudentExcelImportWindow window(*db_, [&] { ++refreshed; });
        auto* mode = Find<QComboBox>(window, QStringLiteral("组合框_是否重新编号"));
        QVERIFY(!Find<QGroupBox>(window, QStringLiteral("分组框2"))->isEnabled());
        // The group with the next step stays disabled until it is settled whether the students are
        // numbered anew.
        mode->setCurrentText(QStringLiteral("否"));
        QVERIFY(Find<QGroupBox>(window, QStringLiteral("分组框2"))->isEnabled());
        Find<QLineEdit>(window, QStringLiteral("编辑框_EXCEL文档"))->setText(path);
        // The first click comes before a heading row is entered, so it must give a message and
        // read nothing.
        Find<QPushButton>(window, QStringLiteral("按钮_读入源字段"))->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请填写欲读取的EXCEL表格列名所在行号！"));
        Find<QLineEdit>(window, QStringLiteral("编辑框_EXCEL列名所在行号"))->setText(QStringLiteral("2"));
        Find<QPushButton>(window, QStringLiteral("按钮_读入源字段"))->click();
        auto* source = Find<QListWidget>(window, QStringLiteral("列表框_可导出字段"));
        // The blank heading in column E is left out. The entries must still know their own sheet
        // columns, since 电话 is the third entry but the fourth column of the block.
        QCOMPARE(ItemTexts(source), (QStringList{"编号", "名字", "电话"}));
        Find<QPushButton>(window, QStringLiteral("按钮_读入接收字段"))->click();
        // Once the receiving fields are read the numbering choice is locked, as it decides whether
        // 学生编号 must be among them.
        QVERIFY(!mode->isEnabled());
        auto* target = Find<QListWidget>(window, QStringLiteral("列表框_可接收字段"));
        for (const char* never : {"学生ID", "照片", "充值余额"})
            QVERIFY(target->findItems(QString::fromUtf8(never), Qt::MatchExactly).isEmpty());
        QVERIFY(!target->findItems(QStringLiteral("学生编号"), Qt::MatchExactly).isEmpty());
        auto* pickSource = Find<QPushButton>(window, QStringLiteral("按钮_导出字段选择"));
        auto* pickTarget = Find<QPushButton>(window, QStringLiteral("按钮_接收字段选择"));
        auto* run = Find<QPushButton>(window, QStringLiteral("按钮_执行导入"));
        // Pairs 名字 with 姓名 but leaves out the student number. As the system is not to draw
        // numbers, the import must refuse to start, and the button stays enabled so that the pairs
        // can be completed.
        Pick(source, QStringLiteral("名字"), pickSource);
        Pick(target, QStringLiteral("姓名"), pickTarget);
        run->click();
        QVERIFY(responder_.Last().startsWith(QStringLiteral("在不需要系统自动重新编号的情况下")));
        QVERIFY(run->isEnabled());
        // The nth picked source feeds the nth picked target, so both lists are filled in the same
        // order: 编号 to 学生编号, then 电话 to 手机号码.
        Pick(source, QStringLiteral("编号"), pickSource);
        Pick(source, QStringLiteral("电话"), pickSource);
        Pick(target, QStringLiteral("学生编号"), pickTarget);
        Pick(target, QStringLiteral("手机号码"), pickTarget);
        QCOMPARE(Find<QGroupBox>(window, QStringLiteral("分组框8"))->title(),
                 QStringLiteral("拟接收字段(3)"));
        run->click();
        QCOMPARE(responder_.Last(),
                 QStringLiteral("导入结束：写入 2 行，拒绝 1 行。\n第 5 行：学生编号“bad”不符合编号规则"));
        // One reload for the whole import, not one for each row. The button is then disabled,
        // which keeps a second click from importing the same sheet again.
        QCOMPARE(refreshed, 1);
        QVERIFY(!run->isEnabled());
        QCOMPARE(
            Column(*db_,
                   "select 学生编号 || 姓名 || 手机号码 from 学生信息表 where 删除状态 = '否' order by 1"),
            (QStringList{"2026120001张三13800138000", "2026120002李四+8613900139000"}));
    }

    // At their designed sizes the four field lists of both import windows show a whole column name such
    // as 家长联系方式 beside their scroll bars.
    void fieldListsShowWholeNames_data() {
        QTest::addColumn<bool>("rowByRow");
        QTest::newRow("row by row") << true;
        QTest::newRow("data set") << false;
    }
    void fieldListsShowWholeNames() {
        QFETCH(bool, rowByRow);
        std::unique_ptr<QDialog> window;
        if (rowByRow)
            window = std::make_unique<StudentExcelImportWindow>(*db_, [] {});
        else
            window = std::make_unique<ExcelDatasetImportWindow>(*db_, ImportTargetTable::Students);
        window->show();
        // Sizes are reliable only after the window has been laid out and shown, so the measuring
        // waits until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        for (const char* name :
             {"列表框_可导出字段", "列表框_拟导出字段", "列表框_拟接收字段", "列表框_可接收字段"}) {
            auto* list = Find<QListWidget>(*window, QString::fromUtf8(name));
            // Thirty entries are more than a list can show, which brings up the scroll bar. Its
            // width comes off the viewport, and that is the case to be measured.
            for (int i = 0; i < 30; ++i) list->addItem(QStringLiteral("家长联系方式"));
            // Lets the pending layout run, so the viewport width is the one with the scroll bar in
            // place.
            QCoreApplication::processEvents();
            // Measured with the list's own font, so the check follows the font of the machine. The
            // 6 pixels added below leave room for the space around an item.
            const int text = list->fontMetrics().horizontalAdvance(QStringLiteral("家长联系方式"));
            QVERIFY2(
                list->viewport()->width() >= text + 6,
                qPrintable(QStringLiteral("%1: %2 < %3").arg(name).arg(list->viewport()->width()).arg(text)));
        }
    }

    // ">>>" pressed again and again moves every item, the last one too, without a click in between.
    void pickMovesUpToTheLastItem() {
        const QString path = dir_.filePath(QStringLiteral("three.xlsx"));
        QVERIFY(WriteSheet(path, QStringLiteral("Sheet1"), 1, 1, {"编号|名字|电话", "2026120001|张三|1"}));
        // The callback is left empty, as nothing is imported in this test.
        StudentExcelImportWindow window(*db_, {});
        Find<QComboBox>(window, QStringLiteral("组合框_是否重新编号"))->setCurrentText(QStringLiteral("否"));
        Find<QLineEdit>(window, QStringLiteral("编辑框_EXCEL文档"))->setText(path);
        Find<QLineEdit>(window, QStringLiteral("编辑框_EXCEL列名所在行号"))->setText(QStringLiteral("1"));
        Find<QPushButton>(window, QStringLiteral("按钮_读入源字段"))->click();
        auto* source = Find<QListWidget>(window, QStringLiteral("列表框_可导出字段"));
        QCOMPARE(source->count(), 3);
        // The only selection made by hand. Each click then has to leave another item current, or
        // the next click would have nothing to move; the last move is the delicate one, as there
        // is no item after it.
        source->setCurrentRow(0);
        for (int i = 0; i < 3; ++i) Find<QPushButton>(window, QStringLiteral("按钮_导出字段选择"))->click();
        QCOMPARE(source->count(), 0);
        QCOMPARE(ItemTexts(Find<QListWidget>(window, QStringLiteral("列表框_拟导出字段"))),
                 (QStringList{"编号", "名字", "电话"}));
        QCOMPARE(Find<QGroupBox>(window, QStringLiteral("分组框6"))->title(),
                 QStringLiteral("拟导出字段(3)"));
    }

    // Sheets saved by LibreOffice (fixtures/students-formulas.fods): formulas give their stored results, an
    // empty text cell is an empty value, a long number in a text column refuses its row, the blank row is
    // passed over.
    void libreOfficeSheets_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "students-formulas.xls";
        QTest::newRow("xlsx") << "students-formulas.xlsx";
    }
    void libreOfficeSheets() {
        QFETCH(QString, file);
        // QFINDTESTDATA looks for the fixture beside the sources and the build, so the test does
        // not depend on the folder it is started from.
        const WorkbookReadResult read = ReadWorkbook(QFINDTESTDATA(QStringLiteral("fixtures/") + file));
        QVERIFY2(read.ok, qPrintable(read.error));
        ImportRequest request;
        request.markLive = true;
        request.lastRow = read.workbook.sheets[0].LastRow();
        const QStringList targets = {"学生编号", "姓名", "身份证号", "备注", "优惠值"};
        for (int i = 0; i < targets.size(); ++i) request.pairs.append({targets[i], {i + 1}});
        const ImportSummary summary = ImportSheetRows(*db_, read.workbook.sheets[0], request);
        QVERIFY2(summary.ok, qPrintable(summary.failure));
        QStringList refused;
        for (const RefusedRow& row : summary.refused)
            refused.append(QStringLiteral("%1:%2").arg(row.sheetRow).arg(row.reason));
        // Row 3 holds the identity number as a number cell. A spreadsheet number keeps about 15
        // digits, so the last ones of an 18-digit value are already lost, and writing it would
        // store a wrong identity number.
        QCOMPARE(refused,
                 (QStringList{
                     "3:身份证号是15位以上的数字（1.1010120110701e+17），EXCEL已丢失其末尾数字，请将该列设为"
                     "文本后重新输入",
                     "4:姓名为空"}));
        // A formula that ended in an error keeps its error text, here #DIV/0! in 备注, and does not
        // make its row fail. The empty identity text of the first student is stored as an empty
        // value.
        QCOMPARE(
            Column(*db_,
                   "select 学生编号 || '/' || 姓名 || '/' || 身份证号 || '/' || 备注 || '/' || 优惠值 "
                   "from 学生信息表 where 删除状态 = '否' order by 学生编号"),
            (QStringList{"2026120001/张三/110101201107010011//0.85", "2026120004/王五/12345/#DIV/0!/0.0"}));
    }

    // Numbers in text columns: whole numbers under 15 digits stay plain digits; longer ones have lost
    // digits in the spreadsheet and refuse their row, in the key column too.
    void numbersInTextColumns_data() {
        // Each case is one data row. A prefix n: makes a number cell and no prefix a text cell, so
        // the 18-digit value appears once refused and once accepted. The border lies between 14
        // digits, which are stored, and 15, which are refused.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("result");  // the stored identity number, or the refusal
        QTest::newRow("14 digits") << "2026120001"
                                   << "n:11010120110701"
                                   << "11010120110701";
        QTest::newRow("15 digits") << "2026120001"
                                   << "n:110101201107010"
                                   << "身份证号是15位以上的数字（110101201107010），EXCEL已丢失其末尾数字，请"
                                      "将该列设为文本后重新输入";
        QTest::newRow("18 digits") << "2026120001"
                                   << "n:110101201107010000"
                                   << "身份证号是15位以上的数字（1.1010120110701e+"
                                      "17），EXCEL已丢失其末尾数字，请将该列设为文本后重新输入";
        QTest::newRow("18 digits as text") << "2026120001"
                                           << "110101201107010000"
                                           << "110101201107010000";
        QTest::newRow("number key") << "n:2026120001"
                                    << ""
                                    << "";
        QTest::newRow("long number key") << "n:202612000100000"
                                         << ""
                                         << "学生编号是15位以上的数字（202612000100000），EXCEL已丢失其末尾数"
                                            "字，请将该列设为文本后重新输入";
    }
    void numbersInTextColumns() {
        QFETCH(QString, key);
        QFETCH(QString, identity);
        QFETCH(QString, result);
        const QString path = dir_.filePath(QStringLiteral("numbers.xlsx"));
        QVERIFY(WriteSheet(path, QStringLiteral("Sheet1"), 1, 1,
                           {"学生编号|姓名|身份证号", key + "|张三|" + identity}));
        const WorkbookReadResult read = ReadWorkbook(path);
        ImportRequest request;
        request.lastRow = 2;
        request.pairs = {{"学生编号", {1}}, {"姓名", {2}}, {"身份证号", {3}}};
        const ImportSummary summary = ImportSheetRows(*db_, read.workbook.sheets[0], request);
        // A refused row is not a failed import: ok stays true and the row is found in the refused
        // list.
        QVERIFY(summary.ok);
        // The result column of the data serves both outcomes; a text that begins like a refusal is
        // compared with the reason and any other with the stored value.
        if (result.startsWith(QStringLiteral("学生编号是")) ||
            result.startsWith(QStringLiteral("身份证号是"))) {
            QCOMPARE(summary.refused.size(), 1);
            QCOMPARE(summary.refused[0].reason, result);
            return;
        }
        QCOMPARE(summary.written, 1);
        // Looked up by 2026120001 in each accepted case, so the key given as a number must have
        // been stored as the same plain digits, without a decimal part.
        QCOMPARE(Column(*db_, "select 身份证号 from 学生信息表 where 学生编号 = '2026120001'"),
                 QStringList{result});
    }

    // A formula cell without a result the file stores refuses its row, naming the cell.
    void formulaWithoutResult() {
        const QString path = dir_.filePath(QStringLiteral("formula.xlsx"));
        // The sheet's XML is written by hand to control which cells have a stored result. A2 has a
        // formula and no value, while A3 has both; the import takes the stored 王 and does not work
        // anything out itself.
        QVERIFY(
            WriteZip(path, XlsxParts("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>姓名</t></is></c></row>"
                                     "<row r=\"2\"><c r=\"A2\"><f>B2&amp;C2</f></c></row>"
                                     "<row r=\"3\"><c r=\"A3\" t=\"str\"><f>\"王\"</f><v>王</v></c></row>")));
        const WorkbookReadResult read = ReadWorkbook(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        ImportRequest request;
        request.drawNumbers = true;
        request.lastRow = 3;
        request.pairs = {{"姓名", {1}}};
        const ImportSummary summary = ImportSheetRows(*db_, read.workbook.sheets[0], request);
        QVERIFY(summary.ok);
        // Row 3 is still written after row 2 has been refused, so one missing result does not stop
        // the sheet.
        QCOMPARE(summary.written, 1);
        QCOMPARE(summary.refused.size(), 1);
        QCOMPARE(summary.refused[0].sheetRow, 2);
        QCOMPARE(summary.refused[0].reason, QStringLiteral("姓名（单元格A2）是公式，文件中没有它的计算结果"));
    }

    // Every refused row can be seen and saved; blank rows, even a million of them up to a stray last cell,
    // are passed over silently.
    void refusalListWindow() {
        const QString path = dir_.filePath(QStringLiteral("refusals.xlsx"));
        {
            // The inner block ends the writer before the window opens the same file.
            WorkbookWriter writer(path);
            writer.WriteText(1, 1, QStringLiteral("编号"));
            writer.WriteText(1, 2, QStringLiteral("名字"));
            // Rows 2 to 36 get numbers that break the rule, 35 in all; rows 37 to 41 get
            // 2026120037 to 2026120041 and are good, 5 in all.
            for (int r = 2; r <= 41; ++r) {
                writer.WriteText(
                    r, 1, r <= 36 ? QStringLiteral("bad%1").arg(r) : QStringLiteral("20261200%1").arg(r));
                writer.WriteText(r, 2, QStringLiteral("学生%1").arg(r));
            }
            // One stray cell in the very last place makes the sheet reach its greatest row. The
            // blank rows between 41 and that cell must neither be reported nor take long. The
            // cell's own row has nothing in the paired columns and is passed over too.
            writer.WriteText(WorkbookSheet::MaxRows, WorkbookSheet::MaxColumns, QStringLiteral("x"));
            QVERIFY(writer.Close());
        }
        StudentExcelImportWindow window(*db_, {});
        window.show();
        Find<QComboBox>(window, QStringLiteral("组合框_是否重新编号"))->setCurrentText(QStringLiteral("否"));
        Find<QLineEdit>(window, QStringLiteral("编辑框_EXCEL文档"))->setText(path);
        Find<QLineEdit>(window, QStringLiteral("编辑框_EXCEL列名所在行号"))->setText(QStringLiteral("1"));
        Find<QPushButton>(window, QStringLiteral("按钮_读入源字段"))->click();
        Find<QPushButton>(window, QStringLiteral("按钮_读入接收字段"))->click();
        auto* source = Find<QListWidget>(window, QStringLiteral("列表框_可导出字段"));
        auto* target = Find<QListWidget>(window, QStringLiteral("列表框_可接收字段"));
        Pick(source, QStringLiteral("编号"), Find<QPushButton>(window, QStringLiteral("按钮_导出字段选择")));
        Pick(source, QStringLiteral("名字"), Find<QPushButton>(window, QStringLiteral("按钮_导出字段选择")));
        Pick(target, QStringLiteral("学生编号"),
             Find<QPushButton>(window, QStringLiteral("按钮_接收字段选择")));
        Pick(target, QStringLiteral("姓名"), Find<QPushButton>(window, QStringLiteral("按钮_接收字段选择")));
        Find<QPushButton>(window, QStringLiteral("按钮_执行导入"))->click();
        const QString summary = responder_.Last();
        // The message lists just the first 30 refusals and sums up the other 35 - 30 = 5 in its
        // last sentence, which refers to the list window.
        QVERIFY2(summary.startsWith(QStringLiteral("导入结束：写入 5 行，拒绝 35 行。\n第 2 行：")),
                 qPrintable(summary));
        QVERIFY(summary.endsWith(QStringLiteral("……另有 5 行被拒绝，全部被拒绝的行见拒绝清单")));
        // The list is looked up as a child of the import window, so it belongs to that window, and
        // it must be visible without being asked for.
        auto* list = window.findChild<RefusalListWindow*>();
        QVERIFY(list);
        QVERIFY(list->isVisible());
        auto* table = Find<QTableWidget>(*list, QStringLiteral("表格_拒绝清单"));
        QCOMPARE(table->rowCount(), 35);
        // Table rows count from 0 and the first refusal is in sheet row 2, so the last entry, 34,
        // belongs to sheet row 36.
        QCOMPARE(table->item(34, 0)->text(), QStringLiteral("36"));
        QCOMPARE(table->item(34, 1)->text(), QStringLiteral("学生编号“bad36”不符合编号规则"));

        // This class sets no export folder in init, so the test brings its own and the list is not
        // saved among the user's files.
        QTemporaryDir exports;
        SetExportFolderForTests(exports.path());
        QString opened;
        SetWorkbookOpenerForTests([&](const QString& file) {
            opened = file;
            return true;
        });
        Find<QPushButton>(*list, QStringLiteral("按钮_导出拒绝清单"))->click();
        // Taken back at once, before any check can end the test early: the opener refers to the
        // local variable opened, and cleanup does not remove these two hooks.
        SetWorkbookOpenerForTests(nullptr);
        SetExportFolderForTests(QString());
        QVERIFY(!opened.isEmpty());
        const WorkbookReadResult saved = ReadWorkbook(opened);
        QVERIFY2(saved.ok, qPrintable(saved.error));
        const WorkbookSheet& sheet = saved.workbook.sheets[0];
        // One heading row and 35 refusals make 36 rows, all of them and not just the 30 from the
        // message.
        QCOMPARE(sheet.LastRow(), 36);
        QCOMPARE(sheet.Text(1, 2), QStringLiteral("拒绝原因"));
        QCOMPARE(sheet.Text(36, 1), QStringLiteral("36"));
        QCOMPARE(sheet.Text(36, 2), QStringLiteral("学生编号“bad36”不符合编号规则"));
        list->close();
    }

    // The import windows read a workbook once, on a worker thread under the busy notice with the window
    // disabled; again only when the file or the sheet chosen changed.
    void workbookReadOnceUnderNotice() {
        const QString path = dir_.filePath(QStringLiteral("big.xlsx"));
        {
            WorkbookWriter writer(path);
            // Twenty thousand rows keep the worker thread busy for a noticeable time, so there is
            // a reading to wait for.
            for (int r = 1; r <= 20000; ++r) {
                writer.WriteText(r, 1, QStringLiteral("学生%1").arg(r));
                writer.WriteNumber(r, 2, r);
            }
            QVERIFY(writer.Close());
        }
        QWidget window;
        window.show();
        WorkbookOnce once;
        // Starts at -1, so a timer that did not run in time is told apart from one that found no
        // notice open.
        int notices = -1;
        bool enabled = true;
        // The zero timer is set before Read and fires only once events are handled, which happens
        // while Read waits for the worker. It thus looks at the state in the middle of the call.
        QTimer::singleShot(0, [&] {
            notices = BusyNoticeWindow::OpenCount();
            enabled = window.isEnabled();
        });
        const WorkbookReadResult& read = once.Read(&window, path, SheetChoice::FirstSheet());
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.workbook.sheets[0].LastRow(), 20000);
        QCOMPARE(notices, 1);
        QVERIFY(!enabled);
        // Read puts everything back before it returns: the window is enabled and the notice
        // closed.
        QVERIFY(window.isEnabled());
        QCOMPARE(BusyNoticeWindow::OpenCount(), 0);
        // The same file with the same choice is answered from the first reading, so the count
        // stays at 1. Asking for a sheet by name is another choice and reads again.
        once.Read(&window, path, SheetChoice::FirstSheet());
        QCOMPARE(once.ReadCount(), 1);
        once.Read(&window, path, SheetChoice::Named(QStringLiteral("Sheet1")));
        QCOMPARE(once.ReadCount(), 2);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Only the time stamp changes, and it moves back by 60 seconds. The file must be read
        // again although it looks older, so the stamp is compared for being different and not for
        // being newer.
        QVERIFY(
            file.setFileTime(QFileInfo(path).lastModified().addSecs(-60), QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(once.Read(&window, path, SheetChoice::Named(QStringLiteral("Sheet1")))
                     .workbook.sheets[0]
                     .Text(2, 1),
                 QStringLiteral("学生2"));
        QCOMPARE(once.ReadCount(), 3);
    }

    // Tab runs through each window as it is laid out, and Enter presses the focused button.
    void keyboardPath() {
        // The chain is compared as a whole, so a control added to the window without a place in
        // the tab order shows up here.
        StudentExcelImportWindow rows(*db_, {});
        QCOMPARE(
            TabChain(rows),
            (QStringList{"组合框_是否重新编号", "编辑框_EXCEL文档", "按钮_选择", "编辑框_EXCEL列名所在行号",
                         "按钮_读入源字段", "列表框_可导出字段", "按钮_导出字段选择", "按钮_导出字段取消",
                         "按钮_上移导出字段", "按钮_下移导出字段", "列表框_拟导出字段", "按钮_读入接收字段",
                         "列表框_拟接收字段", "按钮_接收字段选择", "按钮_接收字段取消", "按钮_上移接收字段",
                         "按钮_下移接收字段", "列表框_可接收字段", "按钮_执行导入"}));
        // Choosing a mode comes first, as in ordinary use, before the key is sent to the button
        // that reads the receiving fields.
        Find<QComboBox>(rows, QStringLiteral("组合框_是否重新编号"))->setCurrentText(QStringLiteral("是"));
        auto* readTarget = Find<QPushButton>(rows, QStringLiteral("按钮_读入接收字段"));
        readTarget->setFocus();
        // The key goes to the button itself and not to the window. That the list is filled
        // afterwards proves that Return acted as a click.
        QTest::keyClick(readTarget, Qt::Key_Return);
        QVERIFY(Find<QListWidget>(rows, QStringLiteral("列表框_可接收字段"))->count() > 0);

        ExcelDatasetImportWindow dataset(*db_, ImportTargetTable::Students);
        QCOMPARE(
            TabChain(dataset),
            (QStringList{"编辑框_EXCEL文档",  "按钮_选择",         "编辑框_起始列",       "编辑框_终止列",
                         "编辑框_起始行",     "编辑框_终止行",     "编辑框_工作表名称",   "按钮_读入表列",
                         "列表框_可导出字段", "按钮_导出字段选择", "按钮_导出字段取消",   "按钮_上移导出字段",
                         "按钮_下移导出字段", "列表框_拟导出字段", "组合框_目标表名",     "按钮_读入接收字段",
                         "列表框_拟接收字段", "按钮_接收字段选择", "按钮_接收字段取消",   "按钮_上移接收字段",
                         "按钮_下移接收字段", "列表框_可接收字段", "组合框_是否自动编号", "按钮_执行导入",
                         "编辑框_说明"}));
        // The sheet name and the table belong to their halves.
        QCOMPARE(Find<QWidget>(dataset, QStringLiteral("编辑框_工作表名称"))->parentWidget()->objectName(),
                 QStringLiteral("分组框3"));
        QCOMPARE(Find<QWidget>(dataset, QStringLiteral("组合框_目标表名"))->parentWidget()->objectName(),
                 QStringLiteral("分组框4"));
        auto* run = Find<QPushButton>(dataset, QStringLiteral("按钮_执行导入"));
        run->setFocus();
        // Key_Enter is the one on the number pad, so together with Key_Return above both keys are
        // covered. The window is still empty, and the message of its first check shows that the
        // button was pressed.
        QTest::keyClick(run, Qt::Key_Enter);
        QCOMPARE(responder_.Last(), QStringLiteral("请选择要导入的 EXCEL文档！"));
    }

    // The data-set window's checks, in order, each with its message and nothing written.
    void datasetChecks_data() {
        // Each case names one control, the value that goes into it and the beginning of the
        // message expected for it. The rest of the window is filled in by the test.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no path") << "编辑框_EXCEL文档"
                                 << ""
                                 << "请选择要导入的 EXCEL文档！";
        QTest::newRow("no sheet name") << "编辑框_工作表名称"
                                       << ""
                                       << "请输入EXCEL工作表名称。";
        QTest::newRow("start row 0") << "编辑框_起始行"
                                     << "0"
                                     << "数据起始行 和 终止行 均必须大于 1";
        QTest::newRow("end above start") << "编辑框_终止行"
                                         << "0"
                                         << "数据起始行 和 终止行 均必须大于 1";
        // A column must be given as a capital Latin letter; a small one is refused and not
        // converted, and a Chinese character does not pass as a letter either.
        QTest::newRow("small letter") << "编辑框_起始列"
                                      << "a"
                                      << "输入的数据 起始列 不符合要求！";
        QTest::newRow("Chinese letter") << "编辑框_起始列"
                                        << "甲"
                                        << "输入的数据 起始列 不符合要求！";
        QTest::newRow("empty end column") << "编辑框_终止列"
                                          << ""
                                          << "输入的 数据 终止列 不符合要求！";
        QTest::newRow("other table") << "组合框_目标表名"
                                     << "学生信息表"
                                     << "拟接收字段中第一项必须为 【教师编号】字段！";
    }
    void datasetChecks() {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(QString, message);
        const QString path = dir_.filePath(QStringLiteral("teachers.xlsx"));
        QVERIFY(WriteSheet(path, QStringLiteral("Teachers"), 1, 1, {"编号|姓名", "|张老师"}));
        // Opened for teachers and filled in completely first, so that the one value changed
        // further down is what the import objects to.
        ExcelDatasetImportWindow window(*db_, ImportTargetTable::Teachers);
        Find<QLineEdit>(window, QStringLiteral("编辑框_EXCEL文档"))->setText(path);
        Find<QLineEdit>(window, QStringLiteral("编辑框_工作表名称"))->setText(QStringLiteral("teachers"));
        Find<QLineEdit>(window, QStringLiteral("编辑框_终止列"))->setText(QStringLiteral("B"));
        // The lists of picked fields are filled directly, without the read buttons, because the
        // checks run when the import is started.
        Find<QListWidget>(window, QStringLiteral("列表框_拟导出字段"))->addItems({"编号", "姓名"});
        Find<QListWidget>(window, QStringLiteral("列表框_拟接收字段"))->addItems({"教师编号", "姓名"});
        // findChild gives null when the name belongs to a control of another class. So a box that
        // is a line edit is set here, and one that is a combo box by the next line.
        if (auto* edit = window.findChild<QLineEdit*>(box)) edit->setText(value);
        if (auto* combo = window.findChild<QComboBox*>(box)) combo->setCurrentText(value);
        Find<QPushButton>(window, QStringLiteral("按钮_执行导入"))->click();
        QVERIFY2(responder_.Last().startsWith(message), qPrintable(responder_.Last()));
        // No teacher is stored beforehand, so 0 proves that the import stopped before its first
        // write.
        QCOMPARE(Column(*db_, "select count(*) from 教师信息表"), QStringList{"0"});
    }

    // Teachers from a named sheet (names without regard to case), an unnamed column as F3, drawn numbers,
    // dates by the target column's type.
    void datasetImportOfTeachers() {
        const QString path = dir_.filePath(QStringLiteral("teachers.xlsx"));
        // Column A has a heading but no values, so the teachers come without numbers. The last row
        // has month 13 and is the one to be refused.
        QVERIFY(WriteSheet(
            path, QStringLiteral("Teachers"), 1, 1,
            {"x|姓名||Birth|QQ", "|张老师|甲|d:1980-05-06|n:12345", "|李老师|乙||", "|王老师||1980-13-01|"}));
        int imported = 0;
        // The last callback counts how often the opener is told that rows were written.
        ExcelDatasetImportWindow window(*db_, ImportTargetTable::Teachers, nullptr, [&] { ++imported; });
        QCOMPARE(Find<QComboBox>(window, QStringLiteral("组合框_目标表名"))->currentText(),
                 QStringLiteral("教师信息表"));
        Find<QLineEdit>(window, QStringLiteral("编辑框_EXCEL文档"))->setText(path);
        // The sheet is called Teachers; typing it in capitals must still find it.
        Find<QLineEdit>(window, QStringLiteral("编辑框_工作表名称"))->setText(QStringLiteral("TEACHERS"));
        Find<QLineEdit>(window, QStringLiteral("编辑框_终止列"))->setText(QStringLiteral("E"));
        Find<QPushButton>(window, QStringLiteral("按钮_读入表列"))->click();
        auto* source = Find<QListWidget>(window, QStringLiteral("列表框_可导出字段"));
        // The third heading is blank and gets the name F3 from its position. Unlike in the
        // row-by-row window the column stays on offer.
        QCOMPARE(ItemTexts(source), (QStringList{"x", "姓名", "F3", "Birth", "QQ"}));
        Find<QPushButton>(window, QStringLiteral("按钮_读入接收字段"))->click();
        auto* target = Find<QListWidget>(window, QStringLiteral("列表框_可接收字段"));
        auto* pickSource = Find<QPushButton>(window, QStringLiteral("按钮_导出字段选择"));
        auto* pickTarget = Find<QPushButton>(window, QStringLiteral("按钮_接收字段选择"));
        for (const char* s : {"x", "姓名", "F3", "birth", "QQ"}) {
            // MatchFixedString disregards case, so birth finds the entry Birth. Pick compares
            // exactly and would not find it, which is why the search is written out here.
            const auto items = source->findItems(QString::fromUtf8(s), Qt::MatchFixedString);
            source->setCurrentItem(items.first());
            pickSource->click();
        }
        // Picked in the same order as the sources, as pairs are made by position: F3 feeds 备注 and
        // birth feeds 出生日期.
        for (const char* t : {"教师编号", "姓名", "备注", "出生日期", "QQ号码"})
            Pick(target, QString::fromUtf8(t), pickTarget);
        QCOMPARE(Find<QGroupBox>(window, QStringLiteral("分组框8"))->title(),
                 QStringLiteral("拟修改字段(5)"));
        QCOMPARE(Find<QGroupBox>(window, QStringLiteral("分组框6"))->title(),
                 QStringLiteral("拟供值的EXCEL列数(5)"));
        Find<QPushButton>(window, QStringLiteral("按钮_执行导入"))->click();
        QCOMPARE(
            responder_.Last(),
            QStringLiteral("导入结束：写入 2 行，拒绝 1 行。\n第 4 行：出生日期不是有效日期：1980-13-01"));
        // The opener reloads its list after rows were written.
        QCOMPARE(imported, 1);
        // The two good rows get J202612001 and J202612002. Joining a NULL with || makes the whole
        // text NULL in SQL, so coalesce is needed to show that 删除状态 was left unset. The number
        // cell 12345 is stored as plain digits.
        QCOMPARE(Column(*db_,
                        "select 教师编号 || 姓名 || 备注 || 出生日期 || QQ号码 || coalesce(删除状态, 'NULL') "
                        "from 教师信息表 order by 1"),
                 (QStringList{"J202612001张老师甲1980-05-06 00:00:0012345NULL",
                              "J202612002李老师乙1899-12-30 00:00:00NULL"}));
    }
};

QTEST_MAIN(ImportsTest)
#include "ImportsTest.moc"
