/*
 * Checks a plan typed in the editor, turns its number texts into values and writes it as a new or
 * changed row. SavePlan runs the presence checks first, then the number checks, and opens a
 * transaction in InsertPlan or UpdatePlan only when both pass. Each refusal comes back as a
 * TeachingResult carrying the text to show. ReadPlanForEditing goes the other way, filling the
 * same PlanInput from the stored row. Plan numbers are made and tested for exhaustion from one set
 * of columns, prefix and digit count.
 */
#include "TeachingPlans.h"

#include <cmath>

#include "AppState.h"
#include "Database.h"
#include "LedgerInput.h"
#include "ListGrid.h"
#include "Messages.h"
#include "Numbering.h"
#include "PickList.h"
#include "TextRoutines.h"

namespace {

// GeneratePlanNumber and the used-up test in SavePlan must pass the same width, or one would call
// the month full while the other still finds a number.
constexpr int kPlanNumberDigits = 3;
QString PlanNumberPrefix() { return MonthPrefix(QStringLiteral("P")); }

TeachingResult SaveFailed() { return {false, messages::SaveFailedText}; }
TeachingResult SaveSucceeded() { return {true, QStringLiteral("数据保存成功！")}; }

// A statement that ran without error but touched no row also counts as a failure, such as an
// update whose plan has meanwhile been deleted.
bool Written(const StatementResult& result) { return result.ok && result.rowsAffected > 0; }

// The choices every plan needs and its number, in the order they are asked for.
QString FirstRefusal(const PlanInput& plan) {
    if (plan.semester.isEmpty()) return QStringLiteral("请选择所属学期！");
    if (plan.teachingClass.isEmpty()) return QStringLiteral("请选择授课对象！");
    if (plan.teacher.isEmpty()) return QStringLiteral("请选择授课教师！");
    if (plan.course.isEmpty()) return QStringLiteral("请选择教学课程！");
    if (plan.planNumber.isEmpty()) return QStringLiteral("排课号不能为空！");
    return {};
}

// The three numbers as stored.
struct PlanNumbers {
    double total = 0;
    double pay = 0;
    double fee = 0;
};

// The numbers in the order of their boxes; "" when all hold.
QString NumberRefusal(const PlanInput& plan, PlanNumbers& numbers) {
    // Lessons are whole hours, so only a whole total can ever be used up.
    const std::optional<double> total = PlanNumberValue(plan.totalHours);
    // The sign is tested on the rounded value and wholeness on the typed text. "2.001" rounds to 2
    // and would look whole, but its text is refused; "0.001" rounds to 0 and fails the first test.
    if (!total || *total <= 0 || !IsWholeNumberText(plan.totalHours))
        return QStringLiteral("总课时数必须是大于0的数！");
    const std::optional<double> pay = PlanNumberValue(plan.pay);
    if (!pay || *pay < 0) return QStringLiteral("课时酬金必须是不小于0的数！");
    const std::optional<double> fee = PlanNumberValue(plan.fee);
    if (!fee || *fee < 0) return QStringLiteral("课时学费必须是不小于0的数！");
    // Filled only after all three hold, so a refusal leaves the caller's numbers as they were.
    numbers = {*total, *pay, *fee};
    return {};
}

TeachingResult InsertPlan(Connection& connection, const PlanInput& plan, const PlanNumbers& numbers,
                          const QString& userName) {
    Transaction transaction(connection);
    if (!transaction.IsActive()) return SaveFailed();
    // The class may have been deleted on another workstation since the editor opened.
    Recordset teachingClass(connection);
    if (!teachingClass.OpenQuery(QStringLiteral("select 班号 from 教学班信息表 where 班号=?"),
                                 {plan.teachingClass}) ||
        teachingClass.RecordCount() == 0)
        return SaveFailed();
    teachingClass.CloseRecordset();

    // The total is bound twice, as 总课时数 and as 剩余时数: a new plan of 12 hours starts with 12
    // remaining.
    const StatementResult insert = connection.ExecuteStatement(
        QStringLiteral("insert into 排课计划表 (排课号, 所属学期, 授课对象, 授课教师, 课程, 授课类型, "
                       "总课时数, 剩余时数, "
                       "开始日期, 结束日期, 备注, 课时酬金, 课时学费, 排课人, 状态) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {plan.planNumber, plan.semester, plan.teachingClass, plan.teacher, plan.course, plan.teachingType,
         numbers.total, numbers.total, plan.startDate, plan.endDate, plan.remarks, numbers.pay, numbers.fee,
         userName, kPlanStateWaiting});
    if (!Written(insert) || !transaction.Commit()) return SaveFailed();
    return SaveSucceeded();
}

TeachingResult UpdatePlan(Connection& connection, const PlanInput& plan, const PlanNumbers& numbers) {
    Transaction transaction(connection);
    if (!transaction.IsActive()) return SaveFailed();
    Recordset stored(connection);
    // The old total is read from the row within this transaction, not taken from the editor, so
    // the comparison below is with what is stored now.
    if (!stored.OpenQuery(QStringLiteral("select 总课时数 from 排课计划表 where 排课号=?"),
                          {plan.planNumber}) ||
        stored.RecordCount() == 0)
        return SaveFailed();
    const double oldTotal = stored.ReadReal(0);
    stored.CloseRecordset();

    const double total = numbers.total;
    // 剩余时数, 状态 and 排课人 are left out on purpose: the first two follow from the hours below, and the
    // planner stays the one entered at insertion.
    const StatementResult update = connection.ExecuteStatement(
        QStringLiteral(
            "update 排课计划表 set 所属学期=?, 授课对象=?, 授课教师=?, 课程=?, 授课类型=?, 总课时数=?, "
            "开始日期=?, 结束日期=?, 备注=?, 课时酬金=?, 课时学费=? where 排课号=?"),
        {plan.semester, plan.teachingClass, plan.teacher, plan.course, plan.teachingType, total,
         plan.startDate, plan.endDate, plan.remarks, numbers.pay, numbers.fee, plan.planNumber});
    // The row has to be updated before the recomputation, which receives just the plan number and
    // so can learn the new total only from the table. There the hours step must end in Done, while
    // the state step fails the save only on Failed.
    if (!Written(update)) return SaveFailed();
    // A new total moves the remaining hours and then the state with them, as a registration does: a
    // completed plan given more hours is running again, a running plan lowered to the hours given is
    // completed. 复核情况 is not touched.
    if (std::fabs(total - oldTotal) > kPlanHoursTolerance &&
        (RecomputeRemainingHours(connection, plan.planNumber) != HoursOutcome::Done ||
         UpdatePlanStatusFromHours(connection, plan.planNumber) == HoursOutcome::Failed))
        return SaveFailed();
    if (!transaction.Commit()) return SaveFailed();
    return SaveSucceeded();
}

}  // namespace

