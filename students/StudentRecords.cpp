#include "StudentRecords.h"

#include <cmath>

#include "Database.h"
#include "Messages.h"
#include "PersonPieces.h"

namespace {

// The columns after 学生编号, in the order of the insert and the update.
const QString kColumns = QStringLiteral(
    "自定编号, 姓名, 身份证号, 出生日期, 入学日期, 性别, 民族, 文化基础, 来源学校, 类别, 手机号码, 备用电话, "
    "家庭电话, QQ号码, 微信账号, 电子邮箱, 家长姓名, 家长联系方式, 家庭住址, 所属机构, 备注, 优惠方式, "
    "优惠值");

QVariantList ColumnValues(const StudentFields& f, const QDate& birthDate, double discount) {
    return {f.customNumber, f.name,        f.idNumber,     birthDate,      f.enrolmentDate, f.sex,
            f.ethnicGroup,  f.education,   f.sourceSchool, f.category,     f.mobile,        f.secondPhone,
            f.homePhone,    f.qq,          f.weChat,       f.email,        f.parentName,    f.parentContact,
            f.address,      f.institution, f.remarks,      f.discountKind, discount};
}

// "" when the discount text may be saved; *value gets its number.
QString DiscountProblem(const StudentFields& fields, double* value) {
    bool ok = false;
    const double number = fields.discountText.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number)) return DiscountNotANumberText;
    if (fields.discountKind == QStringLiteral("比例") && number >= 1) return DiscountRatioText;
    *value = number;
    return {};
}

bool InsertStudent(Connection& connection, const QString& number, const StudentSaveInput& input,
                   const QDate& birthDate, double discount) {
    QVariantList values{number};
    values += ColumnValues(input.fields, birthDate, discount);
    const QString marks = QStringLiteral(", ?").repeated(values.size() - 1);
    const StatementResult inserted = connection.ExecuteStatement(
        QStringLiteral("insert into 学生信息表 (学生编号, %1) values (?%2)").arg(kColumns, marks), values);
    if (!inserted.ok) return false;
    return input.photo.isEmpty() || WritePersonPhoto(connection, persons::Students(), number, input.photo);
}

bool UpdateStudent(Connection& connection, const StudentSaveInput& input, const QDate& birthDate,
                   double discount) {
    Transaction transaction(connection);
    if (!transaction.IsActive()) return false;
    QStringList assignments;
    for (const QString& column : kColumns.split(QStringLiteral(", "))) assignments.append(column + " = ?");
    QVariantList values = ColumnValues(input.fields, birthDate, discount);
    values.append(input.loadedNumber);
    const StatementResult updated =
        connection.ExecuteStatement(QStringLiteral("update 学生信息表 set %1 where 学生编号 = ?")
                                        .arg(assignments.join(QStringLiteral(", "))),
                                    values);
    if (!updated.ok || updated.rowsAffected != 1) return false;
    if (!input.photo.isEmpty() &&
        !WritePersonPhoto(connection, persons::Students(), input.loadedNumber, input.photo))
        return false;
    return transaction.Commit();
}

}  // namespace

bool LoadStudentFields(Connection& connection, const QString& studentNumber, StudentFields& fields) {
    Recordset rs(connection);
    if (!rs.OpenQuery(QStringLiteral("select %1 from 学生信息表 where 学生编号 = ?").arg(kColumns),
                      {studentNumber}) ||
        rs.RecordCount() == 0)
        return false;
    int i = 0;
    fields.customNumber = rs.ReadText(i++);
    fields.name = rs.ReadText(i++);
    fields.idNumber = rs.ReadText(i++);
    fields.birthText = BirthDateBoxText(rs.ReadDate(i++));
    const QDateTime enrolment = rs.ReadDate(i++);
    fields.enrolmentDate = enrolment.date().year() >= 1900 ? enrolment.date() : QDate();
    for (QString* text :
         {&fields.sex, &fields.ethnicGroup, &fields.education, &fields.sourceSchool, &fields.category,
          &fields.mobile, &fields.secondPhone, &fields.homePhone, &fields.qq, &fields.weChat, &fields.email,
          &fields.parentName, &fields.parentContact, &fields.address, &fields.institution, &fields.remarks,
          &fields.discountKind})
        *text = rs.ReadText(i++);
    fields.discountText = QString::number(rs.ReadReal(i), 'g', 15);
    return true;
}

StudentSaveResult SaveStudent(Connection& connection, const StudentSaveInput& input, const KeyDrawer& draw) {
    StudentSaveResult result;
    PersonIdentityInput identity;
    identity.isNew = input.isNew;
    identity.loadedKey = input.loadedNumber;
    identity.name = input.fields.name;
    identity.customNumber = input.fields.customNumber;
    identity.loadedCustomNumber = input.loadedCustomNumber;
    identity.idNumber = input.fields.idNumber;
    identity.loadedIdNumber = input.loadedIdNumber;
    identity.birthText = input.fields.birthText;
    const PersonCheckResult checked = CheckPersonIdentity(connection, persons::Students(), identity);
    if (!checked.ok) {
        result.message = checked.message;
        return result;
    }
    double discount = 0;
    result.message = DiscountProblem(input.fields, &discount);
    if (!result.message.isEmpty()) return result;

    if (input.isNew) {
        const DrawnInsertResult inserted = InsertWithDrawnKey(
            connection, persons::Students(), draw ? draw : KeyDrawer(&NextStudentNumber),
            [&](const QString& number) {
                return InsertStudent(connection, number, input, checked.birthDate, discount);
            });
        result.ok = inserted.ok;
        result.studentNumber = inserted.key;
    } else {
        result.ok =
            !input.loadedNumber.isEmpty() && UpdateStudent(connection, input, checked.birthDate, discount);
        result.studentNumber = input.loadedNumber;
    }
    result.message = result.ok ? QString() : messages::SaveFailedText;
    return result;
}

QList<KeyColumn> StudentPurgeDependents(const QString& modeText) {
    if (modeText != PurgeWithLedgersMode) return {};
    return {{QStringLiteral("消费记录表"), QStringLiteral("消费人")},
            {QStringLiteral("充值记录表"), QStringLiteral("充值人")}};
}
