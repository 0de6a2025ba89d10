#include "StudentSignIn.h"

#include <cmath>

#include "Clock.h"
#include "Database.h"
#include "GridFiller.h"
#include "LedgerInput.h"
#include "StudentLedger.h"

namespace {

const QString kChargesOfLesson = QStringLiteral(
    "from 消费记录表 c where c.消费课程=? and c.上课时段=? and c.上课日期>=? and c.上课日期<?");

// The unique index of one charge per student and lesson refused the row: another workstation's charge
// came first. Its column list (SQLite) or its name (SQL Server) tells it from a clash of record numbers.
bool LessonChargeExists(const QString& error) {
    return IsUniqueViolation(error) && (error.contains(QStringLiteral("UX_消费记录表_课程时段日期学生")) ||
                                        error.contains(QStringLiteral("消费记录表.消费人")));
}

// The order follows the four question marks of the queries. The day is a half-open range, from the
// 6th up to but not including the 7th, so a value with a time of day on the 6th is still found.
QVariantList LessonValues(const ChargeSlot& slot) {
    return {slot.planNumber, slot.slotCode, slot.date, slot.date.addDays(1)};
}

}  // namespace

// A null fee leaves ok false and is refused like an unreadable one. The hour's price is rounded
// before it is multiplied: a fee of 33.33 with a ratio of 0.1 gives 29.997, rounded to 30.00, and
// 4 hours cost 120.00. Any other discount kind is taken as an amount, so 80 less 15 is 65; 80 less
// 90 is refused, while exactly 0 passes.
LessonPrice PriceLesson(const QVariant& fee, const QString& discountKind, double discount, int hours) {
    bool ok = false;
    const double perHour = fee.isNull() ? 0 : fee.toDouble(&ok);
    if (!ok || !std::isfinite(perHour)) return {0, 0, signintexts::FeeMissing};
    const double price = RoundToCents(discountKind == QStringLiteral("比例") ? perHour - perHour * discount
                                                                             : perHour - discount);
    if (!std::isfinite(price) || price < 0) return {0, 0, signintexts::PriceNegative};
    return {price, RoundToCents(price * hours), {}};
}

bool OpenSignedInList(Recordset& recordset, const ChargeSlot& slot) {
    return recordset.OpenQuery(
        QStringLiteral(
            "select c.消费记录号, s.姓名, c.消费时间 as 签到时间, c.消费金额, c.消费事由 from 消费记录表 c "
            "left join 学生信息表 s on s.学生编号=c.消费人 where c.消费课程=? and c.上课时段=? and "
            "c.上课日期>=? and c.上课日期<? order by c.消费记录号"),
        LessonValues(slot));
}

QString LessonChargeCountSql(const SqlDialect& dialect) {
    QString sql = QStringLiteral("select count(*) ") + kChargesOfLesson + QStringLiteral(" and c.消费人=?");
    // Inside the sign-in's transaction the rows tested stay locked to its commit on the server.
    return sql.replace(QStringLiteral("from 消费记录表 c "),
                       QStringLiteral("from %1 ").arg(dialect.LockedForTest(QStringLiteral("消费记录表 c"))));
}

int CountLessonCharges(Connection& connection, const ChargeSlot& slot, const QString& studentNumber) {
    Recordset rows(connection);
    QVariantList values = LessonValues(slot);
    values.append(studentNumber);
    if (!rows.OpenQuery(LessonChargeCountSql(connection.Dialect()), values)) return -1;
    return rows.ReadInteger(0);
}

