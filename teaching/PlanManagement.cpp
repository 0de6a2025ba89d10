/*
 * Builds the queries behind the plan window and runs its completion mark. The plan list and the
 * lesson-hour sheet share one set of joins and one subquery for the completed hours, so both work
 * these out the same way. Optional conditions are appended to the SQL together with their bound
 * values, so the order of the appends must match the order of the question marks. The open
 * functions leave the rows in the caller's recordset and return whether the query opened.
 */
#include "PlanManagement.h"

#include "Database.h"
#include "ReportPrinting.h"
#include "TextRoutines.h"

namespace {

// What the plan list and the lesson-hour sheet share: the plan with its names and its 完成时数.
const QString kPlanFrom = QStringLiteral(
    "from 排课计划表 p "
    "left join 学期信息表 x on x.学期编号=p.所属学期 "
    "left join 教学班信息表 b on b.班号=p.授课对象 "
    "left join 课程信息表 k on k.课程编号=p.课程 "
    "left join 课室信息表 r on r.课室编号=p.课室 "
    "left join 授课类型选项表 y on y.类型号=p.授课类型 "
    "left join 教师信息表 t on t.教师编号=p.授课教师 ");
// Needs the alias p of kPlanFrom. A plan without teaching records gets null here, not 0, as the
// sum has no coalesce.
const QString kDoneHours =
    QStringLiteral("(select sum(j.教学时数) from 教师教学记录表 j where j.教学课程=p.排课号) as 完成时数");

// Turns the field text into one of three fixed column names, so the caller's text itself does not
// enter the SQL.
QString SearchColumn(const QString& field) {
    if (field == QStringLiteral("授课教室")) return QStringLiteral("r.课室名称");
    if (field == QStringLiteral("授课类型")) return QStringLiteral("y.类型名");
    return QStringLiteral("k.课程名称");
}

}  // namespace

bool OpenPlanOwnerList(Recordset& recordset, PlanOwnerKind kind, const QString& keyword) {
    QString sql;
    QVariantList values;
    if (kind == PlanOwnerKind::Teacher) {
        // Comparing a null state gives null and would drop the teacher, hence the second test. The
        // brackets keep the or apart from the name condition appended below.
        sql = QStringLiteral("select 教师编号, 姓名 from 教师信息表 where (删除状态<>? or 删除状态 is null)");
        values.append(QStringLiteral("已删除"));
        if (!keyword.isEmpty()) {
            sql += QStringLiteral(" and 姓名 like ?") + SqlDialect::LikeEscape();
            values.append(LikeContains(keyword));
        }
        sql += QStringLiteral(" order by 教师编号");
    } else {
        sql = QStringLiteral("select 班号, 班名 from 教学班信息表 where 班ID>0");
        if (!keyword.isEmpty()) {
            sql += QStringLiteral(" and 班名 like ?") + SqlDialect::LikeEscape();
            values.append(LikeContains(keyword));
        }
        sql += QStringLiteral(" order by 班号");
    }
    return recordset.OpenQuery(sql, values);
}

const QStringList& PlanSearchFields() {
    static const QStringList fields = {QStringLiteral("授课教室"), QStringLiteral("课程名称"),
                                       QStringLiteral("授课类型")};
    return fields;
}

bool OpenPlanList(Recordset& recordset, const PlanListFilter& filter) {
    QString sql = QStringLiteral(
                      "select p.排课ID, p.排课号, b.班名 as 教学班, t.姓名 as 授课人, k.课程名称, y.类型名 "
                      "as 授课类型, "
                      "r.课室名称 as 授课教室, p.开始日期, p.结束日期, p.总课时数, p.剩余时数, ") +
                  kDoneHours + QStringLiteral(", p.课时酬金, p.课时学费, p.状态 ") + kPlanFrom +
                  QStringLiteral("where p.所属学期=? and ") +
                  (filter.kind == PlanOwnerKind::TeachingClass ? QStringLiteral("p.授课对象=?")
                                                               : QStringLiteral("p.授课教师=?"));
    // Semester and owner come first because their question marks do; state and keyword follow in
    // the order their conditions are added.
    QVariantList values = {filter.semesterCode, filter.ownerKey};
    if (!filter.state.isEmpty()) {
        sql += QStringLiteral(" and p.状态=?");
        values.append(filter.state);
    }
    // The switch decides, not the text: an empty keyword with keywordOn set still adds the
    // condition.
    if (filter.keywordOn) {
        sql += QStringLiteral(" and ") + SearchColumn(filter.field) + QStringLiteral(" like ?") +
               SqlDialect::LikeEscape();
        values.append(LikeContains(filter.keyword));
    }
    sql += QStringLiteral(" order by p.排课号");
    return recordset.OpenQuery(sql, values);
}

bool OpenPlanWeeklyLessons(Recordset& recordset, const QString& planNumber) {
    return recordset.OpenQuery(
        QStringLiteral("select w.周计划号, w.周几, s.时段名, r.课室名称 from 每周课程安排表 w "
                       "left join 课室信息表 r on r.课室编号=w.所在教室 "
                       "left join 时间段信息表 s on s.时段号=w.教学时段 "
                       "where w.对应排课号=? order by w.周计划号"),
        {planNumber});
}

// Sets the state without looking at the hours. A later UpdatePlanStatusFromHours writes over the
// mark: with 4 of 10 hours remaining the plan goes back to running.
TeachingResult MarkPlanCompleted(Connection& connection, const QString& planNumber) {
    const StatementResult result = connection.ExecuteStatement(
        QStringLiteral("update 排课计划表 set 状态=? where 排课号=?"), {kPlanStateCompleted, planNumber});
    if (!result.ok || result.rowsAffected == 0) return {false, QStringLiteral("标注失败！")};
    return {true, QStringLiteral("标注成功！")};
}

bool PrepareLessonHourSlip(Report& report, const QString& planNumber, const QString& organisationName,
                           Connection* connection) {
    const QString sql =
        QStringLiteral(
            "select p.排课ID, p.排课号, b.班名 as 教学班, t.姓名 as 授课人, t.身份证号, k.课程名称, "
            "y.类型名 as 授课类型, p.开始日期, p.结束日期, p.总课时数, p.剩余时数, ") +
        kDoneHours + QStringLiteral(", p.课时酬金, p.课时学费, p.状态 ") + kPlanFrom +
        QStringLiteral("where p.排课号=?");
    return PrepareLessonHourSheet(report, sql, {planNumber}, organisationName, connection);
}
