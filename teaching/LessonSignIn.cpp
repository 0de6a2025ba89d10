/*
 * Turns what is typed at sign-in into checked values and writes a teacher's lesson record with its
 * effect on the plan. Typed keys pass through a fixed column list to a query that must find
 * exactly one person, who must not be soft-deleted. RegisterTeacherLesson joins the steps: it
 * reads the weekly lesson, checks the input, then opens a transaction for the duplicate test, the
 * number, the insert and the plan's hours and state. Helpers report a refusal as text, and an
 * empty text means the value may be used.
 */
#include "LessonSignIn.h"

#include <cmath>

#include "Clock.h"
#include "Database.h"
#include "LedgerInput.h"
#include "Numbering.h"
#include "PlanHours.h"
#include "TextRoutines.h"

namespace {

const QString kDeletedState = QStringLiteral("已删除");

// The column named by the key box, from a fixed list; anything else is the number column.
QString ChosenColumn(const QStringList& columns, const QString& chosen) {
    // MatchKey puts this name into the SQL text, since a column name cannot be a bound parameter,
    // so text from outside the list must not pass. The list must have at least one entry.
    return columns.contains(chosen) ? chosen : columns.first();
}

struct Matches {
    bool ok = false;
    int count = 0;
    QString number;
    bool deleted = false;
};

// Counts the rows that carry the key and keeps the number and deletion mark read from the result.
// The number identifies a person only when count is 1, so callers test ok and count first. The key
// itself is bound as a parameter.
Matches MatchKey(Connection& connection, const QString& table, const QString& numberColumn,
                 const QString& column, const QString& key) {
    Matches matches;
    Recordset rows(connection);
    if (!rows.OpenQuery(
            QStringLiteral("select %1, 删除状态 from %2 where %3=?").arg(numberColumn, table, column), {key}))
        return matches;
    matches.ok = true;
    matches.count = rows.RecordCount();
    matches.number = rows.ReadText(0);
    matches.deleted = rows.ReadText(1) == kDeletedState;
    return matches;
}

FoundPerson FindPerson(Connection& connection, const QStringList& columns, const QString& table,
                       const QString& chosenColumn, const QString& key, const QString& notFound) {
    const QString column = ChosenColumn(columns, chosenColumn);
    const Matches matches = MatchKey(connection, table, columns.first(), column, key.trimmed());
    // A failed query and a key without a match give the same text, so the caller cannot tell them
    // apart.
    if (!matches.ok || matches.count == 0) return {{}, notFound};
    // With an 身份证号 held by 2 people, the message names that column, the count 2 and the number
    // column as the one to use instead.
    if (matches.count > 1)
        return {{}, signintexts::SharedKey.arg(column).arg(matches.count).arg(columns.first())};
    return {matches.number, {}};
}

// The one person the key finds, refused when he is soft-deleted.
FoundPerson FindLivePerson(Connection& connection, const QStringList& columns, const QString& table,
                           const QString& chosenColumn, const QString& key, const QString& notFound,
                           const QString& deleted) {
    const FoundPerson found = FindPerson(connection, columns, table, chosenColumn, key, notFound);
    if (!found.refusal.isEmpty()) return found;
    // FindPerson returns only the number, so the deletion mark is read by a second query on the
    // number column. A row that has become unreadable by then counts as not found.
    const Matches again = MatchKey(connection, table, columns.first(), columns.first(), found.number);
    if (!again.ok || again.deleted) return {{}, again.ok ? deleted : notFound};
    return found;
}

const QList<KeyColumn>& LessonRecordNumberColumns() {
    static const QList<KeyColumn> columns = {
        {QStringLiteral("教师教学记录表"), QStringLiteral("教学记录号")}};
    return columns;
}

constexpr int kLessonRecordDigits = 4;

}  // namespace

