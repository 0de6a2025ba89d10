/*
 * Adds and deletes rows that tie a student to a class in a semester, and words the outcome for the
 * user. JoinStudentsToClasses runs one conditional insert per student and class inside a single
 * transaction, and asks TripleExists why an insert wrote nothing. It counts per class first and
 * folds the counts into a JoinResult at the end, because a rollback has to correct them. The text
 * functions work from that result alone.
 */
#include "ClassMembership.h"

#include "Database.h"
#include "Messages.h"

namespace {

// Adds the triple only when it is missing and its class, student and semester still exist.
const char* const kJoinStatement =
    "insert into 学生与班级关系表 (所属学期, 教学班, 学生号) select ?, ?, ? "
    "where exists (select 1 from 教学班信息表 where 班号 = ?) "
    "and exists (select 1 from 学生信息表 where 学生编号 = ?) "
    "and exists (select 1 from 学期信息表 where 学期编号 = ?) "
    "and not exists (select 1 from 学生与班级关系表 where 所属学期 = ? and 教学班 = ? and 学生号 = ?)";

// 1 when the triple is there, 0 when not, -1 when the query failed.
int TripleExists(Recordset& rs, const QString& semester, const QString& classNumber, const QString& student) {
    if (!rs.OpenQuery(
            QStringLiteral(
                "select 生班ID from 学生与班级关系表 where 所属学期 = ? and 教学班 = ? and 学生号 = ?"),
            {semester, classNumber, student})) {
        return -1;
    }
    const int found = rs.RecordCount() > 0 ? 1 : 0;
    rs.CloseRecordset();
    return found;
}

}  // namespace

JoinResult JoinStudentsToClasses(Connection& connection, const QString& semesterCode,
                                 const QStringList& students, const QStringList& classes) {
    JoinResult result;
    // With no students or no classes the zero result goes back before a transaction is started.
    const int pairs = static_cast<int>(students.size() * classes.size());
    if (pairs == 0) return result;
    // Per class: memberships added, found already there, not written.
    QList<int> added(classes.size()), there(classes.size()), failed(classes.size());
    // A missing semester marks the batch as broken from the start: no insert runs and every pair
    // is reported as failed.
    bool broken = semesterCode.isEmpty();
    Transaction transaction(connection);
    Recordset rs(connection);
    broken = broken || !transaction.IsActive();
    for (const QString& student : students) {
        for (qsizetype c = 0; c < classes.size() && !broken; ++c) {
            const QString& classNumber = classes[c];
            // The nine values follow the placeholders of kJoinStatement in order: the new row,
            // then class, student and semester for the checks that they exist, then the triple for
            // the duplicate check. A change to the SQL has to be matched here.
            const StatementResult inserted = connection.ExecuteStatement(
                QString::fromUtf8(kJoinStatement), {semesterCode, classNumber, student, classNumber, student,
                                                    semesterCode, semesterCode, classNumber, student});
            if (!inserted.ok) {
                broken = true;
            } else if (inserted.rowsAffected > 0) {
                ++added[c];
            } else {
                // No row written and no error has two possible reasons: the triple is already
                // there, or its class, student or semester is gone. Only a second query tells them
                // apart.
                const int exists = TripleExists(rs, semesterCode, classNumber, student);
                if (exists < 0) broken = true;
                if (exists > 0) ++there[c];
                if (exists == 0) ++failed[c];
            }
        }
    }
    // A broken batch never reaches Commit().
    if (broken || !transaction.Commit()) {
        // Rolled back: every pair that was not there already failed.
        for (qsizetype c = 0; c < classes.size(); ++c) {
            added[c] = 0;
            // With 5 students, of whom 1 was found there and 2 were added before the break, the
            // class ends with 0 added, 1 there and 4 failed.
            failed[c] = static_cast<int>(students.size()) - there[c];
        }
    }
    for (qsizetype c = 0; c < classes.size(); ++c) {
        result.added += added[c];
        result.alreadyThere += there[c];
        result.failed += failed[c];
        // A class can stand in both lists, when some students were added and others were not;
        // contains() keeps a repeated class number from being listed twice.
        if (added[c] > 0 && !result.joinedClasses.contains(classes[c]))
            result.joinedClasses.append(classes[c]);
        if (failed[c] > 0 && !result.failedClasses.contains(classes[c]))
            result.failedClasses.append(classes[c]);
    }
    return result;
}

QString JoinSummaryText(const JoinResult& result) {
    return QStringLiteral("新加入 %1 条，已存在 %2 条，失败 %3 条。")
        .arg(result.added)
        .arg(result.alreadyThere)
        .arg(result.failed);
}

QString BatchJoinText(const JoinResult& result) {
    // Pairs that were all there already count as completion, not as failure.
    const bool failed = result.added == 0 && result.failed > 0;
    return (failed ? QStringLiteral("批量加入教学班失败！\n")
                   : QStringLiteral("批量加入教学班处理完成！\n")) +
           JoinSummaryText(result);
}

QString StudentJoinFailureText(const JoinResult& result, const QMap<QString, QString>& names) {
    if (result.failedClasses.isEmpty()) return {};
    auto labels = [&names](const QStringList& classes) {
        QStringList texts;
        for (const QString& number : classes) {
            const QString name = names.value(number);
            texts.append(name.isEmpty() ? number : QStringLiteral("%1（%2）").arg(name, number));
        }
        return texts.join(QStringLiteral("、"));
    };
    const QString notJoined = QStringLiteral("未能加入：") + labels(result.failedClasses);
    if (result.joinedClasses.isEmpty()) return messages::SaveFailedText + QStringLiteral("\n") + notJoined;
    return QStringLiteral("部分教学班未能加入！\n已加入：") + labels(result.joinedClasses) +
           QStringLiteral("\n") + notJoined;
}

bool RemoveClassMembership(Connection& connection, int recordId) {
    const StatementResult result = connection.ExecuteStatement(
        QStringLiteral("delete from 学生与班级关系表 where 生班ID = ?"), {recordId});
    // A statement that runs but matches no row also returns false, for instance when the
    // membership was deleted before.
    return result.ok && result.rowsAffected > 0;
}
