/*
 * Exports student data to .xlsx files through three routes (a whole grid, its ticked rows, a
 * record set) and reads the results back, partly through the project's own reader and partly
 * through openpyxl in a Python process. The second reader keeps a mistake shared by the project's
 * writer and reader from going unnoticed. init gives every test a fresh database of four students,
 * a frozen clock, an emptied export folder and an opener that just records paths. These hooks are
 * global, so cleanup takes them back before the next test. Later tests cover progress reporting,
 * name clashes, a failed write and how often the progress bars paint.
 */
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <ctime>

#include "AppState.h"
#include "Clock.h"
#include "Database.h"
#include "ExportProgressWindow.h"
#include "Exports.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "Messages.h"
#include "TestDatabase.h"
#include "TestSession.h"
#include "Workbook.h"
#include "WorkbookWriter.h"

namespace {

// The frozen time shows up in the exported file names: 2026-12-21 15:30:12 becomes the suffix
// _20261221_153012. Changing it means changing the names the tests expect.
const QDateTime kNow(QDate(2026, 12, 21), QTime(15, 30, 12));

// Four students; the second has no birth date (1899-12-30), the third a formula-like name.
bool Seed(Connection& db) {
    // The balances are chosen for the totals row: 1234.5 + 0 + 10.25 + 5 = 1249.75, which
    // wholeGridExport compares. The second student has a zero balance, to show that zero is
    // written as a number and not left empty.
    const QStringList rows = {
        "('2026120001', '007', '张三', '13800138000', '2010-03-05 00:00:00', 1234.5, '0.85')",
        "('2026120002', '', '李四', '+8613900139000', '1899-12-30 00:00:00', 0, '1')",
        "('2026120003', '0123', '=1+1', '13700137000', '2011-07-01 00:00:00', 10.25, '0.9')",
        "('2026120004', '9', '赵六', '010-12345678', '2012-01-31 00:00:00', 5, '0')",
    };
    for (const QString& row : rows) {
        // Each row is its own statement, so a rejected row ends the seeding at once and makes the
        // QVERIFY in init fail before any export runs.
        if (!db.ExecuteStatement(
                   "insert into 学生信息表 (学生编号, 自定编号, 姓名, 手机号码, 出生日期, 充值余额, "
                   "优惠值) values " +
                   row)
                 .ok)
            return false;
    }
    // The photo is bound as a parameter because raw bytes can't stand in the SQL text. The length
    // 4 is given explicitly, so the array holds exactly these bytes without the literal's ending
    // zero.
    return db
        .ExecuteStatement("update 学生信息表 set 照片 = ? where 学生编号 = '2026120001'",
                          {QByteArray("\x89PNG", 4)})
        .ok;
}

// Six columns, to which the grid adds the check column and 序号 in front. So 学生编号 lands in sheet
// column 3 (C) and 充值余额 in column 8 (H). The order by matters too: the tests address students by
// row number.
const QString kGridQuery = QStringLiteral(
    "select 学生编号, 自定编号, 姓名, 手机号码, 出生日期, 充值余额 from 学生信息表 order by 学生编号");

// A cell as an independent reader (openpyxl) sees it: "coordinate|type|value|format".
QStringList ReadWithOpenpyxl(const QString& path) {
    // Cells without a value are skipped, so a test can prove a cell empty by finding no entry for
    // it, and can count the filled cells. Dates go through isoformat because a datetime would
    // otherwise print with a space instead of the T the tests expect.
    const QString script = QStringLiteral(
        "import sys, json, datetime, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "out = []\n"
        "for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "        if c.value is None: continue\n"
        "        v = c.value.isoformat() if isinstance(c.value, datetime.datetime) else c.value\n"
        "        out.append('%s|%s|%s|%s' % (c.coordinate, c.data_type, v, c.number_format))\n"
        "print(json.dumps(out, ensure_ascii=False))\n");
    // Debian's interpreter, where python3-openpyxl is installed.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    QProcess process;
    // The script and the path are passed as separate arguments with no shell between, so quotes,
    // spaces and Chinese characters in them need no escaping.
    process.start(python, {QStringLiteral("-c"), script, path});
    // waitForFinished is false both after 60 seconds and when the interpreter could not start; the
    // exit code is looked at only once the process has ended.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << process.readAllStandardError();
        // The marker string takes the place of the cells, so a test that prints its list on
        // failure shows that the reader failed and not the export.
        return {QStringLiteral("openpyxl failed")};
    }
    QStringList cells;
    // Output that is not a JSON array parses to an empty list here, and the contains checks of the
    // callers then fail.
    for (const QJsonValue& v : QJsonDocument::fromJson(process.readAllStandardOutput()).array())
        cells.append(v.toString());
    return cells;
}

