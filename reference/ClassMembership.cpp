#include "ClassMembership.h"

#include "Database.h"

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
    const int pairs = static_cast<int>(students.size() * classes.size());
    if (pairs == 0) return result;
    if (semesterCode.isEmpty()) {
        result.failed = pairs;
        return result;
    }
    Transaction transaction(connection);
    Recordset rs(connection);
    bool broken = !transaction.IsActive();
    for (const QString& student : students) {
        for (const QString& classNumber : classes) {
            if (broken) break;
            const StatementResult inserted = connection.ExecuteStatement(
                QString::fromUtf8(kJoinStatement), {semesterCode, classNumber, student, classNumber, student,
                                                    semesterCode, semesterCode, classNumber, student});
            if (!inserted.ok) {
                broken = true;
            } else if (inserted.rowsAffected > 0) {
                ++result.added;
            } else {
                const int exists = TripleExists(rs, semesterCode, classNumber, student);
                if (exists < 0) broken = true;
                if (exists > 0) ++result.alreadyThere;
                if (exists == 0) ++result.failed;
            }
        }
    }
    if (broken || !transaction.Commit()) {
        result.added = 0;
        result.failed = pairs - result.alreadyThere;
    }
    return result;
}

QString JoinSummaryText(const JoinResult& result) {
    return QStringLiteral("新加入 %1 条，已存在 %2 条，失败 %3 条。")
        .arg(result.added)
        .arg(result.alreadyThere)
        .arg(result.failed);
}

bool RemoveClassMembership(Connection& connection, int recordId) {
    const StatementResult result = connection.ExecuteStatement(
        QStringLiteral("delete from 学生与班级关系表 where 生班ID = ?"), {recordId});
    return result.ok && result.rowsAffected > 0;
}
