#pragma once

// The lists of the class sign-in and the lesson-hour review, and the review marks.

#include <QString>
#include <QStringList>

#include "PlanHours.h"

class Connection;
class Recordset;

// ---- class sign-in ----

// "授课教室", "课程名称", "教学班", "授课教师", "上课时段".
const QStringList& ClassSignInSearchFields();

struct OpenLessonFilter {
    QString semesterCode;  // 学期编号
    int weekdayTab = 0;    // 0: every day; 1..7: "一" … "日"
    bool keywordOn = false;
    QString field;  // one of ClassSignInSearchFields(); any other text searches 课程名称
    QString keyword;
};

// 周计划号, 排课号, 教学班, 授课人, 课程名称, 授课类型, 总课时数, 剩余时数, 周几, 上课时段, 课室名称 of the
// weekly lessons of open plans (hours left, not reviewed, not completed), by lesson number.
bool OpenSignInLessons(Recordset& recordset, const OpenLessonFilter& filter);

// 学生编号, 学生姓名, 已上课时, 未上课时 of the members of the plan's class, each once whatever the semesters
// of his memberships.
bool OpenPlanStudents(Recordset& recordset, const QString& planNumber);

// The plan's 所属学期; "" when the plan is gone.
QString PlanSemester(Connection& connection, const QString& planNumber);

// ---- lesson-hour review ----

inline const QString kReviewed = QStringLiteral("已复核");
inline const QString kToReview = QStringLiteral("待复核");

// 教师编号, 姓名 of the live teachers by number; with a keyword, those whose name contains it.
bool OpenReviewTeachers(Recordset& recordset, const QString& keyword);

// 排课ID, 排课号, 教学班, 课程名称, 授课类型, 总课时数, 剩余时数, 完成时数 (the plan teacher's own records),
// 课时酬金, 课时学费, 状态 of the teacher's completed plans in the semester; reviewed ones or the others.
bool OpenReviewPlans(Recordset& recordset, const QString& teacherNumber, const QString& semesterCode,
                     bool reviewed);

// 学生号, 学生名, 消费课时 of the plan's charges, per student.
bool OpenPlanStudentHours(Recordset& recordset, const QString& planNumber);

// 复核情况 := "已复核" (reviewed) or "待复核": "标注成功！" / "取消复核成功！", else "标注失败！" /
// "取消复核失败！".
TeachingResult MarkPlanReview(Connection& connection, const QString& planNumber, bool reviewed);
