/*
 * Keeps the prepaid ledgers and the stored student balance in step. A save or modify checks its
 * input first, then writes the row and recomputes the balance from the ledgers inside one
 * transaction; deletes do the same without input figures to check. New rows go through a loop that
 * draws a number, writes, commits and draws again if the number was taken meanwhile, while changes
 * and deletes make a single attempt. The single-row reads return a struct whose found flag stays
 * false both when nothing matches and when the query fails.
 */
#include "StudentLedger.h"

#include <cmath>

#include "AppState.h"
#include "BusyScope.h"
#include "Database.h"
#include "LedgerInput.h"

namespace {

// Bounds the redraws: each number lost to another workstation costs one attempt, and after the
// fifth the save reports failure instead of looping on.
constexpr int kDrawAttempts = 5;

// The subqueries refer to the 学生信息表 row being updated, so the same text serves one student or the
// whole table. A sum over no rows is null, and without coalesce one empty ledger would make the
// whole balance null. Top-ups of 500, lesson charges of 120.5 and purchases of 30 give 349.5.
const QString kBalanceExpression = QStringLiteral(
    "round(coalesce((select sum(充值金额) from 充值记录表 where 充值人=学生信息表.学生编号),0)"
    "-coalesce((select sum(消费金额) from 消费记录表 where 消费人=学生信息表.学生编号),0)"
    "-coalesce((select sum(消费金额) from 学生非课程消费记录表 where 消费人=学生信息表.学生编号),0),2)");

// The recompute statement of one student, without a notice (the writers show their own).
bool RecomputeBalanceStatement(Connection& connection, const QString& studentNumber) {
    // Looks at ok alone and not at the row count, so deletes and settling still succeed when the
    // student's row is gone. RecomputeExisting is the strict counterpart.
    return connection
        .ExecuteStatement(
            QStringLiteral("update 学生信息表 set 充值余额=%1 where 学生编号=?").arg(kBalanceExpression),
            {studentNumber})
        .ok;
}

// A row written: the statement ran and changed exactly one row.
bool WroteOne(const StatementResult& result) { return result.ok && result.rowsAffected == 1; }

// Inside a writer's transaction: the student is there, and his balance follows the ledgers.
bool RecomputeExisting(Connection& connection, const QString& studentNumber) {
    // The row count doubles as an existence check inside the transaction: if the student vanished
    // after StudentExists ran, no row matches and the new ledger row is rolled back too.
    const StatementResult result = connection.ExecuteStatement(
        QStringLiteral("update 学生信息表 set 充值余额=%1 where 学生编号=?").arg(kBalanceExpression),
        {studentNumber});
    return WroteOne(result);
}

// An early check that allows a precise message before a transaction is opened. An empty number or
// a failed query also reads as not there.
bool StudentExists(Connection& connection, const QString& studentNumber) {
    return ReadStudentHeader(connection, studentNumber).found;
}

// Asked after the writer's own rollback, so a hit means that someone else committed the number. A
// failed query answers false, which ends the retries.
bool NumberTaken(Connection& connection, const KeyColumn& key, const QString& number) {
    const SqlDialect& dialect = connection.Dialect();
    Recordset rs(connection);
    // Table and column names cannot be bound as parameters, so the dialect quotes them into the
    // text; only the number is bound.
    return rs.OpenQuery(QStringLiteral("select count(*) from %1 where %2=?")
                            .arg(dialect.QuoteIdentifier(key.table), dialect.QuoteIdentifier(key.column)),
                        {number}) &&
           rs.ReadInteger(0) > 0;
}

// Runs work in one transaction; on failure everything is rolled back and failedText reported.
// A failure whose cause is known says it (the database busy, or replaced beneath the program).
LedgerResult Failure(Connection& connection, const QString& failedText) {
    // A known cause goes on a second line below failedText. InsertWithFreshNumber relies on this:
    // an unchanged text tells it that no cause was found.
    const QString cause = ExplainFailure(connection);
    return {false, cause.isEmpty() ? failedText : failedText + u'\n' + cause, {}};
}

LedgerResult InTransaction(Connection& connection, const QString& failedText,
                           const std::function<bool()>& work) {
    Transaction transaction(connection);
    // The order of the tests matters: work runs only in an active transaction, and Commit only
    // after work returned true. Otherwise the transaction is left uncommitted and is rolled back
    // when it goes out of scope.
    if (!transaction.IsActive() || !work() || !transaction.Commit()) return Failure(connection, failedText);
    return {true, {}, {}};
}

// Turns a check result into the caller's own wording, with an empty text for an amount that
// passed. Text that is no number shares the not-positive wording.
QString AmountMessage(AmountCheck check, const QString& notPositive, const QString& decimals,
                      const QString& tooLarge) {
    switch (check) {
        case AmountCheck::NotANumber:
            return notPositive;
        case AmountCheck::TooManyDecimals:
            return decimals;
        case AmountCheck::TooLarge:
            return tooLarge;
        case AmountCheck::Ok:
            break;
    }
    return {};
}

}  // namespace

