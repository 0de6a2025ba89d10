/*
 * Loads, checks and saves one teacher row, and runs the queries and deletes around it. The column
 * text kColumns is the shared contract: LoadTeacherFields reads by position in it, and
 * ColumnValues supplies the values in the same order for SaveTeacher. A save passes the identity
 * check, then the two pay boxes, then SavePersonRow, and the first refusal ends it. Where teaching
 * records are deleted, the numbers of their plans are read first, because RefreshPlanHoursAndState
 * needs them once the records are gone.
 */
#include "TeacherRecords.h"

#include <cmath>
#include <optional>
#include <utility>

#include "Database.h"
#include "LedgerInput.h"
#include "Messages.h"
#include "PersonPieces.h"

namespace {

// The columns after 教师编号, in the order of the insert and the update.
const QString kColumns = QStringLiteral(
    "自定编号, 姓名, 身份证号, 性别, 出生日期, 民族, 类别, 来源单位, 所属机构, 月薪标准, 课时费标准, 备注, "
    "当前学历, 当前学位, 毕业专业, 毕业学校, 手机号码, 备用电话, 家庭电话, QQ号码, 微信账号, 电子邮箱, "
    "现居住地");

// One value for each of the 23 names in kColumns, in the same order; a column added there needs
// its value at the same place here. Birth date and pay come as checked values, not as the box
// texts in f.
QVariantList ColumnValues(const TeacherFields& f, const QDate& birthDate, double salary, double lessonFee) {
    return {f.customNumber,   f.name,     f.idNumber,    f.sex,         birthDate,
            f.ethnicGroup,    f.category, f.sourceUnit,  f.institution, salary,
            lessonFee,        f.remarks,  f.education,   f.degree,      f.major,
            f.graduateSchool, f.mobile,   f.secondPhone, f.homePhone,   f.qq,
            f.weChat,         f.email,    f.address};
}

// A standard as the box shows it: "2500", "85.5"; "" for none.
QString PayStandardText(double value) { return QString::number(value, 'g', 15); }

// The joins of a teaching-record list: the plan's course, the time slot.
const QString kLessonRecordColumns = QStringLiteral(
    "select r.教学记录号, c.课程名称, r.教学时数, r.授课日期, t.时段名 as 上课时段, r.经手人, r.备注 "
    "from 教师教学记录表 r left join 排课计划表 p on p.排课号 = r.教学课程 "
    "left join 课程信息表 c on c.课程编号 = p.课程 left join 时间段信息表 t on t.时段号 = r.教学时段 ");

}  // namespace

bool LoadTeacherFields(Connection& connection, const QString& teacherNumber, TeacherFields& fields) {
    Recordset rs(connection);
    if (!OpenPersonRow(rs, persons::Teachers(), kColumns, teacherNumber)) return false;
    // The index walks kColumns: 0 to 3 texts, 4 the birth date, 5 to 8 texts, 9 and 10 the pay
    // standards, 11 to 22 texts. A reordered column shifts every read after it.
    int i = 0;
    for (QString* text : {&fields.customNumber, &fields.name, &fields.idNumber, &fields.sex})
        *text = rs.ReadText(i++);
    fields.birthText = BirthDateBoxText(rs.ReadDate(i++));
    for (QString* text : {&fields.ethnicGroup, &fields.category, &fields.sourceUnit, &fields.institution})
        *text = rs.ReadText(i++);
    // Goes through the same formatting that ReadPayStandardBox compares with, so an untouched box
    // is recognised on save.
    fields.salaryText = PayStandardText(rs.ReadReal(i++));
    fields.lessonFeeText = PayStandardText(rs.ReadReal(i++));
    for (QString* text : {&fields.remarks, &fields.education, &fields.degree, &fields.major,
                          &fields.graduateSchool, &fields.mobile, &fields.secondPhone, &fields.homePhone,
                          &fields.qq, &fields.weChat, &fields.email, &fields.address})
        *text = rs.ReadText(i++);
    return true;
}

// The value is set to 0 before any check, so an empty box yields 0 and no refusal. The box name is
// put into the message, which lets both pay boxes share the texts.
QString PayStandardProblem(const QString& text, const QString& boxName, double* value) {
    *value = 0;
    if (text.trimmed().isEmpty()) return {};
    switch (ReadMoneyAmount(text, value)) {
        case AmountCheck::Ok:
            return {};
        case AmountCheck::NotANumber:
            return QStringLiteral("%1必须是数字！").arg(boxName);
        case AmountCheck::TooManyDecimals:
            return QStringLiteral("%1最多只能有两位小数！").arg(boxName);
        case AmountCheck::TooLarge:
            break;
    }
    // Reached by TooLarge, which breaks out of the switch instead of returning.
    return QStringLiteral("%1不能超过99999999.99！").arg(boxName);
}

