/*
 * Turns a tab's saved settings and a search request into a bound select over one person table, and
 * also stores those settings and marks persons deleted. Column names read by TableColumnNames
 * filter the saved list in ResolveListColumns; the result goes into the request, from which
 * OpenPersonList builds and opens the statement. Names are quoted into the SQL text, while search
 * input travels as bound values.
 */
#include "PersonList.h"

#include <QSet>
#include <algorithm>

#include "Database.h"
#include "Messages.h"
#include "PersonPieces.h"
#include "PersonRecords.h"
#include "Settings.h"
#include "TextRoutines.h"

namespace {

// The entry of a combo-indexed list; the first one for an index out of range.
QString Pick(const QStringList& names, int index) {
    // An empty list gives an empty string instead of failing.
    return index >= 0 && index < names.size() ? names[index] : names.value(0);
}

// Age is computed and no column of the table, so it has to pass before the lookup. The comparison
// is case-sensitive.
bool IsShowable(const PersonTable& table, const QStringList& tableColumns, const QString& name) {
    if (name == AgeColumnName()) return true;
    return tableColumns.contains(name) && !table.hiddenColumns.contains(name);
}

}  // namespace

QString AgeColumnName() { return QStringLiteral("年龄"); }

// The condition 1 = 0 returns no rows but still describes the fields, so the names come without
// reading data.
bool TableColumnNames(Connection& connection, const PersonTable& table, QStringList& names) {
    names.clear();
    Recordset recordset(connection);
    if (!recordset.OpenQuery(QStringLiteral("select * from %1 where 1 = 0")
                                 .arg(connection.Dialect().QuoteIdentifier(table.table))))
        return false;
    for (int i = 0; i < recordset.FieldCount(); ++i) names.append(recordset.FieldName(i));
    recordset.CloseRecordset();
    return !names.isEmpty();
}

QStringList ResolveListColumns(const PersonTable& table, const QStringList& tableColumns,
                               const QString& savedList) {
    QStringList asked = savedList.split(u',', Qt::SkipEmptyParts);
    for (QString& name : asked) name = name.trimmed();
    // Splitting skips empty parts, but a part of blanks, as in "a, ,b", becomes empty only after
    // trimming.
    asked.removeAll(QString());
    if (asked.isEmpty()) asked = table.defaultColumns;

    // With key K and the saved list "b,x,b,K", where x is no column, the result is K, b. The
    // default list replaces only an empty one: a list of nothing but unknown names leaves the key
    // alone.
    QStringList columns{table.keyColumn};
    for (const QString& name : asked) {
        if (columns.contains(name) || !IsShowable(table, tableColumns, name)) continue;
        columns.append(name);
    }
    return columns;
}

// Values bind by position, so each has to be appended in the order its "?" appears in the finished
// text: the age in the select part first, then the conditions.
BoundStatement BuildPersonListQuery(const SqlDialect& dialect, const PersonTable& table,
                                    const PersonListRequest& request) {
    BoundStatement statement;
    const auto quoted = [&](const QString& name) { return dialect.QuoteIdentifier(name); };

    QStringList select;
    const QStringList columns = request.columns.isEmpty() ? QStringList{table.keyColumn} : request.columns;
    for (const QString& name : columns) {
        if (name == AgeColumnName()) {
            select.append(dialect.AgeExpression(quoted(table.birthColumn)) + QStringLiteral(" as ") +
                          quoted(name));
            // The day is bound as a number: 5 March 2024 becomes 20240305.
            statement.values.append(request.today.toString(QStringLiteral("yyyyMMdd")).toInt());
        } else if (table.bytesColumns.contains(name)) {
            // The column keeps its place in the result, but its bytes are not fetched for every
            // row.
            select.append(QStringLiteral("null as ") + quoted(name));
        } else {
            select.append(quoted(name));
        }
    }

    // Comparing null with <> is not true in SQL, so without the null test rows whose state was
    // never set would vanish from the list.
    QStringList where{QStringLiteral("(删除状态 is null or 删除状态 <> ?)")};
    statement.values.append(DeletedStateText);
    if (request.institutionPath != QStringLiteral("所有")) {
        where.append(QStringLiteral("所属机构 like ?") + SqlDialect::LikeEscape());
        statement.values.append(LikeContains(request.institutionPath));
    }
    if (!request.categoryCode.isEmpty()) {
        where.append(quoted(table.categoryColumn) + QStringLiteral(" = ?"));
        statement.values.append(request.categoryCode);
    }
    const bool keyword = SearchesKeyword(request.searchMode);
    const bool dates = SearchesDates(request.searchMode);
    if (keyword) {
        where.append(quoted(Pick(table.searchColumns, request.searchField)) + QStringLiteral(" like ?") +
                     SqlDialect::LikeEscape());
        statement.values.append(LikeContains(request.keyword));
    }
    if (dates) {
        // The whole of both days: from the first day's start to before the day after the last.
        const QString column = quoted(Pick(table.dateColumns, request.dateField));
        where.append(column + QStringLiteral(" >= ?"));
        where.append(column + QStringLiteral(" < ?"));
        // From 1 to 5 March binds 1 March and 6 March, so a row stamped late on the 5th is
        // included. Both dates must be valid, which CheckListSearch ensures for a date search.
        statement.values.append(dialect.DayBound(request.from));
        statement.values.append(dialect.DayBound(request.to.addDays(1)));
    }

    const QString direction = request.descending ? QStringLiteral(" desc") : QString();
    QString order = quoted(Pick(table.sortColumns, request.sortField)) + direction;
    // The key breaks ties, so rows with equal sort values keep the same order from load to load.
    // It is not named twice when it is the sort column itself.
    if (Pick(table.sortColumns, request.sortField) != table.keyColumn)
        order += QStringLiteral(", ") + quoted(table.keyColumn) + direction;

    // One arg call with all four texts fills the places in a single pass, so a "%2" inside a
    // column name is not replaced in turn.
    statement.sql = QStringLiteral("select %1 from %2 where %3 order by %4")
                        .arg(select.join(QStringLiteral(", ")), quoted(table.table),
                             where.join(QStringLiteral(" and ")), order);
    return statement;
}

