// Benchmarks of the workbook exchange, run by hand:
//   export of 100,000 ledger rows (record set and filled grid) into a workbook, with the peak memory
//   before and after; import of a 10,000-row student workbook against a bare prepared bulk insert.
// With a school database written by bench_generate as argument its ledger is used; without, one is made.

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "Clock.h"
#include "Database.h"
#include "Exports.h"
#include "GridFiller.h"
#include "ImportRows.h"
#include "ListGrid.h"
#include "SchoolGenerator.h"
#include "Workbook.h"
#include "WorkbookWriter.h"

namespace {

// Ordering by 消费ID before the limit makes repeated runs take the same first rows; a table with
// fewer than 100,000 rows simply yields what it has.
const QString kLedgerQuery = QStringLiteral(
    "select 消费记录号, 消费人, 消费课程, 消费课时, 课时单价, 上课日期, 上课时段, 消费时间, "
    "消费金额, 消费事由, 经手人 from 消费记录表 order by 消费ID limit 100000");

// On Linux ru_maxrss is in kilobytes, hence the division by 1024. It is a high-water mark for the
// whole process and does not fall when memory is freed, so a later reading shows growth only where
// a step went above every earlier peak.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Works from nanoseconds because elapsed() would drop the fraction of a millisecond. Reading does
// not stop the timer, so a new span needs its own start().
double Ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Creates the schema, then writes all rows through one prepared statement inside one transaction;
// without it SQLite would commit after each insert. A failed insert returns false before Commit is
// reached.
bool MakeLedger(Connection& db) {
    if (!db.ExecuteScript(SqliteCreationScript()).ok) return false;
    Transaction transaction(db);
    QSqlQuery insert(db.Database());
    insert.prepare(
        "insert into 消费记录表 (消费记录号, 消费人, 消费课程, 消费课时, 课时单价, 上课日期, 上课时段, "
        "消费时间, 消费金额, 消费事由, 经手人) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < 100000; ++i) {
        // The values stand in the order of the column list above. Row 20001 gets record
        // X000000020001, consumer 2026000001 and course K1: consumers repeat after 20,000 rows, so
        // each has five, and courses after 50. The amount 171.0 is 2.0 hours at 85.5.
        const QList<QVariant> values = {QStringLiteral("X%1").arg(i, 12, 10, QLatin1Char('0')),
                                        QStringLiteral("2026%1").arg(i % 20000, 6, 10, QLatin1Char('0')),
                                        QStringLiteral("K%1").arg(i % 50),
                                        2.0,
                                        85.5,
                                        QStringLiteral("2026-03-05 00:00:00"),
                                        QStringLiteral("上午"),
                                        QStringLiteral("2026-03-05 09:30:00"),
                                        171.0,
                                        QStringLiteral("上课"),
                                        QStringLiteral("admin")};
        for (int v = 0; v < values.size(); ++v) insert.bindValue(v, values[v]);
        if (!insert.exec()) return false;
    }
    return transaction.Commit();
}

// Runs both exports from the same loaded record set. The export folder has to be set first, since
// neither export call is given one.
void BenchExports(Connection& db, const QString& folder) {
    SetExportFolderForTests(folder);
    Recordset recordset(db);
    QElapsedTimer t;
    t.start();
    recordset.OpenQuery(kLedgerQuery);
    std::printf("ledger rows loaded: %d in %.0f ms\n", recordset.RecordCount(), Ms(t));
    // Taken after the query, so the memory of the loaded rows already belongs to the baseline and
    // not to the export.
    const double before = PeakMegabytes();
    t.start();
    const ExportResult records = ExportRecordsetToExcel(recordset, QStringLiteral("消费记录"));
    std::printf("ExportRecordsetToExcel, 100,000 rows x 11 fields: %.0f ms (%s), peak RSS %.1f -> %.1f MB\n",
                Ms(t), records.ok ? "ok" : qPrintable(records.message), before, PeakMegabytes());

    ListGrid grid;
    FillGridFromRecordset(grid, {QStringLiteral("消费金额")}, recordset, true);
    // The grid is filled before this reading and before the timer restarts, so neither its memory
    // nor its filling time is charged to the export.
    const double beforeGrid = PeakMegabytes();
    t.start();
    const ExportResult gridExport = ExportGridToExcel(grid, QStringLiteral("消费记录"));
    std::printf("ExportGridToExcel, %d grid rows x %d columns: %.0f ms (%s), peak RSS %.1f -> %.1f MB\n",
                grid.RowCount(), grid.ColumnCount(), Ms(t),
                gridExport.ok ? "ok" : qPrintable(gridExport.message), beforeGrid, PeakMegabytes());
    std::printf("written: %s\n", qPrintable(records.path));
}

// Writes one workbook and imports it three times, printing each run separately instead of a median
// so that the spread stays visible.
void BenchImport(const QString& folder) {
    const QString path = folder + QStringLiteral("/students-10000.xlsx");
    const QStringList header = {"学生编号", "姓名",     "身份证号", "出生日期", "性别",
                                "手机号码", "家庭住址", "家长姓名", "优惠方式", "优惠值"};
    {
        WorkbookWriter writer(path);
        // Sheet rows and columns count from 1 while the header list counts from 0, hence c + 1.
        // Row 1 holds the headers and the students fill rows 2 to 10001.
        for (int c = 0; c < header.size(); ++c) writer.WriteText(1, c + 1, header[c]);
        for (int r = 2; r <= 10001; ++r) {
            // Runs from 2026010001 at row 2 to 2026020000 at row 10001, which still fits a 32-bit
            // int.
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
        // The workbook must be finished before the runs below read it.
        writer.Close();
    }
    for (int run = 0; run < 3; ++run) {
        Connection db;
        // Each run gets its own file, so the student numbers of an earlier run are not already
        // present.
        db.ConnectSqlite(folder + QStringLiteral("/import%1.sqlite").arg(run));
        db.ExecuteScript(SqliteCreationScript());
        QElapsedTimer t;
        t.start();
        const WorkbookReadResult read = ReadWorkbook(path);
        const double readMs = Ms(t);
        ImportRequest request;
        request.markLive = true;
        request.lastRow = read.workbook.sheets[0].LastRow();
        // Pairs each field name with its one-based sheet column: 学生编号 with 1, 优惠值 with 10.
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
        // A second database built from the same script, so both ways of writing meet the same
        // table definitions.
        bare.ConnectSqlite(folder + QStringLiteral("/bare%1.sqlite").arg(run));
        bare.ExecuteScript(SqliteCreationScript());
        const WorkbookSheet& sheet = read.workbook.sheets[0];
        // The span covers the cell reads, the inserts and the commit, but not the reading of the
        // workbook file, which was timed above.
        t.start();
        {
            Transaction transaction(bare);
            QSqlQuery insert(bare.Database());
            insert.prepare(
                "insert into 学生信息表 (学生编号, 姓名, 身份证号, 出生日期, 性别, 手机号码, 家庭住址, "
                "家长姓名, 优惠方式, 优惠值, 删除状态) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '否')");
            for (int r = 2; r <= sheet.LastRow(); ++r) {
                // Sheet columns start at 1 and bind positions at 0, so column 1 goes to position
                // 0.
                for (int c = 1; c <= 10; ++c) insert.bindValue(c - 1, sheet.Text(r, c));
                insert.exec();
            }
            transaction.Commit();
        }
        const double bareMs = Ms(t);
        // Rates are rows over seconds: 500 ms would give 20,000 rows/s. The import figure includes
        // reading the workbook, the engine figure does not.
        std::printf(
            "bare prepared bulk insert of the same rows: %.0f ms; import rate %.0f rows/s vs engine %.0f "
            "rows/s\n",
            bareMs, 10000 / ((readMs + importMs) / 1000), 10000 / (bareMs / 1000));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin while it is constructed. A
    // value already set in the environment is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir folder;
    // Declared after folder and therefore destroyed before it, so the connection object is gone
    // when the temporary directory is removed.
    Connection db;
    if (argc > 1) {
        db.ConnectSqlite(QString::fromLocal8Bit(argv[1]));
    } else {
        db.ConnectSqlite(folder.filePath(QStringLiteral("ledger.sqlite")));
        if (!MakeLedger(db)) {
            std::fprintf(stderr, "cannot make the ledger: %s\n", qPrintable(db.LastError()));
            return 1;
        }
    }
    // Names a folder in which the exported workbooks outlive the run; otherwise they vanish with
    // the temporary one. The import files stay temporary either way.
    const QString keep = qEnvironmentVariable("WORKBOOK_BENCH_KEEP");
    BenchExports(db, keep.isEmpty() ? folder.path() : keep);
    BenchImport(folder.path());
    return 0;
}
