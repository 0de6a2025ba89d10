#pragma once

// Teaching plans as the plan editor writes them: numbers, pick lists, reading and saving one plan.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "EditMode.h"
#include "PlanHours.h"

class Connection;
struct KeyColumn;

// Where plan numbers are held: the plans and the rows that still name a plan after it was deleted
// (weekly lessons, teaching records, lesson charges).
const QList<KeyColumn>& PlanNumberColumns();

// "P" + yyyyMM + 3 digits, continuing the greatest number of exactly that form of this month in
// PlanNumberColumns(); "" when the numbers could not be read.
QString GeneratePlanNumber(Connection& connection);

// The editor's fields; the numbers as typed.
struct PlanInput {
    QString planNumber;
    QString semester;
    QString teachingClass;
    QString teacher;
    QString course;
    QString teachingType;
    QDate startDate;
    QDate endDate;
    QString totalHours;
    QString pay;  // 课时酬金
    QString fee;  // 课时学费
    QString remarks;
};

// The plan's stored fields, numbers as the boxes show them; false when it is not there.
bool ReadPlanForEditing(Connection& connection, const QString& planNumber, PlanInput& plan);

// A typed number rounded to 2 decimals (RoundToCents), full-width digits, point and minus read as ASCII
// ones; nothing when the text is no number.
std::optional<double> PlanNumberValue(const QString& text);
// The typed number is whole as written ("12", "１２", "12.0"; not "2.5" nor "2.001").
bool IsWholeNumberText(const QString& text);
// A stored number as a box shows it: "12", "7.5", "35.25".
QString PlanNumberText(double value);

// Checks in order: semester "请选择所属学期！", class "请选择授课对象！", teacher "请选择授课教师！",
// course "请选择教学课程！", the plan number "排课号不能为空！", then the numbers in box order: total hours
// whole and above 0 "总课时数必须是大于0的数！", pay and fee 0 or more "课时酬金必须是不小于0的数！",
// "课时学费必须是不小于0的数！". New: inserts the plan with
// 剩余时数 = 总课时数, 状态 "待执行" and 排课人 userName, for a class that still exists. Modify: updates the
// plan of that number; when 总课时数 changed, its remaining hours and then its state (PlanStateForHours;
// 复核情况 stays) are recomputed in the same transaction. "数据保存成功！" when written, else
// "数据保存失败！" and nothing is written.
TeachingResult SavePlan(Connection& connection, app::EditMode editMode, const PlanInput& plan,
                        const QString& userName);
