#pragma once

// Teaching classes: numbers, the class rows, and the lists the class window shows of a class.

#include <QList>
#include <QString>

#include "EditMode.h"
#include "PlanHours.h"

class Connection;
class Recordset;
struct KeyColumn;

// Where class numbers are held: the classes, and the plans and memberships that still name a class
// after it was deleted.
const QList<KeyColumn>& TeachingClassNumberColumns();

// "B" + yyyyMM + 4 digits, continuing the greatest number of exactly that form of this month in
// TeachingClassNumberColumns(); "" when the numbers could not be read.
QString NextTeachingClassNumber(Connection& connection);

struct TeachingClassRow {
    QString number;   // 班号
    QString name;     // 班名
    QString remarks;  // 备注
};

// False when the class is not there.
bool ReadTeachingClass(Connection& connection, const QString& number, TeachingClassRow& row);

// New: inserts the row; modify: updates 班名 and 备注 of the class of that number. "班号不能为空！" for an
// empty number; "数据保存失败！" when nothing was written (a number in use, a class deleted meanwhile).
TeachingResult SaveTeachingClass(Connection& connection, app::EditMode editMode, const TeachingClassRow& row);

// Deletes the class and its memberships of all semesters in one transaction; its plans stay.
// "删除失败！" when the class is gone already or a statement failed, and then nothing is deleted.
TeachingResult DeleteTeachingClass(Connection& connection, const QString& number);

// The class list's search: when active, the classes whose field ("班号", "班名" or "备注"; any other
// text searches 班名) contains the keyword, wildcards in it matching themselves.
struct ClassSearch {
    bool active = false;
    QString field;
    QString keyword;
};

// 班号, 班名, 备注 of the classes, newest number first.
bool OpenTeachingClassList(Recordset& recordset, const ClassSearch& search);
// 学生号, 姓名 of the class's members in the semester (学期编号).
bool OpenClassMembers(Recordset& recordset, const QString& semester, const QString& classNumber);
// 排课ID, 排课号, 授课人, 课程名称, 开始日期, 结束日期, 课时学费 of the class's plans in the semester.
bool OpenClassTeachingPlans(Recordset& recordset, const QString& semester, const QString& classNumber);
