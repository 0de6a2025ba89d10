// Benchmarks of the student accounts, run by hand against a school written by bench_generate
// (200,000 top-ups, 1,000,000 lesson charges; the file is generated when it is missing):
//   a top-up save with its journal row and recompute, the three daily number draws, and the opening of
//   a student's top-up history and lesson-charge history windows.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <random>

#include "AppState.h"
#include "BenchTiming.h"
#include "BusyNoticeWindow.h"
#include "Clock.h"
#include "Database.h"
#include "LedgerNumbers.h"
#include "LessonChargeHistoryWindow.h"
#include "SchoolGenerator.h"
#include "StudentLedger.h"
#include "TopUpHistoryWindow.h"

namespace {

void Report(const char* what, const QVector<double>& ms) {
    std::printf("%-62s min %8.3f  median %8.3f  max %8.3f ms\n", what, ms.first(), ms[ms.size() / 2],
                ms.last());
}

qint64 Count(Connection& c, const QString& sql) {
    Recordset rs(c);
    return rs.OpenQuery(sql) ? rs.ReadLong(0) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/corvanta-ledger-bench.sqlite");
    Connection connection;
    if (!OpenOrGenerateSchool(connection, path)) return 1;
    // Every generated top-up gets its journal entry, as the program writes them.
    if (Count(connection, QStringLiteral("select count(*) from 财务明细表")) == 0)
        connection.ExecuteStatement(
            QStringLiteral("insert into 财务明细表 (发生时间, 收入, 对方信息, 经手人, 对应流水号) "
                           "select 充值时间, 充值金额, 充值人, 经手人, 充值流水号 from 充值记录表"));
    std::printf("top-ups %lld, journal %lld, lesson charges %lld, purchases %lld, students %lld\n",
                Count(connection, QStringLiteral("select count(*) from 充值记录表")),
                Count(connection, QStringLiteral("select count(*) from 财务明细表")),
                Count(connection, QStringLiteral("select count(*) from 消费记录表")),
                Count(connection, QStringLiteral("select count(*) from 学生非课程消费记录表")),
                Count(connection, QStringLiteral("select count(*) from 学生信息表")));
    app::state().MainConnection = &connection;
    app::state().CurrentUserName = QStringLiteral("admin");

    // A day that holds generated rows of every ledger, so the draws continue a real sequence.
    Recordset rs(connection);
    rs.OpenQuery(QStringLiteral("select max(充值流水号) from 充值记录表"));
    const QDate busyDay = QDate::fromString(rs.ReadText(0).mid(1, 8), QStringLiteral("yyyyMMdd")).addDays(-3);
    SetClockForTests([busyDay] { return QDateTime(busyDay, QTime(15, 0)); });
    std::printf("drawing on %s: %s %s %s\n", qPrintable(busyDay.toString(Qt::ISODate)),
                qPrintable(NextTopUpNumber(connection)), qPrintable(NextLessonChargeNumber(connection)),
                qPrintable(NextPurchaseNumber(connection)));
    Report("NextTopUpNumber (ledger and journal)",
           TimedRuns(1000, [&](int) { NextTopUpNumber(connection); }));
    Report("NextLessonChargeNumber", TimedRuns(1000, [&](int) { NextLessonChargeNumber(connection); }));
    Report("NextPurchaseNumber", TimedRuns(1000, [&](int) { NextPurchaseNumber(connection); }));

    QStringList students;
    rs.OpenQuery(QStringLiteral("select 学生编号 from 学生信息表"));
    for (; !rs.AtEnd(); rs.MoveNext()) students.append(rs.ReadText(0));
    std::mt19937 random(11);
    const auto save = TimedRuns(200, [&](int i) {
        const QString student =
            students[std::uniform_int_distribution<int>(0, int(students.size()) - 1)(random)];
        const LedgerResult result =
            SaveNewTopUp(connection,
                         {student, QStringLiteral("学生"), QStringLiteral("2024-03-05 9:30:0"),
                          QStringLiteral("150.5"), QStringLiteral("学费")},
                         QStringLiteral("admin"));
        if (!result.ok && i == 0) std::printf("save failed: %s\n", qPrintable(result.message));
    });
    Report("SaveNewTopUp: draw, row, journal row, recompute, commit", save);
    // What a save is made of: the notice painted before the work, and one committed row on this disk.
    Report("part: BusyNoticeWindow shown and closed", TimedRuns(200, [&](int) { const BusyNotice notice; }));
    Report("part: one journal row inserted and committed", TimedRuns(200, [&](int) {
               Transaction transaction(connection);
               connection.ExecuteStatement(
                   QStringLiteral("insert into 财务明细表 (收入, 对应流水号) values (0, 'bench')"));
               transaction.Commit();
           }));
    connection.ExecuteStatement(QStringLiteral("delete from 财务明细表 where 对应流水号='bench'"));

    // The students with the most rows of each ledger.
    rs.OpenQuery(
        QStringLiteral("select 消费人, count(*) c from 消费记录表 group by 消费人 order by c desc limit 1"));
    const QString charged = rs.ReadText(0);
    const qint64 charges = rs.ReadLong(1);
    rs.OpenQuery(
        QStringLiteral("select 充值人, count(*) c from 充值记录表 group by 充值人 order by c desc limit 1"));
    const QString paying = rs.ReadText(0);
    const qint64 topUps = rs.ReadLong(1);
    std::printf("history of %s (%lld top-ups), charges of %s (%lld charges)\n", qPrintable(paying), topUps,
                qPrintable(charged), charges);
    Report("open TopUpHistoryWindow", TimedRuns(30, [&](int) { TopUpHistoryWindow window(paying); }));
    Report("open LessonChargeHistoryWindow",
           TimedRuns(30, [&](int) { LessonChargeHistoryWindow window(charged); }));
    SetClockForTests(nullptr);
    return 0;
}
