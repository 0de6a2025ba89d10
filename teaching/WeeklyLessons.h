#pragma once

// Weekly lessons of a plan (每周课程安排表): a weekday, a time slot and a room at which the plan's class
// meets every week.

#include <QString>
#include <QStringList>

#include "EditMode.h"
#include "PlanHours.h"

class Connection;
struct PickSource;

// "一" (Monday) … "六", "日" (Sunday): the texts 周几 holds.
const QStringList& WeekdayTexts();

// Rooms as the weekly lesson editor offers them: by 课室名称.
const PickSource& ClassroomsByName();

// The plan a weekly lesson belongs to, with the names the editors show.
struct LessonPlanInfo {
    bool found = false;
    QString planNumber;
    QString courseName;
    QString className;
    QString teacherName;
};
LessonPlanInfo ReadLessonPlanInfo(Connection& connection, const QString& planNumber);

// The plan number followed by the next 2-digit sequence of that plan's weekly lessons; "" when the
// numbers could not be read.
QString GenerateWeeklyLessonNumber(Connection& connection, const QString& planNumber);

struct WeeklyLessonRow {
    bool found = false;
    QString number;      // 周计划号
    QString planNumber;  // 对应排课号
    QString weekday;     // 周几
    QString timeSlot;    // 教学时段 (时段号)
    QString classroom;   // 所在教室 (课室编号)
};
WeeklyLessonRow ReadWeeklyLesson(Connection& connection, const QString& number);

// Refuses a weekday that is not one of WeekdayTexts() ("请选择星期！") and an empty time slot
// ("请选择授课时段！"). New: inserts the lesson for a plan that still exists. Modify: changes weekday, slot
// and room of exactly the lesson row.number. "数据保存成功！" when one row was written, else
// "数据保存失败！" and nothing is written.
TeachingResult SaveWeeklyLesson(Connection& connection, app::EditMode editMode, const WeeklyLessonRow& row);

// "删除失败！" when the lesson is gone already or the statement failed.
TeachingResult DeleteWeeklyLesson(Connection& connection, const QString& number);
