/*
 * Loads the time slots and one owner's weekly lessons, and arranges them as a table of slots by
 * weekdays. The two loaders fill plain lists from the database; ComputeWeekTimetable then works on
 * those lists alone, without a connection. Slots set the rows and their order, and the lesson
 * order carries through into each cell.
 */
#include "WeekTimetable.h"

#include <algorithm>

#include "Database.h"

QString ToChineseNumeral(int digit) {
    static const QStringList numerals = {QStringLiteral("零"), QStringLiteral("一"), QStringLiteral("二"),
                                         QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                                         QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"),
                                         QStringLiteral("九")};
    return digit >= 0 && digit < numerals.size() ? numerals[digit] : QString();
}

QString TimetableLessonText(const TimetableLesson& lesson) {
    return lesson.course + QStringLiteral("\r\n（") + lesson.teacher + QStringLiteral("，") + lesson.room +
           QStringLiteral("，") + lesson.teachingClass + QLatin1Char(')');
}

QString WeekTimetable::CellText(int slot, int weekday) const {
    // value() gives an empty list for a slot or weekday outside the table, so such a cell reads as
    // empty text.
    return cells.value(slot).value(weekday).join(QStringLiteral("\r\n\r\n"));
}

int WeekTimetable::MostLessonsInACell() const {
    int most = 0;
    for (const QVector<QStringList>& row : cells)
        for (const QStringList& cell : row) most = std::max(most, int(cell.size()));
    return most;
}

QString TimetableCornerText() { return QStringLiteral("        星期  \r\n\r\n 时段        "); }

WeekTimetable ComputeWeekTimetable(const QList<TimetableSlot>& timeSlots,
                                   const QList<TimetableLesson>& lessons) {
    WeekTimetable week;
    // The seventh column is the exception: ToChineseNumeral(7) would give "七", but the header is
    // "日".
    for (int c = 1; c <= 7; ++c)
        week.columnHeaders.append(c == 7 ? QStringLiteral("日") : ToChineseNumeral(c));
    for (const TimetableSlot& slot : timeSlots) week.rowHeaders.append(slot.name);
    // Sized before the lessons are placed, so a slot without lessons still has seven empty cells.
    week.cells.fill(QVector<QStringList>(7), int(timeSlots.size()));
    for (const TimetableLesson& lesson : lessons) {
        // Matched by header text: "三" gives column 2, while "七" gives -1 and the lesson is
        // skipped.
        const int column = int(week.columnHeaders.indexOf(lesson.weekday));
        if (column < 0) continue;
        // The search goes on after a match, so a code listed twice would show the lesson in both
        // rows.
        for (int row = 0; row < timeSlots.size(); ++row)
            if (timeSlots[row].code == lesson.slotCode)
                week.cells[row][column].append(TimetableLessonText(lesson));
    }
    return week;
}

bool LoadTimetableSlots(Connection& connection, QList<TimetableSlot>& timeSlots) {
    timeSlots.clear();
    Recordset rows(connection);
    if (!rows.OpenQuery(QStringLiteral("select 时段号, 时段名 from 时间段信息表 order by 时段号")))
        return false;
    for (; !rows.AtEnd(); rows.MoveNext()) timeSlots.append({rows.ReadText(0), rows.ReadText(1)});
    return true;
}

bool LoadTimetableLessons(Connection& connection, PlanOwnerKind kind, const QString& ownerKey,
                          const QString& semesterCode, QList<TimetableLesson>& lessons) {
    lessons.clear();
    // A placeholder can stand for a value but not for a column, so one of two fixed column names
    // is joined into the SQL; the owner's key itself is bound.
    const QString owner =
        kind == PlanOwnerKind::TeachingClass ? QStringLiteral("p.授课对象") : QStringLiteral("p.授课教师");
    Recordset rows(connection);
    // The inner join drops plans without weekly lessons. The left joins keep a lesson whose class,
    // course, teacher or room record is missing. The order by decides how lessons sharing a cell
    // follow one another.
    if (!rows.OpenQuery(QStringLiteral("select w.周几, w.教学时段, k.课程名称, t.姓名, r.课室名称, b.班名 "
                                       "from 排课计划表 p "
                                       "join 每周课程安排表 w on w.对应排课号=p.排课号 "
                                       "left join 教学班信息表 b on b.班号=p.授课对象 "
                                       "left join 课程信息表 k on k.课程编号=p.课程 "
                                       "left join 教师信息表 t on t.教师编号=p.授课教师 "
                                       "left join 课室信息表 r on r.课室编号=w.所在教室 "
                                       "where p.所属学期=? and ") +
                            owner + QStringLiteral("=? order by p.排课号, w.周计划号"),
                        {semesterCode, ownerKey}))
        return false;
    for (; !rows.AtEnd(); rows.MoveNext())
        lessons.append({rows.ReadText(0), rows.ReadText(1), rows.ReadText(2), rows.ReadText(3),
                        rows.ReadText(4), rows.ReadText(5)});
    return true;
}