SignInLesson ReadSignInLesson(Connection& connection, const QString& weeklyLessonNumber) {
    SignInLesson lesson;
    if (weeklyLessonNumber.isEmpty()) return lesson;
    Recordset row(connection);
    // The inner join on 排课计划表 makes a weekly lesson without its plan count as not found. The left
    // joins keep the lesson when its class, course, teacher or slot row is gone. s.时段号 is selected
    // as well as w.教学时段 because it is null exactly when the slot row is missing, while the lesson
    // still holds the old code.
    if (!row.OpenQuery(QStringLiteral("select w.周计划号, p.排课号, p.所属学期, k.课程名称, b.班名, t.姓名, "
                                      "w.教学时段, s.时段名, p.课时学费, s.时段号 from 每周课程安排表 w "
                                      "join 排课计划表 p on p.排课号=w.对应排课号 "
                                      "left join 教学班信息表 b on b.班号=p.授课对象 "
                                      "left join 课程信息表 k on k.课程编号=p.课程 "
                                      "left join 教师信息表 t on t.教师编号=p.授课教师 "
                                      "left join 时间段信息表 s on s.时段号=w.教学时段 where w.周计划号=?"),
                       {weeklyLessonNumber}) ||
        row.RecordCount() == 0)
        return lesson;
    lesson.found = true;
    lesson.lessonNumber = row.ReadText(0);
    lesson.planNumber = row.ReadText(1);
    lesson.semesterCode = row.ReadText(2);
    lesson.courseName = row.ReadText(3);
    lesson.className = row.ReadText(4);
    lesson.teacherName = row.ReadText(5);
    lesson.slotCode = row.ReadText(6);
    lesson.slotName = row.ReadText(7);
    // A null fee leaves the QVariant unset, which keeps "no fee" distinct from a fee of 0.
    if (!row.IsNull(8)) lesson.fee = row.ReadReal(8);
    lesson.slotFound = !row.IsNull(9);
    return lesson;
}

QString PlannedSlotRefusal(const SignInLesson& lesson) {
    return lesson.slotFound ? QString() : signintexts::PlannedSlotGone.arg(lesson.slotCode);
}

LessonHours ParseLessonHours(const QString& text) {
    qint64 whole = 0;
    // Only text read as a whole number can be accepted. "0" is refused as not positive, "1000"
    // passes and "1001" is too many; the limit is tested on the qint64, before the narrowing to
    // int.
    if (ReadWholeNumber(text, &whole)) {
        if (whole <= 0) return {0, signintexts::HoursNotPositive};
        if (whole > kMaxLessonHours) return {0, signintexts::HoursTooMany};
        return {int(whole), {}};
    }
    // Any other number above 0 ("1.5", "1e2") is not written as a whole number.
    bool ok = false;
    const double value = HalfWidthNumberText(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) return {0, signintexts::HoursNotPositive};
    return {0, signintexts::HoursNotWhole};
}

const QStringList& StudentKeyColumns() {
    static const QStringList columns = {QStringLiteral("学生编号"), QStringLiteral("自定编号"),
                                        QStringLiteral("身份证号")};
    return columns;
}

const QStringList& TeacherKeyColumns() {
    static const QStringList columns = {QStringLiteral("教师编号"), QStringLiteral("自定编号"),
                                        QStringLiteral("身份证号")};
    return columns;
}

FoundPerson FindStudentByKey(Connection& connection, const QString& column, const QString& key) {
    return FindLivePerson(connection, StudentKeyColumns(), QStringLiteral("学生信息表"), column, key,
                          signintexts::StudentNotFound, signintexts::StudentDeleted);
}

FoundPerson FindTeacherByKey(Connection& connection, const QString& column, const QString& key) {
    return FindLivePerson(connection, TeacherKeyColumns(), QStringLiteral("教师信息表"), column, key,
                          signintexts::TeacherNotFound, signintexts::TeacherDeleted);
}

QString GenerateLessonRecordNumber(Connection& connection) {
    // The prefix and digit count must match those given to SequenceUsedUp in
    // RegisterTeacherLesson, which asks about the same sequence when this returns an empty text.
    return NextSequenceCode(connection, LessonRecordNumberColumns(), DayPrefix(QStringLiteral("J")),
                            kLessonRecordDigits);
}

QString TeacherRecordTestSql(const SqlDialect& dialect) {
    // Held to the commit on the server, so a second workstation's same test waits for this record.
    return QStringLiteral(
               "select 教学记录号 from %1 where 教学课程=? and 教学时段=? and 授课教师=? and 授课日期>=? and "
               "授课日期<?")
        .arg(dialect.LockedForTest(QStringLiteral("教师教学记录表")));
}