// ---- balance ----

bool RecomputeStudentBalance(Connection& connection, const QString& studentNumber) {
    const BusyScope busy;
    return RecomputeBalanceStatement(connection, studentNumber);
}

bool RecomputeStudentBalance(const QString& studentNumber) {
    // Without a main connection the answer is false, the same as for a failed statement.
    Connection* connection = app::state().MainConnection;
    return connection && RecomputeStudentBalance(*connection, studentNumber);
}

bool RecomputeAllStudentBalances(Connection& connection) {
    // There is no where clause, so the sums are worked out for each student row. Once the ledgers
    // are empty every sum falls back to 0, and so does the balance. Unlike the single-student
    // version, this one opens no BusyScope.
    return connection
        .ExecuteStatement(QStringLiteral("update 学生信息表 set 充值余额=%1").arg(kBalanceExpression))
        .ok;
}

LedgerResult SettleStudentBalances(Connection& connection, const QStringList& studentNumbers) {
    const BusyScope busy;
    return InTransaction(connection, ledgertexts::SaveFailed, [&] {
        // The first failed statement ends the loop and undoes the balances already written in this
        // run. A number that matches no student does not stop it, and an empty list succeeds
        // without changing anything.
        for (const QString& number : studentNumbers)
            if (!RecomputeBalanceStatement(connection, number)) return false;
        return true;
    });
}

// ---- reads ----

StudentHeader ReadStudentHeader(Connection& connection, const QString& studentNumber) {
    StudentHeader header;
    // An empty number is answered without a query, with found still false.
    if (studentNumber.isEmpty()) return header;
    Recordset rs(connection);
    if (!rs.OpenQuery(QStringLiteral("select 姓名, 身份证号 from 学生信息表 where 学生编号=?"),
                      {studentNumber}) ||
        rs.RecordCount() == 0)
        return header;
    header.found = true;
    header.number = studentNumber;
    header.name = rs.ReadText(0);
    header.identityNumber = rs.ReadText(1);
    return header;
}

QStringList TopUpReasonChoices(Connection& connection) {
    QStringList reasons;
    Recordset rs(connection);
    // Grouping yields each reason once, and null or empty reasons are filtered out so that no
    // blank choice appears. A failed query gives an empty list, which callers cannot tell from a
    // ledger without reasons.
    if (!rs.OpenQuery(
            QStringLiteral("select 充值事由 from 充值记录表 where 充值事由 is not null and 充值事由<>'' "
                           "group by 充值事由 order by 充值事由")))
        return reasons;
    for (; !rs.AtEnd(); rs.MoveNext()) reasons.append(rs.ReadText(0));
    return reasons;
}

TopUpRow ReadTopUp(Connection& connection, const QString& topUpNumber) {
    TopUpRow row;
    Recordset rs(connection);
    // The order of the conditions matters: an empty number skips the query, and the record count
    // is asked only of a record set that opened. Fields are read only once a row is known to be
    // there.
    if (topUpNumber.isEmpty() ||
        !rs.OpenQuery(
            QStringLiteral(
                "select 充值人, 充值时间, 充值金额, 充值事由, 经手人 from 充值记录表 where 充值流水号=?"),
            {topUpNumber}) ||
        rs.RecordCount() == 0)
        return row;
    row.found = true;
    row.number = topUpNumber;
    // The indexes follow the select list, so a column inserted in the middle of the query shifts
    // every read after it.
    row.studentNumber = rs.ReadText(0);
    row.moment = rs.ReadDate(1);
    row.amount = rs.ReadReal(2);
    row.reason = rs.ReadText(3);
    row.handler = rs.ReadText(4);
    return row;
}

