#include "GridFiller.h"

#include <QColor>
#include <QVector>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "Database.h"
#include "ListGrid.h"
#include "ResultTable.h"

namespace {

const QChar kMoneySign(0xFFE5);

// Forms of a tied grid column; 0 is no form (a column of the grid's own cells).
enum class CellForm { Text = 1, Integer, Long, Real, Money, Moment, Bit, Empty };
constexpr int kRowNumberForm = 100;

CellForm FormOfType(int type) {
    switch (type) {
        case FieldTypes::VarChar:
        case FieldTypes::VarWChar:
            return CellForm::Text;
        case FieldTypes::Integer:
            return CellForm::Integer;
        case FieldTypes::BigInt:
            return CellForm::Long;
        case FieldTypes::Single:
        case FieldTypes::Double:
        case FieldTypes::Numeric:
            return CellForm::Real;
        case FieldTypes::Currency:
            return CellForm::Money;
        case FieldTypes::Date:
        case FieldTypes::DateTime:
            return CellForm::Moment;
        case FieldTypes::Bit:
            return CellForm::Bit;
        default:
            return CellForm::Empty;
    }
}

// The number a text cell holds for a total.
double NumberOfText(const QString& text) {
    if (IsMoneyText(text)) return ParseCurrencyText(text);
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// A running total kept exactly, so it equals the sum of the cells as they are shown: money in cents
// rounded as the cell shows them, integers as integers, other numbers in millionths (hours, ratios);
// only a value finer than that is added as a real.
struct ColumnTotal {
    int field = 0;
    int column = 0;
    CellForm form = CellForm::Empty;
    DecimalSum sum;

    void Add(const ResultTable& rows, int row) {
        switch (form) {
            case CellForm::Money:
                sum.AddCents(MoneyCents(rows.RealOf(row, field)));
                break;
            case CellForm::Integer:
                sum.AddWhole(static_cast<int>(rows.LongOf(row, field)));
                break;
            case CellForm::Long:
                sum.AddWhole(rows.LongOf(row, field));
                break;
            case CellForm::Real:
                sum.Add(rows.RealOf(row, field));
                break;
            case CellForm::Text:
                AddText(rows.TextOf(row, field));
                break;
            default:
                break;  // dates, bits and unlisted types hold no number
        }
    }
    void AddText(const QString& text) {
        if (IsMoneyText(text))
            sum.AddCents(MoneyCents(ParseCurrencyText(text)));
        else
            sum.Add(NumberOfText(text));
    }
    QVariant PlainValue() const {
        if (form == CellForm::Integer || form == CellForm::Long) return QVariant(qlonglong(sum.Whole()));
        return sum.Value();
    }
};

// The embedded database stores moments as text. The cell text is made straight from that text: a
// QDateTime per cell would dominate the filling of long lists. False for anything else, which then goes
// through ReadDate.
bool StoredMomentText(const QVariant& value, QString* cell) {
    if (value.metaType().id() != QMetaType::QString) return false;
    const QString text = value.toString();
    QDate date;
    QTime time;
    if (!ParseStoredMoment(text, &date, &time)) return false;
    const bool midnight = time.hour() == 0 && time.minute() == 0 && time.second() == 0;
    if (date.year() < 1900)
        cell->clear();
    else if (midnight)
        *cell = text.size() == 10 ? text : text.left(10);
    else if (text.size() == 19 && text[10] == u' ')
        *cell = text;  // already the cell text; shares the stored string
    else
        *cell = text.left(10) + QLatin1Char(' ') + text.mid(11, 8);
    return true;
}

QString MomentCellText(const ResultTable& rows, int row, int field) {
    QString cell;
    if (rows.KindAt(row, field) == ResultTable::Text && StoredMomentText(rows.ValueAt(row, field), &cell))
        return cell;
    return GridMomentText(rows.DateOf(row, field));
}

// The cell of a tied column, made when it is shown or read: what the filler once wrote in advance.
QVariant FieldCell(const ResultTable& rows, int row, int field, int form) {
    switch (CellForm(form)) {
        case CellForm::Text:
            return rows.TextOf(row, field);
        case CellForm::Integer:
            return static_cast<int>(rows.LongOf(row, field));
        case CellForm::Long:
            return qlonglong(rows.LongOf(row, field));
        case CellForm::Real:
            return rows.RealOf(row, field);
        case CellForm::Money:
            return FormatMoneyText(rows.RealOf(row, field));
        case CellForm::Moment:
            return MomentCellText(rows, row, field);
        case CellForm::Bit:
            return rows.BoolOf(row, field);
        default:
            return {};
    }
}

}  // namespace

qint64 MoneyCents(double amount) {
    if (!std::isfinite(amount)) return 0;
    // Whole cents and clear halves need no decimal text; only a value near a half cent does.
    const double scaled = amount * 100.0;
    if (std::fabs(scaled) < 1e15) {
        const double fraction = std::fabs(scaled - std::trunc(scaled));
        if (std::fabs(fraction - 0.5) > 1e-6) return std::llround(scaled);
    }
    // Round the shortest decimal form of the value, so 0.005 and 1.005 round up as written.
    char plain[400];
    const auto written =
        std::to_chars(plain, plain + sizeof plain, std::fabs(amount), std::chars_format::fixed);
    if (written.ec != std::errc()) return 0;
    const std::string_view digits(plain, written.ptr - plain);
    const size_t dot = digits.find('.');
    const std::string_view whole = digits.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : digits.substr(dot + 1);
    if (whole.size() > 16) return 0;  // beyond any amount the money type holds
    qint64 cents = 0;
    for (const char c : whole) cents = cents * 10 + (c - '0');
    cents = cents * 100 + (fraction.size() > 0 ? fraction[0] - '0' : 0) * 10 +
            (fraction.size() > 1 ? fraction[1] - '0' : 0);
    if (fraction.size() > 2 && fraction[2] >= '5') ++cents;
    return amount < 0 ? -cents : cents;
}

QString FormatMoneyCents(qint64 cents) {
    const bool negative = cents < 0;
    // The magnitude as decimal digits, at least three (one unit and two cents).
    char digits[24];
    int n = 0;
    quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 || n < 3);
    const int units = n - 2;
    QString text;
    text.reserve(n + units / 3 + 3);
    if (negative) text += u'-';
    text += kMoneySign;
    for (int i = 0; i < units; ++i) {
        if (i > 0 && (units - i) % 3 == 0) text += u',';
        text += QLatin1Char(digits[n - 1 - i]);
    }
    text += u'.';
    text += QLatin1Char(digits[1]);
    text += QLatin1Char(digits[0]);
    return text;
}

