// Benchmarks of the workbook exchange, run by hand:
//   export of 100,000 ledger rows (record set and filled grid) into a workbook, with the peak memory
//   before and after; import of a 10,000-row student workbook against a bare prepared bulk insert.
// With a school database written by bench_generate as argument its ledger is used; without, one is made.
//   bench_workbook window: in one process, with the notices shown (offscreen unless QT_QPA_PLATFORM says
//   otherwise), the student window's 导出表单 of 10,000 students through its button against
//   ExportGridToExcel alone, and a 10,000-row row-by-row import through its window against ReadWorkbook and
//   ImportSheetRows alone; one RESULT line each, the median of three runs taken in turn.

#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "AppState.h"
#include "Clock.h"
#include "Database.h"
#include "ExportProgressWindow.h"
#include "Exports.h"
#include "GridFiller.h"
#include "ImportRows.h"
#include "ListGrid.h"
#include "Messages.h"
#include "Paths.h"
#include "SchoolGenerator.h"
#include "StudentExcelImportWindow.h"
#include "StudentManagementWindow.h"
#include "Workbook.h"
#include "WorkbookWriter.h"

namespace {

// The limit caps a larger database given on the command line at the same 100,000 rows, and the
// order by keeps the choice of rows the same from run to run.
const QString kLedgerQuery = QStringLiteral(
    "select 消费记录号, 消费人, 消费课程, 消费课时, 课时单价, 上课日期, 上课时段, 消费时间, "
    "消费金额, 消费事由, 经手人 from 消费记录表 order by 消费ID limit 100000");

// Linux gives ru_maxrss in kilobytes, so dividing by 1024 yields megabytes. The figure is a
// high-water mark that never falls: an export that fits into memory the process has already
// touched shows no growth at all.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Reading does not stop the timer, so a later call without a new start() still counts from the
// same beginning.
double Ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Creates the tables and writes the whole ledger in one transaction. The first failing insert ends
// it with false before Commit is reached, and main then prints the connection's last error.
bool MakeLedger(Connection& db) {
    if (!db.ExecuteScript(SqliteCreationScript()).ok) return false;
    Transaction transaction(db);
    QSqlQuery insert(db.Database());
    insert.prepare(
        "insert into 消费记录表 (消费记录号, 消费人, 消费课程, 消费课时, 课时单价, 上课日期, 上课时段, "
        "消费时间, 消费金额, 消费事由, 经手人) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Every student number comes back five times, each time on another day. For example i = 45000
    // gives record X000000045000, student 2026005000, course K0 and, since 45000 / 20000 = 2, the
    // date 2026-03-07. The amount 171.0 is 2.0 hours at 85.5.
    for (int i = 0; i < 100000; ++i) {
        const QList<QVariant> values = {
            QStringLiteral("X%1").arg(i, 12, 10, QLatin1Char('0')),
            QStringLiteral("2026%1").arg(i % 20000, 6, 10, QLatin1Char('0')),
            QStringLiteral("K%1").arg(i % 50), 2.0, 85.5,
            // One charge per student and lesson: a day per 20,000.
            QDate(2026, 3, 5).addDays(i / 20000).toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
            QStringLiteral("上午"), QStringLiteral("2026-03-05 09:30:00"), 171.0, QStringLiteral("上课"),
            QStringLiteral("admin")};
        // Positions count from 0 and follow the column list of the prepared statement, so a new
        // column needs its value at the same place in the list above.
        for (int v = 0; v < values.size(); ++v) insert.bindValue(v, values[v]);
        if (!insert.exec()) return false;
    }
    return transaction.Commit();
}

// Measures the export from a record set first and from a grid second. The second pair of memory
// figures therefore starts at whatever peak the first export left behind.
void BenchExports(Connection& db, const QString& folder) {
    SetExportFolderForTests(folder);
    Recordset recordset(db);
    QElapsedTimer t;
    t.start();
    recordset.OpenQuery(kLedgerQuery);
    std::printf("ledger rows loaded: %d in %.0f ms\n", recordset.RecordCount(), Ms(t));
    // Taken after the rows are loaded, so the record set itself counts as "before" and the growth
    // belongs to the export.
    const double before = PeakMegabytes();
    t.start();
    const ExportResult records = ExportRecordsetToExcel(recordset, QStringLiteral("消费记录"));
    std::printf("ExportRecordsetToExcel, 100,000 rows x 11 fields: %.0f ms (%s), peak RSS %.1f -> %.1f MB\n",
                Ms(t), records.ok ? "ok" : qPrintable(records.message), before, PeakMegabytes());

    ListGrid grid;
    // Filling the grid stays outside the timer, and its memory is already part of beforeGrid.
    FillGridFromRecordset(grid, {QStringLiteral("消费金额")}, recordset, true);
    const double beforeGrid = PeakMegabytes();
    t.start();
    const ExportResult gridExport = ExportGridToExcel(grid, QStringLiteral("消费记录"));
    std::printf("ExportGridToExcel, %d grid rows x %d columns: %.0f ms (%s), peak RSS %.1f -> %.1f MB\n",
                grid.RowCount(), grid.ColumnCount(), Ms(t),
                gridExport.ok ? "ok" : qPrintable(gridExport.message), beforeGrid, PeakMegabytes());
    std::printf("written: %s\n", qPrintable(records.path));
}

// The order is shared: entry c is column c + 1 of the generated workbook, the cells written by
// WriteStudentWorkbook follow it, and so does the column list of the bare insert in BenchImport.
// The names also have to match the database fields, because both import paths map each column to
// the field of the same name.
const QStringList kImportHeader = {"学生编号", "姓名",     "身份证号", "出生日期", "性别",
                                   "手机号码", "家庭住址", "家长姓名", "优惠方式", "优惠值"};

// 10,000 students under kImportHeader, keys of two months.
void WriteStudentWorkbook(const QString& path) {
    const QStringList& header = kImportHeader;
    WorkbookWriter writer(path);
    for (int c = 0; c < header.size(); ++c) writer.WriteText(1, c + 1, header[c]);
    // Row 1 holds the header, so the 10,000 students occupy rows 2 to 10001.
    for (int r = 2; r <= 10001; ++r) {
        // Row 2 gets 2026010001 and row 10001 gets 2026020000. The sum is computed as an int and
        // stays below its limit of 2147483647, which leaves little room for a larger prefix.
        writer.WriteText(r, 1, QString::number(2026010000 + r - 1));  // two months of keys
        writer.WriteText(r, 2, QStringLiteral("学生%1").arg(r));
        writer.WriteText(r, 3, QStringLiteral("11010120100101%1").arg(r, 4, 10, QLatin1Char('0')));
        writer.WriteMoment(r, 4, QDateTime(QDate(2010, 1, 1).addDays(r), QTime(0, 0)), true);
        writer.WriteText(r, 5, r % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        writer.WriteText(r, 6, QStringLiteral("138%1").arg(r, 8, 10, QLatin1Char('0')));
        writer.WriteText(r, 7, QStringLiteral("北京市海淀区某某路%1号").arg(r));
        writer.WriteText(r, 8, QStringLiteral("家长%1").arg(r));
        writer.WriteText(r, 9, QStringLiteral("比例"));
        writer.WriteNumber(r, 10, 0.9);
    }
    // Both callers read the file back as soon as this function returns, so it is finished here.
    writer.Close();
}

// Each run gets two new database files, one for the import and one for the bare insert, so no run
// meets rows of an earlier one. The figures are printed per run, without a median.
void BenchImport(const QString& folder) {
    const QString path = folder + QStringLiteral("/students-10000.xlsx");
    const QStringList& header = kImportHeader;
    WriteStudentWorkbook(path);
    for (int run = 0; run < 3; ++run) {
        Connection db;
        db.ConnectSqlite(folder + QStringLiteral("/import%1.sqlite").arg(run));
        db.ExecuteScript(SqliteCreationScript());
        QElapsedTimer t;
        t.start();
        const WorkbookReadResult read = ReadWorkbook(path);
        const double readMs = Ms(t);
        ImportRequest request;
        request.markLive = true;
        request.lastRow = read.workbook.sheets[0].LastRow();
        // Sheet columns count from 1 while the header list counts from 0: 学生编号 at c = 0 is read
        // from column 1, 优惠值 at c = 9 from column 10.
        for (int c = 0; c < header.size(); ++c) request.pairs.append({header[c], {c + 1}});
        t.start();
        const ImportSummary summary = ImportSheetRows(db, read.workbook.sheets[0], request);
        const double importMs = Ms(t);
        std::printf(
            "import of 10,000 students: read %.0f ms + checks and writes %.0f ms = %.0f ms (written %d, "
            "refused %d)\n",
            readMs, importMs, readMs + importMs, summary.written, int(summary.refused.size()));

        // The engine's bulk-insert rate: the same rows by one prepared INSERT in one transaction.
        Connection bare;
        bare.ConnectSqlite(folder + QStringLiteral("/bare%1.sqlite").arg(run));
        bare.ExecuteScript(SqliteCreationScript());
        const WorkbookSheet& sheet = read.workbook.sheets[0];
        // Started after the tables exist, so the time covers preparing, inserting and committing,
        // but not the schema. Reading the workbook is not in it either, as the sheet from above is
        // reused.
        t.start();
        {
            Transaction transaction(bare);
            QSqlQuery insert(bare.Database());
            insert.prepare(
                "insert into 学生信息表 (学生编号, 姓名, 身份证号, 出生日期, 性别, 手机号码, 家庭住址, "
                "家长姓名, 优惠方式, 优惠值, 删除状态) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '否')");
            // Starts below the header row. Cells count from 1 and bound values from 0, hence c -
            // 1; all ten are bound as text, and the eleventh column is the constant '否' in the
            // statement.
            for (int r = 2; r <= sheet.LastRow(); ++r) {
                for (int c = 1; c <= 10; ++c) insert.bindValue(c - 1, sheet.Text(r, c));
                insert.exec();
            }
            transaction.Commit();
        }
        // Read after the inner block closes, so the commit and the end of the transaction object
        // are included.
        const double bareMs = Ms(t);
        // The import rate includes reading the workbook and the engine rate does not. A read plus
        // import of 2,000 ms, for instance, prints as 10000 / 2 = 5000 rows/s.
        std::printf(
            "bare prepared bulk insert of the same rows: %.0f ms; import rate %.0f rows/s vs engine %.0f "
            "rows/s\n",
            bareMs, 10000 / ((readMs + importMs) / 1000), 10000 / (bareMs / 1000));
    }
}

// Fills the student table that the management window shows, in one transaction like MakeLedger;
// false means that a statement or the commit failed.
bool SeedStudents(Connection& db, int count) {
    if (!db.ExecuteScript(SqliteCreationScript()).ok) return false;
    Transaction transaction(db);
    QSqlQuery insert(db.Database());
    insert.prepare(
        "insert into 学生信息表 (学生编号, 自定编号, 姓名, 身份证号, 出生日期, 入学日期, 性别, 民族, 类别, "
        "手机号码, 家长姓名, 家庭住址, 所属机构, 所在年级, 所在班, 在读状态, 删除状态) "
        "values (?, ?, ?, ?, ?, ?, ?, '汉族', '', ?, ?, ?, '总部', '三年级', ?, '在读', '否')");
    // The running number makes student numbers unique, while other fields cycle: i = 10000 becomes
    // 2026010000, 女 because it is even, and 5班 because 10000 % 12 + 1 = 5. The modulo 10000 keeps
    // the end of the identity number at four digits.
    for (int i = 1; i <= count; ++i) {
        const QList<QVariant> values = {
            QStringLiteral("2026%1").arg(i, 6, 10, QLatin1Char('0')),
            QStringLiteral("Z%1").arg(i),
            QStringLiteral("学生%1").arg(i),
            QStringLiteral("11010120100101%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
            QDate(2010, 1, 1).addDays(i % 3000).toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
            QStringLiteral("2025-09-01 00:00:00"),
            i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
            QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("家长%1").arg(i),
            QStringLiteral("北京市海淀区某某路%1号").arg(i),
            QStringLiteral("%1班").arg(i % 12 + 1)};
        for (int v = 0; v < values.size(); ++v) insert.bindValue(v, values[v]);
        if (!insert.exec()) return false;
    }
    return transaction.Commit();
}

// Looks a control up by object name and type through all levels below the window. When there is
// none, it names the control on stderr and returns null.
template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromUtf8(name));
    if (!child) std::fprintf(stderr, "no control %s\n", name);
    return child;
}

// Works through the selection and the button, so the window's own click handling runs and is part
// of the measured time. A text that is not in the list is passed over silently.
void Pick(QListWidget* from, const QString& text, QAbstractButton* move) {
    const auto items = from->findItems(text, Qt::MatchExactly);
    if (items.isEmpty()) return;
    from->setCurrentItem(items.first());
    move->click();
}

// The four figures of the paths users take, in one process.
int BenchWindows(const QString& folder) {
    SetProgramDirectory(folder);  // no settings file of the user is read or written
    SetExportFolderForTests(folder + QStringLiteral("/exports"));
    // The responder is handed over by address, so it must outlive its installation; it is taken
    // out again at the end of this function. The loops below read its list of shown messages to
    // learn what the windows reported.
    messages::TestResponder responder;
    messages::InstallTestResponder(&responder);
    // Replaces the step that opens a finished workbook by one that does nothing and reports
    // success.
    SetWorkbookOpenerForTests([](const QString&) { return true; });
    Connection db;
    if (!db.ConnectSqlite(folder + QStringLiteral("/students.sqlite")) || !SeedStudents(db, 10000)) {
        std::fprintf(stderr, "cannot seed the students: %s\n", qPrintable(db.LastError()));
        return 1;
    }
    // Set before the student window is built, because that window is given no connection of its
    // own.
    app::state().MainConnection = &db;
    app::state().CurrentUserName = QStringLiteral("admin");

    QWidget main;
    main.resize(1400, 900);
    main.show();
    auto* students = new StudentManagementWindow(&main);
    students->show();
    auto* grid = Child<ListGrid>(*students, "高级表格1");
    auto* exportButton = Child<QAbstractButton>(*students, "超级按钮_导出学生");
    if (!grid || !exportButton) return 1;
    std::printf("grid rows %d x columns %d\n", grid->RowCount(), grid->ColumnCount());
    // Each path three times, window and routine in turn, after one unmeasured export; the medians count.
    ExportGridToExcel(*grid, QStringLiteral("学生信息"));
    QVector<double> exportWindowRuns, exportRoutineRuns, importWindowRuns, importRoutineRuns;
    QElapsedTimer t;
    // Taking both paths in turn spreads a slow phase of the machine over both instead of charging
    // it to one.
    for (int run = 0; run < 3; ++run) {
        // A click returns no result, so the list is emptied first and a message found afterwards
        // is taken as this run's failure.
        responder.shown.clear();
        t.start();
        exportButton->click();
        exportWindowRuns.append(Ms(t));
        if (!responder.shown.isEmpty()) std::printf("export failed: %s\n", qPrintable(responder.Last()));
        t.start();
        const ExportResult routine = ExportGridToExcel(*grid, QStringLiteral("学生信息"));
        exportRoutineRuns.append(Ms(t));
        if (!routine.ok) std::printf("export failed: %s\n", qPrintable(routine.message));
    }

    const QString path = folder + QStringLiteral("/import-10000.xlsx");
    WriteStudentWorkbook(path);
    // Each path writes to its own database, so neither finds the students the other has just
    // imported.
    Connection windowDb, routineDb;
    windowDb.ConnectSqlite(folder + QStringLiteral("/import-window.sqlite"));
    windowDb.ExecuteScript(SqliteCreationScript());
    routineDb.ConnectSqlite(folder + QStringLiteral("/import-routine.sqlite"));
    routineDb.ExecuteScript(SqliteCreationScript());
    for (int run = 0; run < 3; ++run) {
        // The two databases are kept for all three runs. Without emptying them, the second run
        // would meet the same student numbers again. This happens before either timer starts.
        windowDb.ExecuteStatement(QStringLiteral("delete from 学生信息表"));
        routineDb.ExecuteStatement(QStringLiteral("delete from 学生信息表"));
        StudentExcelImportWindow importWindow(windowDb, {}, &main);
        importWindow.show();
        Child<QComboBox>(importWindow, "组合框_是否重新编号")->setCurrentText(QStringLiteral("否"));
        Child<QLineEdit>(importWindow, "编辑框_EXCEL文档")->setText(path);
        // Row 1 is where WriteStudentWorkbook puts the column names.
        Child<QLineEdit>(importWindow, "编辑框_EXCEL列名所在行号")->setText(QStringLiteral("1"));
        auto* source = Child<QListWidget>(importWindow, "列表框_可导出字段");
        auto* target = Child<QListWidget>(importWindow, "列表框_可接收字段");
        auto* pickSource = Child<QAbstractButton>(importWindow, "按钮_导出字段选择");
        auto* pickTarget = Child<QAbstractButton>(importWindow, "按钮_接收字段选择");
        responder.shown.clear();
        // Opening the window and filling in its fields is not timed; loading both field lists,
        // picking the pairs and the import itself are.
        t.start();
        // Both lists must be loaded before the picking starts, since Pick does nothing when it
        // finds no matching entry.
        Child<QAbstractButton>(importWindow, "按钮_读入源字段")->click();
        Child<QAbstractButton>(importWindow, "按钮_读入接收字段")->click();
        // Source and target are picked alternately from one list of names, so the n-th choice on
        // either side is the same field.
        for (const QString& column : kImportHeader) {
            Pick(source, column, pickSource);
            Pick(target, column, pickTarget);
        }
        Child<QAbstractButton>(importWindow, "按钮_执行导入")->click();
        importWindowRuns.append(Ms(t));
        if (run == 0) std::printf("window import: %s\n", qPrintable(responder.Last().section(u'\n', 0, 0)));

        // The time includes reading the workbook, as the window has to read it too.
        t.start();
        const WorkbookReadResult read = ReadWorkbook(path, SheetChoice::FirstSheet());
        ImportRequest request;
        request.markLive = true;
        // After a failed read no sheet is touched: the last row is 0 and an empty summary stands
        // in for the import.
        request.lastRow = read.ok ? read.workbook.sheets[0].LastRow() : 0;
        for (int c = 0; c < kImportHeader.size(); ++c) request.pairs.append({kImportHeader[c], {c + 1}});
        const ImportSummary summary =
            read.ok ? ImportSheetRows(routineDb, read.workbook.sheets[0], request) : ImportSummary();
        importRoutineRuns.append(Ms(t));
        if (run == 0) std::printf("routine import: %s\n", qPrintable(summary.Text().section(u'\n', 0, 0)));
    }
    // Sorts its own copy and takes the middle element: runs of 410, 395 and 520 ms give 410.
    auto median = [](QVector<double> runs) {
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    };
    const double exportWindow = median(exportWindowRuns), exportRoutine = median(exportRoutineRuns);
    const double importWindowMs = median(importWindowRuns), importRoutine = median(importRoutineRuns);
    std::printf("RESULT export-window %.0f ms\n", exportWindow);
    std::printf("RESULT export-routine %.0f ms\n", exportRoutine);
    std::printf("RESULT import-window %.0f ms\n", importWindowMs);
    std::printf("RESULT import-routine %.0f ms\n", importRoutine);
    // Deleted by hand while the shared connection is still set; left to its parent, the window
    // would go only after MainConnection has been cleared.
    delete students;
    app::state().MainConnection = nullptr;
    messages::InstallTestResponder(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the QApplication is constructed, so the variable has to be
    // set before that. An empty value counts as unset.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The folder and everything in it is removed when main returns. WORKBOOK_BENCH_KEEP names
    // another folder for files that should stay: all those of the window mode, but only the
    // exported workbooks otherwise.
    QTemporaryDir folder;
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("window")) {
        const QString keep = qEnvironmentVariable("WORKBOOK_BENCH_KEEP");
        return BenchWindows(keep.isEmpty() ? folder.path() : keep);
    }
    Connection db;
    // Any first argument other than "window" is taken as the path of a database, whose ledger is
    // used without creating tables or rows.
    if (argc > 1) {
        db.ConnectSqlite(QString::fromLocal8Bit(argv[1]));
    } else {
        db.ConnectSqlite(folder.filePath(QStringLiteral("ledger.sqlite")));
        if (!MakeLedger(db)) {
            std::fprintf(stderr, "cannot make the ledger: %s\n", qPrintable(db.LastError()));
            return 1;
        }
    }
    const QString keep = qEnvironmentVariable("WORKBOOK_BENCH_KEEP");
    BenchExports(db, keep.isEmpty() ? folder.path() : keep);
    BenchImport(folder.path());
    return 0;
}
