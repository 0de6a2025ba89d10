#pragma once

// Date texts and LIKE keywords.

#include <QDateTime>
#include <QString>

// dateOnly: "2024-03-05" (year as its plain number, month and day with 2 digits);
// otherwise the date, a blank and hour:minute:second without leading zeros: "2024-03-05 9:7:3".
// An invalid moment gives "".
QString FormatDateText(const QDateTime& moment, bool dateOnly);

// Escapes every "\", "%", "_" and "[" with a backslash, for use with LIKE ? ESCAPE '\'
// (SqlDialect::LikeEscape()) on SQLite and SQL Server alike; every other character (including "^", "(", ")")
// matches itself as it is.
QString EscapeLikeKeyword(const QString& keyword);

// "%" + EscapeLikeKeyword(keyword) + "%": the bound value of a "contains" search.
QString LikeContains(const QString& keyword);

// A number typed with a Chinese input method: full-width digits, point and minus become their ASCII
// forms; every other character stays as it is.
QString HalfWidthNumberText(const QString& text);
