#pragma once

// The list of a person table (学生信息表 / 教师信息表) as the student and teacher windows show it:
// which columns a tab shows, the statement with its institution, category and search conditions, the
// saved column widths, and the soft delete.
//
// Every name that reaches a statement comes from the fixed description of the table or is checked
// against the table's own columns: the settings file is plain text, and a pasted sub-query there
// must never run.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "PersonTable.h"

class Connection;
class Recordset;
class SqlDialect;

// The name of the computed age column.
QString AgeColumnName();

// The column names of the table in its own order; false when it cannot be read.
bool TableColumnNames(Connection& connection, const PersonTable& table, QStringList& names);

// The columns a tab shows, from its saved list ("a,b,c"): names that are columns of the table (or
// 年龄) in their order, each once, the key first whether it was named or not; hidden columns and any
// other text are dropped. An empty list gives the table's default list.
QStringList ResolveListColumns(const PersonTable& table, const QStringList& tableColumns,
                               const QString& savedList);

// The list's search condition: which of the search buttons took it.
enum class SearchMode { None = 0, Keyword = 1, DateRange = 2, KeywordAndDateRange = 3 };

inline bool SearchesKeyword(SearchMode mode) {
    return mode == SearchMode::Keyword || mode == SearchMode::KeywordAndDateRange;
}
inline bool SearchesDates(SearchMode mode) {
    return mode == SearchMode::DateRange || mode == SearchMode::KeywordAndDateRange;
}

// What the list shows, as the window holds it at the moment of a load.
struct PersonListRequest {
    QStringList columns;                               // resolved by ResolveListColumns
    QString institutionPath = QStringLiteral("所有");  // "所有": every institution
    QString categoryCode;                              // "": every category (the tab "所有")
    SearchMode searchMode = SearchMode::None;
    int searchField = 0;  // index into searchColumns
    QString keyword;      // as typed; matched literally
    int dateField = 0;    // index into dateColumns
    QDate from;
    QDate to;
    int sortField = 0;  // index into sortColumns
    bool descending = false;
    QDate today;  // the day 年龄 is counted to
};

struct BoundStatement {
    QString sql;
    QVariantList values;
};

// The list statement: the columns from the table, live rows only, the conditions of the request.
BoundStatement BuildPersonListQuery(const SqlDialect& dialect, const PersonTable& table,
                                    const PersonListRequest& request);

// Opens the list statement; the age column is typed as text so that an unknown age reads empty.
bool OpenPersonList(Recordset& recordset, const PersonTable& table, const PersonListRequest& request);

// The checks of a search button. Dates are read from the two date texts.
struct SearchCheck {
    bool ok = false;
    QString message;  // the refusal to show when not ok
    QDate from;
    QDate to;
};
SearchCheck CheckListSearch(SearchMode mode, const QString& keyword, const QString& fromText,
                            const QString& toText);

// The settings key of a tab: its caption; or, when the caption could not stand as a key (edge blanks, a
// "=", "%" or line break, a leading "[", ";" or "#", the empty text), the caption with its edge blanks and
// every "=", "%", line break, "[", ";" and "#" written as "%" and the hex of their UTF-8 bytes ("" gives
// "%"). Distinct captions give distinct keys.
QString TabSettingsKey(const QString& tabCaption);

// The widths "w0|w1|…" saved for a tab, and the save of them.
QString ReadTabColumnWidths(const PersonTable& table, const QString& tabCaption);
bool SaveTabColumnWidths(const PersonTable& table, const QString& tabCaption, const QString& widths);

// The column list saved for a tab (as it is in the file) and the save of a displayed list: the key,
// then each displayed name, joined by ",".
QString ReadTabColumnList(const PersonTable& table, const QString& tabCaption);
bool SaveTabColumnList(const PersonTable& table, const QString& tabCaption, const QStringList& displayed);

// The column configuration's two lists. Displayed: the saved list's names that a list can show, the key
// taken out by name. Candidates: every column a list can show that is not displayed, in table order,
// 年龄 last.
QStringList DisplayedColumnItems(const PersonTable& table, const QStringList& tableColumns,
                                 const QString& savedList);
QStringList CandidateColumnItems(const PersonTable& table, const QStringList& tableColumns,
                                 const QStringList& displayed);

struct PersonWriteResult {
    bool ok = false;
    QString message;         // the failure to show
    QStringList notDeleted;  // the keys a soft delete left as they were
};

// Marks each key deleted (删除状态 "已删除"), one statement per key. A key whose row is gone or whose
// statement fails is passed over and the others are marked: the result is then not ok, names the keys
// left in its message and lists them. When no key is marked the message is "删除失败！".
PersonWriteResult SoftDeletePersons(Connection& connection, const PersonTable& person,
                                    const QStringList& keys);
// "以下学生未能删除：k1、k2": the message naming the keys a soft delete left.
QString NotDeletedPersonsText(const PersonTable& person, const QStringList& keys);