WorkbookSheet ReadBack(const QString& path) {
    // A file that can't be read, or has no sheet, gives a default sheet. The caller's comparisons
    // then fail in the ordinary way instead of indexing an empty list; where the reason matters,
    // call ReadWorkbook directly.
    const WorkbookReadResult read = ReadWorkbook(path);
    if (!read.ok || read.workbook.sheets.isEmpty()) return WorkbookSheet();
    return read.workbook.sheets[0];
}

}  // namespace

// One object of this class runs all the tests, so its members live on from test to test and init
// has to bring them back to a known state.
class ExportsTest : public QObject {
    Q_OBJECT

    messages::TestResponder responder_;
    // Owned here, while the application state holds a plain pointer to it. It therefore has to
    // stay alive for the whole test and is replaced only in init.
    std::unique_ptr<Connection> db_;
    // Made once for the whole run. Its path stays the same, but init removes the directory itself
    // along with its contents.
    QTemporaryDir folder_;
    // The paths handed to the opener, in order of the calls; empty means that nothing was opened.
    QStringList opened_;

    // The record set is local and ends with this call, so the grid is filled completely here. A
    // failing QVERIFY returns from this helper and not from the test that called it; the test is
    // still recorded as failed.
    void FillGrid(ListGrid& grid, const QString& sql = kGridQuery) {
        Recordset rs(*db_);
        QVERIFY(rs.OpenQuery(sql));
        // The list names the columns to be summed. It is what puts 1249.75 under 充值余额 in the
        // totals row.
        FillGridFromRecordset(grid, {QStringLiteral("充值余额")}, rs, true);
    }

  private slots:
    void init() {
        BeginTestSession(responder_);
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        QVERIFY(Seed(*db_));
        // The state gets the raw pointer only after the seeding has succeeded, so no application
        // code meets a half-filled database.
        app::state().MainConnection = db_.get();
        SetClockForTests([] { return kNow; });
        QVERIFY(folder_.isValid());
        // With the clock frozen, a file left by an earlier test would carry the same name as a new
        // one and push it to the suffix _2. Starting without the folder rules this out and makes
        // the export create it.
        QDir(folder_.path()).removeRecursively();
        SetExportFolderForTests(folder_.path());
        opened_.clear();
        // Stands in for the desktop program that would open the file. Returning true reports the
        // file as opened, which lets the commands end without a message.
        SetWorkbookOpenerForTests([this](const QString& path) {
            opened_.append(path);
            return true;
        });
    }
    // QtTest calls this after a failed test as well. The opener captures this object and the hooks
    // are global, so they are taken back here and not at the end of each test.
    void cleanup() {
        SetWorkbookOpenerForTests(nullptr);
        SetExportFolderForTests(QString());
        SetClockForTests(nullptr);
        db_.reset();
        EndTestSession();
    }