QString FormatMoneyText(double amount) { return FormatMoneyCents(MoneyCents(amount)); }

void DecimalSum::Add(double value) {
    if (!std::isfinite(value)) return;
    const double scaled = value * 1e6;
    if (std::fabs(scaled) < 1e15) {
        const double rounded = std::nearbyint(scaled);
        // What the cell shows has 15 significant digits: a value that is its millionths to that
        // precision is added exactly.
        if (std::fabs(scaled - rounded) <= std::fabs(scaled) * 1e-14) {
            AddUnits(static_cast<qint64>(rounded), 1);
            return;
        }
    }
    rest_ += value;
}

void DecimalSum::AddUnits(qint64 value, qint64 unitsPerValue) {
    constexpr qint64 kLimit = qint64(4) * 1000 * 1000 * 1000 * 1000 * 1000 * 1000;
    if (value > -kLimit / unitsPerValue && value < kLimit / unitsPerValue) {
        const qint64 units = value * unitsPerValue;
        if (millionths_ > -kLimit && millionths_ < kLimit) {
            millionths_ += units;
            return;
        }
    }
    rest_ += double(value) * double(unitsPerValue) / 1e6;
}

double DecimalSum::Value() const { return double(millionths_) / 1e6 + rest_; }

qint64 DecimalSum::Whole() const { return millionths_ / 1000000 + std::llround(rest_); }

