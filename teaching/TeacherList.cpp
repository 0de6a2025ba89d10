/*
 * Turns the teacher window's choices into one parameterised select on 教师信息表, checks search entries
 * before they are used, and marks teachers as deleted. Column names come from the fixed lists by
 * index, while the user's texts and dates travel as bound values. CheckTeacherSearch delivers the
 * dates that a request for OpenTeacherList needs.
 */
#include "TeacherList.h"

#include "Database.h"
#include "Messages.h"
#include "PersonPieces.h"
#include "PersonRecords.h"
#include "Settings.h"
#include "TextRoutines.h"

namespace teacherlist {

// Built at the first call and kept for the rest of the run, so callers may hold the reference.
const QStringList& Columns() {
    static const QStringList columns{QStringLiteral("教师编号"), QStringLiteral("姓名"),
                                     QStringLiteral("性别"),     QStringLiteral("出生日期"),
                                     QStringLiteral("民族"),     QStringLiteral("当前学历"),
                                     QStringLiteral("当前学位"), QStringLiteral("手机号码"),
                                     QStringLiteral("家庭电话"), QStringLiteral("现居住地")};
    return columns;
}

// The order matters: a request names its column by position, so index 2 means 姓名.
const QStringList& SearchFields() {
    static const QStringList fields{QStringLiteral("教师编号"), QStringLiteral("自定编号"),
                                    QStringLiteral("姓名")};
    return fields;
}

const QStringList& DateFields() {
    static const QStringList fields{QStringLiteral("出生日期")};
    return fields;
}

const QStringList& SortFields() {
    static const QStringList fields{QStringLiteral("教师编号"), QStringLiteral("姓名")};
    return fields;
}

const QStringList& SortOrders() {
    static const QStringList orders{QStringLiteral("正序"), QStringLiteral("倒序")};
    return orders;
}

}  // namespace teacherlist

namespace {

// Also refuses -1, the index of a combo box with nothing chosen.
bool InRange(int index, const QStringList& list) { return index >= 0 && index < list.size(); }

}  // namespace

bool OpenTeacherList(Recordset& recordset, const TeacherListRequest& request) {
    using namespace teacherlist;
    const bool keyword =
        request.searchMode == searchmode::Keyword || request.searchMode == searchmode::KeywordAndDateRange;
    const bool dates =
        request.searchMode == searchmode::DateRange || request.searchMode == searchmode::KeywordAndDateRange;
    // The sort field is needed for each list, but the search and date indexes only count when the
    // mode uses them. The check has to come before the at() calls below, which require a valid
    // index.
    if (!InRange(request.sortField, SortFields()) ||
        (keyword && !InRange(request.searchField, SearchFields())) ||
        (dates && !InRange(request.dateField, DateFields())))
        return false;

    // The null test is needed because in SQL a comparison with null is not true, so teachers
    // without any 删除状态 would drop out of the list.
    QString sql = QStringLiteral("select %1 from 教师信息表 where (删除状态 is null or 删除状态 <> ?)")
                      .arg(Columns().join(QStringLiteral(", ")));
    // The placeholders are positional: each condition added to sql must add its values here in the
    // same order.
    QVariantList values{DeletedStateText};
    if (request.institutionPath != AllText) {
        sql += QStringLiteral(" and 所属机构 like ?") + SqlDialect::LikeEscape();
        values.append(LikeContains(request.institutionPath));
    }
    if (!request.allCategories) {
        sql += QStringLiteral(" and 类别 = ?");
        values.append(request.categoryCode);
    }
    if (keyword) {
        sql += QStringLiteral(" and %1 like ?").arg(SearchFields().at(request.searchField)) +
               SqlDialect::LikeEscape();
        values.append(LikeContains(request.keyword));
    }
    // One arg() call fills both places of %1. A search from the 1st to the 31st therefore asks for
    // dates from the 1st up to, but not including, the 1st of the next month.
    if (dates) {
        // From the first day's start to the last day's end: below the day after it.
        sql += QStringLiteral(" and %1 >= ? and %1 < ?").arg(DateFields().at(request.dateField));
        values.append(request.from);
        values.append(request.to.addDays(1));
    }
    sql += QStringLiteral(" order by %1 %2")
               .arg(SortFields().at(request.sortField),
                    request.descending ? QStringLiteral("desc") : QStringLiteral("asc"));
    return recordset.OpenQuery(sql, values);
}

// Stops at the first failed check. Equal dates pass and mean a single day. After a refusal from
// and to may already be set, so ok must be looked at first.
TeacherSearchCheck CheckTeacherSearch(int mode, const QString& keyword, const QString& fromText,
                                      const QString& toText) {
    TeacherSearchCheck check;
    const auto refuse = [&check](const QString& message) {
        check.message = message;
        return check;
    };
    if ((mode == searchmode::Keyword || mode == searchmode::KeywordAndDateRange) && keyword.isEmpty())
        return refuse(QStringLiteral("请输入要查询的关键词！"));
    if (mode == searchmode::DateRange || mode == searchmode::KeywordAndDateRange) {
        if (fromText.trimmed().isEmpty() || toText.trimmed().isEmpty())
            return refuse(QStringLiteral("请选择起始和终止时间！"));
        if (!ReadDateText(fromText.trimmed(), &check.from) || !ReadDateText(toText.trimmed(), &check.to))
            return refuse(QStringLiteral("起始或终止时间不是有效的日期！"));
        if (check.from > check.to) return refuse(QStringLiteral("起始时间不能大于终止时间！"));
    }
    check.ok = true;
    return check;
}

QString ReadTeacherColumnWidths(const QString& tabCaption) {
    return ReadSetting(teacherlist::WidthSection, tabCaption);
}

bool SaveTeacherColumnWidths(const QString& tabCaption, const QString& widths) {
    return WriteSetting(teacherlist::WidthSection, tabCaption, widths);
}

// All or nothing: an early return leaves the transaction without its commit. With three keys of
// which the last has no row, the first two are not marked either. An empty key list counts as a
// failure.
TeachingResult SoftDeleteTeachers(Connection& connection, const QStringList& keys) {
    const TeachingResult failed{false, messages::DeleteFailedText};
    Transaction transaction(connection);
    if (keys.isEmpty() || !transaction.IsActive()) return failed;
    for (const QString& key : keys) {
        const StatementResult marked = connection.ExecuteStatement(
            QStringLiteral("update 教师信息表 set 删除状态 = ? where 教师编号 = ?"), {DeletedStateText, key});
        // Exactly one row must change; 0 means that no row has this number.
        if (!marked.ok || marked.rowsAffected != 1) return failed;
    }
    if (!transaction.Commit()) return failed;
    return {true, {}};
}
