#include "LedgerInput.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

double RoundToCents(double value) { return std::round(value * 100.0) / 100.0; }

AmountCheck ReadMoneyAmount(const QString& text, double* amount) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        if (amount) *amount = 0;
        return ok ? AmountCheck::TooLarge : AmountCheck::NotANumber;
    }
    if (amount) *amount = value;
    if (std::fabs(value) > kMaxLedgerAmount) return AmountCheck::TooLarge;
    const double cents = value * 100.0;
    // Decimal texts carry binary noise (0.29 * 100 = 28.999…); a real third decimal is far larger.
    if (std::fabs(cents - std::round(cents)) > 1e-6) return AmountCheck::TooManyDecimals;
    if (amount) *amount = RoundToCents(value);
    return AmountCheck::Ok;
}

bool ReadWholeNumber(const QString& text, qint64* number) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,12}$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch()) return false;
    if (number) *number = trimmed.toLongLong();
    return true;
}

QDateTime ReadMomentText(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        "^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})(?:[ T]+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch()) return {};
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}

QString AmountBoxText(double value) {
    QString text = QString::number(RoundToCents(value), 'f', 2);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    if (text == u"-0") text = QStringLiteral("0");
    return text;
}
