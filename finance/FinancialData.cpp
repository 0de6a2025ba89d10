#include "FinancialData.h"

#include <QPair>
#include <QRegularExpression>

#include "Database.h"
#include "PlanHours.h"
#include "Settings.h"
#include "StudentLedger.h"
#include "TextRoutines.h"

namespace {

struct NamedColumn {
    QString text;    // what the box shows
    QString column;  // the qualified column of the tab's statement
    bool secondBox;  // offered in 组合框_查询字段2 too
};

struct FinanceTab {
    QString caption;
    QString select;      // columns, table and joins
    QString baseFilter;  // the tab's own condition
    QString person;      // the table whose 所属机构 the institution filter reads
    QString semester;    // "" when the tab has no semester filter
    QList<NamedColumn> fields;
    QList<NamedColumn> dates;
    QString table;  // the table a delete removes from, by its record number
    QString numberColumn;
    QString ownerColumn;  // the student (or, on tab 2, the plan) read before the delete
};

const QList<FinanceTab>& Tabs() {
    static const QList<FinanceTab> tabs = {
        {QStringLiteral("学生充值明细"),
         QStringLiteral("select 充值记录表.充值流水号, 学生信息表.姓名 as 充值人, 充值记录表.充值时间, "
                        "充值记录表.充值金额, 充值记录表.充值事由, 充值记录表.经手人 from 充值记录表 "
                        // No semester join: no statement writes a top-up's 充值学期, so tab 0 has no
                        // semester filter.
                        "left join 学生信息表 on 学生信息表.学生编号=充值记录表.充值人"),
         QStringLiteral("充值记录表.充值ID>0"),
         QStringLiteral("学生信息表"),
         {},
         {{QStringLiteral("经手人"), QStringLiteral("充值记录表.经手人"), true},
          {QStringLiteral("姓名"), QStringLiteral("学生信息表.姓名"), true},
          {QStringLiteral("身份证号"), QStringLiteral("学生信息表.身份证号"), true}},
         {{QStringLiteral("充值时间"), QStringLiteral("充值记录表.充值时间"), false}},
         QStringLiteral("充值记录表"),
         QStringLiteral("充值流水号"),
         QStringLiteral("充值人")},
        {QStringLiteral("学生课时消费明细"),
         QStringLiteral("select 消费记录表.消费记录号, 学生信息表.姓名 as 消费人, 课程信息表.课程名称, "
                        "授课类型选项表.类型名 as 授课类型, 消费记录表.消费课时, 消费记录表.课时单价, "
                        "消费记录表.上课日期, 时间段信息表.时段名 as 上课时段, 消费记录表.消费时间, "
                        "消费记录表.消费金额, 消费记录表.消费事由, 教师信息表.姓名 as 授课教师, "
                        "消费记录表.经手人 from 消费记录表 "
                        "left join 学生信息表 on 学生信息表.学生编号=消费记录表.消费人 "
                        "left join 排课计划表 on 排课计划表.排课号=消费记录表.消费课程 "
                        "left join 课程信息表 on 课程信息表.课程编号=排课计划表.课程 "
                        "left join 授课类型选项表 on 授课类型选项表.类型号=排课计划表.授课类型 "
                        "left join 教师信息表 on 教师信息表.教师编号=排课计划表.授课教师 "
                        "left join 学期信息表 on 学期信息表.学期编号=排课计划表.所属学期 "
                        "left join 时间段信息表 on 时间段信息表.时段号=消费记录表.上课时段"),
         QStringLiteral("消费记录表.消费ID>0"),
         QStringLiteral("学生信息表"),
         QStringLiteral("学期信息表.学期名称"),
         {{QStringLiteral("经手人"), QStringLiteral("消费记录表.经手人"), true},
          {QStringLiteral("姓名"), QStringLiteral("学生信息表.姓名"), true},
          {QStringLiteral("身份证号"), QStringLiteral("学生信息表.身份证号"), true},
          // The plan of a charge is its 消费课程; the statement joins no teaching record.
          {QStringLiteral("排课号"), QStringLiteral("消费记录表.消费课程"), false},
          {QStringLiteral("课程名称"), QStringLiteral("课程信息表.课程名称"), true}},
         {{QStringLiteral("上课日期"), QStringLiteral("消费记录表.上课日期"), false}},
         QStringLiteral("消费记录表"),
         QStringLiteral("消费记录号"),
         QStringLiteral("消费人")},
        {QStringLiteral("教师授课明细"),
         QStringLiteral("select 教师教学记录表.教学记录号, 教师信息表.姓名 as 授课人, "
                        "教师教学记录表.教学课程 as 排课号, 课程信息表.课程名称, "
                        "授课类型选项表.类型名 as 授课类型, 教师教学记录表.教学时数, 排课计划表.课时酬金, "
                        "round(教师教学记录表.教学时数*排课计划表.课时酬金,2) as 课酬小计, "
                        "教师教学记录表.授课日期, 时间段信息表.时段名 as 上课时段, 教师教学记录表.经手人 "
                        "from 教师教学记录表 "
                        "left join 教师信息表 on 教师信息表.教师编号=教师教学记录表.授课教师 "
                        "left join 排课计划表 on 排课计划表.排课号=教师教学记录表.教学课程 "
                        "left join 课程信息表 on 课程信息表.课程编号=排课计划表.课程 "
                        "left join 授课类型选项表 on 授课类型选项表.类型号=排课计划表.授课类型 "
                        "left join 学期信息表 on 学期信息表.学期编号=排课计划表.所属学期 "
                        "left join 时间段信息表 on 时间段信息表.时段号=教师教学记录表.教学时段"),
         QStringLiteral("教师教学记录表.教学记录ID>0"),
         QStringLiteral("教师信息表"),
         QStringLiteral("学期信息表.学期名称"),
         {{QStringLiteral("姓名"), QStringLiteral("教师信息表.姓名"), true},
          {QStringLiteral("课程名称"), QStringLiteral("课程信息表.课程名称"), true},
          {QStringLiteral("排课号"), QStringLiteral("教师教学记录表.教学课程"), false},
          {QStringLiteral("身份证号"), QStringLiteral("教师信息表.身份证号"), true}},
         {{QStringLiteral("授课日期"), QStringLiteral("教师教学记录表.授课日期"), false}},
         QStringLiteral("教师教学记录表"),
         QStringLiteral("教学记录号"),
         QStringLiteral("教学课程")},
        {QStringLiteral("学生非课消费明细"),
         QStringLiteral("select 学生非课程消费记录表.消费记录号, 学生非课程消费记录表.消费时间, "
                        "学生信息表.姓名 as 消费学生, 学生非课程消费记录表.消费商品, "
                        "学生非课程消费记录表.消费数量, 学生非课程消费记录表.商品单价, "
                        "学生非课程消费记录表.商品总价, 学生非课程消费记录表.优惠金额, "
                        "学生非课程消费记录表.消费金额, 学生非课程消费记录表.消费事由 "
                        "from 学生非课程消费记录表 "
                        "left join 学生信息表 on 学生信息表.学生编号=学生非课程消费记录表.消费人 "
                        "left join 学期信息表 on 学期信息表.学期编号=学生非课程消费记录表.消费学期"),
         QStringLiteral("学生非课程消费记录表.ID>0"),
         QStringLiteral("学生信息表"),
         QStringLiteral("学期信息表.学期名称"),
         {{QStringLiteral("姓名"), QStringLiteral("学生信息表.姓名"), true},
          {QStringLiteral("身份证号"), QStringLiteral("学生信息表.身份证号"), true}},
         {{QStringLiteral("消费时间"), QStringLiteral("学生非课程消费记录表.消费时间"), false}},
         QStringLiteral("学生非课程消费记录表"),
         QStringLiteral("消费记录号"),
         QStringLiteral("消费人")},
    };
    return tabs;
}

const FinanceTab* TabAt(int tab) { return tab >= 0 && tab < Tabs().size() ? &Tabs()[tab] : nullptr; }

// The column of a box text on the tab; "" when the tab does not offer it there.
QString ColumnOf(const QList<NamedColumn>& columns, const QString& text, bool secondBox) {
    for (const NamedColumn& named : columns) {
        if (named.text == text && (!secondBox || named.secondBox)) return named.column;
    }
    return {};
}

QString Contains(const QString& column) {
    return column + QStringLiteral(" like ?") + SqlDialect::LikeEscape();
}

}  // namespace

