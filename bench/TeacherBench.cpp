// The teacher windows over a school of 500 teachers, 2,000 plans and 100,000 teaching records:
//   the teacher window opened and filled (list, summary and plans tab of the first teacher),
//   the plans tab and the records tab of one teacher, and his lesson-record window.
// Run by hand: bench_teacher [database file] [show]; without a file a temporary school is generated;
// "show" leaves the teacher window open to look at.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "AppState.h"
#include "Database.h"
#include "ListGrid.h"
#include "SchoolGenerator.h"
#include "TeacherLessonRecordsWindow.h"
#include "TeacherManagementWindow.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kRuns = 5;

// The teaching records the generator does not write, spread over the plans and given by their teachers.
bool SeedTeachingRecords(Connection& connection) {
    if (Recordset existing(connection);
        existing.OpenQuery(QStringLiteral("select count(*) from 教师教学记录表")) &&
        existing.ReadInteger(0) > 0)
        return true;
    Recordset plans(connection);
    if (!plans.OpenQuery(QStringLiteral("select 排课号, 授课教师 from 排课计划表 order by 排课号")))
        return false;
    QList<QPair<QString, QString>> planTeachers;
    for (; !plans.AtEnd(); plans.MoveNext()) planTeachers.append({plans.ReadText(0), plans.ReadText(1)});
    if (planTeachers.isEmpty()) return false;
    Transaction transaction(connection);
    for (int i = 0; i < kRecords; ++i) {
        const auto& [plan, teacher] = planTeachers.at(i % planTeachers.size());
        const QDate day = QDate(2024, 3, 1).addDays(i / 4000);
        const StatementResult r = connection.ExecuteStatement(
            QStringLiteral(
                "insert into 教师教学记录表 (教学记录号, 授课教师, 教学课程, 教学时数, 授课日期, 教学时段, "
                "经手人) values (?, ?, ?, 2, ?, 'SD001', 'admin')"),
            {QStringLiteral("J%1%2").arg(day.toString("yyyyMMdd")).arg(i % 4000 + 1, 4, 10, QChar(u'0')),
             teacher, plan, day});
        if (!r.ok) return false;
    }
    return transaction.Commit();
}

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double TimeMs(const std::function<void()>& work) {
    QList<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        runs.append(timer.nsecsElapsed() / 1e6);
    }
    return Median(runs);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("school.sqlite");
    Connection connection;
    if (!connection.ConnectSqlite(path)) return 1;
    if (Recordset teachers(connection);
        !teachers.OpenQuery(QStringLiteral("select count(*) from 教师信息表")) ||
        teachers.ReadInteger(0) == 0) {
        SchoolSize size;
        size.students = 2000;
        size.topUps = 2000;
        size.lessonCharges = 2000;
        size.purchases = 200;
        QString error;
        if (!GenerateSchool(connection, size, &error)) {
            std::fprintf(stderr, "generate: %s\n", qPrintable(error));
            return 1;
        }
    }
    if (!SeedTeachingRecords(connection)) {
        std::fprintf(stderr, "seed: %s\n", qPrintable(connection.LastError()));
        return 1;
    }
    app::state().MainConnection = &connection;

    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QStringLiteral("show")) {
        app::state().CurrentUserName = QStringLiteral("admin");
        auto* shown = new TeacherManagementWindow;
        shown->show();
        return app.exec();
    }

    int rows = 0;
    const double open = TimeMs([&] {
        TeacherManagementWindow window;
        rows = window.findChild<ListGrid*>(QStringLiteral("高级表格1"))->RowCount() - 1;
    });
    std::printf("teacher window opened and filled (%d teachers): %.1f ms\n", rows, open);

    TeacherManagementWindow window;
    // The teacher with the most plans.
    Recordset busiest(connection);
    busiest.OpenQuery(
        QStringLiteral("select 授课教师, count(*) n from 排课计划表 group by 授课教师 order by n desc"));
    const QString teacher = busiest.ReadText(0);
    auto* grid = window.findChild<ListGrid*>(QStringLiteral("高级表格1"));
    int row = 1;
    while (row < grid->RowCount() && grid->CellText(row, 2) != teacher) ++row;
    grid->SetCurrentCell(row, 2);
    auto* history = window.findChild<ListGrid*>(QStringLiteral("高级表格_教学历史记录"));
    const double plansTab = TimeMs([&] { window.LoadTeacherPlansTab(); });
    const int planRows = history->RowCount() - 2;
    const double recordsTab = TimeMs([&] { window.LoadTeacherLessonRecordsTab(); });
    const int recordRows = history->RowCount() - 2;
    std::printf("plans tab of %s (%d plans): %.1f ms\n", qPrintable(teacher), planRows, plansTab);
    std::printf("records tab (%d records): %.1f ms\n", recordRows, recordsTab);
    const double recordsWindow = TimeMs([&] { TeacherLessonRecordsWindow records(teacher); });
    std::printf("lesson-record window: %.1f ms\n", recordsWindow);
    return 0;
}
