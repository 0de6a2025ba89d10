#pragma once

// The students' prepaid accounts: top-ups (with their cash-journal entries), lesson charges and
// non-lesson purchases, and the balance 学生信息表.充值余额 derived from them.
//
// Every writer runs its ledger row, its journal row and the balance recompute in one transaction: all of
// it or nothing. A new row's number is drawn inside that transaction; when another workstation took the
// same number meanwhile (the unique key refuses the insert), the writer draws again. Amounts are stored
// rounded to the cent and the balance is recomputed rounded to the cent, so
//   充值余额 = Σ 充值金额 − Σ 消费记录表.消费金额 − Σ 学生非课程消费记录表.消费金额
// holds to the cent after every write. Writers run inside a BusyScope (the program shows its busy notice).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "LedgerNumbers.h"
#include "Messages.h"

class Connection;
class Recordset;

// What a ledger command reports to the window that ran it.
struct LedgerResult {
    bool ok = false;
    QString message;  // the text to show; empty when the window shows nothing
    QString number;   // the record number written
};

namespace ledgertexts {
inline const QString SaveFailed = messages::SaveFailedText;
inline const QString TopUpAmountNotPositive = QStringLiteral("充值金额必须大于0！！");
inline const QString TopUpAmountDecimals = QStringLiteral("充值金额最多只能有两位小数！");
inline const QString TopUpAmountTooLarge = QStringLiteral("充值金额不能超过￥99,999,999.99！");
inline const QString TopUpReasonMissing = QStringLiteral("请填写充值事由！");
inline const QString TopUpTimeInvalid =
    QStringLiteral("充值时间不是有效的时间，请按“年-月-日 时:分:秒”填写，如 2024-03-05 9:30:00！");
inline const QString TopUpTimeTooEarly = QStringLiteral("充值时间不能早于1753年1月1日！");
inline const QString StudentMissing = QStringLiteral("没有编号为“%1”的学生，数据没有保存！");
inline const QString TopUpGone = QStringLiteral("该充值记录已不存在（可能已被删除），修改没有保存！");
inline const QString TopUpNotSelected = QStringLiteral("没有明细被选择！");
inline const QString TopUpDeleteConfirm = QStringLiteral("确定要删除当前选择的明细么？");
inline const QString TopUpDeleteFailed = messages::DeleteFailedText;
inline const QString ChargeNotSelected = QStringLiteral("没有记录被选择");
inline const QString ChargeDeleteConfirm = QStringLiteral("确定要删除当前选择的记录么？");
inline const QString ChargeDeleteFailed = QStringLiteral("删除记录失败！");
inline const QString PurchaseGoodsMissing = QStringLiteral("请填写消费商品");
inline const QString PurchaseQuantityNotPositive = QStringLiteral("消费数量 应大于0");
inline const QString PurchaseQuantityNotWhole = QStringLiteral("消费数量 应为整数");
inline const QString PurchasePriceNotPositive = QStringLiteral("商品单价 应大于0");
inline const QString PurchasePriceDecimals = QStringLiteral("商品单价最多只能有两位小数！");
inline const QString PurchaseTotalInvalid = QStringLiteral("商品总价应为不小于0、最多两位小数的金额！");
inline const QString PurchaseDiscountInvalid = QStringLiteral("优惠金额应在0与商品总价之间，最多两位小数！");
inline const QString PurchaseAmountMismatch = QStringLiteral("消费金额应等于商品总价减去优惠金额！");
inline const QString PurchaseGone = QStringLiteral("该消费记录已不存在（可能已被删除），修改没有保存！");
inline const QString PurchaseNotSelected = QStringLiteral("没有数据被选择");
inline const QString PurchaseDeleteConfirm = QStringLiteral("确定要删除当前选 择的 消费记录么？");
inline const QString PurchaseDeleteFailed = QStringLiteral("删除失败");
inline const QString LessonChargeReason = QStringLiteral("听课消费");
inline const QString AllSemesters = QStringLiteral("全部学期");
}  // namespace ledgertexts

// ---- balance ----

// 充值余额 of that one student := his top-ups less his lesson charges and purchases, rounded to the cent;
// an empty sum counts as 0. Runs inside a BusyScope. True when the statement ran (a number that
// matches no student changes nothing and is no failure: ledgers may outlive their student).
bool RecomputeStudentBalance(Connection& connection, const QString& studentNumber);
bool RecomputeStudentBalance(const QString& studentNumber);  // on MainConnection

// Every student's balance, in one statement (after whole ledger tables were emptied).
bool RecomputeAllStudentBalances(Connection& connection);

// The settle command: the balances of the given students, in one transaction, under one notice.
LedgerResult SettleStudentBalances(Connection& connection, const QStringList& studentNumbers);

// ---- reads for the windows ----

struct StudentHeader {
    bool found = false;
    QString number;
    QString name;
    QString identityNumber;
};
// 姓名 and 身份证号 of the student; empty texts when no row matches.
StudentHeader ReadStudentHeader(Connection& connection, const QString& studentNumber);

