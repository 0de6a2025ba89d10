#include "ReferenceData.h"

#include <algorithm>

#include "AppState.h"
#include "Database.h"
#include "Messages.h"
#include "Numbering.h"

namespace {

// The running number of a code made of the prefix and at least `width` digits, else -1.
qint64 CodeNumber(const QString& code, const QString& prefix, int width) {
    // Whatever follows the prefix is taken as the digits, however many there are. With prefix XL
    // and width 2, XL100 is read with three digits, while XL7 has too few and gives -1.
    const qsizetype digits = code.size() - prefix.size();
    if (digits < width) return -1;
    return SequenceNumberOf(code, prefix, static_cast<int>(digits));
}

// Brings the extras to exactly one value per further column, cutting a surplus and filling gaps
// with empty texts, so the bound values match the placeholders in SaveReferenceRow.
QStringList PaddedExtras(const ReferenceMember& member, const QStringList& extras) {
    QStringList values = extras.mid(0, member.extraColumns.size());
    while (values.size() < member.extraColumns.size()) values.append(QString());
    return values;
}

ReferenceWriteResult Failure(const QString& message) { return {false, message}; }

}  // namespace

const QList<ReferenceMember>& ReferenceMembers() {
    // Built once, on the first call, so references into the list stay valid afterwards. The values
    // follow the field order of ReferenceMember; entries that stop early take the defaults, which
    // means no further columns and no time boxes. The time slot names two extra columns but no
    // extra boxes, because its window builds four time boxes instead.
    static const QList<ReferenceMember> members = {
        {ReferenceKind::StudentCategory, "StudentCategoryManagementWindow", "学生类别管理", "学生类别表",
         "学生类别号", "XL", 2, "学生类别名", "编辑框_类别号", "类别号", "编辑框_类别名", "类别名",
         "类别明细", "请输入类别名！"},
        {ReferenceKind::TeacherCategory, "TeacherCategoryManagementWindow", "教师类别管理", "教师类别表",
         "教师类别号", "JL", 2, "教师类别名", "编辑框_类别号", "类别号", "编辑框_类别名", "类别名",
         "类别明细", "请输入类别名！"},
        {ReferenceKind::Semester, "SemesterManagementWindow", "学期管理", "学期信息表", "学期编号", "X", 3,
         "学期名称", "编辑框_学期号", "学期号", "编辑框_学期名", "学期名", "类别明细", "请输入学期名！"},
        {ReferenceKind::TimeSlot,
         "TimeSlotManagementWindow",
         "教学时段管理",
         "时间段信息表",
         "时段号",
         "S",
         2,
         "时段名",
         "编辑框_时段号",
         "时段号",
         "编辑框_时段名",
         "时段名",
         "时段明细",
         "请输入时段名！",
         {"起始时刻", "截止时刻"},
         {},
         {},
         true},
        {ReferenceKind::Course, "CourseManagementWindow", "课程管理", "课程信息表", "课程编号", "KC", 4,
         "课程名称", "编辑框_课程编号", "课程编号", "编辑框_课程名称", "课程名称", "课程明细",
         "请输入课程名称！"},
        {ReferenceKind::Classroom,
         "ClassroomManagementWindow",
         "授课教室管理",
         "课室信息表",
         "课室编号",
         "K",
         3,
         "课室名称",
         "编辑框_课室编号",
         "课室编号",
         "编辑框_课室名称",
         "课室名称",
         "课室明细",
         "请输入课室名称！",
         {"课室位置"},
         {"编辑框_课室位置"},
         {"课室位置"}},
        {ReferenceKind::TeachingType, "TeachingTypeManagementWindow", "授课类型管理", "授课类型选项表",
         "类型号", "LX", 2, "类型名", "编辑框_类别号", "类型号", "编辑框_类别名", "类型名", "类型明细",
         "请输入类别名！"},
    };
    return members;
}

const ReferenceMember& Member(ReferenceKind kind) {
    const QList<ReferenceMember>& members = ReferenceMembers();
    // The search result is dereferenced directly, which relies on an entry for each ReferenceKind.
    // A new kind needs its descriptor in the list above.
    return *std::find_if(members.begin(), members.end(),
                         [kind](const ReferenceMember& member) { return member.kind == kind; });
}

QString ReferenceListQuery(const ReferenceMember& member) {
    // The column order is a contract with the window, which reads code, name and further columns
    // from grid columns 1, 2 and 3 onwards.
    const QStringList columns = QStringList{member.codeColumn, member.nameColumn} + member.extraColumns;
    return QStringLiteral("select %1 from %2 order by %3")
        .arg(columns.join(", "), member.table, member.codeColumn);
}

