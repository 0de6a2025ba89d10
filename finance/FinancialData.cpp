#include "FinancialData.h"

#include <QPair>
#include <QRegularExpression>

#include "Database.h"
#include "PlanHours.h"
#include "ResultTable.h"
#include "Settings.h"
#include "StudentLedger.h"
#include "TextRoutines.h"

namespace {

// A query field, the institution or the semester as a condition on the ledger itself: a column of the
// ledger, and for a field of a joined table the look-up that narrows that small table first
// ("消费人 in (select 学生编号 from 学生信息表 where 姓名 like ?)"), so no charge is joined before it
// is known to be wanted. The joins' keys are unique, so this keeps the rows of the plain join.
struct Narrowing {
    QString ledgerColumn;
    QString lookup;  // "" for a column of the ledger; "%1" stands for the comparison
};

struct NamedColumn {
    QString text;    // what the box shows
    bool secondBox;  // offered in 组合框_查询字段2 too
    Narrowing narrowing;
};

struct DateColumn {
    QString text;
    QString column;
};

// A summed column of the statement: its field index and what the totals statement sums for it.
struct TotalField {
    int field;
    QString sum;
};

struct FinanceTab {
    QString caption;
    QString select;      // columns, table and joins
    QString baseFilter;  // the tab's own condition
    Narrowing institution;
    Narrowing semester;  // ledgerColumn "" when the tab has no semester filter
    QList<NamedColumn> fields;
    QList<DateColumn> dates;
    QString table;  // the table a delete removes from, by its record number
    QString numberColumn;
    QString ownerColumn;  // the student (or, on tab 2, the plan) read before the delete
    QString rowKey;       // the ledger's integer key: the order of the list and where a page goes on
    QString totalsFrom;   // what the totals statement reads: the ledger, and a join its sums need
    QList<TotalField> totals;
};

const QString kStudentByName = QStringLiteral("select 学生编号 from 学生信息表 where 姓名%1");
const QString kStudentByIdentity = QStringLiteral("select 学生编号 from 学生信息表 where 身份证号%1");
const QString kStudentByInstitution = QStringLiteral("select 学生编号 from 学生信息表 where 所属机构%1");
const QString kTeacherByName = QStringLiteral("select 教师编号 from 教师信息表 where 姓名%1");
const QString kTeacherByIdentity = QStringLiteral("select 教师编号 from 教师信息表 where 身份证号%1");
const QString kTeacherByInstitution = QStringLiteral("select 教师编号 from 教师信息表 where 所属机构%1");
const QString kPlanByCourseName = QStringLiteral(
    "select 排课号 from 排课计划表 where 课程 in (select 课程编号 from 课程信息表 where 课程名称%1)");
const QString kPlanBySemesterName = QStringLiteral(
    "select 排课号 from 排课计划表 where 所属学期 in (select 学期编号 from 学期信息表 where 学期名称%1)");
const QString kSemesterByName = QStringLiteral("select 学期编号 from 学期信息表 where 学期名称%1");

const QList<FinanceTab>& Tabs() {
    static const QList<FinanceTab> tabs = {
        {QStringLiteral("学生充值明细"),
         QStringLiteral("select 充值记录表.充值流水号, 学生信息表.姓名 as 充值人, 充值记录表.充值时间, "
                        "充值记录表.充值金额, 充值记录表.充值事由, 充值记录表.经手人 from 充值记录表 "
                        // No semester join: no statement writes a top-up's 充值学期, so tab 0 has no
                        // semester filter.
                        "left join 学生信息表 on 学生信息表.学生编号=充值记录表.充值人"),
         QStringLiteral("充值记录表.充值ID>0"),
         {QStringLiteral("充值记录表.充值人"), kStudentByInstitution},
         {},
         {{QStringLiteral("经手人"), true, {QStringLiteral("充值记录表.经手人"), {}}},
          {QStringLiteral("姓名"), true, {QStringLiteral("充值记录表.充值人"), kStudentByName}},
          {QStringLiteral("身份证号"), true, {QStringLiteral("充值记录表.充值人"), kStudentByIdentity}}},
         {{QStringLiteral("充值时间"), QStringLiteral("充值记录表.充值时间")}},
         QStringLiteral("充值记录表"),
         QStringLiteral("充值流水号"),
         QStringLiteral("充值人"),
         QStringLiteral("充值记录表.充值ID"),
         QStringLiteral("充值记录表"),
         {{3, QStringLiteral("充值记录表.充值金额")}}},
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
                        "left join 时间段信息表 on 时间段信息表.时段号=消费记录表.上课时段"),
         QStringLiteral("消费记录表.消费ID>0"),
         {QStringLiteral("消费记录表.消费人"), kStudentByInstitution},
         {QStringLiteral("消费记录表.消费课程"), kPlanBySemesterName},
         {{QStringLiteral("经手人"), true, {QStringLiteral("消费记录表.经手人"), {}}},
          {QStringLiteral("姓名"), true, {QStringLiteral("消费记录表.消费人"), kStudentByName}},
          {QStringLiteral("身份证号"), true, {QStringLiteral("消费记录表.消费人"), kStudentByIdentity}},
          // The plan of a charge is its 消费课程; the statement joins no teaching record. A charge keeps
          // the number of a plan that was deleted since, so the number is matched on the charge itself.
          {QStringLiteral("排课号"), false, {QStringLiteral("消费记录表.消费课程"), {}}},
          {QStringLiteral("课程名称"), true, {QStringLiteral("消费记录表.消费课程"), kPlanByCourseName}}},
         {{QStringLiteral("上课日期"), QStringLiteral("消费记录表.上课日期")}},
         QStringLiteral("消费记录表"),
         QStringLiteral("消费记录号"),
         QStringLiteral("消费人"),
         QStringLiteral("消费记录表.消费ID"),
         QStringLiteral("消费记录表"),
         {{4, QStringLiteral("消费记录表.消费课时")}, {9, QStringLiteral("消费记录表.消费金额")}}},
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
                        "left join 时间段信息表 on 时间段信息表.时段号=教师教学记录表.教学时段"),
         QStringLiteral("教师教学记录表.教学记录ID>0"),
         {QStringLiteral("教师教学记录表.授课教师"), kTeacherByInstitution},
         {QStringLiteral("教师教学记录表.教学课程"), kPlanBySemesterName},
         {{QStringLiteral("姓名"), true, {QStringLiteral("教师教学记录表.授课教师"), kTeacherByName}},
          {QStringLiteral("课程名称"), true, {QStringLiteral("教师教学记录表.教学课程"), kPlanByCourseName}},
          {QStringLiteral("排课号"), false, {QStringLiteral("教师教学记录表.教学课程"), {}}},
          {QStringLiteral("身份证号"),
           true,
           {QStringLiteral("教师教学记录表.授课教师"), kTeacherByIdentity}}},
         {{QStringLiteral("授课日期"), QStringLiteral("教师教学记录表.授课日期")}},
         QStringLiteral("教师教学记录表"),
         QStringLiteral("教学记录号"),
         QStringLiteral("教学课程"),
         QStringLiteral("教师教学记录表.教学记录ID"),
         QStringLiteral("教师教学记录表 left join 排课计划表 on 排课计划表.排课号=教师教学记录表.教学课程"),
         {{5, QStringLiteral("教师教学记录表.教学时数")},
          {6, QStringLiteral("排课计划表.课时酬金")},
          {7, QStringLiteral("round(教师教学记录表.教学时数*排课计划表.课时酬金,2)")}}},
        {QStringLiteral("学生非课消费明细"),
         QStringLiteral("select 学生非课程消费记录表.消费记录号, 学生非课程消费记录表.消费时间, "
                        "学生信息表.姓名 as 消费学生, 学生非课程消费记录表.消费商品, "
                        "学生非课程消费记录表.消费数量, 学生非课程消费记录表.商品单价, "
                        "学生非课程消费记录表.商品总价, 学生非课程消费记录表.优惠金额, "
                        "学生非课程消费记录表.消费金额, 学生非课程消费记录表.消费事由 "
                        "from 学生非课程消费记录表 "
                        "left join 学生信息表 on 学生信息表.学生编号=学生非课程消费记录表.消费人"),
         QStringLiteral("学生非课程消费记录表.ID>0"),
         {QStringLiteral("学生非课程消费记录表.消费人"), kStudentByInstitution},
         {QStringLiteral("学生非课程消费记录表.消费学期"), kSemesterByName},
         {{QStringLiteral("姓名"), true, {QStringLiteral("学生非课程消费记录表.消费人"), kStudentByName}},
          {QStringLiteral("身份证号"),
           true,
           {QStringLiteral("学生非课程消费记录表.消费人"), kStudentByIdentity}}},
         {{QStringLiteral("消费时间"), QStringLiteral("学生非课程消费记录表.消费时间")}},
         QStringLiteral("学生非课程消费记录表"),
         QStringLiteral("消费记录号"),
         QStringLiteral("消费人"),
         QStringLiteral("学生非课程消费记录表.ID"),
         QStringLiteral("学生非课程消费记录表"),
         {{8, QStringLiteral("学生非课程消费记录表.消费金额")}}},
    };
    return tabs;
}

