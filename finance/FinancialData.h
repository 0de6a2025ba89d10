#pragma once

// The financial data window's logic: the four ledgers it lists (top-ups, lesson charges, teaching
// records, purchases), the statement of a tab with its filters, the delete of one listed record with
// the balance or plan hours it moves, and the column widths kept per tab.
//
// The statement is built from fixed texts only: a query field or date column is offered on a tab only
// when the tab's statement joins its table, and a text outside the tab's lists is refused with a
// message before any SQL is made. Keywords, dates, the institution path and the semester are bound.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

#include "Database.h"
#include "ListGrid.h"
#include "Messages.h"

class ResultTable;

namespace financetexts {
inline const QString WindowTitle = QStringLiteral("财务数据");
inline const QString AllSemesters = QStringLiteral("全部学期");
inline const QString AllInstitutions = QStringLiteral("所有");
inline const QString SettingsSection = QStringLiteral("充值与消费明细管理表单配置");
inline const QString KeywordMissing = QStringLiteral("请输入关键词！");
inline const QString DatesMissing = QStringLiteral("请选择起迄日期！");
inline const QString StartDateInvalid =
    QStringLiteral("起始日期不是有效的日期，请按“年-月-日”填写，如 2024-03-05！");
inline const QString EndDateInvalid =
    QStringLiteral("截止日期不是有效的日期，请按“年-月-日”填写，如 2024-03-31！");
inline const QString DatesReversed = QStringLiteral("起始日期不能晚于截止日期！");
inline const QString FieldNotOffered = QStringLiteral("当前明细不能按“%1”查询，请重新选择查询字段！");
inline const QString DateColumnNotOffered = QStringLiteral("当前明细没有“%1”，请重新选择日期类型！");
inline const QString QueryFailed = QStringLiteral("数据查询失败！");
inline const QString NothingSelected = QStringLiteral("没有数据被选择，不能执行此操作！");
inline const QString DeleteFailed = messages::DeleteFailedText;
inline const QString WidthsSaved = QStringLiteral("【成功】表单自定义列宽保存成功！");
inline const QString WidthsNotSaved = QStringLiteral("【失败】表单自定义列宽保存失败！");
}  // namespace financetexts

inline constexpr int kFinanceTabCount = 4;
inline constexpr int kFinanceTopUpTab = 0;
inline constexpr int kFinanceLessonChargeTab = 1;
inline constexpr int kFinanceTeachingRecordTab = 2;
inline constexpr int kFinancePurchaseTab = 3;

// "学生充值明细", "学生课时消费明细", "教师授课明细", "学生非课消费明细"; "" outside 0..3.
QString FinanceTabCaption(int tab);

// The query fields offered on a tab, in the box's order: box 1 is 组合框_查询字段, box 2
// 组合框_查询字段2 (which never offers "排课号"). Only fields whose table the tab's statement joins.
QStringList FinanceQueryFields(int tab, int box);
// The field boxes as the window is built, before the first change of tab.
QStringList FinanceInitialQueryFields();
// The date columns of a tab for 组合框_日期类型 (one per tab: the tab's own date).
QStringList FinanceDateColumns(int tab);
// The columns summed into the totals row, one list for every tab.
QStringList FinanceTotalColumns();
// The semester filter applies to tabs 1 to 3 (no statement writes a top-up's semester).
bool FinanceTabHasSemester(int tab);

enum class FinanceMode { None = 0, Keywords = 1, DateRange = 2, DateRangeAndKeyword = 3 };

// The condition of the last query button, taken when it was pressed.
struct FinanceCondition {
    FinanceMode mode = FinanceMode::None;
    int keywordCount = 1;  // 1 or 2, with FinanceMode::Keywords
    QString field1;
    QString keyword1;
    QString field2;
    QString keyword2;
    QString dateColumn;
    QDate firstDay;
    QDate lastDay;
    // The keywords keep a large share of their small table (FinanceList finds out): the ledger is then
    // read in its own order, where the first page comes at once, instead of every match sorted.
    bool walkLedger = false;
};

// What a query button reads from the window.
struct FinanceConditionInput {
    FinanceMode mode = FinanceMode::None;
    int keywordCount = 1;
    QString field1;
    QString keyword1;
    QString field2;
    QString keyword2;
    QString dateColumn;
    QString startText;  // 编辑框_起始日期
    QString endText;    // 编辑框_终止日期
};

struct FinanceConditionResult {
    bool ok = false;
    QString message;  // why the button refused; the grid and the mode stay as they were
    FinanceCondition condition;
};

// The button's tests in order (keyword, both dates given), then the dates read as days (the first not
// after the last) and the fields and date column checked against the tab's lists.
FinanceConditionResult TakeFinanceCondition(int tab, const FinanceConditionInput& input);

// A day typed or picked into a date box: "2024-03-05", "2024-3-5", "2024/3/5", "2024.3.5", "20240305",
// or a moment text whose date part is one of these. Invalid when it is no date.
QDate ReadFinanceDay(const QString& text);

