// Benchmarks of the financial data window, run by hand against a school written by the generator
// (200,000 top-ups, 1,000,000 lesson charges; the file is generated when it is missing) to which
// 100,000 teaching records are added here. One run prints, beside the measurements, its anchor: every
// lesson charge read once by the engine itself, and each measurement's ratio to it.
//   RESULT anchor-read-all-charges <ms> ms
//   RESULT finance-open <ms> ms <peak MB> MB          the window opening on tab 0
//   RESULT finance-tab1 <ms> ms <peak MB> MB          the change to tab 1, every lesson charge
//   RESULT finance-month <ms> ms <peak MB> MB         tab 1, the day range of March 2024
//   RESULT finance-name-keyword <ms> ms <peak MB> MB  tab 1, 姓名 "王芳" over every charge
// The peak is the resident peak of that step alone (reset before it). With a second argument "plans"
// the query plans of the hot statements are printed; with "show" the window stays on screen.

#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>
#include <cstdio>

#include "AppState.h"
#include "Database.h"
#include "FinancialData.h"
#include "FinancialDataWindow.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "ResultTable.h"
#include "Schema.h"
#include "SchoolGenerator.h"

namespace {

qint64 Count(Connection& c, const QString& sql) {
    Recordset rs(c);
    return rs.OpenQuery(sql) ? rs.ReadLong(0) : -1;
}

// A memory line of the process's status in MB ("VmRSS:" resident now, "VmHWM:" its peak since ResetPeak).
double StatusMegabytes(const QByteArray& key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}
double PeakMegabytes() { return StatusMegabytes("VmHWM:"); }
double ResidentMegabytes() { return StatusMegabytes("VmRSS:"); }

void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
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

// Every row of the ledger stepped through by the engine, every column read: the least any list of all
// charges could cost.
double ReadAllCharges(Connection& c, qint64* rows) {
    sqlite3* db = c.SqliteHandle();
    sqlite3_stmt* statement = nullptr;
    QElapsedTimer t;
    t.start();
    if (!db || sqlite3_prepare_v2(db, "select * from 消费记录表", -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    qint64 n = 0, bytes = 0;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            if (sqlite3_column_type(statement, i) == SQLITE_TEXT)
                bytes += sqlite3_column_bytes(statement, i) + (sqlite3_column_text(statement, i) ? 1 : 0);
            else
                bytes += sqlite3_column_int64(statement, i);
        }
        ++n;
    }
    sqlite3_finalize(statement);
    *rows = n;
    // The sum keeps the reads from being left out.
    return bytes == -1 ? -1 : Milliseconds(t);
}

void PrintPlan(Connection& c, const FinanceQuery& q) {
    Recordset rs(c);
    if (!rs.OpenQuery(QStringLiteral("explain query plan ") + q.sql, q.values)) return;
    for (; !rs.AtEnd(); rs.MoveNext()) std::printf("    plan: %s\n", qPrintable(rs.ReadText(3)));
}

// What one statement of the window costs on its own, best of three.
double StatementMs(Connection& c, const FinanceQuery& q) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        Recordset rs(c);
        if (!rs.OpenQuery(q.sql, q.values)) return -1;
        best = std::min(best, Milliseconds(t));
    }
    return best;
}

// Every charge in a grid, as lists were filled before they were paged (and as the export fills one),
// then replaced: the resident memory it leaves, with the freed heap kept and handed back.
void MeasureReplacedList(Connection& c) {
    ReleaseFreedHeap();
    const double before = ResidentMegabytes();
    ResetPeak();
    {
        ListGrid grid;
        Recordset rs(c);
        const FinanceQuery q = BuildFinancialQuery(kFinanceLessonChargeTab, {}, {});
        if (!rs.OpenQuery(q.sql, q.values)) return;
        FillGridFromRecordset(grid, FinanceTotalColumns(), rs, true);
        std::printf("every charge in a grid: %d rows, peak %.0f MB\n", grid.RowCount() - 2, PeakMegabytes());
    }
    // The grid went without ClearGrid: glibc keeps the freed heap.
    const double kept = ResidentMegabytes();
    ReleaseFreedHeap();
    std::printf(
        "RESULT finance-rss-after-replace %.0f MB (%.0f MB before the list, %.0f MB with the freed heap "
        "kept)\n",
        ResidentMegabytes(), before, kept);
}

struct Step {
    const char* name;
    double ms = 0;
    double peak = 0;
    int rows = 0;
};

// Runs what the user does and waits for the grid's first rows; the window shows them before the user
// can look.
template <typename F>
Step Measure(const char* name, const ListGrid* const* grid, F&& action) {
    Step step{name};
    QCoreApplication::processEvents();
    ResetPeak();
    QElapsedTimer t;
    t.start();
    action();
    step.ms = Milliseconds(t);
    step.peak = PeakMegabytes();
    step.rows = *grid ? (*grid)->RowCount() : 0;
    return step;
}