QString FinanceTabCaption(int tab) {
    const FinanceTab* t = TabAt(tab);
    return t ? t->caption : QString();
}

QStringList FinanceQueryFields(int tab, int box) {
    QStringList texts;
    if (const FinanceTab* t = TabAt(tab)) {
        for (const NamedColumn& named : t->fields) {
            if (box == 1 || named.secondBox) texts.append(named.text);
        }
    }
    return texts;
}

QStringList FinanceInitialQueryFields() {
    return {QStringLiteral("经手人"), QStringLiteral("姓名"), QStringLiteral("身份证号")};
}

QStringList FinanceDateColumns(int tab) {
    QStringList texts;
    if (const FinanceTab* t = TabAt(tab)) {
        for (const NamedColumn& named : t->dates) texts.append(named.text);
    }
    return texts;
}

QStringList FinanceTotalColumns() {
    return {QStringLiteral("充值金额"), QStringLiteral("消费金额"), QStringLiteral("消费课时"),
            QStringLiteral("教学时数"), QStringLiteral("课时酬金"), QStringLiteral("课酬小计")};
}

bool FinanceTabHasSemester(int tab) {
    const FinanceTab* t = TabAt(tab);
    return t && !t->semester.isEmpty();
}

QDate ReadFinanceDay(const QString& text) {
    static const QRegularExpression day(QStringLiteral(
        "^\\s*(\\d{4})\\s*([-/"
        ".])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{1,2})(?:\\s+\\d{1,2}:\\d{1,2}(?::\\d{1,2})?)?\\s*$"));
    static const QRegularExpression compact(QStringLiteral("^\\s*(\\d{4})(\\d{2})(\\d{2})\\s*$"));
    QRegularExpressionMatch match = day.match(text);
    if (match.hasMatch())
        return QDate(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
    match = compact.match(text);
    if (match.hasMatch())
        return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return {};
}

FinanceConditionResult TakeFinanceCondition(int tab, const FinanceConditionInput& input) {
    FinanceConditionResult result;
    const FinanceTab* t = TabAt(tab);
    if (!t) return result;
    const bool keyword =
        input.mode == FinanceMode::Keywords || input.mode == FinanceMode::DateRangeAndKeyword;
    const bool dates = input.mode == FinanceMode::DateRange || input.mode == FinanceMode::DateRangeAndKeyword;
    const bool second = input.mode == FinanceMode::Keywords && input.keywordCount == 2;

    if (keyword && input.keyword1.isEmpty()) {
        result.message = financetexts::KeywordMissing;
        return result;
    }
    FinanceCondition& c = result.condition;
    c.mode = input.mode;
    c.keywordCount = second ? 2 : 1;
    if (dates) {
        if (input.startText.trimmed().isEmpty() || input.endText.trimmed().isEmpty()) {
            result.message = financetexts::DatesMissing;
            return result;
        }
        c.firstDay = ReadFinanceDay(input.startText);
        c.lastDay = ReadFinanceDay(input.endText);
        if (!c.firstDay.isValid()) {
            result.message = financetexts::StartDateInvalid;
            return result;
        }
        if (!c.lastDay.isValid()) {
            result.message = financetexts::EndDateInvalid;
            return result;
        }
        if (c.firstDay > c.lastDay) {
            result.message = financetexts::DatesReversed;
            return result;
        }
        if (ColumnOf(t->dates, input.dateColumn, false).isEmpty()) {
            result.message = financetexts::DateColumnNotOffered.arg(input.dateColumn);
            return result;
        }
        c.dateColumn = input.dateColumn;
    }
    if (keyword) {
        if (ColumnOf(t->fields, input.field1, false).isEmpty()) {
            result.message = financetexts::FieldNotOffered.arg(input.field1);
            return result;
        }
        c.field1 = input.field1;
        c.keyword1 = input.keyword1;
    }
    if (second) {
        if (ColumnOf(t->fields, input.field2, true).isEmpty()) {
            result.message = financetexts::FieldNotOffered.arg(input.field2);
            return result;
        }
        c.field2 = input.field2;
        c.keyword2 = input.keyword2;
    }
    result.ok = true;
    return result;
}

FinanceQuery BuildFinancialQuery(int tab, const FinanceCondition& condition, const FinanceFilters& filters) {
    FinanceQuery query;
    const FinanceTab* t = TabAt(tab);
    if (!t) {
        query.message = financetexts::QueryFailed;
        return query;
    }
    QStringList where{t->baseFilter};
    QVariantList& values = query.values;

    const QString path = filters.institutionPath;
    if (!path.isEmpty() && path != financetexts::AllInstitutions) {
        where.append(Contains(t->person + QStringLiteral(".所属机构")));
        values.append(LikeContains(path));
    }
    const QString semester = filters.semesterName;
    if (!t->semester.isEmpty() && !semester.isEmpty() && semester != financetexts::AllSemesters) {
        where.append(t->semester + QStringLiteral("=?"));
        values.append(semester);
    }

    const bool keyword =
        condition.mode == FinanceMode::Keywords || condition.mode == FinanceMode::DateRangeAndKeyword;
    const bool dates =
        condition.mode == FinanceMode::DateRange || condition.mode == FinanceMode::DateRangeAndKeyword;
    if (keyword) {
        const QString column = ColumnOf(t->fields, condition.field1, false);
        if (column.isEmpty()) {
            query.message = financetexts::FieldNotOffered.arg(condition.field1);
            return query;
        }
        where.append(Contains(column));
        values.append(LikeContains(condition.keyword1));
        if (condition.mode == FinanceMode::Keywords && condition.keywordCount == 2) {
            const QString second = ColumnOf(t->fields, condition.field2, true);
            if (second.isEmpty()) {
                query.message = financetexts::FieldNotOffered.arg(condition.field2);
                return query;
            }
            where.append(Contains(second));
            values.append(LikeContains(condition.keyword2));
        }
    }
    if (dates) {
        const QString column = ColumnOf(t->dates, condition.dateColumn, false);
        if (column.isEmpty()) {
            query.message = financetexts::DateColumnNotOffered.arg(condition.dateColumn);
            return query;
        }
        if (!condition.firstDay.isValid() || !condition.lastDay.isValid() ||
            condition.firstDay > condition.lastDay) {
            query.message = financetexts::DatesReversed;
            return query;
        }
        // Days, not moments: on SQLite a date stored as "2024-03-05" sorts before "2024-03-05 00:00:00",
        // and a moment with fractions after "… 23:59:59".
        where.append(column + QStringLiteral(">=? and ") + column + QStringLiteral("<?"));
        values.append(condition.firstDay);
        values.append(condition.lastDay.addDays(1));
    }
    query.sql = t->select + QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    query.ok = true;
    return query;
}

QList<QPair<int, int>> FinanceExpressionFieldTypes(int tab) {
    if (tab == kFinanceTeachingRecordTab) return {{7, FieldTypes::Currency}};
    return {};
}

// ---- delete ----

bool DeleteTeachingRecord(Connection& connection, const QString& recordNumber) {
    Recordset owner(connection);
    if (!owner.OpenQuery(QStringLiteral("select 教学课程 from 教师教学记录表 where 教学记录号=?"),
                         {recordNumber}) ||
        owner.RecordCount() == 0)
        return false;
    const QString plan = owner.ReadText(0);
    owner.CloseRecordset();

    Transaction transaction(connection);
    if (!transaction.IsActive()) return false;
    const StatementResult deleted = connection.ExecuteStatement(
        QStringLiteral("delete from 教师教学记录表 where 教学记录号=?"), {recordNumber});
    if (!deleted.ok || deleted.rowsAffected != 1) return false;
    if (!RefreshPlanHoursAndState(connection, plan)) return false;
    return transaction.Commit();
}

FinanceDeleteResult DeleteFinancialRecord(Connection& connection, int tab, const QString& recordNumber) {
    const FinanceDeleteResult failed{false, financetexts::DeleteFailed};
    if (recordNumber.isEmpty()) return {false, financetexts::NothingSelected};
    const FinanceTab* t = TabAt(tab);
    if (!t) return failed;
    if (tab == kFinanceTeachingRecordTab)
        return DeleteTeachingRecord(connection, recordNumber) ? FinanceDeleteResult{true, {}} : failed;

    // The student of the row, read first: the ledger deletes remove the row of that student only.
    Recordset owner(connection);
    if (!owner.OpenQuery(QStringLiteral("select ") + t->ownerColumn + QStringLiteral(" from ") + t->table +
                             QStringLiteral(" where ") + t->numberColumn + QStringLiteral("=?"),
                         {recordNumber}) ||
        owner.RecordCount() == 0)
        return failed;
    const QString student = owner.ReadText(0);
    owner.CloseRecordset();

    LedgerResult deleted;
    if (tab == kFinanceTopUpTab)
        deleted = DeleteTopUp(connection, recordNumber, student);
    else if (tab == kFinanceLessonChargeTab)
        deleted = DeleteLessonCharge(connection, recordNumber, student);
    else
        deleted = DeletePurchase(connection, recordNumber, student);
    return deleted.ok ? FinanceDeleteResult{true, {}} : failed;
}

// ---- column widths ----

QString ReadFinanceColumnWidths(int tab) {
    const QString caption = FinanceTabCaption(tab);
    return caption.isEmpty() ? QString() : ReadSetting(financetexts::SettingsSection, caption);
}

bool WriteFinanceColumnWidths(int tab, const QString& widthsText) {
    const QString caption = FinanceTabCaption(tab);
    return !caption.isEmpty() && WriteSetting(financetexts::SettingsSection, caption, widthsText);
}
