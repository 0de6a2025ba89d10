// Benchmarks of the data layer, run by hand against a school written by bench_generate. Every figure is
// printed beside its anchor measured in the same run:
//   list fill of 10,000 / 100,000 / 1,000,000 ledger rows, whole process (time, peak memory above a
//     process that only starts) against the sqlite3 command-line program running the same statement;
//   the same in-process against a bare walk of the engine's statement;
//   a bound INSERT through the layer against the engine's own prepared insert;
//   the next student number with a stray key on top of the month, against the 1 ms aim.

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchTiming.h"
#include "Clock.h"
#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "Numbering.h"
#include "SchoolGenerator.h"

// Sets the data layer's cost beside a barer way of doing the same work. In the default mode main
// launches this same program again as child processes, in its start and fill modes, so that each
// measurement has a fresh process and its own memory peak; the other steps then run in this
// process. The inserts go to temporary tables and the number draws to an in-memory database, so
// the school's ledger keeps the rows being read.
extern char** environ;

namespace {

// The fixed order makes each smaller size the leading part of a larger one. The limit is written
// into the text, not bound, because the same string also goes to the sqlite3 program.
QString LedgerQuery(int rows) {
    return QStringLiteral(
               "select 消费记录号, 消费人, 消费课程, 消费课时, 课时单价, 上课日期, 上课时段, 消费时间, "
               "消费金额, 消费事由, 经手人 from 消费记录表 order by 消费ID limit %1")
        .arg(rows);
}

// Both figures stay 0 when the child could not be launched.
struct Run {
    double seconds = 0;
    double megabytes = 0;
};

// One whole process: wall time and peak resident memory.
Run Spawn(const std::vector<std::string>& args, bool quiet) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    Run run;
    // The call returns an error number instead of setting errno; it searches PATH when the name
    // has no slash, which is how sqlite3 is found.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return run;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, while RUSAGE_CHILDREN would give the largest peak
    // of all children waited for so far.
    wait4(pid, &status, 0, &usage);
    run.seconds = t.nsecsElapsed() / 1e9;
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200 MB.
    run.megabytes = usage.ru_maxrss / 1024.0;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Sorted by time alone, so the memory shown is that of the run with the median time, not a median
// of its own.
Run MedianRun(const std::vector<std::string>& args, bool quiet, int times = 3) {
    std::vector<Run> runs;
    for (int i = 0; i < times; ++i) runs.push_back(Spawn(args, quiet));
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

void WholeProcessFills(const char* self, const char* file) {
    // The baseline has to come first: its peak memory is subtracted from that of each fill below,
    // leaving what the load itself adds.
    const Run start = MedianRun({self, file, "start"}, true);
    std::printf("\n%-34s %9s %9s %10s %12s %8s %12s\n", "whole process, medians", "rows", "ours s", "ours MB",
                "above start", "CLI s", "ours / CLI");
    std::printf("%-34s %9s %9.3f %10.1f\n", "start only (Qt, window, connection)", "-", start.seconds,
                start.megabytes);
    for (int rows : {10000, 100000, 1000000}) {
        const std::string n = std::to_string(rows);
        const Run ours = MedianRun({self, file, "fill", n}, true);
        const Run cli = MedianRun({"sqlite3", file, LedgerQuery(rows).toStdString()}, true);
        std::printf("%-34s %9d %9.3f %10.1f %12.1f %8.3f %12.2f\n", "open + FillGridFromRecordset", rows,
                    ours.seconds, ours.megabytes, ours.megabytes - start.megabytes, cli.seconds,
                    ours.seconds / cli.seconds);
    }
}

// The engine's own walk of the statement, every column read as text or number.
qint64 BareWalk(sqlite3* engine, const QString& sql) {
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_prepare_v2(engine, utf8.constData(), -1, &statement, nullptr);
    qint64 bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // Asking for the byte count makes SQLite turn a number into text, so each value is really
        // produced; a null counts 0.
        for (int i = 0; i < sqlite3_column_count(statement); ++i) bytes += sqlite3_column_bytes(statement, i);
    }
    sqlite3_finalize(statement);
    return bytes;
}

void InProcessFill(Connection& connection) {
    ListGrid grid;
    grid.resize(1000, 600);
    Recordset recordset(connection);
    std::printf("\n%-50s %9s %10s %10s %8s\n", "in process, medians of 5", "rows", "ours ms", "walk ms",
                "ratio");
    for (int rows : {10000, 100000}) {
        const QString sql = LedgerQuery(rows);
        // Open and fill are timed together. The grid and recordset are reused, so runs after the
        // first start from a grid that was already filled.
        const auto fill = TimedRuns(5, [&] {
            recordset.OpenQuery(sql);
            FillGridFromRecordset(grid, {QStringLiteral("消费金额"), QStringLiteral("消费课时")}, recordset,
                                  true);
        });
        const auto walk = TimedRuns(5, [&] { BareWalk(connection.SqliteHandle(), sql); });
        std::printf("%-50s %9d %10.2f %10.2f %8.2f\n", "open + fill vs bare sqlite3_step walk", rows,
                    MedianOf(fill), MedianOf(walk), MedianOf(fill) / MedianOf(walk));
    }
}

// Bound INSERTs of ledger-shaped rows: through ExecuteStatement against the engine's prepared insert.
void BoundInserts(Connection& connection) {
    const int rows = 200000;
    // Both tables get the same columns and the same unique key, so each insert pays for the same
    // index upkeep.
    const QString create = QStringLiteral(
        "create temp table %1 (记录号 nvarchar(20) unique, 人 nvarchar(20), 课时 decimal(10,2), 日期 "
        "datetime, 金额 "
        "money, 事由 nvarchar(200))");
    connection.ExecuteStatement(create.arg(QStringLiteral("层")));
    connection.ExecuteStatement(create.arg(QStringLiteral("引擎")));
    const QDate day(2024, 3, 5);
    QElapsedTimer t;
    t.start();
    {
        // One commit covers all rows and falls inside the timed span, as in the engine's half. It
        // must be done before the engine's own begin, which SQLite refuses inside an open
        // transaction.
        Transaction transaction(connection);
        const QString insert = QStringLiteral("insert into 层 values (?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < rows; ++i)
            connection.ExecuteStatement(
                insert, {QStringLiteral("X%1").arg(i, 12, 10, QChar(u'0')), QStringLiteral("2024010001"), 2,
                         day, 123.5, QStringLiteral("听课消费")});
        transaction.Commit();
    }
    // Nanoseconds to microseconds per row: one second for 200,000 rows is 5.
    const double ours = t.nsecsElapsed() / 1e3 / rows;
    sqlite3* engine = connection.SqliteHandle();
    t.restart();
    {
        sqlite3_exec(engine, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(engine, "insert into 引擎 values (?, ?, ?, ?, ?, ?)", -1, &statement, nullptr);
        char key[32];
        for (int i = 0; i < rows; ++i) {
            const int n = std::snprintf(key, sizeof key, "X%012d", i);
            // SQLITE_TRANSIENT makes SQLite copy the key, because the buffer is overwritten in the
            // next round; the literals live on, so SQLITE_STATIC saves the copy.
            sqlite3_bind_text(statement, 1, key, n, SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 2, "2024010001", -1, SQLITE_STATIC);
            sqlite3_bind_int(statement, 3, 2);
            sqlite3_bind_text(statement, 4, "2024-03-05 00:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_double(statement, 5, 123.5);
            sqlite3_bind_text(statement, 6, "听课消费", -1, SQLITE_STATIC);
            sqlite3_step(statement);
            // Without the reset the next binds would fail with SQLITE_MISUSE.
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        sqlite3_exec(engine, "commit", nullptr, nullptr, nullptr);
    }
    const double anchor = t.nsecsElapsed() / 1e3 / rows;
    std::printf("\n%-50s %9d %10.2f %10.2f %8.2f  (us per row: layer, engine)\n", "bound INSERT", rows, ours,
                anchor, ours / anchor);
}

// 52,000 students in one month with a hand-typed key on top, and their ledgers.
void NumberDraws() {
    Connection connection;
    connection.ConnectSqlite(QStringLiteral(":memory:"));
    connection.ExecuteScript(SqliteCreationScript());
    {
        Transaction t(connection);
        for (int i = 1; i <= 5200; ++i) {
            const QString student = QStringLiteral("202612%1").arg(i, 4, 10, QChar(u'0'));
            connection.ExecuteStatement(
                QStringLiteral("insert into 学生信息表 (学生编号, 姓名) values (?, ?)"),
                {student, QStringLiteral("学生")});
            for (int k = 0; k < 3; ++k)
                connection.ExecuteStatement(
                    QStringLiteral("insert into 充值记录表 (充值流水号, 充值人) values (?, ?)"),
                    {QStringLiteral("C%1%2").arg(i).arg(k), student});
        }
        // Both strays sort as text above 2026125200, the last regular key, without being ten
        // digits: the first is too short, the second ends in a letter. The largest key of the
        // month is therefore not a number to count on from.
        for (const char* stray : {"20261299", "202612999x"}) {
            connection.ExecuteStatement(QStringLiteral("insert into 学生信息表 (学生编号) values (?)"),
                                        {QString::fromLatin1(stray)});
            connection.ExecuteStatement(
                QStringLiteral("insert into 充值记录表 (充值流水号, 充值人) values (?, ?)"),
                {QStringLiteral("S") + QString::fromLatin1(stray), QString::fromLatin1(stray)});
        }
        t.Commit();
    }
    // Pins the date to December 2026, the month of the 202612 keys, whatever the real date is.
    SetClockForTests([] { return QDateTime(QDate(2026, 12, 15), QTime(10, 0)); });
    Recordset recordset(connection);
    QString number;
    // The loop inserts no student between draws, so the 200 runs face the same keys; the last
    // number is kept for the printed line.
    const auto ms = TimedRuns(200, [&] { number = NextStudentNumber(recordset); });
    SetClockForTests(nullptr);
    std::printf("\n%-50s %9s %10.3f %10.3f %8s  (next: %s; aim: every draw under 1 ms)\n",
                "NextStudentNumber, stray key on top, median / max", "5,200", MedianOf(ms), ms.last(), "",
                qPrintable(number));
}

}  // namespace

// Modes: all (the default: every figure with its anchors), fill N (one open and fill of N rows, for the
// whole-process figures), start (the same process without the load).
int main(int argc, char* argv[]) {
    // Must precede QApplication, which chooses its platform plugin when constructed; the child
    // processes inherit the setting through environ.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked before connecting, since SQLite by default creates a missing file and there would be
    // no ledger to read.
    if (argc < 2 || !QFile::exists(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: bench_foundation SCHOOL.sqlite [all|fill ROWS|start]\n");
        return 2;
    }
    Connection connection;
    if (!connection.ConnectSqlite(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("all");
    if (mode == u"fill" || mode == u"start") {
        ListGrid grid;
        grid.resize(1000, 600);
        // Leaves once the grid and connection exist, so that a fill run differs from it by the
        // load alone.
        if (mode == u"start") return 0;
        Recordset recordset(connection);
        recordset.OpenQuery(LedgerQuery(argc > 3 ? std::atoi(argv[3]) : 100000));
        FillGridFromRecordset(grid, {QStringLiteral("消费金额"), QStringLiteral("消费课时")}, recordset,
                              true);
        return grid.RowCount() > 1 ? 0 : 1;
    }
    WholeProcessFills(argv[0], argv[1]);
    InProcessFill(connection);
    BoundInserts(connection);
    NumberDraws();
    return 0;
}