    // Rows 2 and 4 ticked of four: header in row 1, the ticked rows in their grid places, the others empty.
    // Every cell has its own value and kind, read by our reader and by openpyxl.
    void checkedRowsExport() {
        // Grid row n goes to sheet row n + 1, as the header takes row 1. The ticks in grid rows 2
        // and 4 therefore fill sheet rows 3 and 5, and rows 2 and 4 stay blank instead of the
        // ticked rows closing up.
        ListGrid grid;
        FillGrid(grid);
        grid.SetCell(2, 0, CellKindCheck, true);
        grid.SetCell(4, 0, CellKindCheck, true);
        const ExportResult result = ExportCheckedGridRowsToExcel(grid, QStringLiteral("学生信息"));
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(QFileInfo(result.path).fileName(), QStringLiteral("学生信息_20261221_153012.xlsx"));
        const WorkbookSheet sheet = ReadBack(result.path);
        QCOMPARE(sheet.LastRow(), 5);
        QCOMPARE(sheet.Text(1, 1), QStringLiteral("选择"));
        QCOMPARE(sheet.Text(1, 2), QStringLiteral("序号"));
        QCOMPARE(sheet.Text(1, 8), QStringLiteral("充值余额"));
        // All eight columns of the two rows that were not ticked, 序号 included, must be empty.
        for (int c = 1; c <= 8; ++c) {
            QCOMPARE(sheet.Kind(2, c), CellKind::Empty);
            QCOMPARE(sheet.Kind(4, c), CellKind::Empty);
        }
        QCOMPARE(sheet.Kind(3, 1), CellKind::Empty);  // the check column
        QCOMPARE(sheet.Kind(3, 2), CellKind::Number);
        // A ten-digit student number has to come back as text; as a number it would pass for a
        // quantity, and codes with leading zeros such as 007 would lose them.
        QCOMPARE(sheet.Text(3, 3), QStringLiteral("2026120002"));
        QCOMPARE(sheet.Kind(3, 3), CellKind::Text);
        QCOMPARE(sheet.Text(3, 5), QStringLiteral("李四"));
        QCOMPARE(sheet.Text(3, 6), QStringLiteral("+8613900139000"));
        QCOMPARE(sheet.Kind(3, 7), CellKind::Empty);  // no birth date
        QCOMPARE(sheet.Kind(5, 4), CellKind::Text);
        QCOMPARE(sheet.Text(5, 4), QStringLiteral("9"));  // a code column stays text
        QCOMPARE(sheet.Kind(5, 7), CellKind::Date);
        QCOMPARE(sheet.Cell(5, 7).moment.date(), QDate(2012, 1, 31));
        QCOMPARE(sheet.Kind(5, 8), CellKind::Number);
        QCOMPARE(sheet.Cell(5, 8).number, 5.0);

        // The same cells through openpyxl, where s is text, n a number and d a date. The last part
        // is the number format: @ marks a cell as text, so a spreadsheet program keeps it as text
        // when it is edited.
        const QStringList cells = ReadWithOpenpyxl(result.path);
        QVERIFY2(cells.contains(QStringLiteral("C3|s|2026120002|@")), qPrintable(cells.join('\n')));
        QVERIFY(cells.contains(QStringLiteral("F3|s|+8613900139000|@")));
        QVERIFY(cells.contains(QStringLiteral("D5|s|9|@")));
        QVERIFY(cells.contains(QStringLiteral("G5|d|2012-01-31T00:00:00|yyyy-mm-dd")));
        QVERIFY(cells.contains(QStringLiteral("H3|n|0|\"￥\"#,##0.00")));
        QVERIFY(cells.contains(QStringLiteral("B5|n|4|General")));
        // The pattern takes a single letter A to H, the digit 2 or 4 and then the bar, so it finds
        // entries of rows 2 and 4 alone. No entry may match, which repeats the blank-row check
        // with the second reader.
        QCOMPARE(cells.filter(QRegularExpression("^[A-H][24]\\|")).size(), 0);
    }