RegistrationResult RegisterTeacherLesson(Connection& connection, const TeacherRegistration& input) {
    // A refusal fills only the message and leaves the outcome label as it is; the failed results
    // further down set both.
    const auto refuse = [](const QString& text) { return RegistrationResult{false, text, {}, {}}; };
    const SignInLesson lesson = ReadSignInLesson(connection, input.weeklyLessonNumber);
    if (!lesson.found) return refuse(signintexts::LessonGone);
    if (const QString slotGone = PlannedSlotRefusal(lesson); !slotGone.isEmpty()) return refuse(slotGone);
    if (input.key.trimmed().isEmpty()) return refuse(signintexts::TeacherKeyMissing);
    const FoundPerson teacher = FindTeacherByKey(connection, input.keyColumn, input.key);
    if (!teacher.refusal.isEmpty()) return refuse(teacher.refusal);
    const LessonHours hours = ParseLessonHours(input.hoursText);
    if (!hours.refusal.isEmpty()) return refuse(hours.refusal);
    if (input.slotCode.isEmpty() || !input.date.isValid()) return refuse(signintexts::TeacherSlotMissing);

    const RegistrationResult failed{
        false, signintexts::ChargeSaveFailed, signintexts::RegistrationFailed, {}};
    // The input checks run before the transaction opens, so bad input takes no locks. From here
    // on, a return without Commit drops whatever was written.
    Transaction transaction(connection);
    if (!transaction.IsActive()) return failed;
    // The test and the record in one transaction: a second workstation's record of the same lesson is
    // either seen here or waits for this one.
    Recordset same(connection);
    // 授课日期 is stored with a time of day, so the day is tested as a half-open range: a lesson on
    // the 5th matches from the 5th 00:00 up to, but not including, the 6th 00:00. An equality test
    // on the date would miss records made later that day.
    if (!same.OpenQuery(TeacherRecordTestSql(connection.Dialect()),
                        {lesson.planNumber, input.slotCode, teacher.number,
                         QDateTime(input.date, QTime(0, 0)), QDateTime(input.date.addDays(1), QTime(0, 0))}))
        return failed;
    if (same.RecordCount() > 0) return refuse(signintexts::TeacherSignedIn);
    same.CloseRecordset();

    const QString number = GenerateLessonRecordNumber(connection);
    if (number.isEmpty()) {
        // An empty number has two causes. Only a sequence at its end gets its own message;
        // otherwise the registration is reported as failed.
        if (SequenceUsedUp(connection, LessonRecordNumberColumns(), DayPrefix(QStringLiteral("J")),
                           kLessonRecordDigits))
            return refuse(signintexts::RecordNumbersUsedUp);
        return failed;
    }
    const QDateTime moment(input.date, CurrentMoment().time().addMSecs(-CurrentMoment().time().msec()));
    const StatementResult insert = connection.ExecuteStatement(
        QStringLiteral(
            "insert into 教师教学记录表 (教学记录号, 授课教师, 教学课程, 教学时数, 授课日期, 授课学期, "
            "教学时段, 备注, 经手人) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {number, teacher.number, lesson.planNumber, hours.hours, moment, lesson.semesterCode, input.slotCode,
         input.remarks, input.userName});
    if (!insert.ok || insert.rowsAffected != 1) return failed;
    const RegistrationResult hoursFailed{
        false, signintexts::ChargeSaveFailed, signintexts::RegistrationHoursFailed, {}};
    // Must follow the insert, because the hours are summed from the stored records, this one
    // included. Anything but Done stops here, PlanGone too: the plan was read before the
    // transaction, and if it has been deleted since, the new record must not be kept.
    if (RecomputeRemainingHours(connection, lesson.planNumber) != HoursOutcome::Done) return hoursFailed;
    const HoursOutcome state = UpdatePlanStatusFromHours(connection, lesson.planNumber);
    // NoStateFits is accepted because the hours are written and 状态 merely stays as it was; the
    // record is still valid.
    if (state != HoursOutcome::Done && state != HoursOutcome::NoStateFits) return hoursFailed;
    if (!transaction.Commit()) return failed;
    return {true, {}, signintexts::RegistrationDone, number};
}