PurchaseRow ReadPurchase(Connection& connection, const QString& purchaseNumber) {
    PurchaseRow row;
    Recordset rs(connection);
    if (purchaseNumber.isEmpty() ||
        !rs.OpenQuery(
            QStringLiteral(
                "select 消费人, 消费学期, 消费时间, 消费商品, 消费数量, 商品单价, 商品总价, 优惠金额, "
                "消费金额, 消费事由, 经手人 from 学生非课程消费记录表 where 消费记录号=?"),
            {purchaseNumber}) ||
        rs.RecordCount() == 0)
        return row;
    row.found = true;
    row.number = purchaseNumber;
    // These indexes are tied to the order of the select list above, from 消费人 at 0 to 经手人 at 10.
    row.studentNumber = rs.ReadText(0);
    row.semesterCode = rs.ReadText(1);
    // Only the day is kept; a time of day stored in the column is dropped.
    row.date = rs.ReadDate(2).date();
    row.goods = rs.ReadText(3);
    row.quantity = rs.ReadLong(4);
    row.unitPrice = rs.ReadReal(5);
    row.totalPrice = rs.ReadReal(6);
    row.discount = rs.ReadReal(7);
    row.amount = rs.ReadReal(8);
    row.reason = rs.ReadText(9);
    row.handler = rs.ReadText(10);
    return row;
}

bool OpenTopUpHistory(Recordset& recordset, const QString& studentNumber) {
    // The number breaks ties between rows of the same moment. Codes have a fixed width, so
    // descending text order puts the later draw first: C202403050012 is listed before
    // C202403050011.
    return recordset.OpenQuery(
        QStringLiteral("select 充值流水号, 充值时间, 充值金额, 充值事由, 经手人 from 充值记录表 "
                       "where 充值人=? order by 充值时间 desc, 充值流水号 desc"),
        {studentNumber});
}

bool OpenLessonChargeHistory(Recordset& recordset, const QString& studentNumber) {
    return recordset.OpenQuery(
        QStringLiteral("select 消费记录号, 消费时间, 消费课程, 消费课时, 课时单价, 上课日期, 上课时段, "
                       "消费金额, 消费事由 "
                       "from 消费记录表 where 消费人=? order by 消费时间 desc, 消费记录号 desc"),
        {studentNumber});
}

bool OpenPurchaseList(Recordset& recordset, const QString& studentNumber, const QString& semesterCode) {
    const QString columns = QStringLiteral(
        "select 消费记录号, 消费时间, 消费商品, 消费数量, 商品单价, 优惠金额, 消费金额, 消费事由, 经手人 "
        "from 学生非课程消费记录表 where 消费人=?");
    const QString order = QStringLiteral(" order by 消费时间 desc, 消费记录号 desc");
    if (semesterCode.isEmpty()) return recordset.OpenQuery(columns + order, {studentNumber});
    // The extra condition has to go between the where clause and the ordering, and its value comes
    // after studentNumber because placeholders are filled by position.
    return recordset.OpenQuery(columns + QStringLiteral(" and 消费学期=?") + order,
                               {studentNumber, semesterCode});
}

// ---- the write step ----

LedgerResult ledger_internal::InsertWithFreshNumber(Connection& connection,
                                                    const std::function<DrawnNumber(Connection&)>& draw,
                                                    const KeyColumn& key,
                                                    const std::function<bool(const QString&)>& write) {
    const LedgerResult failed{false, ledgertexts::SaveFailed, {}};
    // Two workstations may both read 0041 as the greatest sequence and draw 0042. The second to
    // write is refused by the unique key, finds 0042 taken, and on its next pass continues from
    // the committed row with 0043.
    for (int attempt = 0; attempt < kDrawAttempts; ++attempt) {
        QString number;
        {
            // Each attempt has a transaction of its own, and the block ends it before the checks
            // below. Otherwise NumberTaken could see this attempt's own uncommitted row. The
            // number is declared outside the block because those checks still need it.
            Transaction transaction(connection);
            if (!transaction.IsActive()) return Failure(connection, failed.message);
            const DrawnNumber drawn = draw(connection);
            // A refused draw, such as a full day, is not retried: the save ends with the draw's
            // own text, or with the general one if the draw gave none.
            if (!drawn.ok())
                return {false, drawn.message.isEmpty() ? ledgertexts::SaveFailed : drawn.message, {}};
            number = drawn.number;
            // The number is handed back only after the commit succeeded. A failed commit falls
            // through to the same checks as a failed write.
            if (write(number) && transaction.Commit()) return {true, {}, number};
        }
        // Rolled back. Only a number that another workstation committed meanwhile is worth a second draw.
        const LedgerResult explained = Failure(connection, failed.message);
        // A text that differs from the plain one carries a known cause, such as a busy database,
        // which a new number would not cure.
        if (explained.message != failed.message) return explained;
        // If the number is still free, the write failed for another reason, such as a student row
        // that vanished, and a redraw would not help.
        if (!NumberTaken(connection, key, number)) return failed;
    }
    // Reached only when the number of every attempt turned out to be taken.
    return failed;
}

