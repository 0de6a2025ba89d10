#include "AttendanceLists.h"

#include "Database.h"
#include "TextRoutines.h"
#include "WeeklyLessons.h"

namespace {

// Turns the field name shown to the user into a column of the OpenSignInLessons query, whose table
// aliases it relies on. The name itself does not enter the SQL; one that matches no case searches
// the course name.
QString ClassSignInColumn(const QString& field) {
    if (field == QStringLiteral("授课教室")) return QStringLiteral("r.课室名称");
    if (field == QStringLiteral("教学班")) return QStringLiteral("b.班名");
    if (field == QStringLiteral("授课教师")) return QStringLiteral("t.姓名");
    if (field == QStringLiteral("上课时段")) return QStringLiteral("s.时段名");
    return QStringLiteral("k.课程名称");
}

}  // namespace

const QStringList& ClassSignInSearchFields() {
    static const QStringList fields = {QStringLiteral("授课教室"), QStringLiteral("课程名称"),
                                       QStringLiteral("教学班"), QStringLiteral("授课教师"),
                                       QStringLiteral("上课时段")};
    return fields;
}

bool OpenSignInLessons(Recordset& recordset, const OpenLessonFilter& filter) {
    // The plan is joined strictly, so a lesson without a plan is left out, while the left joins
    // keep a lesson whose room, class or teacher entry is missing. The null tests are needed
    // because null <> 'x' is not true in SQL and would drop plans that were never marked.
    QString sql = QStringLiteral(
        "select w.周计划号, p.排课号, b.班名 as 教学班, t.姓名 as 授课人, k.课程名称, y.类型名 as 授课类型, "
        "p.总课时数, p.剩余时数, w.周几, s.时段名 as 上课时段, r.课室名称 from 每周课程安排表 w "
        "join 排课计划表 p on p.排课号=w.对应排课号 "
        "left join 课室信息表 r on r.课室编号=w.所在教室 "
        "left join 时间段信息表 s on s.时段号=w.教学时段 "
        "left join 教学班信息表 b on b.班号=p.授课对象 "
        "left join 课程信息表 k on k.课程编号=p.课程 "
        "left join 授课类型选项表 y on y.类型号=p.授课类型 "
        "left join 教师信息表 t on t.教师编号=p.授课教师 "
        "where p.剩余时数>0 and (p.复核情况 is null or p.复核情况<>?) and (p.状态 is null or p.状态<>?) "
        "and p.所属学期=?");
    QVariantList values = {kReviewed, kPlanStateCompleted, filter.semesterCode};
    // Tab 1 takes entry 0 of WeekdayTexts() and tab 7 entry 6; tab 0 adds no condition and so
    // lists every day.
    if (filter.weekdayTab >= 1 && filter.weekdayTab <= 7) {
        sql += QStringLiteral(" and w.周几=?");
        values.append(WeekdayTexts()[filter.weekdayTab - 1]);
    }
    if (filter.keywordOn) {
        sql += QStringLiteral(" and ") + ClassSignInColumn(filter.field) + QStringLiteral(" like ?") +
               SqlDialect::LikeEscape();
        // Appended after the weekday because its question mark also comes later in the text.
        values.append(LikeContains(filter.keyword));
    }
    sql += QStringLiteral(" order by w.周计划号");
    return recordset.OpenQuery(sql, values);
}

bool OpenPlanStudents(Recordset& recordset, const QString& planNumber) {
    return recordset.OpenQuery(
        QStringLiteral(
            "select m.学生号 as 学生编号, st.姓名 as 学生姓名, "
            "coalesce((select sum(c.消费课时) from 消费记录表 c where c.消费人=m.学生号 and "
            "c.消费课程=p.排课号), 0) as 已上课时, "
            "p.总课时数-coalesce((select sum(c.消费课时) from 消费记录表 c where c.消费人=m.学生号 and "
            "c.消费课程=p.排课号), 0) as 未上课时 "
            "from 排课计划表 p join (select distinct 学生号, 教学班 from 学生与班级关系表) m "
            "on m.教学班=p.授课对象 "
            "left join 学生信息表 st on st.学生编号=m.学生号 where p.排课号=? order by m.学生号"),
        {planNumber});
}

