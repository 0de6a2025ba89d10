#pragma once

// Record numbers of the three ledgers: a letter ("C" top-ups, "X" lesson charges, "F" purchases), today's
// date as yyyyMMdd and a four-digit daily sequence. The sequence continues the greatest key of exactly
// today's form; a key of another day (tomorrow's included) or of another form neither restarts nor blocks
// it. A top-up number is also looked for in the cash journal, whose entries outlive deleted top-ups, so a
// number once given to a payment is never given again. Each draw is one index seek per column.

#include <QList>
#include <QString>

#include "Numbering.h"

class Connection;

// The draw's outcome: the number, or the message that says why there is none.
struct DrawnNumber {
    QString number;
    QString message;
    bool ok() const { return !number.isEmpty(); }
};

inline constexpr int kLedgerSequenceDigits = 4;
inline constexpr int kLedgerDailyLimit = 9999;

// Where each kind of number is held (the ledger's own key first).
const QList<KeyColumn>& TopUpNumberColumns();
const QList<KeyColumn>& LessonChargeNumberColumns();
const QList<KeyColumn>& PurchaseNumberColumns();

DrawnNumber DrawTopUpNumber(Connection& connection);
DrawnNumber DrawLessonChargeNumber(Connection& connection);
DrawnNumber DrawPurchaseNumber(Connection& connection);

// The next number, "" when it could not be drawn (the keys could not be read, or the day is full).
// A number is only used inside the write transaction that inserts it (see StudentLedger.h).
QString NextTopUpNumber(Connection& connection);
QString NextLessonChargeNumber(Connection& connection);
QString NextPurchaseNumber(Connection& connection);