// Deleted plans can leave their number in the other three tables. Without those columns a number
// could be given out again, and old lessons or charges would then appear to belong to the new
// plan.
const QList<KeyColumn>& PlanNumberColumns() {
    static const QList<KeyColumn> columns = {
        {QStringLiteral("排课计划表"), QStringLiteral("排课号")},
        {QStringLiteral("每周课程安排表"), QStringLiteral("对应排课号")},
        {QStringLiteral("教师教学记录表"), QStringLiteral("教学课程")},
        {QStringLiteral("消费记录表"), QStringLiteral("消费课程")},
    };
    return columns;
}

QString GeneratePlanNumber(Connection& connection) {
    return NextSequenceCode(connection, PlanNumberColumns(), PlanNumberPrefix(), kPlanNumberDigits);
}

// When the row is missing or the query fails, the plan passed in is left unchanged.
bool ReadPlanForEditing(Connection& connection, const QString& planNumber, PlanInput& plan) {
    Recordset row(connection);
    if (!row.OpenQuery(
            QStringLiteral("select 所属学期, 授课对象, 授课教师, 课程, 授课类型, 备注, 总课时数, 开始日期, "
                           "结束日期, 课时酬金, 课时学费 from 排课计划表 where 排课号=?"),
            {planNumber}) ||
        row.RecordCount() == 0)
        return false;
    plan.planNumber = planNumber;
    // The indexes follow the column order of the select above, where 备注 comes before the hours and
    // dates; a column added in the middle shifts all later reads.
    plan.semester = row.ReadText(0);
    plan.teachingClass = row.ReadText(1);
    plan.teacher = row.ReadText(2);
    plan.course = row.ReadText(3);
    plan.teachingType = row.ReadText(4);
    plan.remarks = row.ReadText(5);
    plan.totalHours = PlanNumberText(row.ReadReal(6));
    plan.startDate = row.ReadDate(7).date();
    plan.endDate = row.ReadDate(8).date();
    plan.pay = PlanNumberText(row.ReadReal(9));
    plan.fee = PlanNumberText(row.ReadReal(10));
    row.CloseRecordset();
    return true;
}

std::optional<double> PlanNumberValue(const QString& text) {
    bool ok = false;
    const double value = HalfWidthNumberText(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return RoundToCents(value);
}

bool IsWholeNumberText(const QString& text) {
    bool ok = false;
    const double value = HalfWidthNumberText(text).trimmed().toDouble(&ok);
    // Compares the unrounded value, so 2.001 differs from its floor 2. Zero and negative whole
    // numbers pass; the caller tests the range.
    return ok && std::isfinite(value) && value == std::floor(value);
}

QString PlanNumberText(double value) { return ListGridModel::NumberText(value); }

TeachingResult SavePlan(Connection& connection, app::EditMode editMode, const PlanInput& plan,
                        const QString& userName) {
    // With an empty number in New mode, the used-up message takes precedence over whichever field
    // is missing, even the semester. If numbers are still available, the ordinary refusal is
    // returned.
    if (const QString missing = FirstRefusal(plan); !missing.isEmpty()) {
        // The editor shows no number when the month's are used up.
        if (plan.planNumber.isEmpty() && editMode == app::EditMode::New &&
            SequenceUsedUp(connection, PlanNumberColumns(), PlanNumberPrefix(), kPlanNumberDigits))
            return {false, NumbersUsedUpText(QStringLiteral("本月的授课计划编号"))};
        return {false, missing};
    }
    PlanNumbers numbers;
    if (const QString refusal = NumberRefusal(plan, numbers); !refusal.isEmpty()) return {false, refusal};
    // Any mode other than New updates the row with the given plan number, and userName is then not
    // used.
    return editMode == app::EditMode::New ? InsertPlan(connection, plan, numbers, userName)
                                          : UpdatePlan(connection, plan, numbers);
}
