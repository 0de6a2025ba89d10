#pragma once

// A plan's remaining hours follow its teaching records, and its state follows the hours.
// Hours may be halves: they are compared with a tolerance and stored rounded to 2 decimals.

#include <QString>

class Connection;

// What a write reports to the window that ran it.
struct TeachingResult {
    bool ok = false;
    QString message;  // the text to show; empty when the window shows nothing
};

inline constexpr double kPlanHoursTolerance = 1e-7;

inline const QString kPlanStateWaiting = QStringLiteral("待执行");
inline const QString kPlanStateRunning = QStringLiteral("执行中");
inline const QString kPlanStateCompleted = QStringLiteral("已完成");

// The state for total hours T and remaining hours R: "待执行" when equal, "执行中" when some were given,
// "已完成" when none remain (R <= 0); "" when R exceeds T and is above 0 (no state fits).
QString PlanStateForHours(double total, double remaining);

// What a recompute or a state update did. Only Failed is a failure: a plan that is gone (plans leave
// their teaching records behind) or a state that no rule gives changes nothing and is no error.
enum class HoursOutcome {
    Done,         // the row was written
    PlanGone,     // no plan of that number
    NoStateFits,  // remaining hours above the total and above 0: 状态 left as it is
    Failed,       // a statement failed; nothing was changed
};

// 剩余时数 := 总课时数 less the summed 教学时数 of the plan's teaching records, inside a BusyScope.
HoursOutcome RecomputeRemainingHours(Connection& connection, const QString& planNumber);
HoursOutcome RecomputeRemainingHours(const QString& planNumber);  // on MainConnection

// 状态 := PlanStateForHours of the plan's stored hours.
HoursOutcome UpdatePlanStatusFromHours(Connection& connection, const QString& planNumber);
HoursOutcome UpdatePlanStatusFromHours(const QString& planNumber);  // on MainConnection

// The registration's and the record deletes' step: the remaining hours, then, when they were written,
// the state. False only when a statement failed.
bool RefreshPlanHoursAndState(Connection& connection, const QString& planNumber);

// The question every window asks before DeleteTeachingPlan: "确定要删除当前选择的授课计划？？", followed,
// when the plan has teaching records or lesson charges, by how many and that they stay.
QString PlanDeleteQuestion(Connection& connection, const QString& planNumber);

// Deletes the plan and its weekly lessons in one transaction; its teaching records and the students'
// lesson charges stay. Fails with "删除失败！" when the plan is gone already or a statement failed, and
// then nothing is deleted.
TeachingResult DeleteTeachingPlan(Connection& connection, const QString& planNumber);