// Each distinct 充值事由 once.
QStringList TopUpReasonChoices(Connection& connection);

struct TopUpRow {
    bool found = false;
    QString number;
    QString studentNumber;
    QDateTime moment;
    double amount = 0;
    QString reason;
    QString handler;
};
TopUpRow ReadTopUp(Connection& connection, const QString& topUpNumber);

struct PurchaseRow {
    bool found = false;
    QString number;
    QString studentNumber;
    QString semesterCode;
    QDate date;
    QString goods;
    qint64 quantity = 0;
    double unitPrice = 0;
    double totalPrice = 0;
    double discount = 0;
    double amount = 0;
    QString reason;
    QString handler;
};
PurchaseRow ReadPurchase(Connection& connection, const QString& purchaseNumber);

// The list queries, newest first, on a record set attached to the connection.
bool OpenTopUpHistory(Recordset& recordset, const QString& studentNumber);
bool OpenLessonChargeHistory(Recordset& recordset, const QString& studentNumber);
// semesterCode empty: every purchase of the student, those without a semester included.
bool OpenPurchaseList(Recordset& recordset, const QString& studentNumber, const QString& semesterCode);

// ---- top-ups ----

struct TopUpInput {
    QString studentNumber;
    QString studentName;  // part of the journal's 对方信息
    QString momentText;   // 编辑框_充值时间
    QString amountText;   // 编辑框_充值金额
    QString reason;       // 编辑框_充值事由
};

// The checks a save runs first, in order: amount, reason, moment. An empty message when all pass.
QString CheckTopUpInput(const TopUpInput& input, double* amount = nullptr, QDateTime* moment = nullptr);

// A new top-up with its journal entry, then the balance: refused with a message when the input fails
// its checks or the student does not exist; "数据保存失败！" when a statement failed (nothing written).
LedgerResult SaveNewTopUp(Connection& connection, const TopUpInput& input, const QString& userName);
// Changes 充值时间, 充值金额 and 充值事由 of the student's top-up topUpNumber and the journal entry's
// 发生时间 and 收入 (充值人, 经手人 and 对方信息 stay). A top-up that is gone is refused with a message.
LedgerResult ModifyTopUp(Connection& connection, const QString& topUpNumber, const TopUpInput& input);
// Deletes the student's top-up (its journal entry stays) and recomputes his balance.
LedgerResult DeleteTopUp(Connection& connection, const QString& topUpNumber, const QString& studentNumber);

// ---- lesson charges ----

struct LessonChargeInput {
    QString studentNumber;
    QString planNumber;    // 消费课程
    int hours = 0;         // 消费课时, above 0
    double hourPrice = 0;  // 课时单价 after the student's discount
    QDate lessonDate;
    QString timeSlot;  // 上课时段
    QDateTime moment;  // 消费时间
    QString handler;
};

// One attended lesson charged (消费金额 = 课时单价 × 消费课时, to the cent) and the balance recomputed.
LedgerResult SaveLessonCharge(Connection& connection, const LessonChargeInput& input);
// Deletes the student's charge and recomputes his balance.
LedgerResult DeleteLessonCharge(Connection& connection, const QString& chargeNumber,
                                const QString& studentNumber);

// ---- non-lesson purchases ----

struct PurchaseInput {
    QString studentNumber;
    QString semesterCode;  // "" when the school has no semesters
    QDate date;
    QString goods;
    QString quantityText;
    QString unitPriceText;
    QString totalText;
    QString discountText;
    QString amountText;
    QString reason;
    QString handler;  // 编辑框_经手人
};

struct PurchaseFigures {
    qint64 quantity = 0;
    double unitPrice = 0;
    double total = 0;
    double discount = 0;
    double amount = 0;
};

// The checks a save runs first, in order: goods, quantity (a whole number ≥ 1), unit price (above 0),
// total, discount (between 0 and the total), amount (the total less the discount).
QString CheckPurchaseInput(const PurchaseInput& input, PurchaseFigures* figures = nullptr);

LedgerResult SaveNewPurchase(Connection& connection, const PurchaseInput& input);
// Updates the student's purchase purchaseNumber from the input.
LedgerResult ModifyPurchase(Connection& connection, const QString& purchaseNumber,
                            const PurchaseInput& input);
LedgerResult DeletePurchase(Connection& connection, const QString& purchaseNumber,
                            const QString& studentNumber);

// ---- the write step every new ledger row goes through ----

namespace ledger_internal {
// Inside one transaction: draws a number and runs write(number) (the row, its journal entry and the
// recompute). When write fails and the number is found taken in key afterwards (another workstation
// committed it meanwhile), everything is rolled back and a fresh number is drawn; any other failure
// rolls back and reports "数据保存失败！".
LedgerResult InsertWithFreshNumber(Connection& connection,
                                   const std::function<DrawnNumber(Connection&)>& draw, const KeyColumn& key,
                                   const std::function<bool(const QString&)>& write);
}  // namespace ledger_internal
