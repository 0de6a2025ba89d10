/*
 * Feeds combo boxes from code tables, with the code kept as item data and "code*name" shown. A
 * PickSource names the table, its columns and its order; CodePickEntries turns it into one query
 * and FillCodePickList puts the result into the combo. ShowPickCode then selects a stored code and
 * adds an entry through MissingCodeEntry when the list lacks it, so a form must fill the combo
 * first and select afterwards. CurrentPickCode reads the choice back.
 */
#include "PickList.h"

#include <QComboBox>

#include "Database.h"

namespace {

const QString kDeletedMark = QStringLiteral("（已删除）");
const QString kDeletedState = QStringLiteral("已删除");

// The narrow literals carry the Chinese names as UTF-8 bytes, hence fromUtf8; a Latin-1 conversion
// would garble them.
PickSource Source(const char* table, const char* code, const char* name, const char* order,
                  bool liveOnly = false) {
    return {QString::fromUtf8(table), QString::fromUtf8(code), QString::fromUtf8(name),
            QString::fromUtf8(order), liveOnly};
}

}  // namespace

namespace picklists {

// Built at the first call and kept for the life of the program, as are the sources below, so
// callers may hold on to the reference.
const PickSource& Semesters() {
    static const PickSource source = Source("学期信息表", "学期编号", "学期名称", "order by 学期编号 desc");
    return source;
}
const PickSource& TeachingClasses() {
    static const PickSource source = Source("教学班信息表", "班号", "班名", "order by 班名");
    return source;
}
const PickSource& Teachers() {
    static const PickSource source = Source("教师信息表", "教师编号", "姓名", "order by 姓名", true);
    return source;
}
const PickSource& Courses() {
    static const PickSource source = Source("课程信息表", "课程编号", "课程名称", "order by 课程名称");
    return source;
}
const PickSource& TeachingTypes() {
    static const PickSource source = Source("授课类型选项表", "类型号", "类型名", "order by 类型号 desc");
    return source;
}
const PickSource& TimeSlots() {
    static const PickSource source = Source("时间段信息表", "时段号", "时段名", "order by 时段号");
    return source;
}
const PickSource& StudentCategories() {
    static const PickSource source = Source("学生类别表", "学生类别号", "学生类别名", "order by 学生类别号");
    return source;
}
const PickSource& TeacherCategories() {
    static const PickSource source = Source("教师类别表", "教师类别号", "教师类别名", "order by 教师类别号");
    return source;
}
const PickSource& StudentCategoryTabs() {
    static const PickSource source = Source("学生类别表", "学生类别号", "学生类别名", "");
    return source;
}
const PickSource& TeacherCategoryTabs() {
    static const PickSource source = Source("教师类别表", "教师类别号", "教师类别名", "");
    return source;
}

}  // namespace picklists

QString PickEntryText(const QString& code, const QString& name) { return code + QLatin1Char('*') + name; }

QString PickEntryCode(const QString& text) {
    // The first star divides the text, so a name may hold stars but a code may not: "12*A*B" gives
    // "12".
    const qsizetype star = text.indexOf(QLatin1Char('*'));
    return star < 0 ? QString() : text.left(star);
}

bool CodePickEntries(Connection& connection, const PickSource& source, QList<CodePickEntry>& entries) {
    entries.clear();
    QString sql =
        QStringLiteral("select %1, %2 from %3 ").arg(source.codeColumn, source.nameColumn, source.table);
    QVariantList values;
    if (source.liveOnly) {
        // In SQL a comparison with null is not true, so without the second test the rows whose
        // state was never filled in would vanish from the list.
        sql += QStringLiteral("where (删除状态<>? or 删除状态 is null) ");
        values.append(kDeletedState);
    }
    Recordset rows(connection);
    if (!rows.OpenQuery(sql + source.order, values)) return false;
    for (; !rows.AtEnd(); rows.MoveNext()) {
        const QString code = rows.ReadText(0);
        const QString name = rows.ReadText(1);
        entries.append({code, PickEntryText(code, name), name});
    }
    rows.CloseRecordset();
    return true;
}

CodePickEntry MissingCodeEntry(Connection& connection, const PickSource& source, const QString& code) {
    Recordset row(connection);
    QString name;
    // The state column is asked for, and read below as column 1, just for person tables; the other
    // tables are not expected to have it.
    const QString extra = source.liveOnly ? QStringLiteral(", 删除状态") : QString();
    if (row.OpenQuery(QStringLiteral("select %1%2 from %3 where %4=?")
                          .arg(source.nameColumn, extra, source.table, source.codeColumn),
                      {code}) &&
        row.RecordCount() > 0) {
        name = row.ReadText(0);
        if (source.liveOnly && row.ReadText(1) == kDeletedState) name += kDeletedMark;
    } else {
        name = kDeletedMark;
    }
    row.CloseRecordset();
    return {code, PickEntryText(code, name), name};
}

bool FillCodePickList(QComboBox* combo, Connection* connection, const PickSource& source) {
    combo->clear();
    QList<CodePickEntry> entries;
    // A null connection counts as a failed read and leaves the combo empty.
    const bool read = connection && CodePickEntries(*connection, source, entries);
    for (const CodePickEntry& entry : entries) combo->addItem(entry.text, entry.code);
    combo->setCurrentIndex(entries.isEmpty() ? -1 : 0);
    return read;
}

void ShowPickCode(QComboBox* combo, Connection* connection, const PickSource& source, const QString& code) {
    if (code.isEmpty()) {
        combo->setCurrentIndex(-1);
        return;
    }
    // Looks in the item data, which addItem filled with the code, so the name shown plays no part
    // in the match.
    int index = combo->findData(code);
    if (index < 0 && connection) {
        const CodePickEntry entry = MissingCodeEntry(*connection, source, code);
        combo->addItem(entry.text, entry.code);
        // addItem appends, so the new entry is the last one; the combo must not sort itself for
        // this index to hold.
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

QString CurrentPickCode(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}
