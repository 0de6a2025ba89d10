// Benchmarks of the foundation, run by hand against a school written by bench_generate:
//   the grid filler over 100,000 ledger rows (against a bare walk of the same query),
//   the next student number over 100,000 students, and the balance recompute statement.

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

#include "Clock.h"
#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "Numbering.h"
#include "SchoolGenerator.h"

namespace {

const QString kLedgerQuery = QStringLiteral(
    "select 消费记录号, 消费人, 消费课程, 消费课时, 课时单价, 上课日期, 上课时段, 消费时间, "
    "消费金额, 消费事由, 经手人 from 消费记录表 order by 消费ID limit 100000");

// The same query read with a bare QSqlQuery, every value turned into text.
qint64 WalkLedger(Connection& connection) {
    QSqlQuery query(connection.Database());
    query.setForwardOnly(true);
    query.exec(kLedgerQuery);
    qint64 characters = 0;
    while (query.next()) {
        for (int i = 0; i < 11; ++i) characters += query.value(i).toString().size();
    }
    return characters;
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

template <typename F>
QVector<double> Repeat(int times, F&& f) {
    QVector<double> ms;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

void Report(const char* what, const QVector<double>& ms, const char* unit = "ms") {
    std::printf("%-58s min %9.3f  median %9.3f  max %9.3f %s\n", what, ms.first(), ms[ms.size() / 2],
                ms.last(), unit);
}

void BenchGridFill(Connection& connection) {
    ListGrid grid;
    grid.resize(1000, 600);
    Recordset recordset(connection);
    const auto fill = Repeat(5, [&] {
        recordset.OpenQuery(kLedgerQuery);
        FillGridFromRecordset(grid, {QStringLiteral("消费金额"), QStringLiteral("消费课时")}, recordset,
                              true);
    });
    std::printf("grid rows filled: %d\n", grid.RowCount() - 1);
    const auto open = Repeat(5, [&] {
        recordset.OpenQuery(kLedgerQuery);
        recordset.CloseRecordset();
    });
    Report("OpenQuery alone (whole result loaded)", open);
    Report("open + FillGridFromRecordset, 100,000 ledger rows", fill);

    const auto bare = Repeat(5, [&] {
        if (WalkLedger(connection) == 0) std::printf("empty walk\n");
    });
    Report("bare QSqlQuery walk of the same query", bare);
    std::printf("ratio of medians: %.2f\n", fill[fill.size() / 2] / bare[bare.size() / 2]);
    std::printf("peak resident memory so far: %.0f MB\n", PeakMegabytes());
}

void BenchNextStudentNumber() {
    Connection connection;
    connection.ConnectSqlite(QStringLiteral(":memory:"));
    connection.ExecuteScript(SqliteCreationScript());
    {
        Transaction t(connection);
        for (int month = 1; month <= 11; ++month) {
            for (int i = 1; i <= 9500; ++i) {
                connection.ExecuteStatement(
                    QStringLiteral("insert into 学生信息表 (学生编号, 姓名) values (?, ?)"),
                    {QStringLiteral("2026%1%2").arg(month, 2, 10, QChar(u'0')).arg(i, 4, 10, QChar(u'0')),
                     QStringLiteral("学生")});
            }
        }
        // A few of the next month and a stray form, which must not disturb the draw.
        connection.ExecuteStatement(
            QStringLiteral("insert into 学生信息表 (学生编号) values ('2026120003')"));
        connection.ExecuteStatement(
            QStringLiteral("insert into 学生信息表 (学生编号) values ('202611abcd')"));
        if (!t.Commit()) std::printf("students not written: %s\n", qPrintable(connection.LastError()));
    }
    SetClockForTests([] { return QDateTime(QDate(2026, 11, 15), QTime(10, 0)); });
    Recordset recordset(connection);
    QString number;
    const auto ms = Repeat(200, [&] { number = NextStudentNumber(recordset); });
    SetClockForTests(nullptr);
    std::printf("next student number over 104,500 students: %s\n", qPrintable(number));
    Report("NextStudentNumber", ms);
}

void BenchBalance(Connection& connection) {
    QStringList students;
    {
        Recordset rs(connection);
        rs.OpenQuery(QStringLiteral("select 学生编号 from 学生信息表"));
        for (int i = 0; i < rs.RecordCount(); ++i, rs.MoveNext()) students.append(rs.ReadText(0));
    }
    std::mt19937 random(7);
    const QString statement = QStringLiteral(
        "update 学生信息表 set 充值余额 = coalesce((select sum(充值金额) from 充值记录表 where 充值人 = "
        "学生信息表.学生编号), 0)"
        " - coalesce((select sum(消费金额) from 消费记录表 where 消费人 = 学生信息表.学生编号), 0)"
        " - coalesce((select sum(消费金额) from 学生非课程消费记录表 where 消费人 = 学生信息表.学生编号), 0)"
        " where 学生编号 = ?");
    const auto ms = Repeat(500, [&] {
        const QString student = students[std::uniform_int_distribution<int>(0, students.size() - 1)(random)];
        connection.ExecuteStatement(statement, {student});
    });
    Report("balance recompute of one student (1,000,000 charges)", ms);
}

}  // namespace

// A second argument runs one part alone, so whole-process time and memory can be compared:
// fill (one open and fill of the grid), walk (one bare walk of the same query), or all (the default).
int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2 || !QFile::exists(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(
            stderr,
            "usage: bench_foundation SCHOOL.sqlite [all|fill|walk] (school made by bench_generate)\n");
        return 2;
    }
    Connection connection;
    if (!connection.ConnectSqlite(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("all");
    if (mode == u"fill") {
        ListGrid grid;
        grid.resize(1000, 600);
        Recordset recordset(connection);
        recordset.OpenQuery(kLedgerQuery);
        FillGridFromRecordset(grid, {QStringLiteral("消费金额"), QStringLiteral("消费课时")}, recordset,
                              true);
        return grid.RowCount() > 1 ? 0 : 1;
    }
    if (mode == u"walk") return WalkLedger(connection) > 0 ? 0 : 1;
    BenchGridFill(connection);
    BenchNextStudentNumber();
    BenchBalance(connection);
    return 0;
}