bool OpenPersonList(Recordset& recordset, const PersonTable& table, const PersonListRequest& request) {
    Connection* connection = recordset.AttachedConnection();
    if (!connection) return false;
    const BoundStatement statement = BuildPersonListQuery(connection->Dialect(), table, request);
    if (!recordset.OpenQuery(statement.sql, statement.values)) return false;
    // The index is negative when the tab does not show the age.
    const int age = recordset.FieldIndex(AgeColumnName());
    if (age >= 0) recordset.SetFieldType(age, FieldTypes::VarWChar);
    return true;
}

// The first failed check decides the message. The mode None passes at once, and the dates are
// filled only for a date search.
SearchCheck CheckListSearch(SearchMode mode, const QString& keyword, const QString& fromText,
                            const QString& toText) {
    SearchCheck check;
    const bool needsKeyword = SearchesKeyword(mode);
    const bool needsDates = SearchesDates(mode);
    if (needsKeyword && keyword.isEmpty()) {
        check.message = QStringLiteral("请输入要查询的关键词！");
        return check;
    }
    if (needsDates) {
        if (fromText.trimmed().isEmpty() || toText.trimmed().isEmpty()) {
            check.message = QStringLiteral("请选择起始和终止时间！");
            return check;
        }
        if (!ReadDateText(fromText.trimmed(), &check.from) || !ReadDateText(toText.trimmed(), &check.to)) {
            check.message = QStringLiteral("起始时间或终止时间不是有效的日期，请按“2024-03-05”的格式填写！");
            return check;
        }
        // Equal dates pass and search that single day.
        if (check.from > check.to) {
            check.message = QStringLiteral("起始时间不能大于终止时间！");
            return check;
        }
    }
    check.ok = true;
    return check;
}

QString TabSettingsKey(const QString& tabCaption) {
    // No other caption can give a lone "%", since an escape always has two hex digits after it.
    if (tabCaption.isEmpty()) return QStringLiteral("%");
    const qsizetype size = tabCaption.size();
    qsizetype lead = 0;
    while (lead < size && tabCaption.at(lead).isSpace()) ++lead;
    // Stopping at lead matters for a caption of blanks only: lead is then the size, and the loop
    // below escapes every character.
    qsizetype tail = size;
    while (tail > lead && tabCaption.at(tail - 1).isSpace()) --tail;
    const auto breaksKey = [](QChar c) { return c == u'%' || c == u'=' || c == u'\r' || c == u'\n'; };
    const QChar first = tabCaption.at(0);
    // A name that is a sound key stays as it is, so that settings saved under it keep reading back.
    if (lead == 0 && tail == size && first != u'[' && first != u';' && first != u'#' &&
        std::none_of(tabCaption.begin(), tabCaption.end(), breaksKey))
        return tabCaption;
    // Every "%" of a key then begins an escape, so no encoded name meets a plain one.
    QString key;
    // " A=1" becomes "%20A%3D1". Once one character forces encoding, "[", ";" and "#" are escaped
    // anywhere: "a#b" stays as it is, but "a#b=" becomes "a%23b%3D".
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = tabCaption.at(i);
        if (i < lead || i >= tail || breaksKey(c) || c == u'[' || c == u';' || c == u'#') {
            for (const char byte : QString(c).toUtf8())
                key +=
                    u'%' + QStringLiteral("%1").arg(static_cast<uchar>(byte), 2, 16, QChar(u'0')).toUpper();
        } else {
            key += c;
        }
    }
    return key;
}