const FinanceTab* TabAt(int tab) { return tab >= 0 && tab < Tabs().size() ? &Tabs()[tab] : nullptr; }

// The field of a box text on the tab; null when the tab does not offer it there.
const NamedColumn* FieldOf(const QList<NamedColumn>& columns, const QString& text, bool secondBox) {
    for (const NamedColumn& named : columns) {
        if (named.text == text && (!secondBox || named.secondBox)) return &named;
    }
    return nullptr;
}

QString DateColumnOf(const QList<DateColumn>& columns, const QString& text) {
    for (const DateColumn& date : columns) {
        if (date.text == text) return date.column;
    }
    return {};
}

const QString& Contains() {
    static const QString like = QStringLiteral(" like ?") + SqlDialect::LikeEscape();
    return like;
}

// The condition on the ledger. With a day range the engine should walk the date index, not the
// student's or plan's charges: the ledger column is kept off its index where the dialect can say so.
// (The same for a filter that keeps a large share of the ledger, whose first page the ledger's own
// order gives at once.)
QString Narrowed(const Narrowing& narrowing, const QString& comparison, const SqlDialect& dialect,
                 bool keepOffColumnIndex) {
    if (narrowing.lookup.isEmpty()) return narrowing.ledgerColumn + comparison;
    return (keepOffColumnIndex ? dialect.UnindexedTerm(narrowing.ledgerColumn) : narrowing.ledgerColumn) +
           QStringLiteral(" in (") + narrowing.lookup.arg(comparison) + u')';
}

