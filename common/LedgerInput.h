#pragma once

// Reading what the ledger windows' boxes hold: money amounts, whole quantities and moment texts.
// Money is exact to the cent: an amount with more than two decimals is refused, not rounded away.
// Full-width digits, point and minus (typed with a Chinese input method) read as their ASCII forms.

#include <QDateTime>
#include <QString>

// The largest amount one ledger row may carry.
inline constexpr double kMaxLedgerAmount = 99999999.99;

enum class AmountCheck {
    Ok,
    NotANumber,       // empty, no number at all, "nan" or "inf"
    TooManyDecimals,  // more than two decimals as written (trailing zeros aside)
    TooLarge,         // above kMaxLedgerAmount (or minus that)
};

// The number the text reads as ("100.50", " 12 ", "-5", "1e2"), rounded to the cent when the check is Ok.
AmountCheck ReadMoneyAmount(const QString& text, double* amount);

// value rounded to two decimals by its decimal value (the shortest text that reads back as it), half away
// from zero: 38.675 gives 38.68 and -1.005 gives -1.01, although the binary doubles lie just below.
double RoundToCents(double value);

// A whole number written with digits only (a sign allowed); false for "1.5", "abc", "".
bool ReadWholeNumber(const QString& text, qint64* number);

// A moment text: year-month-day and optionally hour:minute[:second], with or without leading zeros
// ("2024-03-05 9:7:3", "2024-03-05 09:07:03", "2024-03-05"). An invalid date or time gives an invalid
// moment.
QDateTime ReadMomentText(const QString& text);

// The number as a box shows it: "100.5", "7.5", "3" (no exponent, no trailing zeros).
QString AmountBoxText(double value);
