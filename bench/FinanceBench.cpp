// Benchmarks of the financial data window, run by hand against a school written by the generator
// (200,000 top-ups, 1,000,000 lesson charges; the file is generated when it is missing) to which
// 100,000 teaching records are added here:
//   open    the window opening on tab 0 with every top-up
//   tab1    tab 1 over every lesson charge, against a fill of its first 100,000 rows
//   month   day-range and keyword queries over one month of lesson charges, with their query plans
//   show    the window on screen over that school, to look at it (DISPLAY as set)
// Without a second argument the first three run, in that order; the peak memory is printed after each.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabBar>
#include <algorithm>
#include <cstdio>

#include "AppState.h"
#include "Database.h"
#include "FinancialData.h"
#include "FinancialDataWindow.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "SchoolGenerator.h"

namespace {

qint64 Count(Connection& c, const QString& sql) {
    Recordset rs(c);
    return rs.OpenQuery(sql) ? rs.ReadLong(0) : -1;
}

// Peak resident memory of the process in MB (VmHWM).
double PeakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

double Milliseconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// 100,000 teaching records over the generated plans, one statement.
bool SeedTeachingRecords(Connection& c, int count) {
    const qint64 have = Count(c, QStringLiteral("select count(*) from 教师教学记录表"));
    if (have >= count) return true;
    const StatementResult r = c.ExecuteStatement(
        QStringLiteral(
            "with recursive n(i) as (select 0 union all select i+1 from n where i<?), "
            "p as (select 排课号, 授课教师, row_number() over (order by 排课号)-1 as k from 排课计划表) "
            "insert into 教师教学记录表 (教学记录号, 授课教师, 教学课程, 教学时数, 授课日期, 授课学期, "
            "教学时段, "
            "经手人) select 'J'||strftime('%Y%m%d', date('2024-01-01', '+'||(n.i/500)||' days'))||"
            "substr('0000'||(n.i%500+1), -4), p.授课教师, p.排课号, 2, "
            "date('2024-01-01', '+'||(n.i/500)||' days'), 'XQ001', 'SD001', 'admin' "
            "from n join p on p.k = n.i % (select count(*) from 排课计划表)"),
        {count - 1});
    if (!r.ok) std::printf("seeding teaching records failed: %s\n", qPrintable(r.error));
    return r.ok;
}

void PrintPlan(Connection& c, const FinanceQuery& q) {
    Recordset rs(c);
    if (!rs.OpenQuery(QStringLiteral("explain query plan ") + q.sql, q.values)) return;
    for (; !rs.AtEnd(); rs.MoveNext()) std::printf("    plan: %s\n", qPrintable(rs.ReadText(3)));
}

// One query and its fill as the window runs them; returns the rows.
int QueryAndFill(Connection& c, ListGrid& grid, int tab, const FinanceCondition& condition, double* queryMs,
                 double* fillMs, const QString& limit = {}) {
    const FinanceQuery q = BuildFinancialQuery(tab, condition, {});
    QElapsedTimer t;
    t.start();
    Recordset rs(c);
    if (!rs.OpenQuery(q.sql + limit, q.values)) {
        std::printf("query failed: %s\n", qPrintable(rs.LastError()));
        return -1;
    }
    *queryMs = Milliseconds(t);
    std::printf("    (%d rows loaded: peak memory %.0f MB)\n", rs.RecordCount(), PeakMegabytes());
    t.restart();
    const int rows = rs.RecordCount();
    FillGridFromRecordset(grid, FinanceTotalColumns(), rs, true);
    *fillMs = Milliseconds(t);
    return rows;
}

void BenchOpen(Connection& c, QWidget& main) {
    {
        ListGrid grid;
        double queryMs = 0, fillMs = 0;
        QueryAndFill(c, grid, kFinanceTopUpTab, {}, &queryMs, &fillMs);
        std::printf("tab 0 alone: query %.0f ms, fill %.0f ms\n", queryMs, fillMs);
    }
    QElapsedTimer t;
    t.start();
    auto* window = new FinancialDataWindow(&main);
    const double ms = Milliseconds(t);
    const auto* grid = window->findChild<ListGrid*>(QStringLiteral("高级表格1"));
    std::printf("open (tab 0, %d top-ups listed): %.0f ms; peak memory %.0f MB\n", grid->RowCount() - 2, ms,
                PeakMegabytes());
    delete window;
}

void BenchTab1(Connection& c) {
    ListGrid grid;
    double q100 = 0, f100 = 0, q1m = 0, f1m = 0;
    const int r100 =
        QueryAndFill(c, grid, kFinanceLessonChargeTab, {}, &q100, &f100, QStringLiteral(" limit 100000"));
    grid.ClearGrid();
    const int r1m = QueryAndFill(c, grid, kFinanceLessonChargeTab, {}, &q1m, &f1m);
    std::printf("tab 1, %d rows: query %.0f ms, fill %.0f ms, total %.0f ms\n", r100, q100, f100,
                q100 + f100);
    std::printf(
        "tab 1, %d rows: query %.0f ms, fill %.0f ms, total %.0f ms (%.1f x the 100,000-row time for "
        "%.1f x the rows); peak memory %.0f MB\n",
        r1m, q1m, f1m, q1m + f1m, (q1m + f1m) / (q100 + f100), double(r1m) / r100, PeakMegabytes());
}

void BenchMonth(Connection& c) {
    ListGrid grid;
    struct Case {
        const char* what;
        FinanceCondition condition;
    };
    FinanceCondition month;
    month.mode = FinanceMode::DateRange;
    month.dateColumn = QStringLiteral("上课日期");
    month.firstDay = QDate(2024, 3, 1);
    month.lastDay = QDate(2024, 3, 31);
    FinanceCondition day = month;
    day.lastDay = day.firstDay;
    FinanceCondition monthKeyword = month;
    monthKeyword.mode = FinanceMode::DateRangeAndKeyword;
    monthKeyword.field1 = QStringLiteral("姓名");
    monthKeyword.keyword1 = QStringLiteral("王芳");
    FinanceCondition keyword;
    keyword.mode = FinanceMode::Keywords;
    keyword.field1 = QStringLiteral("姓名");
    keyword.keyword1 = QStringLiteral("王芳");
    FinanceCondition coursePlan = keyword;
    coursePlan.field1 = QStringLiteral("排课号");
    coursePlan.keyword1 = QStringLiteral("P202401001");
    const Case cases[] = {
        {"day range, one day", day},
        {"day range, one month", month},
        {"day range and name keyword, one month", monthKeyword},
        {"name keyword, all charges", keyword},
        {"plan keyword, all charges", coursePlan},
    };
    for (const Case& one : cases) {
        double queryMs = 0, fillMs = 0;
        // Once to warm the page cache, then measured.
        QueryAndFill(c, grid, kFinanceLessonChargeTab, one.condition, &queryMs, &fillMs);
        const int rows = QueryAndFill(c, grid, kFinanceLessonChargeTab, one.condition, &queryMs, &fillMs);
        std::printf("%-40s %7d rows: query %6.0f ms, fill %6.0f ms, total %6.0f ms\n", one.what, rows,
                    queryMs, fillMs, queryMs + fillMs);
        PrintPlan(c, BuildFinancialQuery(kFinanceLessonChargeTab, one.condition, {}));
    }
    std::printf("peak memory %.0f MB\n", PeakMegabytes());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/corvanta-finance-bench.sqlite");
    const QString which = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    Connection connection;
    if (!OpenOrGenerateSchool(connection, path)) return 1;
    // The creation script again: a school generated before the date indexes existed gets them.
    if (!connection.ExecuteScript(SqliteCreationScript()).ok || !SeedTeachingRecords(connection, 100000))
        return 1;
    std::printf("top-ups %lld, lesson charges %lld, teaching records %lld, purchases %lld\n",
                Count(connection, QStringLiteral("select count(*) from 充值记录表")),
                Count(connection, QStringLiteral("select count(*) from 消费记录表")),
                Count(connection, QStringLiteral("select count(*) from 教师教学记录表")),
                Count(connection, QStringLiteral("select count(*) from 学生非课程消费记录表")));
    app::state().MainConnection = &connection;
    app::state().CurrentUserName = QStringLiteral("admin");

    QWidget main;
    main.resize(1280, 800);
    if (which == u"show") {
        main.setWindowTitle(QStringLiteral("corvanta"));
        main.show();
        FinancialDataWindow::Open(&main);
        return application.exec();
    }
    if (which.isEmpty() || which == u"open") BenchOpen(connection, main);
    if (which.isEmpty() || which == u"tab1") BenchTab1(connection);
    if (which.isEmpty() || which == u"month") BenchMonth(connection);
    return 0;
}
