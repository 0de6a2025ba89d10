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
#include "GridFiller.h"
#include "ListGrid.h"
#include "SchoolGenerator.h"
#include "TeacherLessonRecordsWindow.h"
#include "TeacherManagementWindow.h"

namespace {

constexpr int kRuns = 5;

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
        size.lessonCharges = 0;  // the teacher windows read no charges
        size.purchases = 200;
        QString error;
        if (!GenerateSchool(connection, size, &error)) {
            std::fprintf(stderr, "generate: %s\n", qPrintable(error));
            return 1;
        }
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
    while (row < grid->RowCount() && grid->CellText(row, kKeyColumn) != teacher) ++row;
    grid->SetCurrentCell(row, kKeyColumn);
    auto* history = window.findChild<ListGrid*>(QStringLiteral("高级表格_教学历史记录"));
    const double plansTab = TimeMs([&] { window.LoadTeacherPlansTab(teacher); });
    const int planRows = history->RowCount() - 2;
    const double recordsTab = TimeMs([&] { window.LoadTeacherLessonRecordsTab(teacher); });
    const int recordRows = history->RowCount() - 2;
    std::printf("plans tab of %s (%d plans): %.1f ms\n", qPrintable(teacher), planRows, plansTab);
    std::printf("records tab (%d records): %.1f ms\n", recordRows, recordsTab);
    const double recordsWindow = TimeMs([&] { TeacherLessonRecordsWindow records(teacher); });
    std::printf("lesson-record window: %.1f ms\n", recordsWindow);
    return 0;
}
