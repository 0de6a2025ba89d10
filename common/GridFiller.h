#pragma once

// Turns an open record set into the standard list grid: optional check column 0 "选择", the index
// column "序号", one column per field formatted by its type, and an optional totals row "合计".

#include <QDateTime>
#include <QString>
#include <QStringList>

class ListGrid;
class Recordset;

// Fills the grid from the record set (from its first record) and closes the record set.
// sumColumns: header texts of the field columns to total; a totals row is added only when there are rows.
void FillGridFromRecordset(ListGrid& grid, const QStringList& sumColumns, Recordset& recordset,
                           bool withCheckColumn);

// "￥1,234.50" / "-￥1,234.50": the sign U+FFE5, "," groups, two decimals rounded half away from zero.
QString FormatMoneyText(double amount);
// Reads a money text back ("￥1,234.50", "-￥1,234.50", "￥-1,234.50", or a plain number); 0 when not a
// number.
double ParseCurrencyText(const QString& text);
// A cell text in the money form above.
bool IsMoneyText(const QString& text);
// A date cell: "yyyy-MM-dd" at midnight, "yyyy-MM-dd HH:mm:ss" otherwise, empty before 1900.
QString GridMomentText(const QDateTime& moment);
