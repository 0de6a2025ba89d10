#pragma once

// Writers beside a restore: separate processes that commit small operations in a loop on one embedded
// database and report each operation once its commit returned, and the check that every reported
// operation survived in the live database or in one of the kept copies.
//
// Operation i of a writer inserts the 课室信息表 row <prefix><i> and, when i is a multiple of 3, deletes
// the row of operation i - 1, in one transaction. A failed operation is tried again with the same i.
// Between operations a writer pauses for a millisecond.

#include <QList>
#include <QProcess>
#include <QSet>
#include <QString>
#include <memory>

// "program --probe-writer <database> <prefix> <stop file>": the writer's command line.
bool IsProbeWriterCall(int argc, char** argv);
int RunProbeWriter(int argc, char** argv);

class ProbeWriter {
  public:
    // Starts program (one that answers IsProbeWriterCall) as a writer; waits for its first commit.
    bool Start(const QString& program, const QString& database, const QString& prefix);
    // Asks it to stop, waits, and returns the number of operations it reported as committed (-1 when it
    // did not end well or reported out of order).
    int Stop();
    QString Prefix() const { return prefix_; }

  private:
    std::unique_ptr<QProcess> process_;
    QString prefix_;
    QString stopFile_;
};

// The numbers i of the writer's rows in a database file.
QSet<int> ProbeRows(const QString& database, const QString& prefix);
// "" when PRAGMA integrity_check passes on the file, else its verdict.
QString FileIntegrity(const QString& database);

// The operations lost by a writer that reported `acknowledged` operations, given its rows in the kept
// copies of successive restores (oldest first) and in the live database at the end. Every restore is of
// a backup that holds none of its rows.
int LostProbeOperations(const QList<QSet<int>>& keptCopies, const QSet<int>& live, int acknowledged);
