#pragma once

// Students' memberships of teaching classes per semester (学生与班级关系表).

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Connection;

struct JoinResult {
    int added = 0;
    int alreadyThere = 0;
    int failed = 0;  // not written: a class, student or semester gone, or the whole batch rolled back
    // 班号 of the classes with a membership added, and of those with one not written; in list order.
    QStringList joinedClasses;
    QStringList failedClasses;
};

// Joins every student to every class in the semester (students in order, classes in order within each),
// adding only the triples that are missing. One transaction: a failed statement rolls the whole batch
// back, and then nothing counts as added.
JoinResult JoinStudentsToClasses(Connection& connection, const QString& semesterCode,
                                 const QStringList& students, const QStringList& classes);

// The counts as the end of the batch shows them.
QString JoinSummaryText(const JoinResult& result);

// What the batch ends with: the failure when nothing was written and pairs failed, else completion;
// both with the counts.
QString BatchJoinText(const JoinResult& result);

// What one student's join says when classes failed: the classes joined and those not joined, each as
// "班名（班号）" from names (班号 alone without a name); "" when nothing failed.
QString StudentJoinFailureText(const JoinResult& result, const QMap<QString, QString>& names);

// Deletes one membership by its 生班ID; false when no row was deleted.
bool RemoveClassMembership(Connection& connection, int recordId);
