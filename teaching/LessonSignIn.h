#pragma once

// What the student sign-in and the teacher registration share: the weekly lesson they work on, the hours
// typed, the person found by a typed or scanned key; and the registration of a teacher's lesson.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;
class SqlDialect;

namespace signintexts {
inline const QString LessonGone = QStringLiteral("当前周课安排已不存在，请关闭窗口后重新选择周课计划！");
inline const QString HoursNotPositive = QStringLiteral("课时数必须大于0！");
inline const QString HoursNotWhole = QStringLiteral("课时数必须为整数！");
inline const QString HoursTooMany = QStringLiteral("课时数不能超过1000！");
inline const QString SharedKey = QStringLiteral("当前输入的%1对应%2条记录，不能确定是哪一位！请改用%3签到。");
inline const QString StudentKeyMissing = QStringLiteral("请输入学生编号、自定编号、身份证号 任一项！");
inline const QString StudentNotFound =
    QStringLiteral("当前输入的学生编号在系统中不存在！请在学生信息管理中添加学生！");
inline const QString StudentDeleted = QStringLiteral("当前输入的学生已被删除，不能签到！");
inline const QString StudentSlotMissing = QStringLiteral("请确定上课时段是否具有选项内容！");
inline const QString StudentSignedIn = QStringLiteral("当前学生已签到过了！");
inline const QString FeeMissing = QStringLiteral("当前授课计划没有设置课时学费，不能签到！");
inline const QString PriceNegative =
    QStringLiteral("该学生优惠后的课时单价小于0，不能签到！请检查学生的优惠设置。");
inline const QString ChargeSaveFailed = QStringLiteral("签到信息保存失败！");
inline const QString BalanceFailed = QStringLiteral("学生充值余额结算失败！本次签到没有保存。");
inline const QString TeacherKeyMissing = QStringLiteral("请输入教师编号、自定编号、身份证号 任一项！");
inline const QString TeacherNotFound =
    QStringLiteral("当前输入的教师编号在系统中不存在！请在教师信息管理中添加教师！");
inline const QString TeacherDeleted = QStringLiteral("当前输入的教师已被删除，不能登记！");
inline const QString TeacherSlotMissing = QStringLiteral("请确定 上课时段 选择是否正确！");
inline const QString PlannedSlotGone =
    QStringLiteral("本周课安排的上课时段“%1”已在时间段设置中删除，请先修改周课安排的上课时段！");
inline const QString TeacherSignedIn = QStringLiteral("当前教师已签到过了！");
inline const QString RecordNumbersUsedUp = QStringLiteral("今天的教学记录号已用完，数据没有保存！");
inline const QString RegistrationDone = QStringLiteral("教师教学签到 成功！清算剩余课时数成功！");
inline const QString RegistrationFailed = QStringLiteral("教师教学签到 失败！");
inline const QString RegistrationHoursFailed = QStringLiteral("教师教学签到 失败！清算剩余课时数失败！");
}  // namespace signintexts

// The most hours one lesson may charge or register.
inline constexpr int kMaxLessonHours = 1000;

// The weekly lesson with its plan (both must exist) and the names the windows show.
struct SignInLesson {
    bool found = false;
    QString lessonNumber;  // 周计划号
    QString planNumber;    // 排课号
    QString semesterCode;  // the plan's 所属学期
    QString courseName;
    QString className;
    QString teacherName;
    QString slotCode;  // the planned 教学时段
    QString slotName;
    bool slotFound = false;  // the planned slot is still in 时间段信息表
    QVariant fee;            // 课时学费; null when the plan has none
};
SignInLesson ReadSignInLesson(Connection& connection, const QString& weeklyLessonNumber);
// "本周课安排的上课时段“S03”已在时间段设置中删除，…" when the planned slot is gone from 时间段信息表 (a
// charge or record under another slot would dodge the duplicate test), "" otherwise.
QString PlannedSlotRefusal(const SignInLesson& lesson);

// The hours box: a whole number written with digits (full-width ones too), from 1 to kMaxLessonHours.
// "课时数必须大于0！" for 0, negatives, empty or other text; "课时数必须为整数！" for any other number
// above 0 ("1.5", "1e2"); "课时数不能超过1000！" above the limit.
struct LessonHours {
    int hours = 0;
    QString refusal;
};
LessonHours ParseLessonHours(const QString& text);

// The columns a key may be matched against, in the order the key box offers them.
const QStringList& StudentKeyColumns();  // 学生编号, 自定编号, 身份证号
const QStringList& TeacherKeyColumns();  // 教师编号, 自定编号, 身份证号

// The person whose column (one of the lists above; any other text counts as the number column) equals
// the key, blanks and line ends around it dropped. A key that several share is refused with their
// count; a soft-deleted student or teacher is refused too.
struct FoundPerson {
    QString number;
    QString refusal;
};
FoundPerson FindStudentByKey(Connection& connection, const QString& column, const QString& key);
FoundPerson FindTeacherByKey(Connection& connection, const QString& column, const QString& key);

// ---- teacher lesson registration ----

// "J" + yyyyMMdd + 4 digits, continuing today's greatest record number of that form; "" when today's are
// used up.
QString GenerateLessonRecordNumber(Connection& connection);

struct TeacherRegistration {
    QString weeklyLessonNumber;
    QString keyColumn;
    QString key;
    QString hoursText;
    QString slotCode;  // the slot chosen, as written
    QDate date;        // the date box: the day written and tested
    QString remarks;
    QString userName;
};

struct RegistrationResult {
    bool ok = false;
    QString refusal;  // a message box; empty when none
    QString label;    // the outcome label's new text; empty when it stays
    QString recordNumber;
};

// Refuses in order: lesson gone, its planned slot gone, key empty, teacher not found (or shared key or
// soft-deleted), hours, slot, the teacher registered for that plan, slot and day already. Then, in one
// transaction, the record (授课日期 the chosen day at the present time, 授课学期 the plan's semester), the
// plan's remaining hours and its state; any failure rolls all of it back.
RegistrationResult RegisterTeacherLesson(Connection& connection, const TeacherRegistration& input);
// The registration's duplicate test: the teacher's records of plan, slot and day range, with the rows
// locked for the transaction on SQL Server.
QString TeacherRecordTestSql(const SqlDialect& dialect);
