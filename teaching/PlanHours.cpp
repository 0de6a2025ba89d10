/*
 * Keeps a plan's remaining hours and state in line with its teaching records, and deletes plans.
 * The remaining hours are summed afresh from the records, and the state is then derived from the
 * stored hours, so the recompute has to come first. The functions taking a connection work inside
 * a transaction the caller has opened on it; the overloads without one use the main connection and
 * answer Failed when there is none.
 */
#include "PlanHours.h"

#include <cmath>

#include "AppState.h"
#include "BusyScope.h"
#include "Database.h"
#include "Messages.h"

namespace {

Connection* MainConnection() { return app::state().MainConnection; }

}  // namespace

QString PlanStateForHours(double total, double remaining) {
    // Equality is tested first, so a plan with total 0 and remaining 0 is waiting, not completed.
    // After that the later test wins: 20 and 5 give running, 20 and 0 pass both tests and end as
    // completed, as do 20 and -2. With 20 and 25 neither applies and the text stays empty.
    if (std::fabs(remaining - total) <= kPlanHoursTolerance) return kPlanStateWaiting;
    QString state;
    if (total - remaining > kPlanHoursTolerance) state = kPlanStateRunning;
    if (remaining <= kPlanHoursTolerance) state = kPlanStateCompleted;
    return state;
}

HoursOutcome RecomputeRemainingHours(Connection& connection, const QString& planNumber) {
    const BusyScope busy;
    // Nothing is subtracted from the old value, so running it twice gives the same result. A total
    // of 20 with records of 1.5 and 2 gives 16.5; without records the sum is null, and coalesce
    // makes it 0, leaving the full total.
    const StatementResult result = connection.ExecuteStatement(
        QStringLiteral("update 排课计划表 set 剩余时数=round(总课时数-coalesce((select sum(教学时数) from "
                       "教师教学记录表 where 教学课程=排课计划表.排课号),0),2) where 排课号=?"),
        {planNumber});
    if (!result.ok) return HoursOutcome::Failed;
    return result.rowsAffected > 0 ? HoursOutcome::Done : HoursOutcome::PlanGone;
}

HoursOutcome RecomputeRemainingHours(const QString& planNumber) {
    Connection* connection = MainConnection();
    return connection ? RecomputeRemainingHours(*connection, planNumber) : HoursOutcome::Failed;
}

HoursOutcome UpdatePlanStatusFromHours(Connection& connection, const QString& planNumber) {
    Recordset hours(connection);
    if (!hours.OpenQuery(QStringLiteral("select 总课时数, 剩余时数 from 排课计划表 where 排课号=?"),
                         {planNumber}))
        return HoursOutcome::Failed;
    const bool found = hours.RecordCount() > 0;
    const double total = hours.ReadReal(0);
    const double remaining = hours.ReadReal(1);
    hours.CloseRecordset();
    if (!found) return HoursOutcome::PlanGone;

    const QString state = PlanStateForHours(total, remaining);
    // An empty state must not reach the update, which would blank 状态.
    if (state.isEmpty()) return HoursOutcome::NoStateFits;
    const StatementResult result = connection.ExecuteStatement(
        QStringLiteral("update 排课计划表 set 状态=? where 排课号=?"), {state, planNumber});
    if (!result.ok) return HoursOutcome::Failed;
    return result.rowsAffected > 0 ? HoursOutcome::Done : HoursOutcome::PlanGone;
}

HoursOutcome UpdatePlanStatusFromHours(const QString& planNumber) {
    Connection* connection = MainConnection();
    return connection ? UpdatePlanStatusFromHours(*connection, planNumber) : HoursOutcome::Failed;
}

bool RefreshPlanHoursAndState(Connection& connection, const QString& planNumber) {
    const HoursOutcome hours = RecomputeRemainingHours(connection, planNumber);
    if (hours == HoursOutcome::Failed) return false;
    // Records can outlive their plan, so a caller deleting such a record may go on.
    if (hours == HoursOutcome::PlanGone) return true;
    return UpdatePlanStatusFromHours(connection, planNumber) != HoursOutcome::Failed;
}

QString PlanDeleteQuestion(Connection& connection, const QString& planNumber) {
    QString question = QStringLiteral("确定要删除当前选择的授课计划？？");
    Recordset counts(connection);
    // Both counts are scalar subqueries, so one row comes back even when they are 0. If the query
    // fails, the plain question is still asked.
    if (!counts.OpenQuery(QStringLiteral("select (select count(*) from 教师教学记录表 where 教学课程=?), "
                                         "(select count(*) from 消费记录表 where 消费课程=?)"),
                          {planNumber, planNumber}))
        return question;
    const int records = counts.ReadInteger(0);
    const int charges = counts.ReadInteger(1);
    // They keep the plan's number but lose its pay and semester in the financial views.
    if (records > 0 || charges > 0)
        question += QStringLiteral(
                        "\n该授课计划已有%1条教师教学记录和%2条学生上课消费记录，删除授课计划后"
                        "这些记录仍会保留，但不再显示课时酬金和学期。")
                        .arg(records)
                        .arg(charges);
    return question;
}

TeachingResult DeleteTeachingPlan(Connection& connection, const QString& planNumber) {
    const TeachingResult failed{false, messages::DeleteFailedText};
    if (planNumber.isEmpty()) return failed;
    Transaction transaction(connection);
    if (!transaction.IsActive()) return failed;
    const StatementResult plan =
        connection.ExecuteStatement(QStringLiteral("delete from 排课计划表 where 排课号=?"), {planNumber});
    // No row means the plan is gone already, which counts as failure. The weekly lessons below
    // have no such test, since a plan may have none.
    if (!plan.ok || plan.rowsAffected == 0) return failed;
    const StatementResult lessons = connection.ExecuteStatement(
        QStringLiteral("delete from 每周课程安排表 where 对应排课号=?"), {planNumber});
    if (!lessons.ok || !transaction.Commit()) return failed;
    return {true, {}};
}