// ---- top-ups ----

QString CheckTopUpInput(const TopUpInput& input, double* amount, QDateTime* moment) {
    double value = 0;
    const AmountCheck check = ReadMoneyAmount(input.amountText, &value);
    // An amount in valid form may still be 0 or negative. Comparing with 1e-7 instead of 0 keeps a
    // floating-point remainder from counting as positive, while 0.01 lies far above it.
    if (check == AmountCheck::Ok && value <= 1e-7) return ledgertexts::TopUpAmountNotPositive;
    const QString amountMessage =
        AmountMessage(check, ledgertexts::TopUpAmountNotPositive, ledgertexts::TopUpAmountDecimals,
                      ledgertexts::TopUpAmountTooLarge);
    // A negative amount is refused as not above 0, however many decimals it has.
    if (!amountMessage.isEmpty()) return value < 0 ? ledgertexts::TopUpAmountNotPositive : amountMessage;
    // Trimming serves the check only; the reason is stored as typed, with any blanks around it.
    if (input.reason.trimmed().isEmpty()) return ledgertexts::TopUpReasonMissing;
    const QDateTime when = ReadMomentText(input.momentText);
    if (!when.isValid()) return ledgertexts::TopUpTimeInvalid;
    // The earliest moment a server's datetime column holds; the import refuses earlier ones too.
    if (when.date() < QDate(1753, 1, 1)) return ledgertexts::TopUpTimeTooEarly;
    // The outputs are set only after every check has passed, so a refusal leaves the caller's
    // variables untouched. Null pointers suit callers that want just the message.
    if (amount) *amount = value;
    if (moment) *moment = when;
    return {};
}

LedgerResult SaveNewTopUp(Connection& connection, const TopUpInput& input, const QString& userName) {
    double amount = 0;
    QDateTime moment;
    if (const QString refusal = CheckTopUpInput(input, &amount, &moment); !refusal.isEmpty())
        return {false, refusal, {}};
    if (!StudentExists(connection, input.studentNumber))
        return {false, ledgertexts::StudentMissing.arg(input.studentNumber), {}};

    // Starts after the checks, so refused input is answered without the busy notice.
    const BusyScope busy;
    // The draw looks at both key columns, but the retry test looks only at 充值记录表's own key, which
    // first() returns.
    return ledger_internal::InsertWithFreshNumber(
        connection, DrawTopUpNumber, TopUpNumberColumns().first(), [&](const QString& number) {
            // Both rows carry the same number, which is how ModifyTopUp later finds the journal
            // entry. The chain stops at the first failure, and the false result rolls back what
            // ran before it. The recompute has to come last, because its sums must include the new
            // row.
            return WroteOne(connection.ExecuteStatement(
                       QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值时间, 充值金额, "
                                      "充值事由, 经手人) "
                                      "values (?, ?, ?, ?, ?, ?)"),
                       {number, input.studentNumber, moment, amount, input.reason, userName})) &&
                   WroteOne(connection.ExecuteStatement(
                       QStringLiteral("insert into 财务明细表 (发生时间, 收入, 对方信息, 经手人, 对应流水号) "
                                      "values (?, ?, ?, ?, ?)"),
                       {moment, amount, input.studentNumber + input.studentName, userName, number})) &&
                   RecomputeExisting(connection, input.studentNumber);
        });
}