    // The whole grid from workbook row 2: header, data rows, totals; a formula-like name stays text.
    void wholeGridExport() {
        // Grid row n goes to sheet row n + 2 here, unlike in the ticked export: header in row 2,
        // students in rows 3 to 6, totals in row 7. The third student, with the name =1+1, is
        // therefore in row 5.
        ListGrid grid;
        FillGrid(grid);
        const ExportResult result = ExportGridToExcel(grid, QStringLiteral("学生信息"));
        QVERIFY(result.ok);
        const WorkbookSheet sheet = ReadBack(result.path);
        QCOMPARE(sheet.FirstRow(), 2);
        QCOMPARE(sheet.LastRow(), 7);
        QCOMPARE(sheet.Kind(2, 1), CellKind::Empty);  // the check column's header too
        QCOMPARE(sheet.Text(2, 2), QStringLiteral("序号"));
        QCOMPARE(sheet.Text(5, 5), QStringLiteral("=1+1"));
        // The kind is checked beside the text because a formula cell could show the same
        // characters. Text is what keeps the spreadsheet program from working out 2.
        QCOMPARE(sheet.Kind(5, 5), CellKind::Text);
        QCOMPARE(sheet.Text(3, 6), QStringLiteral("13800138000"));
        QCOMPARE(sheet.Kind(3, 6), CellKind::Text);
        QCOMPARE(sheet.Text(7, 2), QStringLiteral("合计"));
        QCOMPARE(sheet.Kind(7, 8), CellKind::Number);
        QCOMPARE(sheet.Cell(7, 8).number, 1249.75);
        const QStringList cells = ReadWithOpenpyxl(result.path);
        QVERIFY2(cells.contains(QStringLiteral("E5|s|=1+1|@")), qPrintable(cells.join('\n')));
        QVERIFY(cells.contains(QStringLiteral("H7|n|1249.75|\"￥\"#,##0.00")));
    }

    void emptyGridAndNothingTicked() {
        // Two different empty cases. A grid without rows gives its header alone in row 2, with no
        // totals row below; a filled grid with no ticks gives its header alone in row 1.
        ListGrid grid;
        FillGrid(grid, kGridQuery + QStringLiteral(" limit 0"));
        const WorkbookSheet whole = ReadBack(ExportGridToExcel(grid, QStringLiteral("空")).path);
        QCOMPARE(whole.FirstRow(), 2);
        QCOMPARE(whole.LastRow(), 2);
        FillGrid(grid);
        const WorkbookSheet checked = ReadBack(ExportCheckedGridRowsToExcel(grid, QStringLiteral("空")).path);
        QCOMPARE(checked.LastRow(), 1);
        QCOMPARE(checked.Text(1, 8), QStringLiteral("充值余额"));
    }

