#pragma once

// Student lesson sign-in: prices a lesson by the plan's fee and the student's discount, refuses a second
// charge for the same plan, day, slot and student, and writes the charge with its number and the
// student's balance in one transaction through the ledger's writer.

#include <QDate>
#include <QString>
#include <QVariant>

#include "LessonSignIn.h"

class Connection;
class Recordset;
struct LessonChargeInput;

// Price per hour: fee − fee × 优惠值 for 优惠方式 "比例", fee − 优惠值 otherwise, rounded to the cent; the
// amount is that price times the hours, to the cent. A fee that is not there, and a price below 0 (a
// discount above the fee), are refused; a negative 优惠值 raises the price.
struct LessonPrice {
    double hourPrice = 0;
    double amount = 0;
    QString refusal;
};
LessonPrice PriceLesson(const QVariant& fee, const QString& discountKind, double discount, int hours);

// A lesson as charged: the plan, the slot written (时段号) and the day.
struct ChargeSlot {
    QString planNumber;
    QString slotCode;
    QDate date;
};

// 消费记录号, 姓名, 签到时间, 消费金额, 消费事由 of the charges of that lesson, by number.
bool OpenSignedInList(Recordset& recordset, const ChargeSlot& slot);
// The duplicate test's query: the charges of plan, slot, day range and student, with the rows locked for
// the transaction on SQL Server.
QString LessonChargeCountSql(const SqlDialect& dialect);
// The student's charges of that lesson; -1 when the query failed.
int CountLessonCharges(Connection& connection, const ChargeSlot& slot, const QString& studentNumber);

struct StudentSignIn {
    QString weeklyLessonNumber;
    QString keyColumn;  // "学生编号", "自定编号" or "身份证号"
    QString key;
    QString hoursText;
    QString slotCode;  // the slot chosen, as written
    QDate date;
    QString userName;
};

struct SignInResult {
    bool ok = false;
    QString refusal;  // the message to show; empty on success
    QString chargeNumber;
    QString studentNumber;
    QString studentName;  // on success: who was charged
    double amount = 0;    // and how much
};

// Refuses in order: lesson gone, its planned slot gone, key empty, student not found, shared key or
// soft-deleted, hours, slot, already signed in, fee missing, price below 0. Then writes the charge
// (WriteStudentLessonCharge).
SignInResult SignInStudentForLesson(Connection& connection, const StudentSignIn& input);

// The charge, its number and the balance in one transaction: "当前学生已签到过了！" when the lesson was
// charged to him meanwhile, "学生充值余额结算失败！…" when the balance could not be recomputed (nothing
// is kept), "签到信息保存失败！" for any other failure.
SignInResult WriteStudentLessonCharge(Connection& connection, const LessonChargeInput& charge);

// The line the sign-in window shows for a result, so that each card scanned leaves its trace in the
// window: "签到成功！" with the name and amount charged, or the refusal after the key it was for.
QString SignInOutcomeText(const SignInResult& result, const QString& key);
