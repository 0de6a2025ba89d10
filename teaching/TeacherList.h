#pragma once

// The live-teacher list of the teacher window: its fixed columns, the statement with the institution,
// category and search conditions and the order, the search buttons' checks, the per-tab column widths
// and the soft delete. Every name that reaches a statement is one of the fixed lists below, chosen by
// the index of the window's combo box.

#include <QDate>
#include <QString>
#include <QStringList>

#include "PlanHours.h"

class Connection;
class Recordset;

namespace teacherlist {
const QStringList&
Columns();  // 教师编号, 姓名, 性别, 出生日期, 民族, 当前学历, 当前学位, 手机号码, 家庭电话, 现居住地
const QStringList& SearchFields();  // 组合框_查询字段: 教师编号, 自定编号, 姓名
const QStringList& DateFields();    // 组合框_日期类型: 出生日期
const QStringList& SortFields();    // 组合框_排序字段: 教师编号, 姓名
const QStringList& SortOrders();    // 组合框_排序方式: 正序, 倒序
inline const QString AllText = QStringLiteral("所有");
// Settings section of the per-tab column widths.
inline const QString WidthSection = QStringLiteral("教师信息管理表单配置");
}  // namespace teacherlist

namespace searchmode {
inline constexpr int None = 0;
inline constexpr int Keyword = 1;
inline constexpr int DateRange = 2;
inline constexpr int KeywordAndDateRange = 3;
}  // namespace searchmode

// What the list shows, as the window holds it at the moment of a load.
struct TeacherListRequest {
    QString institutionPath = teacherlist::AllText;  // "所有": every institution
    bool allCategories = true;                       // the tab "所有"
    QString categoryCode;                            // otherwise: 类别 equals this code
    int searchMode = searchmode::None;
    int searchField = 0;  // index into SearchFields()
    QString keyword;      // as typed; matched literally
    int dateField = 0;    // index into DateFields()
    QDate from;
    QDate to;
    int sortField = 0;  // index into SortFields()
    bool descending = false;
};

// Opens the list; false (nothing opened) when an index is outside its list or the query failed.
bool OpenTeacherList(Recordset& recordset, const TeacherListRequest& request);

// The checks of a search button, in order, with the dates read from the two date texts.
struct TeacherSearchCheck {
    bool ok = false;
    QString message;
    QDate from;
    QDate to;
};
TeacherSearchCheck CheckTeacherSearch(int mode, const QString& keyword, const QString& fromText,
                                      const QString& toText);

// The widths "w0|w1|…" saved for a category tab's caption; "" when none.
QString ReadTeacherColumnWidths(const QString& tabCaption);
bool SaveTeacherColumnWidths(const QString& tabCaption, const QString& widths);

// Marks the teachers of the keys deleted, all in one transaction; "删除失败！" and nothing marked when a
// statement failed or a key's row is gone.
TeachingResult SoftDeleteTeachers(Connection& connection, const QStringList& keys);
