#pragma once

// One teacher row of 教师信息表 as the teacher editor loads and saves it; the teacher's own lists (his
// plans, his teaching records) and what the teacher windows change besides: the purge with his teaching
// records, a teaching record's delete, the wipe of the table.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "PersonRecords.h"
#include "PlanHours.h"

class Connection;
class Recordset;

// The editor's texts of one teacher, in the order the insert writes them (教师编号 apart).
struct TeacherFields {
    QString customNumber;  // 自定编号
    QString name;
    QString idNumber;
    QString sex;
    QString birthText;       // the birth box: "" for none, a date text otherwise
    QString ethnicGroup;     // 民族
    QString category;        // 类别: the code of the category entry, "" for none
    QString sourceUnit;      // 来源单位
    QString institution;     // 所属机构
    QString salaryText;      // 月薪标准 as typed
    QString lessonFeeText;   // 课时费标准 as typed
    QString remarks;         // 备注
    QString education;       // 当前学历
    QString degree;          // 当前学位
    QString major;           // 毕业专业
    QString graduateSchool;  // 毕业学校
    QString mobile;          // 手机号码
    QString secondPhone;     // 备用电话
    QString homePhone;       // 家庭电话
    QString qq;              // QQ号码
    QString weChat;          // 微信账号
    QString email;           // 电子邮箱
    QString address;         // 现居住地
};

// Every column the editor shows of one teacher; false when the query failed or the teacher is gone.
bool LoadTeacherFields(Connection& connection, const QString& teacherNumber, TeacherFields& fields);

using TeacherSaveInput = PersonSaveInput<TeacherFields>;

struct TeacherSaveResult {
    bool ok = false;
    QString message;        // the refusal or failure to show
    QString teacherNumber;  // the saved teacher's number
};

inline const QString SalaryNotANumberText = QStringLiteral("月薪标准必须是数字！");
inline const QString LessonFeeNotANumberText = QStringLiteral("课时费标准必须是数字！");

// A pay standard as typed: the empty text is 0, otherwise an amount as a ledger reads one ("2500",
// "85.5", full-width digits too). "" when it holds; otherwise the refusal naming the box: no number
// ("12,5", "abc", "inf") "…必须是数字！", a third decimal "…最多只能有两位小数！", above 99999999.99
// ("1e307") "…不能超过99999999.99！".
QString PayStandardProblem(const QString& text, const QString& boxName, double* value);

// 保存: the checks in order (name, 自定编号, 身份证号, birth date, the two pay standards; on modify a box
// that still shows the stored standard keeps it exactly), then the row with its photo in one transaction. A
// new teacher gets the number drawn at this moment (NextTeacherNumber unless the caller draws otherwise),
// drawn again when another workstation took it meanwhile; an update goes to the loaded number and must change
// exactly that row. When the month's teacher numbers are used up the save is refused with
// "本月的教师编号已用完，数据没有保存！".
TeacherSaveResult SaveTeacher(Connection& connection, const TeacherSaveInput& input,
                              const KeyDrawer& draw = {});

// ---------------------------------------------------------------- teacher window

// What the summary box shows of one teacher.
struct TeacherSummary {
    QString idNumber;
    QString mobile;
    QString secondPhone;
    QString weChat;
    QString address;
    QByteArray photo;
};
// false when the teacher is not there (the summary then stays empty).
bool ReadTeacherSummary(Connection& connection, const QString& teacherNumber, TeacherSummary& summary);

// 姓名 and 身份证号 of a teacher, live or deleted; empty texts when he is not there.
struct TeacherHeader {
    QString name;
    QString idNumber;
};
TeacherHeader ReadTeacherHeader(Connection& connection, const QString& teacherNumber);

// The teacher's plans, newest 排课号 first: 排课号, 学期名称, the class's 班名 under classHeading
// ("班名" on the plans tab, "教学对象" in the plan history), 课程名称, 总课时数, 剩余时数.
bool OpenTeacherPlans(Recordset& recordset, const QString& teacherNumber, const QString& classHeading);

// The teacher's teaching records in the order they were registered: 教学记录号, 课程名称 (of the plan's
// course), 教学时数, 授课日期, 上课时段, 经手人, 备注.
bool OpenTeacherLessonRecords(Recordset& recordset, const QString& teacherNumber);

// Deletes one teaching record and brings the remaining hours and state of its plan in line with the
// records left, in one transaction. "删除失败！" when the record is gone or anything failed; then
// nothing is changed.
TeachingResult DeleteTeacherLessonRecord(Connection& connection, const QString& recordNumber);

// 删除教师: the admin alone; the keys from the window's own grid.
inline const QString SoftDeleteRefusedText = QStringLiteral("对不起，你没有删除教师权，请联系管理员授予。");
// 清空教师数据: every row of 教师信息表; plans, weekly lessons and teaching records stay.
inline const QString WipeRefusedText =
    QStringLiteral("此操作 属危险操作，只能由具有最高管理权的 admin账户来操作！");
TeachingResult WipeAllTeachers(Connection& connection);

// ---------------------------------------------------------------- deleted teachers

// Purges the teachers still marked 已删除, each in a transaction of his own. With the mode
// PurgeWithLedgersMode his teaching records go too, and every plan that lost records gets its remaining
// hours and state from the records left, in the same transaction; any other mode leaves the records
// (and every plan) as they are.
PersonsOutcome PurgeTeachers(Connection& connection, const QStringList& keys, const QString& modeText);
