/*
 * Reads, saves, deletes and lists teaching classes through parameterised SQL on the connection the
 * caller passes in; nothing is kept here between calls. A new class takes its number from the
 * month's sequence, and saving consults that same sequence to explain an empty number. Writes come
 * back as a result with a message to show, while the list functions only open the caller's
 * recordset and leave reading it to the caller.
 */
#include "TeachingClasses.h"

#include "AppState.h"
#include "Database.h"
#include "Messages.h"
#include "Numbering.h"
#include "TextRoutines.h"

namespace {

// A statement that ran but touched no row counts as a failure, so updating or deleting a class
// that is already gone is reported instead of passing silently.
bool Written(const StatementResult& result) { return result.ok && result.rowsAffected > 0; }

constexpr int kClassNumberDigits = 4;
QString ClassNumberPrefix() { return MonthPrefix(QStringLiteral("B")); }

}  // namespace

// Plans outlive their class, so 排课计划表 has to be searched too: otherwise a deleted class's number
// could be issued again and the new class would take over the old plans.
const QList<KeyColumn>& TeachingClassNumberColumns() {
    static const QList<KeyColumn> columns = {
        {QStringLiteral("教学班信息表"), QStringLiteral("班号")},
        {QStringLiteral("排课计划表"), QStringLiteral("授课对象")},
        {QStringLiteral("学生与班级关系表"), QStringLiteral("教学班")},
    };
    return columns;
}

QString NextTeachingClassNumber(Connection& connection) {
    return NextSequenceCode(connection, TeachingClassNumberColumns(), ClassNumberPrefix(),
                            kClassNumberDigits);
}

// A failed query and an unknown number both give false, and row then keeps its previous content.
bool ReadTeachingClass(Connection& connection, const QString& number, TeachingClassRow& row) {
    Recordset stored(connection);
    if (!stored.OpenQuery(QStringLiteral("select 班号, 班名, 备注 from 教学班信息表 where 班号=?"),
                          {number}) ||
        stored.RecordCount() == 0)
        return false;
    row = {stored.ReadText(0), stored.ReadText(1), stored.ReadText(2)};
    stored.CloseRecordset();
    return true;
}

TeachingResult SaveTeachingClass(Connection& connection, app::EditMode editMode,
                                 const TeachingClassRow& row) {
    if (row.number.isEmpty()) {
        // The editor shows no number when the month's are used up.
        if (editMode == app::EditMode::New &&
            SequenceUsedUp(connection, TeachingClassNumberColumns(), ClassNumberPrefix(), kClassNumberDigits))
            return {false, NumbersUsedUpText(QStringLiteral("本月的教学班编号"))};
        return {false, QStringLiteral("班号不能为空！")};
    }
    // Values are bound by position: the update takes the number last because its where clause
    // comes last.
    const StatementResult result =
        editMode == app::EditMode::New
            ? connection.ExecuteStatement(
                  QStringLiteral("insert into 教学班信息表 (班号, 班名, 备注) values (?, ?, ?)"),
                  {row.number, row.name, row.remarks})
            : connection.ExecuteStatement(
                  QStringLiteral("update 教学班信息表 set 班名=?, 备注=? where 班号=?"),
                  {row.name, row.remarks, row.number});
    if (!Written(result)) return {false, messages::SaveFailedText};
    return {true, QStringLiteral("数据保存成功！")};
}

// The class row goes first, so a class already gone ends the call before any membership is
// touched.
TeachingResult DeleteTeachingClass(Connection& connection, const QString& number) {
    const TeachingResult failed{false, messages::DeleteFailedText};
    if (number.isEmpty()) return failed;
    Transaction transaction(connection);
    if (!transaction.IsActive()) return failed;
    if (!Written(
            connection.ExecuteStatement(QStringLiteral("delete from 教学班信息表 where 班号=?"), {number})))
        return failed;
    const StatementResult members =
        connection.ExecuteStatement(QStringLiteral("delete from 学生与班级关系表 where 教学班=?"), {number});
    // Only ok is tested for the memberships, not the row count: a class without members deletes
    // zero rows here and must still be deletable.
    if (!members.ok || !transaction.Commit()) return failed;
    return {true, {}};
}

bool OpenTeachingClassList(Recordset& recordset, const ClassSearch& search) {
    QString sql = QStringLiteral("select 班号, 班名, 备注 from 教学班信息表 ");
    QVariantList values;
    if (search.active) {
        // The column comes from a fixed list, never from the combo's text itself.
        const QString column = search.field == QStringLiteral("班号")   ? QStringLiteral("班号")
                               : search.field == QStringLiteral("备注") ? QStringLiteral("备注")
                                                                        : QStringLiteral("班名");
        // The closing space separates the condition from the "order by" appended below.
        sql += QStringLiteral("where %1 like ?").arg(column) + SqlDialect::LikeEscape() + QLatin1Char(' ');
        values.append(LikeContains(search.keyword));
    }
    // Numbers have a fixed width with the month in front, so text order is age order: B2024050001
    // is listed before B2024049999.
    return recordset.OpenQuery(sql + QStringLiteral("order by 班号 desc"), values);
}

// The left join keeps a member whose student record is missing, with an empty 姓名.
bool OpenClassMembers(Recordset& recordset, const QString& semester, const QString& classNumber) {
    return recordset.OpenQuery(
        QStringLiteral("select 学生与班级关系表.学生号, 学生信息表.姓名 from 学生与班级关系表 "
                       "left join 学生信息表 on 学生信息表.学生编号=学生与班级关系表.学生号 "
                       "where 学生与班级关系表.所属学期=? and 学生与班级关系表.教学班=? "
                       "order by 学生与班级关系表.学生号"),
        {semester, classNumber});
}

// Left joins again, so a plan whose course or teacher no longer exists is still listed.
bool OpenClassTeachingPlans(Recordset& recordset, const QString& semester, const QString& classNumber) {
    return recordset.OpenQuery(
        QStringLiteral(
            "select 排课计划表.排课ID, 排课计划表.排课号, 教师信息表.姓名 as 授课人, 课程信息表.课程名称, "
            "排课计划表.开始日期, 排课计划表.结束日期, 排课计划表.课时学费 from 排课计划表 "
            "left join 课程信息表 on 课程信息表.课程编号=排课计划表.课程 "
            "left join 教师信息表 on 教师信息表.教师编号=排课计划表.授课教师 "
            "where 排课计划表.所属学期=? and 排课计划表.授课对象=? order by 排课计划表.排课号"),
        {semester, classNumber});
}
