#pragma once

// Pick lists fed from a code table: each entry shows "code*name" and stores the code.
// One routine serves every list (semesters, classes, teachers, courses, types, slots, categories).

#include <QList>
#include <QString>

class Connection;
class QComboBox;

struct PickSource {
    QString table;
    QString codeColumn;
    QString nameColumn;
    QString order;          // "order by …"
    bool liveOnly = false;  // a person table: rows marked 删除状态 "已删除" are not offered
};

// The fixed sources; the table and column names are the schema's own.
namespace picklists {
const PickSource& Semesters();        // newest 学期编号 first
const PickSource& TeachingClasses();  // by 班名
const PickSource& Teachers();         // live teachers by 姓名
const PickSource& Courses();          // by 课程名称
const PickSource& TeachingTypes();    // newest 类型号 first
const PickSource& TimeSlots();        // by 时段号
const PickSource& StudentCategories();
const PickSource& TeacherCategories();
// The categories as the list windows' tabs show them: in the table's own order, no order asked.
const PickSource& StudentCategoryTabs();
const PickSource& TeacherCategoryTabs();
}  // namespace picklists

struct CodePickEntry {
    QString code;
    QString text;  // "code*name"
    QString name;
};

QString PickEntryText(const QString& code, const QString& name);
// The text before the first "*"; "" when the text holds none.
QString PickEntryCode(const QString& text);

// The entries in the source's order; false when the query failed (entries then empty).
bool CodePickEntries(Connection& connection, const PickSource& source, QList<CodePickEntry>& entries);

// The entry shown for a stored code the list does not offer: a soft-deleted person with his name and
// "（已删除）", a code whose row is gone with "（已删除）" alone. The code is kept as it is.
CodePickEntry MissingCodeEntry(Connection& connection, const PickSource& source, const QString& code);

// Fills the combo with the entries (code as item data), the first one current; none current when empty.
// False when the query failed.
bool FillCodePickList(QComboBox* combo, Connection* connection, const PickSource& source);

// Makes the entry of code current; a code the list lacks is added as MissingCodeEntry so that it stays
// visible and is saved again as it is. An empty code leaves no entry current.
void ShowPickCode(QComboBox* combo, Connection* connection, const PickSource& source, const QString& code);

// The code of the current entry (its item data); "" when none is current.
QString CurrentPickCode(const QComboBox* combo);
