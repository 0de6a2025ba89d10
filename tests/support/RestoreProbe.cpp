/*
 * Measures whether restoring a database loses writes made by another process. ProbeWriter starts a
 * second process that runs RunProbeWriter, which commits numbered operations and prints each
 * number once it is committed. Stop ends that process through a stop file and returns the last
 * acknowledged number. LostProbeOperations then compares the rows read by ProbeRows with those the
 * operations should have left. The started program must test IsProbeWriterCall in its main
 * function and hand over to RunProbeWriter.
 */
#include "RestoreProbe.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>

#include "Database.h"

namespace {

const char kWriterSwitch[] = "--probe-writer";

// Pads the number to six digits: prefix A and 7 give A000007.
QString RowKey(const QString& prefix, int i) {
    return prefix + QStringLiteral("%1").arg(i, 6, 10, QChar(u'0'));
}

// The rows operations (from, to] leave behind when they start from a database without any of them.
QSet<int> RowsAfter(int from, int to) {
    // Every third operation also deletes the row before its own. Operations 1 to 7 leave 1, 3, 4,
    // 6 and 7. From 2 to 4 they leave 3 and 4, because the delete of row 2 finds nothing.
    QSet<int> rows;
    for (int i = from + 1; i <= to; ++i) {
        rows.insert(i);
        if (i % 3 == 0) rows.remove(i - 1);
    }
    return rows;
}

// Counts rows missing on either side, so an unexpected row weighs as much as a lost one: {1, 3}
// against {1, 2} gives 2.
int Difference(const QSet<int>& a, const QSet<int>& b) {
    int n = 0;
    for (int x : a) n += b.contains(x) ? 0 : 1;
    for (int x : b) n += a.contains(x) ? 0 : 1;
    return n;
}

}  // namespace

bool IsProbeWriterCall(int argc, char** argv) { return argc == 5 && qstrcmp(argv[1], kWriterSwitch) == 0; }

int RunProbeWriter(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString database = QString::fromLocal8Bit(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    const QString stopFile = QString::fromLocal8Bit(argv[4]);
    Connection connection;
    if (!connection.ConnectSqlite(database)) return 2;
    // The number advances only after a commit, so a failed operation is tried again under the same
    // number and the printed sequence has no gaps.
    for (int i = 1; !QFile::exists(stopFile);) {
        bool done = false;
        {
            // The inner scope ends the transaction before the report and the pause, so no lock is
            // held while sleeping.
            Transaction transaction(connection);
            done = transaction.IsActive() &&
                   connection
                       .ExecuteStatement(
                           QStringLiteral("insert into 课室信息表 (课室编号, 课室名称) values (?, ?)"),
                           {RowKey(prefix, i), QStringLiteral("probe")})
                       .ok &&
                   (i % 3 != 0 ||
                    connection
                        .ExecuteStatement(QStringLiteral("delete from 课室信息表 where 课室编号 = ?"),
                                          {RowKey(prefix, i - 1)})
                        .ok) &&
                   transaction.Commit();
        }
        if (done) {
            std::printf("%d\n", i++);
            // Output to a pipe is buffered, so without the flush the parent would not see the
            // acknowledgement in time.
            std::fflush(stdout);
        }
        // A workstation does not commit back to back: others get their turn at the lock.
        QThread::msleep(done ? 1 : 2);
    }
    return 0;
}

bool ProbeWriter::Start(const QString& program, const QString& database, const QString& prefix) {
    prefix_ = prefix;
    stopFile_ = database + QStringLiteral(".stop-") + prefix;
    // A stop file left from an earlier run would end the new writer before its first operation.
    QFile::remove(stopFile_);
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->start(program, {QString::fromLatin1(kWriterSwitch), database, prefix, stopFile_});
    if (!process_->waitForStarted(10000)) return false;
    // Waits for the first full line, so success means that at least one operation has been
    // committed.
    while (!process_->canReadLine()) {
        if (!process_->waitForReadyRead(10000)) return false;
    }
    return true;
}

// Returns -1 when the writer does not end within 30 seconds, ends abnormally or prints numbers
// that are not 1, 2, 3 and so on.
int ProbeWriter::Stop() {
    QFile stop(stopFile_);
    stop.open(QIODevice::WriteOnly);
    stop.close();
    const bool ended = process_->waitForFinished(30000);
    const QList<QByteArray> lines = process_->readAllStandardOutput().split('\n');
    QFile::remove(stopFile_);
    if (!ended || process_->exitStatus() != QProcess::NormalExit || process_->exitCode() != 0) return -1;
    int last = 0;
    for (const QByteArray& line : lines) {
        if (line.trimmed().isEmpty()) continue;
        if (line.trimmed().toInt() != last + 1) return -1;
        ++last;
    }
    return last;
}

QSet<int> ProbeRows(const QString& database, const QString& prefix) {
    QSet<int> rows;
    Connection connection;
    if (!connection.ConnectSqlite(database)) return rows;
    Recordset rs(connection);
    // Compares the leading characters directly, so wildcard characters in the prefix have no
    // special meaning.
    if (!rs.OpenQuery(QStringLiteral("select 课室编号 from 课室信息表 where substr(课室编号, 1, ?) = ?"),
                      {prefix.size(), prefix}))
        return rows;
    for (; !rs.AtEnd(); rs.MoveNext()) rows.insert(rs.ReadText(0).mid(prefix.size()).toInt());
    return rows;
}

// An empty result means the check reported ok; otherwise the text tells what failed.
QString FileIntegrity(const QString& database) {
    Connection connection;
    if (!connection.ConnectSqlite(database)) return connection.LastError();
    Recordset rs(connection);
    if (!rs.OpenQuery(QStringLiteral("PRAGMA integrity_check"))) return rs.LastError();
    return rs.ReadText(0) == u"ok" ? QString() : rs.ReadText(0);
}

// The copies must be in the order of the restores, each restore starting again from a database
// without probe rows. With one copy {1, 3, 4}, operations up to 4 are accounted for. If 6 were
// acknowledged, the live rows must be {6}, since operation 6 deletes row 5; an empty live set
// counts as one lost.
int LostProbeOperations(const QList<QSet<int>>& keptCopies, const QSet<int>& live, int acknowledged) {
    int lost = 0;
    int reached = 0;  // operations that had committed when the restore took its copy
    for (const QSet<int>& kept : keptCopies) {
        int upTo = reached;
        // The last operation's own row is never deleted by an operation before the copy.
        for (int i : kept) upTo = std::max(upTo, i);
        lost += Difference(kept, RowsAfter(reached, upTo));
        reached = upTo;
    }
    lost += Difference(live, RowsAfter(reached, std::max(reached, acknowledged)));
    return lost;
}
