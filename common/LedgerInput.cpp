#include "LedgerInput.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "GridFiller.h"
#include "TextRoutines.h"

namespace {

// How many decimals the written number has once trailing zeros are dropped ("1.50" 1, "1e-3" 3,
// "2.5e1" 0); -1 for a text that is no plain decimal number.
int WrittenDecimals(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^[+-]?([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]{1,4}))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty())) return -1;
    QString fraction = match.captured(2);
    while (fraction.endsWith(u'0')) fraction.chop(1);
    const int decimals = int(fraction.size()) - match.captured(3).toInt();
    return decimals < 0 ? 0 : decimals;
}

}  // namespace

double RoundToCents(double value) {
    // Far beyond any amount there are no cents left to round; MoneyCents holds what is below.
    if (!std::isfinite(value) || std::fabs(value) >= 1e13) return value;
    return double(MoneyCents(value)) / 100.0;
}

AmountCheck ReadMoneyAmount(const QString& text, double* amount) {
    if (amount) *amount = 0;
    const QString trimmed = HalfWidthNumberText(text).trimmed();
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    // "nan" and "inf" read as numbers to the locale; they are none.
    if (!ok || !std::isfinite(value) || WrittenDecimals(trimmed) < 0) return AmountCheck::NotANumber;
    if (amount) *amount = value;
    if (std::fabs(value) > kMaxLedgerAmount) return AmountCheck::TooLarge;
    // The decimals as written, so 1.0000000001 is not taken for 1.
    if (WrittenDecimals(trimmed) > 2) return AmountCheck::TooManyDecimals;
    if (amount) *amount = RoundToCents(value);
    return AmountCheck::Ok;
}

bool ReadWholeNumber(const QString& text, qint64* number) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,12}$"));
    const QString trimmed = HalfWidthNumberText(text).trimmed();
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