LedgerResult ModifyTopUp(Connection& connection, const QString& topUpNumber, const TopUpInput& input) {
    double amount = 0;
    QDateTime moment;
    if (const QString refusal = CheckTopUpInput(input, &amount, &moment); !refusal.isEmpty())
        return {false, refusal, {}};
    // This read refuses a top-up that is missing or belongs to another student, and it supplies
    // the stored handler in case the journal entry must be recreated. It runs before the
    // transaction, so the row can still vanish, and the update's row count is tested again.
    const TopUpRow stored = ReadTopUp(connection, topUpNumber);
    if (!stored.found || stored.studentNumber != input.studentNumber)
        return {false, ledgertexts::TopUpGone, {}};

    const BusyScope busy;
    // The lambda can report failure only as false, so this flag carries out the reason.
    bool gone = false;
    LedgerResult result = InTransaction(connection, ledgertexts::SaveFailed, [&] {
        // With 充值人 in the condition, a number that belongs to another student changes nothing.
        const StatementResult topUp = connection.ExecuteStatement(
            QStringLiteral(
                "update 充值记录表 set 充值时间=?, 充值金额=?, 充值事由=? where 充值流水号=? and 充值人=?"),
            {moment, amount, input.reason, topUpNumber, input.studentNumber});
        if (!topUp.ok) return false;
        if (topUp.rowsAffected != 1) {
            gone = true;
            return false;
        }
        // Unlike the top-up itself, the journal entry may be absent, so a count of 0 is no failure
        // here.
        const StatementResult journal = connection.ExecuteStatement(
            QStringLiteral("update 财务明细表 set 发生时间=?, 收入=? where 对应流水号=?"),
            {moment, amount, topUpNumber});
        if (!journal.ok) return false;
        // A journal emptied on its own (system initialisation) gets the entry back, so every top-up has one.
        if (journal.rowsAffected == 0 &&
            !WroteOne(connection.ExecuteStatement(
                QStringLiteral("insert into 财务明细表 (发生时间, 收入, 对方信息, 经手人, 对应流水号) values "
                               "(?, ?, ?, ?, ?)"),
                {moment, amount, input.studentNumber + input.studentName, stored.handler, topUpNumber})))
            return false;
        // The lenient recompute is used, so a top-up can still be corrected after its student's
        // row was removed.
        return RecomputeBalanceStatement(connection, input.studentNumber);
    });
    // A top-up deleted between the read and the update gets this specific text in place of the
    // general one.
    if (gone) result.message = ledgertexts::TopUpGone;
    if (result.ok) result.number = topUpNumber;
    return result;
}

LedgerResult DeleteTopUp(Connection& connection, const QString& topUpNumber, const QString& studentNumber) {
    if (topUpNumber.isEmpty()) return {false, ledgertexts::TopUpNotSelected, {}};
    const BusyScope busy;
    return InTransaction(connection, ledgertexts::TopUpDeleteFailed, [&] {
        // The delete must match exactly one row of this student, or nothing is changed. The
        // recompute follows it, since its sum would otherwise still count the deleted amount: with
        // top-ups of 300 and 200 and nothing spent, deleting the 200 leaves a balance of 300.
        return WroteOne(connection.ExecuteStatement(
                   QStringLiteral("delete from 充值记录表 where 充值流水号=? and 充值人=?"),
                   {topUpNumber, studentNumber})) &&
               RecomputeBalanceStatement(connection, studentNumber);
    });
}

// ---- lesson charges ----

LedgerResult SaveLessonCharge(Connection& connection, const LessonChargeInput& input) {
    // All of these conditions share the general failure text. The isfinite test matters because
    // NaN or infinity would pass through the rounding into the amount and from there into the
    // balance. A price of 0 is accepted and records a charge of 0.
    if (input.hours <= 0 || !std::isfinite(input.hourPrice) || !input.lessonDate.isValid() ||
        !input.moment.isValid())
        return {false, ledgertexts::SaveFailed, {}};
    if (!StudentExists(connection, input.studentNumber))
        return {false, ledgertexts::StudentMissing.arg(input.studentNumber), {}};
    // The price is rounded before it is multiplied, so the stored amount agrees with the stored
    // price and hours. A price of 66.666 for 3 hours becomes 66.67 and gives 200.01; rounding only
    // the product would give 200.00, which does not match 66.67 × 3.
    const double hourPrice = RoundToCents(input.hourPrice);
    const double amount = RoundToCents(hourPrice * input.hours);

    const BusyScope busy;
    return ledger_internal::InsertWithFreshNumber(
        connection, DrawLessonChargeNumber, LessonChargeNumberColumns().first(), [&](const QString& number) {
            // The values are matched to the column list by position, so both lists must change
            // together. The strict recompute at the end undoes the charge if the student is no
            // longer there.
            return WroteOne(connection.ExecuteStatement(
                       QStringLiteral("insert into 消费记录表 (消费记录号, 消费人, 消费课程, 消费课时, "
                                      "课时单价, 上课日期, "
                                      "上课时段, 消费时间, 消费金额, 消费事由, 经手人) values (?, ?, ?, ?, "
                                      "?, ?, ?, ?, ?, ?, ?)"),
                       {number, input.studentNumber, input.planNumber, input.hours, hourPrice,
                        input.lessonDate, input.timeSlot, input.moment, amount,
                        ledgertexts::LessonChargeReason, input.handler})) &&
                   RecomputeExisting(connection, input.studentNumber);
        });
}

