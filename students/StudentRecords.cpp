/*
 * Moves one student between StudentFields and the database row, with the checks a save needs.
 * kColumns fixes one column order that the select, the insert and the update share, so
 * LoadStudentFields and ColumnValues must both follow it position by position. SaveStudent checks
 * identity first, then the discount, and writes only when both pass; a refusal comes back as a
 * message in the result.
 */
#include "StudentRecords.h"

#include <cmath>

#include "Database.h"
#include "Messages.h"
#include "PersonPieces.h"
#include "TextRoutines.h"

namespace {

// The columns after 学生编号, in the order of the insert and the update.
const QString kColumns = QStringLiteral(
    "自定编号, 姓名, 身份证号, 出生日期, 入学日期, 性别, 民族, 文化基础, 来源学校, 类别, 手机号码, 备用电话, "
    "家庭电话, QQ号码, 微信账号, 电子邮箱, 家长姓名, 家长联系方式, 家庭住址, 所属机构, 备注, 优惠方式, "
    "优惠值");

// The 23 values pair with the 23 names of kColumns by position alone. A column added to one must
// be added at the same place in the other and in LoadStudentFields.
QVariantList ColumnValues(const StudentFields& f, const QDate& birthDate, double discount) {
    // No enrolment date is written back as the no-date value, never as today.
    const QDate enrolment = f.enrolmentDate.isValid() ? f.enrolmentDate : NoDate().date();
    return {f.customNumber, f.name,        f.idNumber,     birthDate,      enrolment,    f.sex,
            f.ethnicGroup,  f.education,   f.sourceSchool, f.category,     f.mobile,     f.secondPhone,
            f.homePhone,    f.qq,          f.weChat,       f.email,        f.parentName, f.parentContact,
            f.address,      f.institution, f.remarks,      f.discountKind, discount};
}

// "" when the discount text may be saved; *value gets its number.
QString DiscountProblem(const StudentFields& fields, double* value) {
    // An empty box counts as no discount; any other text must be a number.
    const QString text = HalfWidthNumberText(fields.discountText).trimmed();
    bool ok = text.isEmpty();
    const double number = ok ? 0.0 : text.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return DiscountNotANumberText;
    // A ratio of 1 makes the lessons free; above 1 the price would turn negative.
    if (fields.discountKind == QStringLiteral("比例") && number > 1) return DiscountRatioText;
    *value = number;
    return {};
}

}  // namespace

bool LoadStudentFields(Connection& connection, const QString& studentNumber, StudentFields& fields) {
    Recordset rs(connection);
    if (!OpenPersonRow(rs, persons::Students(), kColumns, studentNumber)) return false;
    int i = 0;
    fields.customNumber = rs.ReadText(i++);
    fields.name = rs.ReadText(i++);
    fields.idNumber = rs.ReadText(i++);
    fields.birthText = BirthDateBoxText(rs.ReadDate(i++));
    const QDateTime enrolment = rs.ReadDate(i++);
    // A year before 1900 counts as no date, which the editor shows as an empty box.
    fields.enrolmentDate = enrolment.date().year() >= 1900 ? enrolment.date() : QDate();
    for (QString* text :
         {&fields.sex, &fields.ethnicGroup, &fields.education, &fields.sourceSchool, &fields.category,
          &fields.mobile, &fields.secondPhone, &fields.homePhone, &fields.qq, &fields.weChat, &fields.email,
          &fields.parentName, &fields.parentContact, &fields.address, &fields.institution, &fields.remarks,
          &fields.discountKind})
        *text = rs.ReadText(i++);
    // Fifteen digits give 0.1 back as "0.1"; seventeen would show the rounding noise of a double.
    fields.discountText = QString::number(rs.ReadReal(i), 'g', 15);
    return true;
}

StudentSaveResult SaveStudent(Connection& connection, const StudentSaveInput& input, const KeyDrawer& draw) {
    StudentSaveResult result;
    const PersonCheckResult checked = CheckPersonIdentity(connection, persons::Students(), IdentityOf(input));
    if (!checked.ok) {
        result.message = checked.message;
        return result;
    }
    double discount = 0;
    result.message = DiscountProblem(input.fields, &discount);
    if (!result.message.isEmpty()) return result;

    // An empty draw falls back on NextStudentNumber, so a caller can supply its own source of
    // numbers.
    const PersonSaveWrite written = SavePersonRow(
        connection, persons::Students(),
        RowOf(input, kColumns, ColumnValues(input.fields, checked.birthDate, discount)),
        draw ? draw : KeyDrawer(&NextStudentNumber), &StudentNumbersUsedUp, QStringLiteral("本月的学生编号"));
    result.ok = written.ok;
    result.studentNumber = written.key;
    result.message = written.message;
    return result;
}

QList<KeyColumn> StudentPurgeDependents(const QString& modeText) {
    // Any other mode names no dependent tables.
    if (modeText != PurgeWithLedgersMode) return {};
    return {{QStringLiteral("消费记录表"), QStringLiteral("消费人")},
            {QStringLiteral("充值记录表"), QStringLiteral("充值人")}};
}