// Each entry pairs a table with the column that holds the code. Another table that starts to store
// codes of a kind has to be entered here, or NextReferenceCode could hand out a code its rows
// still use.
const QList<KeyColumn>& ReferenceCodeColumns(ReferenceKind kind) {
    static const QList<KeyColumn> studentCategory = {{"学生类别表", "学生类别号"}, {"学生信息表", "类别"}};
    static const QList<KeyColumn> teacherCategory = {{"教师类别表", "教师类别号"}, {"教师信息表", "类别"}};
    static const QList<KeyColumn> semester = {
        {"学期信息表", "学期编号"},       {"排课计划表", "所属学期"},
        {"学生与班级关系表", "所属学期"}, {"学生非课程消费记录表", "消费学期"},
        {"教师教学记录表", "授课学期"},   {"充值记录表", "充值学期"}};
    static const QList<KeyColumn> timeSlot = {{"时间段信息表", "时段号"},
                                              {"每周课程安排表", "教学时段"},
                                              {"消费记录表", "上课时段"},
                                              {"教师教学记录表", "教学时段"}};
    static const QList<KeyColumn> course = {{"课程信息表", "课程编号"}, {"排课计划表", "课程"}};
    static const QList<KeyColumn> classroom = {
        {"课室信息表", "课室编号"}, {"每周课程安排表", "所在教室"}, {"排课计划表", "课室"}};
    static const QList<KeyColumn> teachingType = {{"授课类型选项表", "类型号"}, {"排课计划表", "授课类型"}};
    switch (kind) {
        case ReferenceKind::StudentCategory:
            return studentCategory;
        case ReferenceKind::TeacherCategory:
            return teacherCategory;
        case ReferenceKind::Semester:
            return semester;
        case ReferenceKind::TimeSlot:
            return timeSlot;
        case ReferenceKind::Course:
            return course;
        case ReferenceKind::Classroom:
            return classroom;
        case ReferenceKind::TeachingType:
            // Leaves the switch for the return below it, which also gives the function a result on
            // its last path.
            break;
    }
    return teachingType;
}

QString NextReferenceCode(Connection& connection, ReferenceKind kind) {
    const ReferenceMember& member = Member(kind);
    // Every text that starts with the prefix sorts in [prefix, prefix with its last letter raised).
    QString beyond = member.codePrefix;
    // XL becomes XM, so the range takes in XL07 and XL100 but not XM01.
    beyond.back() = QChar(beyond.back().unicode() + 1);
    const SqlDialect& dialect = connection.Dialect();
    Recordset rs(connection);
    // Starting from 0 lets the -1 of a code in another form drop out of the maximum. With no
    // usable code at all, prefix XL and width 2 lead to XL01.
    qint64 greatest = 0;
    for (const KeyColumn& key : ReferenceCodeColumns(kind)) {
        const QString column = dialect.QuoteIdentifier(key.column);
        // The same code can stand in many rows of a referring table; distinct reads it once. The
        // maximum is taken here rather than in SQL because as text XL99 sorts after XL100.
        const QString sql = QStringLiteral("select distinct %1 from %2 where %1 >= ? and %1 < ?")
                                .arg(column, dialect.QuoteIdentifier(key.table));
        // A partial maximum could propose a code already in use, so one failed query gives up the
        // whole search.
        if (!rs.OpenQuery(sql, {member.codePrefix, beyond})) return QString();
        for (; !rs.AtEnd(); rs.MoveNext()) {
            greatest = std::max(greatest, CodeNumber(rs.ReadText(0), member.codePrefix, member.codeWidth));
        }
        rs.CloseRecordset();
    }
    return FormatSequenceCode(member.codePrefix, member.codeWidth, greatest);
}

ReferenceWriteResult SaveReferenceRow(Connection& connection, ReferenceKind kind, app::EditMode editMode,
                                      const ReferenceRow& row) {
    const ReferenceMember& member = Member(kind);
    if (row.name.trimmed().isEmpty()) return Failure(member.emptyNameMessage);
    const QString code = row.code.trimmed();
    if (code.isEmpty()) return Failure(QStringLiteral("请输入%1！").arg(member.codeLabel));

    const QStringList extras = PaddedExtras(member, row.extras);
    QString sql;
    QVariantList values;
    if (editMode == app::EditMode::New) {
        const QStringList columns = QStringList{member.codeColumn, member.nameColumn} + member.extraColumns;
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
        sql = QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(member.table, columns.join(", "), marks.join(", "));
        values = {code, row.name};
        for (const QString& extra : extras) values.append(extra);
    } else {
        QStringList assignments{member.nameColumn + QStringLiteral(" = ?")};
        for (const QString& column : member.extraColumns) assignments.append(column + QStringLiteral(" = ?"));
        sql = QStringLiteral("update %1 set %2 where %3 = ?")
                  .arg(member.table, assignments.join(", "), member.codeColumn);
        values = {row.name};
        for (const QString& extra : extras) values.append(extra);
        values.append(code);
    }
    const StatementResult result = connection.ExecuteStatement(sql, values);
    if (!result.ok || result.rowsAffected < 1) return Failure(messages::SaveFailedText);
    return {true, QString()};
}

ReferenceWriteResult DeleteReferenceRow(Connection& connection, ReferenceKind kind, const QString& code) {
    const ReferenceMember& member = Member(kind);
    if (code.isEmpty()) return Failure(messages::NothingSelectedText);
    // Only the row in the kind's own table goes; rows elsewhere that name the code are not
    // touched.
    const StatementResult result = connection.ExecuteStatement(
        QStringLiteral("delete from %1 where %2 = ?").arg(member.table, member.codeColumn), {code});
    if (!result.ok || result.rowsAffected < 1) return Failure(messages::DeleteFailedText);
    return {true, QString()};
}

// Nothing is padded or checked: "8" and "5" give "8:5", and two empty boxes give ":".
QString JoinTimeText(const QString& hours, const QString& minutes) {
    return hours + QStringLiteral(":") + minutes;
}

// "8:30" gives "8" and "30"; "8:30:00" gives "8" and "30:00". A text without a colon goes whole
// into the first entry, with an empty second one, so callers can index both.
QStringList SplitTimeText(const QString& time) {
    const qsizetype colon = time.indexOf(u':');
    if (colon < 0) return {time, QString()};
    return {time.left(colon), time.mid(colon + 1)};
}