LedgerResult DeleteLessonCharge(Connection& connection, const QString& chargeNumber,
                                const QString& studentNumber) {
    if (chargeNumber.isEmpty()) return {false, ledgertexts::ChargeNotSelected, {}};
    const BusyScope busy;
    return InTransaction(connection, ledgertexts::ChargeDeleteFailed, [&] {
        // A charge that is already gone, or that belongs to another student, matches no row. That
        // counts as a failure, and the balance is not recomputed.
        return WroteOne(connection.ExecuteStatement(
                   QStringLiteral("delete from 消费记录表 where 消费记录号=? and 消费人=?"),
                   {chargeNumber, studentNumber})) &&
               RecomputeBalanceStatement(connection, studentNumber);
    });
}

// ---- purchases ----

QString CheckPurchaseInput(const PurchaseInput& input, PurchaseFigures* figures) {
    if (input.goods.trimmed().isEmpty()) return ledgertexts::PurchaseGoodsMissing;

    PurchaseFigures f;
    if (!ReadWholeNumber(input.quantityText, &f.quantity)) {
        // The text is read a second time as an amount just to choose the message: "2.5" is
        // reported as not whole, while "abc" and "-0.5" are reported as not above 0.
        double typed = 0;
        const AmountCheck check = ReadMoneyAmount(input.quantityText, &typed);
        // A text that is no number counts as 0; a fraction above 0 is not a whole number.
        return check == AmountCheck::NotANumber || typed <= 1e-7 ? ledgertexts::PurchaseQuantityNotPositive
                                                                 : ledgertexts::PurchaseQuantityNotWhole;
    }
    if (f.quantity < 1) return ledgertexts::PurchaseQuantityNotPositive;

    const AmountCheck price = ReadMoneyAmount(input.unitPriceText, &f.unitPrice);
    // The sign is tested before the decimals, so a negative price is refused as not above 0
    // however it is written.
    if (price == AmountCheck::NotANumber || f.unitPrice <= 1e-7) return ledgertexts::PurchasePriceNotPositive;
    if (price != AmountCheck::Ok) return ledgertexts::PurchasePriceDecimals;

    // The total stands on its own: it is not compared with quantity times unit price. A total of 0
    // is allowed.
    if (ReadMoneyAmount(input.totalText, &f.total) != AmountCheck::Ok || f.total < 0)
        return ledgertexts::PurchaseTotalInvalid;
    // A blank discount means none and is read as 0. The total and the amount get no such default.
    const QString discountText =
        input.discountText.trimmed().isEmpty() ? QStringLiteral("0") : input.discountText;
    // The small allowance keeps rounding noise from refusing a discount equal to the total, which
    // makes the amount 0.
    if (ReadMoneyAmount(discountText, &f.discount) != AmountCheck::Ok || f.discount < 0 ||
        f.discount > f.total + 1e-9)
        return ledgertexts::PurchaseDiscountInvalid;
    // The typed amount only confirms the calculation: a total of 100 less a discount of 12.5
    // requires 87.5. The tolerance of 0.001 absorbs floating-point error but is well below a cent,
    // so 87.51 is refused.
    if (ReadMoneyAmount(input.amountText, &f.amount) != AmountCheck::Ok ||
        std::fabs(f.amount - RoundToCents(f.total - f.discount)) > 0.001)
        return ledgertexts::PurchaseAmountMismatch;
    // The calculated value replaces the typed one, so the stored amount follows from the total and
    // the discount.
    f.amount = RoundToCents(f.total - f.discount);
    if (figures) *figures = f;
    return {};
}