bool HasDays(const FinanceCondition& condition) {
    return condition.mode == FinanceMode::DateRange || condition.mode == FinanceMode::DateRangeAndKeyword;
}

// The tab's conditions, all on its ledger, and their values; false with the message for a choice the
// tab does not offer.
bool BuildConditions(const FinanceTab& t, const FinanceCondition& condition, const FinanceFilters& filters,
                     DatabaseKind kind, QStringList* where, QVariantList* values, QString* message) {
    where->append(t.baseFilter);
    const SqlDialect dialect(kind);
    const bool dates = HasDays(condition);
    const bool plus = dates || condition.walkLedger;

    // A node of the tree or a semester holds a good share of the ledger: its first page comes sooner
    // from the ledger in its own order than from every matching row sorted, so they are kept off always.
    constexpr bool broad = true;
    const QString path = filters.institutionPath;
    if (!path.isEmpty() && path != financetexts::AllInstitutions) {
        where->append(Narrowed(t.institution, Contains(), dialect, broad));
        values->append(LikeContains(path));
    }
    const QString semester = filters.semesterName;
    if (!t.semester.ledgerColumn.isEmpty() && !semester.isEmpty() && semester != financetexts::AllSemesters) {
        where->append(Narrowed(t.semester, QStringLiteral("=?"), dialect, broad));
        values->append(semester);
    }

    const bool keyword =
        condition.mode == FinanceMode::Keywords || condition.mode == FinanceMode::DateRangeAndKeyword;
    if (keyword) {
        const NamedColumn* field = FieldOf(t.fields, condition.field1, false);
        if (!field) {
            *message = financetexts::FieldNotOffered.arg(condition.field1);
            return false;
        }
        where->append(Narrowed(field->narrowing, Contains(), dialect, plus));
        values->append(LikeContains(condition.keyword1));
        if (condition.mode == FinanceMode::Keywords && condition.keywordCount == 2) {
            const NamedColumn* second = FieldOf(t.fields, condition.field2, true);
            if (!second) {
                *message = financetexts::FieldNotOffered.arg(condition.field2);
                return false;
            }
            where->append(Narrowed(second->narrowing, Contains(), dialect, plus));
            values->append(LikeContains(condition.keyword2));
        }
    }
    if (dates) {
        const QString column = DateColumnOf(t.dates, condition.dateColumn);
        if (column.isEmpty()) {
            *message = financetexts::DateColumnNotOffered.arg(condition.dateColumn);
            return false;
        }
        if (!condition.firstDay.isValid() || !condition.lastDay.isValid() ||
            condition.firstDay > condition.lastDay) {
            *message = financetexts::DatesReversed;
            return false;
        }
        // Days, not moments: on SQLite a date stored as "2024-03-05" sorts before "2024-03-05 00:00:00",
        // and a moment with fractions after "… 23:59:59".
        where->append(column + QStringLiteral(">=? and ") + column + QStringLiteral("<?"));
        values->append(condition.firstDay);
        values->append(condition.lastDay.addDays(1));
    }
    return true;
}

