/*
 * Draws the next record number for each ledger. The public draws hand their letter, display name
 * and key columns to one shared helper, which reads the greatest sequence in use today and either
 * formats the code that continues it or returns a refusal text. Nothing is reserved here, so a
 * number holds only once its row is inserted and committed.
 */
#include "LedgerNumbers.h"

#include "Database.h"

namespace {

DrawnNumber Draw(Connection& connection, const QList<KeyColumn>& columns, const QString& letter,
                 const QString& ledgerName) {
    const QString prefix = DayPrefix(letter);
    const qint64 greatest = GreatestSequence(connection, columns, prefix, kLedgerSequenceDigits);
    // A negative result stands for a failed read and must be caught before a code is built from
    // it.
    if (greatest < 0) return {{}, QStringLiteral("无法读取%1编号，数据没有保存！").arg(ledgerName)};
    // A greatest sequence of 9998 still gets a number; 9999 is refused, because a fifth digit
    // would not fit the code.
    if (greatest >= kLedgerDailyLimit)
        return {{},
                QStringLiteral("今天的%1已满%2条，不能再新增，请明天再录入！")
                    .arg(ledgerName)
                    .arg(kLedgerDailyLimit)};
    return {FormatSequenceCode(prefix, kLedgerSequenceDigits, greatest), {}};
}

}  // namespace

const QList<KeyColumn>& TopUpNumberColumns() {
    // Callers take first() as the key to test for a clash, so 充值记录表 has to stay in front.
    static const QList<KeyColumn> columns = {
        {QStringLiteral("充值记录表"), QStringLiteral("充值流水号")},
        {QStringLiteral("财务明细表"), QStringLiteral("对应流水号")},
    };
    return columns;
}

const QList<KeyColumn>& LessonChargeNumberColumns() {
    static const QList<KeyColumn> columns = {{QStringLiteral("消费记录表"), QStringLiteral("消费记录号")}};
    return columns;
}

const QList<KeyColumn>& PurchaseNumberColumns() {
    static const QList<KeyColumn> columns = {
        {QStringLiteral("学生非课程消费记录表"), QStringLiteral("消费记录号")}};
    return columns;
}

DrawnNumber DrawTopUpNumber(Connection& connection) {
    return Draw(connection, TopUpNumberColumns(), QStringLiteral("C"), QStringLiteral("充值记录"));
}

DrawnNumber DrawLessonChargeNumber(Connection& connection) {
    return Draw(connection, LessonChargeNumberColumns(), QStringLiteral("X"), QStringLiteral("上课消费记录"));
}

DrawnNumber DrawPurchaseNumber(Connection& connection) {
    return Draw(connection, PurchaseNumberColumns(), QStringLiteral("F"), QStringLiteral("非课程消费记录"));
}

QString NextTopUpNumber(Connection& connection) { return DrawTopUpNumber(connection).number; }

QString NextLessonChargeNumber(Connection& connection) { return DrawLessonChargeNumber(connection).number; }

QString NextPurchaseNumber(Connection& connection) { return DrawPurchaseNumber(connection).number; }