qint64 DecimalSum::Cents() const { return millionths_ / 10000 + std::llround(rest_ * 100.0); }

double ParseCurrencyText(const QString& text) {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-')) {
        negative = true;
        t.remove(0, 1);
    }
    // The sign of the program's own texts, and the narrow one other programs write.
    if (t.startsWith(kMoneySign) || t.startsWith(QChar(0x00A5))) t.remove(0, 1);
    if (t.startsWith(u'-')) {
        negative = !negative;
        t.remove(0, 1);
    }
    t.remove(u',');
    bool ok = false;
    const double value = t.trimmed().toDouble(&ok);
    // "nan" and "inf" are numbers to the parser, not amounts.
    if (!ok || !std::isfinite(value)) return 0.0;
    return negative ? -value : value;
}

bool IsMoneyText(const QString& text) {
    return text.startsWith(kMoneySign) || (text.size() > 1 && text[0] == u'-' && text[1] == kMoneySign);
}

QString GridMomentText(const QDateTime& moment) {
    if (!moment.isValid() || moment.date().year() < 1900) return {};
    const QTime time = moment.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return moment.toString(QStringLiteral("yyyy-MM-dd"));
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

struct GridLayout {
    int indexColumn = 0;
    int firstField = 1;
    int records = 0;
    int totalsRow = 0;
    bool withTotals = false;
};

// Steps shared by the fillers: header, tied columns of the first `fields` fields, check columns, row count.
GridLayout TieGrid(ListGrid& grid, const QStringList& names, const QVector<CellForm>& forms,
                   std::shared_ptr<const ResultTable> rows, bool withCheckColumn, bool withTotals) {
    GridLayout layout;
    const int fields = int(names.size());
    layout.records = rows ? rows->Rows() : 0;
    layout.indexColumn = withCheckColumn ? 1 : 0;
    layout.firstField = layout.indexColumn + 1;
    layout.withTotals = withTotals;
    layout.totalsRow = layout.records + 1;

    grid.ClearGrid();
    grid.SetColumnCount(fields + layout.firstField);
    grid.SetDefaultColumnWidth(fields > 0 ? grid.width() / fields : grid.width());
    if (withCheckColumn) grid.SetCell(0, kTickColumn, CellKindPlain, QStringLiteral("选择"));
    grid.SetCell(0, layout.indexColumn, CellKindPlain, QStringLiteral("序号"));
    for (int f = 0; f < fields; ++f) grid.SetCell(0, f + layout.firstField, CellKindPlain, names[f]);

    // The grid takes the loaded rows over; its cells are made from them when shown.
    ListGridModel& model = *grid.GridModel();
    model.TieRows(std::move(rows), &FieldCell);
    model.TieColumn(layout.indexColumn, -1, kRowNumberForm);
    for (int f = 0; f < fields; ++f) model.TieColumn(f + layout.firstField, f, int(forms[f]));
    grid.SetRowCount(layout.records + 1 + (withTotals ? 1 : 0));
    if (withCheckColumn) grid.SetColumnType(kTickColumn, CellKindCheck);
    for (int f = 0; f < fields; ++f) {
        if (forms[f] == CellForm::Bit) grid.SetColumnType(f + layout.firstField, CellKindCheck);
    }
    if (withTotals) {
        grid.SetCell(layout.totalsRow, layout.indexColumn, CellKindPlain, QStringLiteral("合计"));
        // No tick box in the totals row: the check and bit columns hold nothing there.
        if (withCheckColumn) grid.SetCell(layout.totalsRow, kTickColumn, CellKindPlain, QVariant());
        for (int f = 0; f < fields; ++f) {
            if (forms[f] == CellForm::Bit)
                grid.SetCell(layout.totalsRow, f + layout.firstField, CellKindPlain, QVariant());
        }
    }
    return layout;
}

void FinishGrid(ListGrid& grid, const GridLayout& layout, bool withCheckColumn) {
    grid.SetRowColours(RowColouring::Alternating, QColor(255, 255, 255), QColor(192, 192, 192));
    if (withCheckColumn) grid.SetColumnWidth(kTickColumn, 30);
    grid.SetColumnWidth(layout.indexColumn, 50);
    // With a check column only the check boxes stay editable, without one only the index column.
    grid.SetReadOnlyRange(0, 1, grid.RowCount() - 1, grid.ColumnCount() - 1, true);
    // The totals row is no record: it can be neither ticked nor edited.
    if (layout.withTotals)
        grid.SetReadOnlyRange(layout.totalsRow, 0, layout.totalsRow, grid.ColumnCount() - 1, true);
}

}  // namespace