namespace {

// The columns a save writes besides 消费记录号 and 消费人, in the statements' order.
QVariantList PurchaseValues(const PurchaseInput& input, const PurchaseFigures& f) {
    // A school without semesters stores the empty code, not NULL.
    const QString semester = input.semesterCode.isEmpty() ? QStringLiteral("") : input.semesterCode;
    // Insert and update share this order. The insert puts the two keys in front and the update
    // appends them, so a change here must be made in both statements.
    return {semester, input.date, input.goods, f.quantity,   f.unitPrice,
            f.total,  f.discount, f.amount,    input.reason, input.handler};
}

}  // namespace

LedgerResult SaveNewPurchase(Connection& connection, const PurchaseInput& input) {
    PurchaseFigures figures;
    if (const QString refusal = CheckPurchaseInput(input, &figures); !refusal.isEmpty())
        return {false, refusal, {}};
    // The date arrives already parsed and is not covered by CheckPurchaseInput, so it is tested
    // here before anything is written.
    if (!input.date.isValid()) return {false, ledgertexts::SaveFailed, {}};
    if (!StudentExists(connection, input.studentNumber))
        return {false, ledgertexts::StudentMissing.arg(input.studentNumber), {}};

    const BusyScope busy;
    return ledger_internal::InsertWithFreshNumber(
        connection, DrawPurchaseNumber, PurchaseNumberColumns().first(), [&](const QString& number) {
            // The keys lead because the insert's column list begins with 消费记录号 and 消费人.
            QVariantList values{number, input.studentNumber};
            values += PurchaseValues(input, figures);
            return WroteOne(connection.ExecuteStatement(
                       QStringLiteral("insert into 学生非课程消费记录表 (消费记录号, 消费人, 消费学期, "
                                      "消费时间, 消费商品, "
                                      "消费数量, 商品单价, 商品总价, 优惠金额, 消费金额, 消费事由, 经手人) "
                                      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       values)) &&
                   RecomputeExisting(connection, input.studentNumber);
        });
}

LedgerResult ModifyPurchase(Connection& connection, const QString& purchaseNumber,
                            const PurchaseInput& input) {
    if (purchaseNumber.isEmpty()) return {false, ledgertexts::PurchaseNotSelected, {}};
    PurchaseFigures figures;
    if (const QString refusal = CheckPurchaseInput(input, &figures); !refusal.isEmpty())
        return {false, refusal, {}};
    if (!input.date.isValid()) return {false, ledgertexts::SaveFailed, {}};

    // No read comes first, unlike in ModifyTopUp: every updated column is taken from the input, so
    // the row count alone has to show whether the purchase exists.
    const BusyScope busy;
    bool gone = false;
    LedgerResult result = InTransaction(connection, ledgertexts::SaveFailed, [&] {
        QVariantList values = PurchaseValues(input, figures);
        // The keys go last because the where clause holds the final two placeholders.
        values += QVariantList{purchaseNumber, input.studentNumber};
        const StatementResult update = connection.ExecuteStatement(
            QStringLiteral(
                "update 学生非课程消费记录表 set 消费学期=?, 消费时间=?, 消费商品=?, 消费数量=?, 商品单价=?, "
                "商品总价=?, 优惠金额=?, 消费金额=?, 消费事由=?, 经手人=? where 消费记录号=? and 消费人=?"),
            values);
        // Set only when the statement ran without matching exactly one row. A statement that
        // failed outright keeps the general text, along with any known cause.
        if (update.ok && update.rowsAffected != 1) gone = true;
        return WroteOne(update) && RecomputeBalanceStatement(connection, input.studentNumber);
    });
    if (gone) result.message = ledgertexts::PurchaseGone;
    // An update draws no number, so success hands back the one that was passed in.
    if (result.ok) result.number = purchaseNumber;
    return result;
}

LedgerResult DeletePurchase(Connection& connection, const QString& purchaseNumber,
                            const QString& studentNumber) {
    if (purchaseNumber.isEmpty()) return {false, ledgertexts::PurchaseNotSelected, {}};
    const BusyScope busy;
    return InTransaction(connection, ledgertexts::PurchaseDeleteFailed, [&] {
        // Deleting first takes the row out of the sum, so removing a purchase of 45 raises the
        // balance by 45. If either step fails, both are rolled back and the purchase stays.
        return WroteOne(connection.ExecuteStatement(
                   QStringLiteral("delete from 学生非课程消费记录表 where 消费记录号=? and 消费人=?"),
                   {purchaseNumber, studentNumber})) &&
               RecomputeBalanceStatement(connection, studentNumber);
    });
}
