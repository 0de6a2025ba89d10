// Benchmark of the prints, run by hand against a small school written by the generator (2,000 students,
// 10,000 top-ups; the file is generated when it is missing):
//   print-cards-1000   1,000 student cards to PDF
//   print-list-10000   the financial data window's print command on tab 0 (every top-up) to PDF, the
//                      preview skipped as the tests skip it
// The PDFs are written beside the database file.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <cstdio>

#include "AppState.h"
#include "Database.h"
#include "FinancialDataWindow.h"
#include "ListGrid.h"
#include "Paths.h"
#include "Report.h"
#include "ReportPrinting.h"
#include "SchoolGenerator.h"

namespace {

double Milliseconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// A school just large enough for the two prints.
SchoolSize PrintSchool() {
    // The card print needs at least 1,000 students, and the 10,000 top-ups are what the name
    // print-list-10000 promises; change the printed names along with these numbers.
    SchoolSize size;
    size.students = 2000;
    size.teachers = 100;
    size.classes = 60;
    size.plans = 200;
    size.topUps = 10000;
    size.lessonCharges = 5000;
    size.teachingRecords = 2000;
    size.purchases = 1000;
    return size;
}

// Ordered by number so that the same students are printed each time. The list is shorter than
// count when the school has fewer students, and empty when the query fails.
QStringList FirstStudents(Connection& connection, int count) {
    QStringList numbers;
    Recordset rs(connection);
    if (!rs.OpenQuery(QStringLiteral("select 学生编号 from 学生信息表 order by 学生编号 limit ?"), {count}))
        return numbers;
    for (; !rs.AtEnd(); rs.MoveNext()) numbers.append(rs.ReadText(0));
    return numbers;
}

// Counts the page objects in the file's bytes, or gives -1 if it cannot be opened. The line break
// in the pattern keeps the page tree's own /Type /Pages entry out of the count.
int PdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return int(file.readAll().count("/Type /Page\n"));
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is built, so the default has to be
    // set before that; a value already in the environment is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/corvanta-report-bench.sqlite");
    const QDir folder = QFileInfo(path).absoluteDir();
    SetProgramDirectory(QStringLiteral(CORVANTA_RESOURCE_DIR));
    Connection connection;
    if (!OpenOrGenerateSchool(connection, path, PrintSchool())) return 1;
    app::state().MainConnection = &connection;
    app::state().CurrentUserName = QStringLiteral("admin");

    {
        const QStringList students = FirstStudents(connection, 1000);
        const QString pdf = folder.filePath(QStringLiteral("report-bench-cards.pdf"));
        QElapsedTimer t;
        t.start();
        Report report;
        // The time covers both laying out the cards and writing the PDF; a failed preparation
        // skips the writing.
        const bool ok = PrepareStudentCards(report, students) && report.WritePdf(pdf);
        const double ms = Milliseconds(t);
        if (!ok) {
            std::printf("cards failed: %s\n", qPrintable(report.ErrorText()));
            return 1;
        }
        std::printf("%lld cards, %d pages\n", qlonglong(students.size()), PdfPages(pdf));
        std::printf("RESULT print-cards-1000 %.0f ms\n", ms);
    }
    {
        QWidget main;
        main.resize(1280, 800);
        auto* window = new FinancialDataWindow(&main);
        const auto* grid = window->findChild<ListGrid*>(QStringLiteral("高级表格1"));
        const QString pdf = folder.filePath(QStringLiteral("report-bench-list.pdf"));
        // A PDF left by an earlier run must not be counted as this one's pages.
        QFile::remove(pdf);
        bool written = false;
        // The hook writes to locals of this block by reference, so it is cleared before they go
        // out of scope. written stays false if the print never reaches the hook, which is reported
        // as a failure.
        SetReportPreviewHook([&](Report& report) { written = report.WritePdf(pdf); });
        QElapsedTimer t;
        t.start();
        // click runs directly connected slots before it returns, so the time read next includes
        // their work.
        window->findChild<QPushButton*>(QStringLiteral("超级按钮_打印表单"))->click();
        const double ms = Milliseconds(t);
        SetReportPreviewHook({});
        if (!written) {
            std::printf("list print failed\n");
            return 1;
        }
        std::printf("%d grid rows, %d pages\n", grid ? grid->RowCount() : -1, PdfPages(pdf));
        std::printf("RESULT print-list-10000 %.0f ms\n", ms);
        // Deleting the child takes it off main's list, so main does not delete it again; on the
        // failure return above, main deletes it.
        delete window;
    }
    return 0;
}