QString PlanSemester(Connection& connection, const QString& planNumber) {
    Recordset plan(connection);
    if (!plan.OpenQuery(QStringLiteral("select 所属学期 from 排课计划表 where 排课号=?"), {planNumber}))
        return {};
    return plan.ReadText(0);
}

bool OpenReviewTeachers(Recordset& recordset, const QString& keyword) {
    QString sql =
        QStringLiteral("select 教师编号, 姓名 from 教师信息表 where (删除状态 is null or 删除状态<>?)");
    QVariantList values = {QStringLiteral("已删除")};
    // An empty keyword adds no condition, so all teachers not marked as deleted are listed.
    if (!keyword.isEmpty()) {
        sql += QStringLiteral(" and 姓名 like ?") + SqlDialect::LikeEscape();
        values.append(LikeContains(keyword));
    }
    return recordset.OpenQuery(sql + QStringLiteral(" order by 教师编号"), values);
}

// Both variants of the review condition hold exactly one question mark, so the same four values
// fit either. Unlike the hours in OpenPlanStudents, the sum of finished hours has no coalesce and
// is null for a plan without records by its teacher.
bool OpenReviewPlans(Recordset& recordset, const QString& teacherNumber, const QString& semesterCode,
                     bool reviewed) {
    return recordset.OpenQuery(
        QStringLiteral(
            "select p.排课ID, p.排课号, b.班名 as 教学班, k.课程名称, y.类型名 as 授课类型, p.总课时数, "
            "p.剩余时数, (select sum(j.教学时数) from 教师教学记录表 j where j.授课教师=p.授课教师 and "
            "j.教学课程=p.排课号) as 完成时数, p.课时酬金, p.课时学费, p.状态 from 排课计划表 p "
            "left join 教学班信息表 b on b.班号=p.授课对象 "
            "left join 课程信息表 k on k.课程编号=p.课程 "
            "left join 授课类型选项表 y on y.类型号=p.授课类型 "
            "where p.所属学期=? and p.授课教师=? and p.状态=? and ") +
            (reviewed ? QStringLiteral("p.复核情况=?")
                      : QStringLiteral("(p.复核情况 is null or p.复核情况<>?)")) +
            QStringLiteral(" order by p.排课号"),
        {semesterCode, teacherNumber, kPlanStateCompleted, kReviewed});
}

// Starts from the charges and not from the class members: someone who left the class is still
// listed, and a member without charges is not.
bool OpenPlanStudentHours(Recordset& recordset, const QString& planNumber) {
    return recordset.OpenQuery(
        QStringLiteral(
            "select c.消费人 as 学生号, s.姓名 as 学生名, sum(c.消费课时) as 消费课时 from 消费记录表 c "
            "left join 学生信息表 s on s.学生编号=c.消费人 where c.消费课程=? group by c.消费人, s.姓名 "
            "order by c.消费人"),
        {planNumber});
}

// Taking the mark back writes 待复核 and not null; the queries above treat both as not reviewed.
TeachingResult MarkPlanReview(Connection& connection, const QString& planNumber, bool reviewed) {
    const StatementResult result =
        connection.ExecuteStatement(QStringLiteral("update 排课计划表 set 复核情况=? where 排课号=?"),
                                    {reviewed ? kReviewed : kToReview, planNumber});
    // An update that touches no row, as with an unknown plan number, is reported as a failure too.
    if (!result.ok || result.rowsAffected == 0)
        return {false, reviewed ? QStringLiteral("标注失败！") : QStringLiteral("取消复核失败！")};
    return {true, reviewed ? QStringLiteral("标注成功！") : QStringLiteral("取消复核成功！")};
}
