#pragma once

// The week timetable of one plan owner (a teacher or a teaching class) in one semester: time timeSlots down,
// weekdays across. It is computed from the rows by a pure function and drawn from its result; two
// lessons at one weekday and slot both stay in their cell, so a clash is seen.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;

// 0 → "零" … 9 → "九"; any other number gives "".
QString ToChineseNumeral(int digit);

enum class PlanOwnerKind { Teacher = 0, TeachingClass = 1 };

struct TimetableSlot {
    QString code;  // 时段号
    QString name;  // 时段名
};

struct TimetableLesson {
    QString weekday;   // 周几
    QString slotCode;  // 教学时段
    QString course;
    QString teacher;
    QString room;
    QString teachingClass;
};

// "课程名称\r\n（姓名，课室名称，班名)"; a missing name leaves its piece empty.
QString TimetableLessonText(const TimetableLesson& lesson);

struct WeekTimetable {
    QStringList columnHeaders;            // "一" … "六", "日"
    QStringList rowHeaders;               // the timeSlots' names, in the timeSlots' order
    QVector<QVector<QStringList>> cells;  // [slot][weekday]: the lesson texts of that cell, in row order

    int LessonCount(int slot, int weekday) const { return int(cells.value(slot).value(weekday).size()); }
    // The cell's lessons, one after another with a blank line between them.
    QString CellText(int slot, int weekday) const;
    // The most lessons any one cell holds.
    int MostLessonsInACell() const;
};

// The corner text of the header: "        星期  \r\n\r\n 时段        ".
QString TimetableCornerText();

// A lesson goes into the row of its slot (by 时段号) and the column of its weekday; a lesson whose slot
// or weekday is none of these shows nowhere.
WeekTimetable ComputeWeekTimetable(const QList<TimetableSlot>& timeSlots,
                                   const QList<TimetableLesson>& lessons);

// The timeSlots of 时间段信息表 by 时段号, and the weekly lessons of the owner's plans (every state) in that
// semester (学期编号), in plan and lesson number order. False when a query failed.
bool LoadTimetableSlots(Connection& connection, QList<TimetableSlot>& timeSlots);
bool LoadTimetableLessons(Connection& connection, PlanOwnerKind kind, const QString& ownerKey,
                          const QString& semesterCode, QList<TimetableLesson>& lessons);