SignInResult SignInStudentForLesson(Connection& connection, const StudentSignIn& input) {
    const auto refuse = [](const QString& text) { return SignInResult{false, text, {}, {}}; };
    const SignInLesson lesson = ReadSignInLesson(connection, input.weeklyLessonNumber);
    if (!lesson.found) return refuse(signintexts::LessonGone);
    if (const QString slotGone = PlannedSlotRefusal(lesson); !slotGone.isEmpty()) return refuse(slotGone);
    if (input.key.trimmed().isEmpty()) return refuse(signintexts::StudentKeyMissing);
    const FoundPerson student = FindStudentByKey(connection, input.keyColumn, input.key);
    if (!student.refusal.isEmpty()) return refuse(student.refusal);
    const LessonHours hours = ParseLessonHours(input.hoursText);
    if (!hours.refusal.isEmpty()) return refuse(hours.refusal);
    if (input.slotCode.isEmpty() || !input.date.isValid()) return refuse(signintexts::StudentSlotMissing);
    const ChargeSlot slot{lesson.planNumber, input.slotCode, input.date};
    const int earlier = CountLessonCharges(connection, slot, student.number);
    if (earlier != 0)
        return refuse(earlier > 0 ? signintexts::StudentSignedIn : signintexts::ChargeSaveFailed);

    Recordset discount(connection);
    if (!discount.OpenQuery(QStringLiteral("select 优惠方式, 优惠值, 姓名 from 学生信息表 where 学生编号=?"),
                            {student.number}))
        return refuse(signintexts::ChargeSaveFailed);
    const LessonPrice price =
        PriceLesson(lesson.fee, discount.ReadText(0), discount.ReadReal(1), hours.hours);
    const QString studentName = discount.ReadText(2);
    discount.CloseRecordset();
    if (!price.refusal.isEmpty()) return refuse(price.refusal);

    LessonChargeInput charge;
    charge.studentNumber = student.number;
    charge.planNumber = lesson.planNumber;
    charge.hours = hours.hours;
    charge.hourPrice = price.hourPrice;
    charge.lessonDate = input.date;
    charge.timeSlot = input.slotCode;
    charge.moment = CurrentMoment();
    charge.handler = input.userName;
    SignInResult result = WriteStudentLessonCharge(connection, charge);
    if (result.ok) {
        result.studentName = studentName;
        result.amount = price.amount;
    }
    return result;
}

QString SignInOutcomeText(const SignInResult& result, const QString& key) {
    if (result.ok)
        return QStringLiteral("签到成功！%1 消费金额 %2")
            .arg(result.studentName, FormatMoneyText(result.amount));
    const QString shownKey = key.trimmed();
    return shownKey.isEmpty() ? result.refusal : shownKey + QStringLiteral("：") + result.refusal;
}

SignInResult WriteStudentLessonCharge(Connection& connection, const LessonChargeInput& charge) {
    const SignInResult failed{false, signintexts::ChargeSaveFailed, {}, charge.studentNumber};
    // A failure whose cause is known (the database busy, or replaced) says it on a second line.
    const auto explained = [&] {
        const QString cause = ExplainFailure(connection);
        if (cause.isEmpty()) return failed;
        return SignInResult{false, signintexts::ChargeSaveFailed + u'\n' + cause, {}, charge.studentNumber};
    };
    const ChargeSlot slot{charge.planNumber, charge.timeSlot, charge.lessonDate};
    {
        // The test and the write under one lock: a second workstation's sign-in of the same student waits
        // and then finds his charge; where it does not wait, the unique index refuses the second row.
        Transaction transaction(connection);
        if (!transaction.IsActive()) return explained();
        const int earlier = CountLessonCharges(connection, slot, charge.studentNumber);
        if (earlier != 0)
            return {false,
                    earlier > 0 ? signintexts::StudentSignedIn : signintexts::ChargeSaveFailed,
                    {},
                    charge.studentNumber};
        const LedgerResult written = SaveLessonCharge(connection, charge);
        if (written.ok) {
            if (!transaction.Commit()) return failed;
            return {true, {}, written.number, charge.studentNumber};
        }
        const QString error = connection.LastError();
        // The ledger rolled its part back into this transaction; its row still shows here when it was the
        // balance recompute that failed.
        if (CountLessonCharges(connection, slot, charge.studentNumber) > 0)
            return {false, signintexts::BalanceFailed, {}, charge.studentNumber};
        if (LessonChargeExists(error)) return {false, signintexts::StudentSignedIn, {}, charge.studentNumber};
    }
    if (CountLessonCharges(connection, slot, charge.studentNumber) > 0)
        return {false, signintexts::StudentSignedIn, {}, charge.studentNumber};
    return explained();
}