QString ReadTabColumnWidths(const PersonTable& table, const QString& tabCaption) {
    return ReadSetting(table.columnWidthSection, TabSettingsKey(tabCaption));
}

bool SaveTabColumnWidths(const PersonTable& table, const QString& tabCaption, const QString& widths) {
    return WriteSetting(table.columnWidthSection, TabSettingsKey(tabCaption), widths);
}

QString ReadTabColumnList(const PersonTable& table, const QString& tabCaption) {
    // A table without a section for column lists reads as an empty list, which ResolveListColumns
    // turns into the default columns.
    if (table.columnListSection.isEmpty()) return {};
    return ReadSetting(table.columnListSection, TabSettingsKey(tabCaption));
}

bool SaveTabColumnList(const PersonTable& table, const QString& tabCaption, const QStringList& displayed) {
    if (table.columnListSection.isEmpty()) return false;
    // Since the key is always written, saving an empty selection stores a list of the key alone,
    // and the next load does not fall back to the defaults.
    QStringList value{table.keyColumn};
    for (const QString& name : displayed)
        if (name != table.keyColumn) value.append(name);
    return WriteSetting(table.columnListSection, TabSettingsKey(tabCaption), value.join(u','));
}

// Applies the same filter as ResolveListColumns, but an empty saved list stays empty here: the
// default columns are not filled in.
QStringList DisplayedColumnItems(const PersonTable& table, const QStringList& tableColumns,
                                 const QString& savedList) {
    QStringList displayed;
    for (const QString& part : savedList.split(u',', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name == table.keyColumn || displayed.contains(name) || !IsShowable(table, tableColumns, name))
            continue;
        displayed.append(name);
    }
    return displayed;
}

QStringList CandidateColumnItems(const PersonTable& table, const QStringList& tableColumns,
                                 const QStringList& displayed) {
    QStringList candidates;
    for (const QString& name : tableColumns) {
        if (name == table.keyColumn || table.hiddenColumns.contains(name) || displayed.contains(name))
            continue;
        candidates.append(name);
    }
    // Age is not among the table's columns, so the loop cannot offer it.
    if (!displayed.contains(AgeColumnName())) candidates.append(AgeColumnName());
    return candidates;
}

QString NotDeletedPersonsText(const PersonTable& person, const QStringList& keys) {
    return QStringLiteral("以下%1未能删除：%2").arg(person.personWord, keys.join(QStringLiteral("、")));
}

PersonWriteResult SoftDeletePersons(Connection& connection, const PersonTable& person,
                                    const QStringList& keys) {
    if (keys.isEmpty()) return {false, messages::DeleteFailedText, {}};
    const QString sql = QStringLiteral("update %1 set 删除状态 = ? where %2 = ?")
                            .arg(connection.Dialect().QuoteIdentifier(person.table),
                                 connection.Dialect().QuoteIdentifier(person.keyColumn));
    // Each key stands alone, one statement each: one that changes no row (purged meanwhile) or fails is
    // passed over, the others are still marked, and the result names the ones left.
    QStringList notDeleted;
    for (const QString& key : keys) {
        // No transaction is opened here, so marks already made stay when a later key fails.
        const StatementResult result = connection.ExecuteStatement(sql, {DeletedStateText, key});
        if (!result.ok || result.rowsAffected < 1) notDeleted.append(key);
    }
    // With three keys and one row gone, two persons are marked and ok is still false. A caller
    // therefore has to compare notDeleted with its keys, not ok alone, to know whether anything
    // changed.
    if (notDeleted.size() == keys.size()) return {false, messages::DeleteFailedText, keys};
    if (notDeleted.isEmpty()) return {true, {}, {}};
    return {false, NotDeletedPersonsText(person, notDeleted), notDeleted};
}