void FillGridFromRecordset(ListGrid& grid, const QStringList& sumColumns, Recordset& recordset,
                           bool withCheckColumn) {
    // A load cancelled at its notice leaves the list as it was.
    if (recordset.WasCancelled()) return;
    const int records = recordset.RecordCount();
    const int fields = recordset.FieldCount();
    // An empty result gets no totals row: an empty row would be taken for a record.
    const bool withTotals = !sumColumns.isEmpty() && records > 0;

    ListGrid::BulkUpdate bulk(grid);
    QVector<CellForm> forms(fields);
    QStringList names;
    for (int f = 0; f < fields; ++f) {
        forms[f] = FormOfType(recordset.FieldType(f));
        names.append(recordset.FieldName(f));
    }
    const std::shared_ptr<const ResultTable> rows = recordset.TakeRows();
    const GridLayout layout = TieGrid(grid, names, forms, rows, withCheckColumn, withTotals);

    if (withTotals) {
        // The field columns to total, in the order they were named.
        QVector<ColumnTotal> totals;
        for (const QString& name : sumColumns) {
            for (int f = 0; f < fields; ++f) {
                if (names[f] == name) totals.append({f, f + layout.firstField, forms[f]});
            }
        }
        for (ColumnTotal& total : totals) {
            for (int r = 0; r < records; ++r) total.Add(*rows, r);
        }
        for (const ColumnTotal& total : totals) {
            // The last record's cell decides whether the total is shown as money.
            if (IsMoneyText(grid.CellText(records, total.column)))
                grid.SetCell(layout.totalsRow, total.column, CellKindPlain,
                             FormatMoneyCents(total.sum.Cents()));
            else
                grid.SetCell(layout.totalsRow, total.column, CellKindPlain, total.PlainValue());
        }
    }
    recordset.CloseRecordset();
    FinishGrid(grid, layout, withCheckColumn);
}

void FillGridFromPage(ListGrid& grid, const QStringList& names, const QVector<int>& types,
                      std::shared_ptr<const ResultTable> rows, bool withCheckColumn,
                      const QVector<QVariant>& totals) {
    const int fields = int(names.size());
    const bool withTotals = !totals.isEmpty() && rows && rows->Rows() > 0;
    ListGrid::BulkUpdate bulk(grid);
    QVector<CellForm> forms(fields);
    for (int f = 0; f < fields; ++f) forms[f] = FormOfType(types.value(f));
    const GridLayout layout = TieGrid(grid, names, forms, std::move(rows), withCheckColumn, withTotals);
    if (withTotals) {
        for (int f = 0; f < std::min<int>(fields, totals.size()); ++f) {
            if (totals[f].isValid())
                grid.SetCell(layout.totalsRow, f + layout.firstField, CellKindPlain, totals[f]);
        }
    }
    FinishGrid(grid, layout, withCheckColumn);
}

QVariant GridTotalCell(int fieldType, double sum) {
    ColumnTotal total;
    total.form = FormOfType(fieldType);
    switch (total.form) {
        case CellForm::Money:
            return FormatMoneyCents(MoneyCents(sum));
        case CellForm::Integer:
        case CellForm::Long:
            total.sum.AddWhole(std::llround(sum));
            break;
        default:
            total.sum.Add(sum);
            break;
    }
    return total.PlainValue();
}