// Whether the keywords of a condition keep more than a fiftieth of the rows of the table they narrow:
// then the first page is found sooner walking the ledger than sorting every match.
bool KeywordsKeepMuch(Connection& connection, const FinanceTab& t, const FinanceCondition& condition) {
    const bool keyword =
        condition.mode == FinanceMode::Keywords || condition.mode == FinanceMode::DateRangeAndKeyword;
    // The answer steers only a planner that takes the hint.
    if (!keyword || HasDays(condition) || !connection.Dialect().HasUnindexedTerms()) return false;
    QList<QPair<const NamedColumn*, QString>> keywords{
        {FieldOf(t.fields, condition.field1, false), condition.keyword1}};
    if (condition.mode == FinanceMode::Keywords && condition.keywordCount == 2)
        keywords.append({FieldOf(t.fields, condition.field2, true), condition.keyword2});
    for (const auto& [field, text] : keywords) {
        if (!field || field->narrowing.lookup.isEmpty()) continue;
        const QString lookup = field->narrowing.lookup;
        // The table the look-up narrows: its first "from".
        const QString table = lookup.section(QStringLiteral(" from "), 1).section(u' ', 0, 0);
        Recordset rs(connection);
        if (!rs.OpenQuery(QStringLiteral("select (select count(*) from (") + lookup.arg(Contains()) +
                              QStringLiteral(")), (select count(*) from ") + table + u')',
                          {LikeContains(text)}))
            return false;
        if (rs.ReadLong(0) * 50 > rs.ReadLong(1)) return true;
    }
    return false;
}

// The tab and its conditions, or null with the query's message.
const FinanceTab* TabConditions(int tab, const FinanceCondition& condition, const FinanceFilters& filters,
                                DatabaseKind kind, FinanceQuery* query, QStringList* where) {
    const FinanceTab* t = TabAt(tab);
    if (!t) {
        query->message = financetexts::QueryFailed;
        return nullptr;
    }
    return BuildConditions(*t, condition, filters, kind, where, &query->values, &query->message) ? t
                                                                                                 : nullptr;
}

// The list's order: by day and then the row key with a day range (the date index gives it), else by the
// row key (the ledger's own order).
QStringList OrderColumns(const FinanceTab& t, const FinanceCondition& condition) {
    if (HasDays(condition)) return {DateColumnOf(t.dates, condition.dateColumn), t.rowKey};
    return {t.rowKey};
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
        for (const DateColumn& date : t->dates) texts.append(date.text);
    }
    return texts;
}