// The filters that do not belong to a button: the tree's institution and the semester box.
struct FinanceFilters {
    QString institutionPath;  // "" or "所有": every institution
    QString semesterName;     // "" or "全部学期": every semester; ignored on tab 0
};

struct FinanceQuery {
    bool ok = false;
    QString message;
    QString sql;
    QVariantList values;
};

// The tab's statement with the institution, semester and condition appended (all bound), every row in
// the list's order: by the day and then the ledger's row key with a day range, else by the row key. The
// day range runs from the first day's 00:00:00 up to, not including, the day after the last day's
// 00:00:00: every moment of the last day (23:59:59 and its fractions) is in, the next midnight is out,
// on both databases and for columns stored as dates or as moments.
// Every condition is one on the ledger: a field of a joined table (name, identity number, course), the
// institution and the semester narrow that small table first and take the ledger rows of what it
// keeps, which are the rows the plain join would keep (its keys are unique).
FinanceQuery BuildFinancialQuery(int tab, const FinanceCondition& condition, const FinanceFilters& filters,
                                 DatabaseKind kind = DatabaseKind::Sqlite);

// The rows the grid fetches at a time.
inline constexpr int kFinancePageRows = 1000;

// Where a page starts: at the first row, or after the row of this day (with a day range) and row key.
struct FinancePageStart {
    bool first = true;
    QVariant date;
    QVariant key;
};
// The order columns a page adds after the columns shown: the row key, and the day before it with a day
// range.
int FinancePageKeyColumns(const FinanceCondition& condition);
// At most `rows` rows of the statement above from `start` on (keyset, not an offset), with the order
// columns added after the columns shown.
FinanceQuery BuildFinancialPage(int tab, const FinanceCondition& condition, const FinanceFilters& filters,
                                const FinancePageStart& start, int rows,
                                DatabaseKind kind = DatabaseKind::Sqlite);
// One row over the same condition: count(*), then the sum of each field of FinanceTotalFields(tab).
FinanceQuery BuildFinancialTotals(int tab, const FinanceCondition& condition, const FinanceFilters& filters,
                                  DatabaseKind kind = DatabaseKind::Sqlite);
// The fields of the tab's statement headed by a name of FinanceTotalColumns(), in the totals' order.
QList<int> FinanceTotalFields(int tab);

// The list a tab shows: the count and totals of every row from the aggregate statement, the rows
// themselves fetched a page at a time as the grid shows them.
class FinanceList : public MoreRowsSource {
  public:
    FinanceList(Connection& connection, int tab, const FinanceCondition& condition,
                const FinanceFilters& filters);
    // The count and totals, then the first page; false with Message() ("" for a load cancelled at its
    // notice).
    bool Open();
    bool HasMore() const override { return !ended_; }
    int FetchMore() override;

    // The rows fetched so far: the fields shown, then FinancePageKeyColumns order columns.
    std::shared_ptr<const ResultTable> Rows() const { return rows_; }
    int FetchedRows() const { return rows_ ? rows_->Rows() : 0; }
    const QStringList& FieldNames() const { return names_; }
    const QVector<int>& FieldTypes() const { return types_; }
    qint64 RowCount() const { return rowCount_; }
    // One cell per field shown: cell(type, sum) for a summed field, an invalid value for the others.
    QVector<QVariant> TotalCells(const std::function<QVariant(int type, double sum)>& cell) const;
    QString Message() const { return message_; }
    // The keywords turned out to keep a large share of their table (see FinanceCondition::walkLedger).
    bool WalksLedger() const { return condition_.walkLedger; }

  private:
    int FetchPage();  // rows added, -1 on failure

    Connection* connection_;
    int tab_;
    FinanceCondition condition_;
    FinanceFilters filters_;
    FinancePageStart start_;
    std::shared_ptr<ResultTable> rows_;
    QStringList names_;
    QVector<int> types_;
    qint64 rowCount_ = 0;
    QList<QPair<int, double>> sums_;
    bool ended_ = true;
    QString message_;
};

// Field indexes whose declared type the database does not report (tab 2's 课酬小计 is an expression)
// and the ADO type to give them, so the filler totals them as money.
QList<QPair<int, int>> FinanceExpressionFieldTypes(int tab);

// ---- delete ----

struct FinanceDeleteResult {
    bool ok = false;
    QString message;  // empty on success
};

// Deletes the record of the tab whose record number is given: a top-up, lesson charge or purchase with
// its student's balance recomputed, or a teaching record with its plan's remaining hours and state
// (a record whose plan is gone still deletes), each in one transaction. No question is asked. An empty
// number gives "没有数据被选择，不能执行此操作！"; a record that is gone or a failed statement
// "删除失败！", and then nothing is changed.
FinanceDeleteResult DeleteFinancialRecord(Connection& connection, int tab, const QString& recordNumber);

// A teaching record and the plan's hours and state, in one transaction; false when nothing was deleted.
bool DeleteTeachingRecord(Connection& connection, const QString& recordNumber);

// ---- column widths in the settings file, one key per tab caption ----

QString ReadFinanceColumnWidths(int tab);
bool WriteFinanceColumnWidths(int tab, const QString& widthsText);
