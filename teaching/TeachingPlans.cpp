#include "TeachingPlans.h"

#include <cmath>

#include "AppState.h"
#include "Database.h"
#include "ListGrid.h"
#include "Messages.h"
#include "Numbering.h"

namespace {

const QString kDeletedMark = QStringLiteral("（已删除）");
const QString kDeletedState = QStringLiteral("已删除");

struct PickSource {
    QString table;
    QString codeColumn;
    QString nameColumn;
    QString order;  // "order by …"
};

const PickSource& SourceOf(PlanPickList list) {
    static const PickSource sources[] = {
        {QStringLiteral("学期信息表"), QStringLiteral("学期编号"), QStringLiteral("学期名称"),
         QStringLiteral("order by 学期编号 desc")},
        {QStringLiteral("教学班信息表"), QStringLiteral("班号"), QStringLiteral("班名"),
         QStringLiteral("order by 班名")},
        {QStringLiteral("教师信息表"), QStringLiteral("教师编号"), QStringLiteral("姓名"),
         QStringLiteral("order by 姓名")},
        {QStringLiteral("课程信息表"), QStringLiteral("课程编号"), QStringLiteral("课程名称"),
         QStringLiteral("order by 课程名称")},
        {QStringLiteral("授课类型选项表"), QStringLiteral("类型号"), QStringLiteral("类型名"),
         QStringLiteral("order by 类型号 desc")},
    };
    return sources[static_cast<int>(list)];
}

TeachingResult SaveFailed() { return {false, messages::SaveFailedText}; }
TeachingResult SaveSucceeded() { return {true, QStringLiteral("数据保存成功！")}; }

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

TeachingResult InsertPlan(Connection& connection, const PlanInput& plan, const QString& userName) {
    Transaction transaction(connection);
    if (!transaction.IsActive()) return SaveFailed();
    // The class may have been deleted on another workstation since the editor opened.
    Recordset teachingClass(connection);
    if (!teachingClass.OpenQuery(QStringLiteral("select 班号 from 教学班信息表 where 班号=?"),
                                 {plan.teachingClass}) ||
        teachingClass.RecordCount() == 0)
        return SaveFailed();
    teachingClass.CloseRecordset();

    const double total = PlanNumberValue(plan.totalHours);
    const StatementResult insert = connection.ExecuteStatement(
        QStringLiteral("insert into 排课计划表 (排课号, 所属学期, 授课对象, 授课教师, 课程, 授课类型, "
                       "总课时数, 剩余时数, "
                       "开始日期, 结束日期, 备注, 课时酬金, 课时学费, 排课人, 状态) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {plan.planNumber, plan.semester, plan.teachingClass, plan.teacher, plan.course, plan.teachingType,
         total, total, plan.startDate, plan.endDate, plan.remarks, PlanNumberValue(plan.pay),
         PlanNumberValue(plan.fee), userName, kPlanStateWaiting});
    if (!Written(insert) || !transaction.Commit()) return SaveFailed();
    return SaveSucceeded();
}

TeachingResult UpdatePlan(Connection& connection, const PlanInput& plan) {
    Transaction transaction(connection);
    if (!transaction.IsActive()) return SaveFailed();
    Recordset stored(connection);
    if (!stored.OpenQuery(QStringLiteral("select 总课时数 from 排课计划表 where 排课号=?"),
                          {plan.planNumber}) ||
        stored.RecordCount() == 0)
        return SaveFailed();
    const double oldTotal = stored.ReadReal(0);
    stored.CloseRecordset();

    const double total = PlanNumberValue(plan.totalHours);
    const StatementResult update = connection.ExecuteStatement(
        QStringLiteral(
            "update 排课计划表 set 所属学期=?, 授课对象=?, 授课教师=?, 课程=?, 授课类型=?, 总课时数=?, "
            "开始日期=?, 结束日期=?, 备注=?, 课时酬金=?, 课时学费=? where 排课号=?"),
        {plan.semester, plan.teachingClass, plan.teacher, plan.course, plan.teachingType, total,
         plan.startDate, plan.endDate, plan.remarks, PlanNumberValue(plan.pay), PlanNumberValue(plan.fee),
         plan.planNumber});
    if (!Written(update)) return SaveFailed();
    // A new total moves the remaining hours and the state with it.
    if (std::fabs(total - oldTotal) > kPlanHoursTolerance &&
        !(RecomputeRemainingHours(connection, plan.planNumber) &&
          UpdatePlanStatusFromHours(connection, plan.planNumber)))
        return SaveFailed();
    if (!transaction.Commit()) return SaveFailed();
    return SaveSucceeded();
}

}  // namespace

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
    return NextSequenceCode(connection, PlanNumberColumns(), MonthPrefix(QStringLiteral("P")), 3);
}

QString PickEntryText(const QString& code, const QString& name) { return code + QLatin1Char('*') + name; }

QString PickEntryCode(const QString& text) {
    const qsizetype star = text.indexOf(QLatin1Char('*'));
    return star < 0 ? QString() : text.left(star);
}

bool CodePickEntries(Connection& connection, PlanPickList list, QList<CodePickEntry>& entries) {
    entries.clear();
    const PickSource& source = SourceOf(list);
    QString sql =
        QStringLiteral("select %1, %2 from %3 ").arg(source.codeColumn, source.nameColumn, source.table);
    QVariantList values;
    if (list == PlanPickList::Teacher) {
        sql += QStringLiteral("where (删除状态<>? or 删除状态 is null) ");
        values.append(kDeletedState);
    }
    Recordset rows(connection);
    if (!rows.OpenQuery(sql + source.order, values)) return false;
    for (; !rows.AtEnd(); rows.MoveNext())
        entries.append({rows.ReadText(0), PickEntryText(rows.ReadText(0), rows.ReadText(1))});
    rows.CloseRecordset();
    return true;
}

CodePickEntry MissingCodeEntry(Connection& connection, PlanPickList list, const QString& code) {
    const PickSource& source = SourceOf(list);
    Recordset row(connection);
    QString name;
    const QString extra = list == PlanPickList::Teacher ? QStringLiteral(", 删除状态") : QString();
    if (row.OpenQuery(QStringLiteral("select %1%2 from %3 where %4=?")
                          .arg(source.nameColumn, extra, source.table, source.codeColumn),
                      {code}) &&
        row.RecordCount() > 0) {
        name = row.ReadText(0);
        if (list == PlanPickList::Teacher && row.ReadText(1) == kDeletedState) name += kDeletedMark;
    } else {
        name = kDeletedMark;
    }
    row.CloseRecordset();
    return {code, PickEntryText(code, name)};
}

bool ReadPlanForEditing(Connection& connection, const QString& planNumber, PlanInput& plan) {
    Recordset row(connection);
    if (!row.OpenQuery(
            QStringLiteral("select 所属学期, 授课对象, 授课教师, 课程, 授课类型, 备注, 总课时数, 开始日期, "
                           "结束日期, 课时酬金, 课时学费 from 排课计划表 where 排课号=?"),
            {planNumber}) ||
        row.RecordCount() == 0)
        return false;
    plan.planNumber = planNumber;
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

double PlanNumberValue(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return 0;
    return std::round(value * 100.0) / 100.0;
}

QString PlanNumberText(double value) { return ListGridModel::NumberText(value); }

TeachingResult SavePlan(Connection& connection, int editMode, const PlanInput& plan,
                        const QString& userName) {
    if (const QString missing = FirstRefusal(plan); !missing.isEmpty()) return {false, missing};
    return editMode == app::EditModeNew ? InsertPlan(connection, plan, userName)
                                        : UpdatePlan(connection, plan);
}
