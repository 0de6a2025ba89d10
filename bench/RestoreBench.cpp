// Restores of the embedded database beside writer processes, run by hand:
//   bench_restore [restores] [writers] [folder]      (defaults 200, 2, /tmp/corvanta-restore-bench)
// Each writer commits small operations in a loop (tests/support/RestoreProbe); the restores run at
// random moments among them. Afterwards: how each restore ended, whether the live database and every
// kept copy pass integrity_check, and how many acknowledged operations are in neither.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QThread>
#include <cstdio>
#include <random>

#include "AppState.h"
#include "BackupRestore.h"
#include "Database.h"
#include "Paths.h"
#include "RestoreProbe.h"

int main(int argc, char** argv) {
    // ProbeWriter::Start is given the path of this same executable, so a writer call has to be
    // caught here. Further down, a child process would remove the folder and begin a benchmark of
    // its own.
    if (IsProbeWriterCall(argc, argv)) return RunProbeWriter(argc, argv);
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int restores = argc > 1 ? std::atoi(argv[1]) : 200;
    const int writers = argc > 2 ? std::atoi(argv[2]) : 2;
    const QString folder =
        argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/tmp/corvanta-restore-bench");

    // Whatever the third argument names is deleted with all its contents, so it must be a folder
    // kept for this benchmark alone.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder + QStringLiteral("/data")) ||
        !QDir().mkpath(folder + QStringLiteral("/backups"))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return 1;
    }
    // Comes before the script and database paths are first asked for, so that both are taken with
    // the bench folder as program directory.
    SetProgramDirectory(folder);
    QFile::copy(QStringLiteral(CORVANTA_RESOURCE_DIR "/sqldb.sqlite.sql"), SqliteScriptPath());
    QFile script(SqliteScriptPath());
    if (!script.open(QIODevice::ReadOnly)) return 1;
    Connection main;
    if (!main.ConnectSqlite(EmbeddedDatabasePath()) ||
        !main.ExecuteScript(QString::fromUtf8(script.readAll())).ok)
        return 1;
    for (int i = 0; i < 500; ++i)
        main.ExecuteStatement(
            QStringLiteral("insert into 学生信息表 (学生编号, 姓名) values (?, ?)"),
            {QStringLiteral("2024%1").arg(i, 6, 10, QChar(u'0')), QStringLiteral("学生%1").arg(i)});
    const QDateTime start(QDate(2024, 3, 5), QTime(9, 0));
    // The backup is taken before any writer starts, so it holds none of their operations.
    // Operations committed before a successful restore can therefore survive only in the copy kept
    // by that restore.
    const AdminOutcome backup = BackupDatabase(main, folder + QStringLiteral("/backups"), start);
    if (!backup.ok) return 1;
    const QString backupFile = folder + QStringLiteral("/backups/") + BackupFileName(start);

    std::vector<std::unique_ptr<ProbeWriter>> running;
    for (int w = 0; w < writers; ++w) {
        running.push_back(std::make_unique<ProbeWriter>());
        // Each writer marks its rows with its own prefix, W0-, W1- and so on, which lets the count
        // at the end treat the writers one by one.
        if (!running.back()->Start(QCoreApplication::applicationFilePath(), EmbeddedDatabasePath(),
                                   QStringLiteral("W%1-").arg(w)))
            return 1;
    }
    std::mt19937 random(19);
    std::uniform_int_distribution<int> pause(5, 60);
    QMap<QString, int> outcomes;
    QStringList kept;
    int keptDamaged = 0;
    QElapsedTimer clock;
    clock.start();
    double longest = 0;
    for (int r = 0; r < restores; ++r) {
        QThread::msleep(pause(random));
        // Every restore gets its own second, 09:01:00 for r = 0 and 09:01:01 for r = 1, because
        // the moment becomes part of the kept copy's name.
        const QDateTime moment = start.addSecs(60 + r);
        QElapsedTimer one;
        one.start();
        const AdminOutcome outcome = RestoreDatabase(main, backupFile, moment);
        longest = std::max(longest, one.nsecsElapsed() / 1e6);
        // A failure is counted under its first message without that message's first line, so
        // failures with the same detail fall together. An empty message list gives an empty key.
        outcomes[outcome.ok ? QStringLiteral("数据还原恢复成功")
                            : outcome.messages.value(0).section(u'\n', 1)]++;
        if (outcome.ok) {
            kept.append(EmbeddedDatabasePath() + QStringLiteral(".before-restore-") + FileMomentText(moment));
            if (!FileIntegrity(kept.last()).isEmpty()) ++keptDamaged;
        }
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    int lost = 0, acknowledged = 0;
    for (auto& writer : running) {
        // The writer is stopped before its rows are read, so its part of the live database no
        // longer changes during the comparison. A negative count means that it failed.
        const int done = writer->Stop();
        if (done < 0) {
            std::fprintf(stderr, "writer %s did not end well\n", qPrintable(writer->Prefix()));
            return 1;
        }
        acknowledged += done;
        QList<QSet<int>> keptRows;
        for (const QString& copy : kept) keptRows.append(ProbeRows(copy, writer->Prefix()));
        lost += LostProbeOperations(keptRows, ProbeRows(EmbeddedDatabasePath(), writer->Prefix()), done);
    }
    const QString liveIntegrity = FileIntegrity(EmbeddedDatabasePath());
    std::printf("restores tried beside %d writer processes: %d in %.1f s (longest %.0f ms)\n", writers,
                restores, seconds, longest);
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        std::printf("  %-60s %d\n", qPrintable(it.key()), it.value());
    std::printf("operations acknowledged by the writers: %d\n", acknowledged);
    std::printf("acknowledged operations in neither the live database nor a kept copy: %d\n", lost);
    std::printf("live database integrity_check: %s\n",
                liveIntegrity.isEmpty() ? "ok" : qPrintable(liveIntegrity));
    std::printf("kept copies failing integrity_check: %d of %lld\n", keptDamaged,
                static_cast<long long>(kept.size()));
    // Exit code 2 reports lost operations or damage, 1 a failed setup or writer. Restores that
    // were refused show up only in the printed outcomes.
    return lost == 0 && liveIntegrity.isEmpty() && keptDamaged == 0 ? 0 : 2;
}
