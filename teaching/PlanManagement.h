#pragma once

// The lists and commands of the plan window: owners (teachers or classes), their plans by semester and
// state, a plan's weekly lessons, the completion mark and the lesson-hour sheet.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "PlanHours.h"
#include "WeekTimetable.h"

class Connection;
class Recordset;
class Report;

// 教师编号, 姓名 of the live teachers by number, or 班号, 班名 of the classes by number; with a keyword,
// those whose name contains it (wildcards in it matching themselves).
bool OpenPlanOwnerList(Recordset& recordset, PlanOwnerKind kind, const QString& keyword);

// The plan list's search fields: "授课教室", "课程名称", "授课类型".
const QStringList& PlanSearchFields();

struct PlanListFilter {
    PlanOwnerKind kind = PlanOwnerKind::Teacher;
    QString ownerKey;      // 教师编号 or 班号
    QString semesterCode;  // 学期编号
    QString state;         // "待执行", "执行中", "已完成"; empty for every state
    bool keywordOn = false;
    QString field;  // one of PlanSearchFields(); any other text searches 课程名称
    QString keyword;
};

// 排课ID, 排课号, 教学班, 授课人, 课程名称, 授课类型, 授课教室, 开始日期, 结束日期, 总课时数, 剩余时数,
// 完成时数, 课时酬金, 课时学费, 状态 of the owner's plans, by plan number.
bool OpenPlanList(Recordset& recordset, const PlanListFilter& filter);

// 周计划号, 周几, 时段名, 课室名称 of the plan's weekly lessons, by number.
bool OpenPlanWeeklyLessons(Recordset& recordset, const QString& planNumber);

// 授课完成标注: 状态 := "已完成". "标注成功！" when the plan's row was written, else "标注失败！".
TeachingResult MarkPlanCompleted(Connection& connection, const QString& planNumber);

// 打印课时单: the sheet of one plan through report/ksd.grf, 落款单位 the school's name.
bool PrepareLessonHourSlip(Report& report, const QString& planNumber, const QString& organisationName,
                           Connection* connection = nullptr);