namespace {

// The standards the row holds now; nothing for a new teacher or a row that cannot be read.
std::optional<std::pair<double, double>> StoredPayStandards(Connection& connection,
                                                            const TeacherSaveInput& input) {
    // A new teacher has no row to compare with, so both boxes are then read as typed.
    if (input.isNew) return std::nullopt;
    Recordset rs(connection);
    if (!rs.OpenQuery(QStringLiteral("select 月薪标准, 课时费标准 from 教师信息表 where 教师编号 = ?"),
                      {input.loadedNumber}) ||
        rs.RecordCount() == 0)
        return std::nullopt;
    return std::make_pair(rs.ReadReal(0), rs.ReadReal(1));
}

// A box that still shows the stored standard keeps it exactly (a stored 3333.333 is no typed third
// decimal); any other text is read as typed.
QString ReadPayStandardBox(const QString& text, const QString& boxName, std::optional<double> stored,
                           double* value) {
    // A stored 3333.333 is shown as "3333.333"; the same text in the box returns the stored double
    // and skips the two-decimal check. "2500.00" against a stored 2500 differs as text and goes on
    // to PayStandardProblem.
    if (stored && text.trimmed() == PayStandardText(*stored)) {
        *value = *stored;
        return {};
    }
    return PayStandardProblem(text, boxName, value);
}

}  // namespace

// Nothing is written until every check has passed. The birth date that goes into the row is the
// one CheckPersonIdentity returned, not a second reading of the box.
TeacherSaveResult SaveTeacher(Connection& connection, const TeacherSaveInput& input, const KeyDrawer& draw) {
    TeacherSaveResult result;
    const PersonCheckResult checked = CheckPersonIdentity(connection, persons::Teachers(), IdentityOf(input));
    if (!checked.ok) {
        result.message = checked.message;
        return result;
    }
    double salary = 0;
    double lessonFee = 0;
    const auto stored = StoredPayStandards(connection, input);
    result.message = ReadPayStandardBox(input.fields.salaryText, QStringLiteral("月薪标准"),
                                        stored ? std::optional(stored->first) : std::nullopt, &salary);
    // The lesson fee is looked at only when the salary box held, so one refusal is shown at a
    // time.
    if (result.message.isEmpty())
        result.message =
            ReadPayStandardBox(input.fields.lessonFeeText, QStringLiteral("课时费标准"),
                               stored ? std::optional(stored->second) : std::nullopt, &lessonFee);
    if (!result.message.isEmpty()) return result;

    // An empty draw falls back to NextTeacherNumber. The key in the result comes from the write
    // itself, since a new teacher's number is settled only there.
    const PersonSaveWrite written = SavePersonRow(
        connection, persons::Teachers(),
        RowOf(input, kColumns, ColumnValues(input.fields, checked.birthDate, salary, lessonFee)),
        draw ? draw : KeyDrawer(&NextTeacherNumber), &TeacherNumbersUsedUp, QStringLiteral("本月的教师编号"));
    result.ok = written.ok;
    result.teacherNumber = written.key;
    result.message = written.message;
    return result;
}

bool ReadTeacherSummary(Connection& connection, const QString& teacherNumber, TeacherSummary& summary) {
    // Cleared before the query, so a caller that reuses one summary does not keep the previous
    // teacher's data after a false.
    summary = TeacherSummary();
    Recordset rs(connection);
    if (!rs.OpenQuery(
            QStringLiteral("select 身份证号, 手机号码, 备用电话, 微信账号, 现居住地, 照片 from 教师信息表 "
                           "where 教师编号 = ?"),
            {teacherNumber}) ||
        rs.RecordCount() == 0)
        return false;
    summary.idNumber = rs.ReadText(0);
    summary.mobile = rs.ReadText(1);
    summary.secondPhone = rs.ReadText(2);
    summary.weChat = rs.ReadText(3);
    summary.address = rs.ReadText(4);
    summary.photo = rs.ReadBytes(5);
    return true;
}

TeacherHeader ReadTeacherHeader(Connection& connection, const QString& teacherNumber) {
    Recordset rs(connection);
    // An empty number or a failed query gives two empty texts; the caller gets no separate sign of
    // failure.
    if (teacherNumber.isEmpty() ||
        !rs.OpenQuery(QStringLiteral("select 姓名, 身份证号 from 教师信息表 where 教师编号 = ?"),
                      {teacherNumber}))
        return {};
    return {rs.ReadText(0), rs.ReadText(1)};
}