QStringList FinanceTotalColumns() {
    return {QStringLiteral("充值金额"), QStringLiteral("消费金额"), QStringLiteral("消费课时"),
            QStringLiteral("教学时数"), QStringLiteral("课时酬金"), QStringLiteral("课酬小计")};
}

bool FinanceTabHasSemester(int tab) {
    const FinanceTab* t = TabAt(tab);
    return t && !t->semester.ledgerColumn.isEmpty();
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
        if (DateColumnOf(t->dates, input.dateColumn).isEmpty()) {
            result.message = financetexts::DateColumnNotOffered.arg(input.dateColumn);
            return result;
        }
        c.dateColumn = input.dateColumn;
    }
    if (keyword) {
        if (!FieldOf(t->fields, input.field1, false)) {
            result.message = financetexts::FieldNotOffered.arg(input.field1);
            return result;
        }
        c.field1 = input.field1;
        c.keyword1 = input.keyword1;
    }
    if (second) {
        if (!FieldOf(t->fields, input.field2, true)) {
            result.message = financetexts::FieldNotOffered.arg(input.field2);
            return result;
        }
        c.field2 = input.field2;
        c.keyword2 = input.keyword2;
    }
    result.ok = true;
    return result;
}

FinanceQuery BuildFinancialQuery(int tab, const FinanceCondition& condition, const FinanceFilters& filters,
                                 DatabaseKind kind) {
    FinanceQuery query;
    QStringList where;
    const FinanceTab* t = TabConditions(tab, condition, filters, kind, &query, &where);
    if (!t) return query;
    query.sql = t->select + QStringLiteral(" where ") + where.join(QStringLiteral(" and ")) +
                QStringLiteral(" order by ") + OrderColumns(*t, condition).join(QStringLiteral(", "));
    query.ok = true;
    return query;
}

int FinancePageKeyColumns(const FinanceCondition& condition) { return HasDays(condition) ? 2 : 1; }

FinanceQuery BuildFinancialPage(int tab, const FinanceCondition& condition, const FinanceFilters& filters,
                                const FinancePageStart& start, int rows, DatabaseKind kind) {
    FinanceQuery query;
    QStringList where;
    const FinanceTab* t = rows > 0 ? TabConditions(tab, condition, filters, kind, &query, &where) : nullptr;
    if (!t) {
        if (query.message.isEmpty()) query.message = financetexts::QueryFailed;
        return query;
    }
    const QStringList order = OrderColumns(*t, condition);
    if (!start.first) {
        // Keyset: the rows after the last one shown, in the list's order.
        if (order.size() == 2) {
            where.append(order[0] + QStringLiteral(">=? and (") + order[0] + QStringLiteral(">? or ") +
                         order[1] + QStringLiteral(">?)"));
            query.values += QVariantList{start.date, start.date, start.key};
        } else {
            where.append(order[0] + QStringLiteral(">?"));
            query.values.append(start.key);
        }
    }
    const QString select = t->select;
    const int from = int(select.indexOf(QStringLiteral(" from ")));
    const QString columns = select.left(from).mid(int(qstrlen("select "))) + QStringLiteral(", ") +
                            order.join(QStringLiteral(", "));
    query.sql = SqlDialect(kind).FirstRows(
        rows, columns,
        select.mid(from + 1) + QStringLiteral(" where ") + where.join(QStringLiteral(" and ")) +
            QStringLiteral(" order by ") + order.join(QStringLiteral(", ")));
    query.ok = true;
    return query;
}

FinanceQuery BuildFinancialTotals(int tab, const FinanceCondition& condition, const FinanceFilters& filters,
                                  DatabaseKind kind) {
    FinanceQuery query;
    QStringList where;
    // Every match is read for the totals, in no order: through the index, however many there are.
    FinanceCondition matches = condition;
    matches.walkLedger = false;
    const FinanceTab* t = TabConditions(tab, matches, filters, kind, &query, &where);
    if (!t) return query;
    // The ledger's key is in every index: "+" lets the engine sum from the narrowest one that covers the
    // totals instead of walking the table by its key.
    where[0] = SqlDialect(kind).UnindexedTerm(where[0]);
    QStringList columns{QStringLiteral("count(*)")};
    for (const TotalField& total : t->totals) columns.append(QStringLiteral("sum(") + total.sum + u')');
    query.sql = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                t->totalsFrom + QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    query.ok = true;
    return query;
}

