/*
 * Reads, numbers, saves and deletes weekly lessons on the connection the caller passes in. An
 * editor takes a number from GenerateWeeklyLessonNumber or a stored row from ReadWeeklyLesson, and
 * later hands the filled row to SaveWeeklyLesson, which checks it before it touches the database.
 * Reads report a missing row through found, writes through a TeachingResult. Nothing but constant
 * lists is kept between calls.
 */
#include "WeeklyLessons.h"

#include "AppState.h"
#include "Database.h"
#include "Messages.h"
#include "Numbering.h"
#include "PickList.h"

namespace {

// A statement can succeed and still touch no row, as an update does when the lesson was deleted
// meanwhile, so ok alone isn't enough.
bool OneRowWritten(const StatementResult& result) { return result.ok && result.rowsAffected == 1; }

// Drawing a number and testing for used-up numbers both take this width, so they agree on when a
// plan is full.
constexpr int kWeeklyLessonDigits = 2;

const QList<KeyColumn>& WeeklyLessonNumberColumns() {
    static const QList<KeyColumn> columns = {{QStringLiteral("每周课程安排表"), QStringLiteral("周计划号")}};
    return columns;
}

}  // namespace

// These texts fill the editor's combo in this order and are also the values SaveWeeklyLesson
// accepts; changing one would leave lessons stored with the old text without a match.
const QStringList& WeekdayTexts() {
    static const QStringList days = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                     QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                     QStringLiteral("日")};
    return days;
}

const PickSource& ClassroomsByName() {
    // The room code as second sort key gives rooms of the same name a fixed order.
    static const PickSource source{QStringLiteral("课室信息表"), QStringLiteral("课室编号"),
                                   QStringLiteral("课室名称"), QStringLiteral("order by 课室名称, 课室编号")};
    return source;
}

LessonPlanInfo ReadLessonPlanInfo(Connection& connection, const QString& planNumber) {
    LessonPlanInfo info;
    Recordset plan(connection);
    // Left joins keep the plan in the result when its course, teacher or class has no row; inner
    // joins would report such a plan as not found.
    if (!plan.OpenQuery(QStringLiteral("select p.排课号, k.课程名称, t.姓名, b.班名 from 排课计划表 p "
                                       "left join 课程信息表 k on k.课程编号=p.课程 "
                                       "left join 教师信息表 t on t.教师编号=p.授课教师 "
                                       "left join 教学班信息表 b on b.班号=p.授课对象 where p.排课号=?"),
                        {planNumber}) ||
        plan.RecordCount() == 0)
        return info;
    info.found = true;
    info.planNumber = plan.ReadText(0);
    info.courseName = plan.ReadText(1);
    info.teacherName = plan.ReadText(2);
    info.className = plan.ReadText(3);
    return info;
}

QString GenerateWeeklyLessonNumber(Connection& connection, const QString& planNumber) {
    // Without a plan there is no prefix to number under. With plan P202403001 and lesson 01
    // stored, the next number is P20240300102.
    if (planNumber.isEmpty()) return {};
    return NextSequenceCode(connection, WeeklyLessonNumberColumns(), planNumber, kWeeklyLessonDigits);
}

WeeklyLessonRow ReadWeeklyLesson(Connection& connection, const QString& number) {
    WeeklyLessonRow row;
    Recordset lesson(connection);
    // A failed query and an unknown number look the same to the caller: found stays false.
    if (!lesson.OpenQuery(QStringLiteral("select 周计划号, 对应排课号, 周几, 教学时段, 所在教室 from "
                                         "每周课程安排表 where 周计划号=?"),
                          {number}) ||
        lesson.RecordCount() == 0)
        return row;
    row.found = true;
    row.number = lesson.ReadText(0);
    row.planNumber = lesson.ReadText(1);
    row.weekday = lesson.ReadText(2);
    row.timeSlot = lesson.ReadText(3);
    row.classroom = lesson.ReadText(4);
    return row;
}

TeachingResult SaveWeeklyLesson(Connection& connection, app::EditMode editMode, const WeeklyLessonRow& row) {
    // The weekday is checked before the slot, so a row lacking both gets the weekday message. A
    // room isn't required.
    if (!WeekdayTexts().contains(row.weekday)) return {false, QStringLiteral("请选择星期！")};
    if (row.timeSlot.isEmpty()) return {false, QStringLiteral("请选择授课时段！")};
    const TeachingResult failed{false, messages::SaveFailedText};
    if (row.number.isEmpty()) {
        // The editor shows no number when the plan's are used up.
        if (editMode == app::EditMode::New && !row.planNumber.isEmpty() &&
            SequenceUsedUp(connection, WeeklyLessonNumberColumns(), row.planNumber, kWeeklyLessonDigits))
            return {false, NumbersUsedUpText(QStringLiteral("该授课计划的周课编号"))};
        return failed;
    }

    // The plan number is not among the columns set, so a modification can't move a lesson to
    // another plan.
    if (editMode != app::EditMode::New) {
        const StatementResult update = connection.ExecuteStatement(
            QStringLiteral("update 每周课程安排表 set 周几=?, 教学时段=?, 所在教室=? where 周计划号=?"),
            {row.weekday, row.timeSlot, row.classroom, row.number});
        return OneRowWritten(update) ? TeachingResult{true, QStringLiteral("数据保存成功！")} : failed;
    }

    // The plan check and the insert share one transaction. The returns before Commit count on the
    // Transaction object to undo the work when it goes out of scope.
    Transaction transaction(connection);
    if (!transaction.IsActive()) return failed;
    // The plan may have been deleted on another workstation since the editor opened.
    Recordset plan(connection);
    if (!plan.OpenQuery(QStringLiteral("select 排课号 from 排课计划表 where 排课号=?"), {row.planNumber}) ||
        plan.RecordCount() == 0)
        return failed;
    // Ends the read before the insert, so the plan query is no longer open at Commit.
    plan.CloseRecordset();
    const StatementResult insert =
        connection.ExecuteStatement(QStringLiteral("insert into 每周课程安排表 (周计划号, 对应排课号, 周几, "
                                                   "教学时段, 所在教室) values (?, ?, ?, ?, ?)"),
                                    {row.number, row.planNumber, row.weekday, row.timeSlot, row.classroom});
    // Commit is reached when exactly one row went in; a failed Commit counts as a failed save too.
    if (!OneRowWritten(insert) || !transaction.Commit()) return failed;
    return {true, QStringLiteral("数据保存成功！")};
}

TeachingResult DeleteWeeklyLesson(Connection& connection, const QString& number) {
    const StatementResult result =
        connection.ExecuteStatement(QStringLiteral("delete from 每周课程安排表 where 周计划号=?"), {number});
    if (!result.ok || result.rowsAffected == 0) return {false, messages::DeleteFailedText};
    return {true, {}};
}