bool OpenTeacherPlans(Recordset& recordset, const QString& teacherNumber, const QString& classHeading) {
    // A column alias cannot be bound as a parameter, so the heading is put into the SQL text. Only
    // the two fixed headings get through: anything but 教学对象 becomes 班名.
    const QString heading =
        classHeading == QStringLiteral("教学对象") ? classHeading : QStringLiteral("班名");
    return recordset.OpenQuery(
        QStringLiteral("select p.排课号, s.学期名称, b.班名 as %1, c.课程名称, p.总课时数, p.剩余时数 "
                       "from 排课计划表 p left join 学期信息表 s on s.学期编号 = p.所属学期 "
                       "left join 教学班信息表 b on b.班号 = p.授课对象 "
                       "left join 课程信息表 c on c.课程编号 = p.课程 "
                       "where p.授课教师 = ? order by p.排课号 desc")
            .arg(heading),
        {teacherNumber});
}

bool OpenTeacherLessonRecords(Recordset& recordset, const QString& teacherNumber) {
    return recordset.OpenQuery(
        kLessonRecordColumns + QStringLiteral("where r.授课教师 = ? order by r.教学记录ID"), {teacherNumber});
}

// The record, its plan's hours and the plan's state change together: Commit is the last step, and
// every earlier return leaves the transaction uncommitted.
TeachingResult DeleteTeacherLessonRecord(Connection& connection, const QString& recordNumber) {
    const TeachingResult failed{false, messages::DeleteFailedText};
    if (recordNumber.isEmpty()) return failed;
    Transaction transaction(connection);
    if (!transaction.IsActive()) return failed;
    Recordset plan(connection);
    // The plan number stands only in the record about to go, so it has to be read before the
    // delete.
    if (!plan.OpenQuery(QStringLiteral("select 教学课程 from 教师教学记录表 where 教学记录号 = ?"),
                        {recordNumber}) ||
        plan.RecordCount() == 0)
        return failed;
    const QString planNumber = plan.ReadText(0);
    plan.CloseRecordset();
    const StatementResult removed = connection.ExecuteStatement(
        QStringLiteral("delete from 教师教学记录表 where 教学记录号 = ?"), {recordNumber});
    // The row may vanish between the query and the delete; then 0 rows are affected and the call
    // counts as failed.
    if (!removed.ok || removed.rowsAffected != 1) return failed;
    // The refresh runs after the delete so that it counts the records left. If it fails, Commit is
    // not called.
    if (!RefreshPlanHoursAndState(connection, planNumber) || !transaction.Commit()) return failed;
    return {true, {}};
}

// The delete has no condition, so rows marked as deleted go as well as live ones.
TeachingResult WipeAllTeachers(Connection& connection) {
    const StatementResult wiped = connection.ExecuteStatement(QStringLiteral("delete from 教师信息表"));
    return wiped.ok ? TeachingResult{true, QStringLiteral("教师信息清空执行完成！")}
                    : TeachingResult{false, QStringLiteral("教师信息清空执行失败！")};
}

PersonsOutcome PurgeTeachers(Connection& connection, const QStringList& keys, const QString& modeText) {
    // Any mode text other than PurgeWithLedgersMode purges without the extra step.
    if (modeText != PurgeWithLedgersMode) return PurgePersons(connection, persons::Teachers(), keys, {});
    // The records go in this step, not as a plain dependent: the plans they counted against are read first.
    const PurgeStep removeRecords = [&connection](const QString& key) {
        Recordset plans(connection);
        // With distinct, a plan that has thirty of this teacher's records is listed once and
        // refreshed once.
        if (!plans.OpenQuery(
                QStringLiteral("select distinct 教学课程 from 教师教学记录表 where 授课教师 = ?"), {key}))
            return false;
        QStringList planNumbers;
        for (plans.MoveFirst(); !plans.AtEnd(); plans.MoveNext()) planNumbers.append(plans.ReadText(0));
        plans.CloseRecordset();
        if (!connection
                 .ExecuteStatement(QStringLiteral("delete from 教师教学记录表 where 授课教师 = ?"), {key})
                 .ok)
            return false;
        // Runs after the delete, so each plan is computed without the removed records. Records
        // without a plan number have nothing to refresh; one failed refresh makes the whole step
        // fail.
        for (const QString& planNumber : planNumbers)
            if (!planNumber.isEmpty() && !RefreshPlanHoursAndState(connection, planNumber)) return false;
        return true;
    };
    // The step holds the connection by reference and is used within this call.
    return PurgePersons(connection, persons::Teachers(), keys, {}, removeRecords);
}
