#pragma once

// Turns an open record set into the standard list grid: optional check column 0 "选择", the index
// column "序号", one column per field formatted by its type, and an optional totals row "合计".

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QtGlobal>
#include <memory>

class ListGrid;
class Recordset;
class ResultTable;

// Columns of a grid filled with a check column: the tick, the index, then the first field, which the
// lists select so that it holds the row's key (学生编号, 排课号, 充值流水号, …).
inline constexpr int kTickColumn = 0;
inline constexpr int kKeyColumn = 2;

// Fills the grid from the record set (from its first record) and closes the record set.
// sumColumns: header texts of the field columns to total; a totals row is added only when there are rows.
void FillGridFromRecordset(ListGrid& grid, const QStringList& sumColumns, Recordset& recordset,
                           bool withCheckColumn);

// The first page of a list fetched as it is shown (the model's MoreRowsSource adds the rest): the grid
// ties the rows, showing the fields named (fields after them, such as the keys the next page starts
// from, are not shown), formatted by the types given, and ends with a "合计" row holding the totals cells
// given per shown field (an invalid one stays empty) unless totals is empty or there are no rows.
void FillGridFromPage(ListGrid& grid, const QStringList& names, const QVector<int>& types,
                      std::shared_ptr<const ResultTable> rows, bool withCheckColumn,
                      const QVector<QVariant>& totals);
// The totals cell of a column of the field type given over a sum taken elsewhere (an aggregate
// statement): money text for currency, as the filler's own totals row shows it, else the number.
QVariant GridTotalCell(int fieldType, double sum);

// "￥1,234.50" / "-￥1,234.50": the sign U+FFE5, "," groups, two decimals rounded half away from zero.
QString FormatMoneyText(double amount);
// The amount in whole cents as FormatMoneyText rounds it (its shortest decimal form, halves away from
// zero); 0 for a value that is not finite.
qint64 MoneyCents(double amount);
// Whole cents as money text.
QString FormatMoneyCents(qint64 cents);

// A column total that does not drift: whole numbers and values of up to six decimals are added exactly
// (in millionths), money in the cents the cells show; anything finer is added as a real.
class DecimalSum {
  public:
    void Add(double value);
    void AddWhole(qint64 value) { AddUnits(value, 1000000); }
    void AddCents(qint64 cents) { AddUnits(cents, 10000); }
    double Value() const;
    qint64 Whole() const;
    qint64 Cents() const;

  private:
    void AddUnits(qint64 value, qint64 unitsPerValue);
    qint64 millionths_ = 0;  // exact up to nine million millions; beyond that the rest is a real
    double rest_ = 0.0;
};
// Reads a money text back ("￥1,234.50", "-￥1,234.50", "￥-1,234.50", or a plain number); 0 when not a
// finite number ("nan", "inf" and the like included).
double ParseCurrencyText(const QString& text);
// A cell text in the money form above.
bool IsMoneyText(const QString& text);
// A date cell: "yyyy-MM-dd" at midnight, "yyyy-MM-dd HH:mm:ss" otherwise, empty before 1900.
QString GridMomentText(const QDateTime& moment);