    // Every column of the table by its type: texts as text, money and reals as numbers, dates as dates;
    // the empty date and the photo bytes are left out.
    void recordsetExport() {
        Recordset rs(*db_);
        QVERIFY(OpenAllStudentsForExport(rs));
        const ExportResult result = ExportRecordsetToExcel(rs, QStringLiteral("学生信息"));
        QVERIFY(result.ok);
        // The export must leave the record set open, since the look-ups below still ask it for its
        // columns.
        QVERIFY(rs.IsOpen());
        const WorkbookSheet sheet = ReadBack(result.path);
        QCOMPARE(sheet.LastRow(), 5);
        QCOMPARE(sheet.LastColumn(), rs.FieldCount());
        // Field positions count from 0 and sheet columns from 1, hence the + 1. Looking them up by
        // name keeps the test independent of the column order in the table.
        const int number = rs.FieldIndex(QStringLiteral("学生编号")) + 1;
        const int phone = rs.FieldIndex(QStringLiteral("手机号码")) + 1;
        const int birth = rs.FieldIndex(QStringLiteral("出生日期")) + 1;
        const int balance = rs.FieldIndex(QStringLiteral("充值余额")) + 1;
        const int discount = rs.FieldIndex(QStringLiteral("优惠值")) + 1;
        const int photo = rs.FieldIndex(QStringLiteral("照片")) + 1;
        // The photo column keeps its header although its bytes are not written, so the later
        // columns do not move to the left.
        QCOMPARE(sheet.Text(1, photo), QStringLiteral("照片"));
        QCOMPARE(sheet.Text(2, number), QStringLiteral("2026120001"));
        QCOMPARE(sheet.Kind(2, phone), CellKind::Text);
        QCOMPARE(sheet.Text(2, phone), QStringLiteral("13800138000"));
        QCOMPARE(sheet.Kind(2, birth), CellKind::Date);
        // Sheet row 3 is the second student, whose stored 1899-12-30 stands for no date and must
        // give an empty cell.
        QCOMPARE(sheet.Kind(3, birth), CellKind::Empty);
        QCOMPARE(sheet.Kind(2, balance), CellKind::Number);
        QCOMPARE(sheet.Cell(2, balance).number, 1234.5);
        // Row 4 is the third student. The discount was inserted as the text '0.9' and still has to
        // arrive as a number, because the column's type decides.
        QCOMPARE(sheet.Cell(4, discount).number, 0.9);
        QCOMPARE(sheet.Kind(2, photo), CellKind::Empty);
        const QStringList cells = ReadWithOpenpyxl(result.path);
        QVERIFY(cells.contains(ColumnLetters(balance) + QStringLiteral("2|n|1234.5|\"￥\"#,##0.00")));
        QVERIFY(cells.contains(ColumnLetters(number) + QStringLiteral("4|s|2026120003|@")));
    }