QList<int> FinanceTotalFields(int tab) {
    QList<int> fields;
    if (const FinanceTab* t = TabAt(tab)) {
        for (const TotalField& total : t->totals) fields.append(total.field);
    }
    return fields;
}

QList<QPair<int, int>> FinanceExpressionFieldTypes(int tab) {
    if (tab == kFinanceTeachingRecordTab) return {{7, FieldTypes::Currency}};
    return {};
}

// ---- the list on show ----

FinanceList::FinanceList(Connection& connection, int tab, const FinanceCondition& condition,
                         const FinanceFilters& filters)
    : connection_(&connection), tab_(tab), condition_(condition), filters_(filters) {}

bool FinanceList::Open() {
    const DatabaseKind kind = connection_->Dialect().Kind();
    if (const FinanceTab* t = TabAt(tab_))
        condition_.walkLedger = KeywordsKeepMuch(*connection_, *t, condition_);
    const FinanceQuery totals = BuildFinancialTotals(tab_, condition_, filters_, kind);
    if (!totals.ok) {
        message_ = totals.message;
        return false;
    }
    Recordset rs(*connection_);
    if (!rs.OpenQuery(totals.sql, totals.values) || rs.RecordCount() != 1) {
        message_ = rs.WasCancelled() ? QString() : financetexts::QueryFailed;
        return false;
    }
    rowCount_ = rs.ReadLong(0);
    const QList<int> fields = FinanceTotalFields(tab_);
    sums_.clear();
    for (int i = 0; i < fields.size(); ++i) sums_.append({fields[i], rs.ReadReal(i + 1)});
    rs.CloseRecordset();
    ended_ = false;
    start_ = {};
    rows_.reset();
    return FetchPage() >= 0;
}

int FinanceList::FetchMore() { return ended_ ? 0 : std::max(0, FetchPage()); }

int FinanceList::FetchPage() {
    const FinanceQuery page = BuildFinancialPage(tab_, condition_, filters_, start_, kFinancePageRows,
                                                 connection_->Dialect().Kind());
    Recordset rs(*connection_);
    if (!page.ok || !rs.OpenQuery(page.sql, page.values)) {
        ended_ = true;
        message_ = page.ok ? (rs.WasCancelled() ? QString() : financetexts::QueryFailed) : page.message;
        return -1;
    }
    const int keys = FinancePageKeyColumns(condition_);
    if (!rows_) {
        for (const auto& [field, type] : FinanceExpressionFieldTypes(tab_)) rs.SetFieldType(field, type);
        names_.clear();
        types_.clear();
        for (int f = 0; f + keys < rs.FieldCount(); ++f) {
            names_.append(rs.FieldName(f));
            types_.append(rs.FieldType(f));
        }
        rows_ = std::make_shared<ResultTable>(rs.FieldCount());
    }
    const std::shared_ptr<const ResultTable> fetched = rs.TakeRows();
    const int count = fetched ? fetched->Rows() : 0;
    for (int r = 0; r < count; ++r) rows_->AppendRowOf(*fetched, r);
    // A short page is the last; so is the one that brings the rows counted.
    ended_ = count < kFinancePageRows || rows_->Rows() >= rowCount_;
    if (count > 0) {
        const int shown = int(names_.size());
        start_.first = false;
        start_.key = fetched->ValueAt(count - 1, shown + keys - 1);
        if (keys == 2) start_.date = fetched->ValueAt(count - 1, shown);
    }
    return count;
}

QVector<QVariant> FinanceList::TotalCells(const std::function<QVariant(int type, double sum)>& cell) const {
    QVector<QVariant> cells(names_.size());
    for (const auto& [field, sum] : sums_) {
        if (field >= 0 && field < cells.size()) cells[field] = cell(types_.value(field), sum);
    }
    return cells;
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