FinanceCondition NameKeyword() {
    FinanceCondition keyword;
    keyword.mode = FinanceMode::Keywords;
    keyword.field1 = QStringLiteral("姓名");
    keyword.keyword1 = QStringLiteral("王芳");
    return keyword;
}

FinanceCondition March() {
    FinanceCondition month;
    month.mode = FinanceMode::DateRange;
    month.dateColumn = QStringLiteral("上课日期");
    month.firstDay = QDate(2024, 3, 1);
    month.lastDay = QDate(2024, 3, 31);
    return month;
}

void PrintPlans(Connection& c) {
    FinanceCondition monthName = March();
    monthName.mode = FinanceMode::DateRangeAndKeyword;
    monthName.field1 = QStringLiteral("姓名");
    monthName.keyword1 = QStringLiteral("王芳");
    const FinanceFilters none;
    for (const auto& [what, condition] : {std::pair{"month", March()}, std::pair{"name", NameKeyword()},
                                          std::pair{"month and name", monthName}}) {
        std::printf("%s, page:\n", what);
        PrintPlan(c, BuildFinancialPage(kFinanceLessonChargeTab, condition, none, {}, kFinancePageRows));
        std::printf("%s, totals:\n", what);
        PrintPlan(c, BuildFinancialTotals(kFinanceLessonChargeTab, condition, none));
    }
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
    // As the start-up does for a database made before: statistics for the planner.
    RefreshPlannerStatistics(connection);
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
    if (which == u"plans") {
        PrintPlans(connection);
        return 0;
    }

    // The main window is on screen before anybody opens the financial window.
    main.show();
    QCoreApplication::processEvents();
    ReleaseFreedHeap();
    qint64 charges = 0;
    ReadAllCharges(connection, &charges);  // the page cache warm, as for every step after it
    const double anchor = ReadAllCharges(connection, &charges);

    FinancialDataWindow* window = nullptr;
    const ListGrid* grid = nullptr;
    QList<Step> steps;
    steps.append(Measure("finance-open", &grid, [&] {
        window = new FinancialDataWindow(&main);
        grid = window->findChild<ListGrid*>(QStringLiteral("高级表格1"));
    }));
    auto* tabs = window->findChild<QTabBar*>(QStringLiteral("高级选择夹_账目复核分类显示"));
    steps.append(Measure("finance-tab1", &grid, [&] { tabs->setCurrentIndex(kFinanceLessonChargeTab); }));
    const auto find = [window](const char* name) {
        return window->findChild<QWidget*>(QString::fromUtf8(name));
    };
    qobject_cast<QLineEdit*>(find("编辑框_起始日期"))->setText(QStringLiteral("2024-03-01"));
    qobject_cast<QLineEdit*>(find("编辑框_终止日期"))->setText(QStringLiteral("2024-03-31"));
    steps.append(
        Measure("finance-month", &grid, [&] { qobject_cast<QPushButton*>(find("按钮_时段查询"))->click(); }));
    qobject_cast<QComboBox*>(find("组合框_查询字段"))->setCurrentText(QStringLiteral("姓名"));
    qobject_cast<QLineEdit*>(find("编辑框_关键词"))->setText(QStringLiteral("王芳"));
    steps.append(Measure("finance-name-keyword", &grid,
                         [&] { qobject_cast<QPushButton*>(find("按钮_查询"))->click(); }));
    delete window;

    MeasureReplacedList(connection);
    std::printf(
        "tab 1 alone: totals %.0f ms, first page %.0f ms\n",
        StatementMs(connection, BuildFinancialTotals(kFinanceLessonChargeTab, {}, {})),
        StatementMs(connection, BuildFinancialPage(kFinanceLessonChargeTab, {}, {}, {}, kFinancePageRows)));
    std::printf("tab 0 alone: totals %.0f ms, first page %.0f ms\n",
                StatementMs(connection, BuildFinancialTotals(kFinanceTopUpTab, {}, {})),
                StatementMs(connection, BuildFinancialPage(kFinanceTopUpTab, {}, {}, {}, kFinancePageRows)));
    std::printf("lesson charges read by the engine: %lld\n", charges);
    std::printf("RESULT anchor-read-all-charges %.0f ms\n", anchor);
    const double aims[] = {0.05, 0.15, 0.05, 0.03};
    for (int i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        std::printf("RESULT %s %.0f ms %.0f MB\n", step.name, step.ms, step.peak);
        std::printf("    ratio to the anchor %.3f (aim at most %.2f), grid rows %d\n", step.ms / anchor,
                    aims[i], step.rows);
    }
    return 0;
}