    // Moments keep their stored date and time in both exports, a midnight one as a date: among them
    // times that clocks skip when summer time starts in some zones.
    void momentsKeepTheirTime_data() {
        QTest::addColumn<bool>("grid");
        QTest::newRow("grid") << true;
        QTest::newRow("record set") << false;
    }
    void momentsKeepTheirTime() {
        QFETCH(bool, grid);
        // In a zone with summer time, where 2026-03-08 02:30 local does not exist.
        const QByteArray zone = qgetenv("TZ");
        // An unset TZ and an empty one both read as an empty array, so whether it was set is kept
        // apart and decides between putting it back and removing it.
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "America/New_York");
        // The C library keeps its own copy of the zone rules; without this call it could go on
        // using the zone from before.
        tzset();
        // A guard and not plain lines at the end, because a failing QVERIFY returns early and
        // would leave every later test running in the New York zone.
        const auto restore = qScopeGuard([&] {
            if (hadZone)
                qputenv("TZ", zone);
            else
                qunsetenv("TZ");
            tzset();
        });
        // 2026-03-08 02:30 falls into the hour skipped in New York and 2026-03-29 02:30 into the
        // one skipped in much of Europe. A conversion through local time could move either by an
        // hour. The fourth is midnight and must be formatted as a date alone.
        const QStringList moments = {"2026-03-05 09:30:00", "2026-03-08 02:30:00", "2026-03-29 02:30:00",
                                     "2026-04-01 00:00:00", "2026-12-31 23:59:59"};
        // The keys C0 to C4 sort in the order of the list, so the query below returns the moments
        // in that order and row first + i belongs to moments[i].
        for (int i = 0; i < moments.size(); ++i) {
            QVERIFY(
                db_->ExecuteStatement(QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值时间, "
                                                     "充值金额) values (?, '2026120001', ?, 10)"),
                                      {QStringLiteral("C%1").arg(i), moments[i]})
                    .ok);
        }
        Recordset rs(*db_);
        QVERIFY(
            rs.OpenQuery(QStringLiteral("select 充值流水号, 充值时间 from 充值记录表 order by 充值流水号")));
        ExportResult result;
        ListGrid listGrid;
        if (grid) {
            // No columns to total are given. The check column and 序号 come first, then 充值流水号 in C
            // and 充值时间 in D.
            FillGridFromRecordset(listGrid, {}, rs, true);
            result = ExportGridToExcel(listGrid, QStringLiteral("充值"));
        } else {
            result = ExportRecordsetToExcel(rs, QStringLiteral("充值"));
        }
        QVERIFY2(result.ok, qPrintable(result.message));
        const QStringList cells = ReadWithOpenpyxl(result.path);
        // The grid: header in row 2, the moments in column D from row 3; the record set: B from row 2.
        const QString column = grid ? QStringLiteral("D") : QStringLiteral("B");
        const int first = grid ? 3 : 2;
        for (int i = 0; i < moments.size(); ++i) {
            // The stored text has a space at index 10 where isoformat writes T: 2026-03-05
            // 09:30:00 becomes 2026-03-05T09:30:00.
            QString iso = moments[i];
            iso[10] = u'T';
            const QString cell = column + QString::number(first + i) + QStringLiteral("|d|") + iso;
            const QStringList found = cells.filter(cell + u'|');
            QVERIFY2(found.size() == 1, qPrintable(cell + u'\n' + cells.join(u'\n')));
            // Compares two yes/no answers, so it fails both when a midnight moment shows a time
            // and when another one is formatted as a date and hides its time.
            QCOMPARE(found[0].endsWith(QStringLiteral("|yyyy-mm-dd")), moments[i].endsWith(u"00:00:00"));
        }
    }

    // Columns past the old limit of "CZ" land in their own places.
    void wideRecordset_data() {
        // 27 columns end at AA, the first name with two letters; 104 end at CZ, as 3 x 26 + 26 =
        // 104; 130 end at DZ, well past it.
        QTest::addColumn<int>("columns");
        QTest::newRow("27") << 27;
        QTest::newRow("104") << 104;
        QTest::newRow("130") << 130;
    }
    void wideRecordset() {
        QFETCH(int, columns);
        QStringList select;
        // Each column has its own name and value, c1 and v1 up to the last, so a value that lands
        // in a neighbour's place is noticed.
        for (int c = 1; c <= columns; ++c) select.append(QStringLiteral("'v%1' as c%1").arg(c));
        Recordset rs(*db_);
        QVERIFY(rs.OpenQuery(QStringLiteral("select ") + select.join(u',')));
        // Columns made from literals have no declared type in SQLite. The type is set by hand so
        // that the export writes them as text.
        for (int f = 0; f < columns; ++f) rs.SetFieldType(f, FieldTypes::VarWChar);
        const ExportResult result = ExportRecordsetToExcel(rs, QStringLiteral("宽表"));
        QVERIFY(result.ok);
        const QStringList cells = ReadWithOpenpyxl(result.path);
        // One header row and one data row, each completely filled: 54 cells for 27 columns. A
        // column written over another would lower the count.
        QCOMPARE(cells.size(), 2 * columns);
        QVERIFY(cells.contains(ColumnLetters(columns) + QStringLiteral("2|s|v%1|@").arg(columns)));
        QVERIFY(cells.contains(ColumnLetters(columns) + QStringLiteral("1|s|c%1|@").arg(columns)));
    }

    void emptyRecordsetAndProgress() {
        Recordset rs(*db_);
        QVERIFY(rs.OpenQuery(QStringLiteral("select 学生编号, 姓名 from 学生信息表 where 1 = 0")));
        QVector<int> bar1, bar2;
        // The callbacks append to the two vectors by reference, which is why these are cleared
        // before the same progress object is used for the second export.
        const ExportProgress progress{[&](int v) { bar1.append(v); }, [&](int v) { bar2.append(v); }};
        const WorkbookSheet sheet = ReadBack(ExportRecordsetToExcel(rs, QStringLiteral("空"), progress).path);
        QCOMPARE(sheet.LastRow(), 1);
        QCOMPARE(sheet.Text(1, 2), QStringLiteral("姓名"));
        // Without rows the cell bar is set to 0 once and not moved again.
        QCOMPARE(bar1, QVector<int>{0});

        ListGrid grid;
        FillGrid(grid);
        bar1.clear();
        bar2.clear();
        QVERIFY(ExportGridToExcel(grid, QStringLiteral("进度"), progress).ok);
        QCOMPARE(bar2.last(), 100);
        // The row bar may repeat a position but must not go back. The cell bar is not held to
        // this, since it starts again with each row.
        QVERIFY(std::is_sorted(bar2.begin(), bar2.end()));
        QCOMPARE(bar1.last(), 100);
        QVERIFY(bar1.contains(12));  // 1 x (100 / 8) after the first cell of a row
    }

    // Two exports within the same second never overwrite each other.
    void datedNamesNeverOverwrite() {
        ListGrid grid;
        FillGrid(grid);
        const ExportResult first = ExportGridToExcel(grid, QStringLiteral("学生信息"));
        // The clock stands still, so both exports ask for the same name. The second has to step
        // aside to the suffix _2, and both files must still be readable afterwards.
        const ExportResult second = ExportGridToExcel(grid, QStringLiteral("学生信息"));
        QVERIFY(first.ok && second.ok);
        QCOMPARE(QFileInfo(second.path).fileName(), QStringLiteral("学生信息_20261221_153012_2.xlsx"));
        QVERIFY(ReadWorkbook(first.path).ok);
        QVERIFY(ReadWorkbook(second.path).ok);
    }

    // The commands: the notice with both bars, then the file opened, or named when nothing opens it,
    // or the failure message.
    void commandsOpenOrNameTheFile() {
        ListGrid grid;
        FillGrid(grid);
        const ExportResult opened = RunGridExport(nullptr, grid, QStringLiteral("学生信息"));
        // Comparing the whole list shows that the file was opened exactly once, under the path the
        // result reports.
        QCOMPARE(opened_, QStringList{opened.path});
        QVERIFY(responder_.shown.isEmpty());

        // An opener that returns false stands for a machine where nothing opens the file. The
        // export still succeeds, and the user is told the path in a message instead.
        SetWorkbookOpenerForTests([](const QString&) { return false; });
        const ExportResult named = RunAllStudentsExport(nullptr, *db_);
        QVERIFY(named.ok);
        QCOMPARE(responder_.Last(), ExportedFileText(named.path));
        QVERIFY(ReadBack(named.path).LastRow() == 5);

        // A folder can't be created below an ordinary file, whatever rights the user has, so this
        // makes the export fail reliably. The file can be created here because the exports above
        // have already made the folder again.
        QFile blocker(folder_.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SetExportFolderForTests(blocker.fileName() + QStringLiteral("/sub"));
        const ExportResult failed = RunCheckedGridRowsExport(nullptr, grid, QStringLiteral("学生信息"));
        QVERIFY(!failed.ok);
        // Only the beginning of the message is compared; what follows it is left open.
        QVERIFY(responder_.Last().startsWith(QStringLiteral("EXCEL文件创建失败！")));
    }

    // A file the disk took only in part (a file size limit stands in for a full disk) is no export: the
    // failure message, no file left, nothing opened.
    void exportCutShortIsAFailure() {
        // The recursive query counts up to 20000 without needing a table, which gives a file large
        // enough to run into the 256 KiB limit set below.
        ListGrid grid;
        FillGrid(grid, QStringLiteral(
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                           "select i as 序号, '第' || i || '行的文字' as 内容 from n"));
        // The writer's temporary files go into the test's own folder for this export; the setting
        // is taken back right after it.
        WorkbookWriter::SetTemporaryFolderForTests(folder_.path());
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error, as a full disk would, and the writer can report it.
        const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Only the soft limit is lowered. The hard limit keeps its saved value, because a process
        // without privileges can raise the soft one again only up to that.
        limit.rlim_cur = 256 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        const ExportResult result = RunGridExport(nullptr, grid, QStringLiteral("学生信息"));
        // The limit applies to the whole process, the test's own output files included. It is
        // lifted before the first check, since a failing QVERIFY would return and leave it in
        // force.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedSignal);
        WorkbookWriter::SetTemporaryFolderForTests(QString());
        QVERIFY(!result.ok);
        QVERIFY2(responder_.Last().startsWith(QStringLiteral("EXCEL文件创建失败！")),
                 qPrintable(responder_.Last()));
        QVERIFY(!QFile::exists(result.path));
        // Nothing may be handed to the opener after a failure, not even a file that was partly
        // written.
        QVERIFY(opened_.isEmpty());
    }

    void progressWindowShowsBothBars() {
        ExportProgressWindow notice;
        QCOMPARE(notice.size(), QSize(600, 123));
        QCOMPARE(notice.findChild<QLabel*>(QStringLiteral("透明标签1"))->text(),
                 QStringLiteral("正在努力导出数据，请稍候哈...."));
        notice.ShowNow();
        ListGrid grid;
        FillGrid(grid);
        // The window hands out its own pair of callbacks, so the export moves the bars without
        // knowing the window.
        QVERIFY(ExportGridToExcel(grid, QStringLiteral("进度"), notice.Progress()).ok);
        // The bars show the latest positions at the next tick of the throttle, or now when flushed.
        notice.Flush();
        QCOMPARE(notice.findChild<QProgressBar*>(QStringLiteral("进度条1"))->value(), 100);
        QCOMPARE(notice.findChild<QProgressBar*>(QStringLiteral("进度条2"))->value(), 100);
        // The traces show that positions in between were passed on too, not just a start and an
        // end.
        QVERIFY(notice.Bar1Trace().size() > 2);
        QVERIFY(notice.Bar2Trace().size() > 2);
    }

    // Moved once per cell, the bars still paint only every few hundredths of a second, and the window's
    // timers run meanwhile.
    void progressBarsPaintAtTheThrottle() {
        ExportProgressWindow notice;
        notice.ShowNow();
        // Counts real paint events. Returning false lets each event go on to the bar, so the
        // painting itself is not changed by the count.
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) ++paints;
                return false;
            }
        } counter;
        for (auto* bar : notice.findChildren<QProgressBar*>()) bar->installEventFilter(&counter);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        // The loop below never runs the event loop itself. The timer can therefore tick only if
        // the progress calls let events through, which is what keeps the window alive during a
        // long export.
        timer.start(5);
        const ExportProgress progress = notice.Progress();
        QElapsedTimer elapsed;
        elapsed.start();
        int moves = 0;
        while (elapsed.elapsed() < 300) {
            // Fourteen cell moves for each row move, like a row of 14 cells: 1 x 100 / 14 gives 7
            // and 14 x 100 / 14 gives 100. The row bar runs through 0 to 100 again and again.
            for (int cell = 1; cell <= 14; ++cell) progress.bar1(cell * 100 / 14);
            progress.bar2(++moves % 101);
        }
        const qint64 ms = elapsed.elapsed();
        // Makes sure that the paint limit below says something: with this many moves, a bar
        // painted at each move would go far beyond it.
        QVERIFY(moves > 1000);
        // Two bars, each painted at most once per interval, with two spare intervals for the
        // beginning and the end. If the interval were 50 ms, 300 ms would allow 2 x (6 + 2) = 16
        // paints.
        QVERIFY2(counter.paints <= 2 * (ms / ThrottledBars::IntervalMs + 2),
                 qPrintable(QString::number(counter.paints)));
        QVERIFY2(counter.paints > 0, "the bars never showed their progress");
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
    }
};

// The test class with Q_OBJECT is defined in this source file and not in a header, so the
// generated moc code has to be included below it.
QTEST_MAIN(ExportsTest)
#include "ExportsTest.moc"
