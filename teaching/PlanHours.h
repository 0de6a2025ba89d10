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

// 剩余时数 := 总课时数 less the summed 教学时数 of the plan's teaching records, under BusyNoticeWindow.
// False when the statement failed or the plan is not there (nothing was changed).
bool RecomputeRemainingHours(Connection& connection, const QString& planNumber);
bool RecomputeRemainingHours(const QString& planNumber);  // on MainConnection

// 状态 := PlanStateForHours of the plan's stored hours. False when the plan is not there, no state fits
// (状态 is left as it is) or the update failed.
bool UpdatePlanStatusFromHours(Connection& connection, const QString& planNumber);
bool UpdatePlanStatusFromHours(const QString& planNumber);  // on MainConnection

// Deletes the plan and its weekly lessons in one transaction; its teaching records and the students'
// lesson charges stay. Fails with "删除失败！" when the plan is gone already or a statement failed, and
// then nothing is deleted.
TeachingResult DeleteTeachingPlan(Connection& connection, const QString& planNumber);
