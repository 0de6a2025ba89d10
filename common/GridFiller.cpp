#include "GridFiller.h"

#include <QColor>
#include <QVector>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "Database.h"
#include "ListGrid.h"

namespace {

const QChar kMoneySign(0xFFE5);

enum class CellForm { Text, Integer, Long, Real, Money, Moment, Bit, Empty };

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
    return ok ? value : 0.0;
}

// A running total kept exactly where the values allow it: money in ten-thousandths (the precision of
// the money type), integers as integers, everything else as a real.
struct ColumnTotal {
    int field = 0;
    int column = 0;
    CellForm form = CellForm::Empty;
    qint64 exact = 0;
    double real = 0.0;

    void Add(const Recordset& recordset) {
        switch (form) {
            case CellForm::Money:
                exact += std::llround(recordset.ReadReal(field) * 10000.0);
                break;
            case CellForm::Integer:
            case CellForm::Long:
                exact += recordset.ReadLong(field);
                break;
            case CellForm::Real:
                real += recordset.ReadReal(field);
                break;
            case CellForm::Text:
                real += NumberOfText(recordset.ReadText(field));
                break;
            default:
                break;  // dates, bits and unlisted types hold no number
        }
    }
    double Value() const {
        if (form == CellForm::Money) return double(exact) / 10000.0;
        if (form == CellForm::Integer || form == CellForm::Long) return double(exact);
        return real;
    }
    QVariant PlainValue() const {
        if (form == CellForm::Integer || form == CellForm::Long) return QVariant(qlonglong(exact));
        return Value();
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

QString MomentCellText(const Recordset& recordset, int field) {
    QString cell;
    if (StoredMomentText(recordset.ReadValue(field), &cell)) return cell;
    return GridMomentText(recordset.ReadDate(field));
}

}  // namespace

QString FormatMoneyText(double amount) {
    if (!std::isfinite(amount)) amount = 0.0;
    // Round the shortest decimal form of the value, so 0.005 and 1.005 round up as written.
    char plain[400];
    const auto written =
        std::to_chars(plain, plain + sizeof plain, std::fabs(amount), std::chars_format::fixed);
    if (written.ec != std::errc()) return QString(kMoneySign) + QStringLiteral("0.00");
    const std::string_view digits(plain, written.ptr - plain);
    const size_t dot = digits.find('.');
    const std::string_view whole = digits.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : digits.substr(dot + 1);
    // The amount in cents as decimal digits, rounded half away from zero.
    std::string cents(whole);
    cents += fraction.size() > 0 ? fraction[0] : '0';
    cents += fraction.size() > 1 ? fraction[1] : '0';
    if (fraction.size() > 2 && fraction[2] >= '5') {
        size_t i = cents.size();
        while (i > 0 && cents[i - 1] == '9') cents[--i] = '0';
        if (i == 0)
            cents.insert(cents.begin(), '1');
        else
            ++cents[i - 1];
    }
    const bool zero = cents.find_first_not_of('0') == std::string::npos;
    const size_t units = cents.size() - 2;
    QString text;
    text.reserve(qsizetype(cents.size() + units / 3 + 3));
    if (amount < 0 && !zero) text += u'-';
    text += kMoneySign;
    for (size_t i = 0; i < units; ++i) {
        if (i > 0 && (units - i) % 3 == 0) text += u',';
        text += QLatin1Char(cents[i]);
    }
    text += u'.';
    text += QLatin1Char(cents[units]);
    text += QLatin1Char(cents[units + 1]);
    return text;
}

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
    if (!ok) return 0.0;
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

void FillGridFromRecordset(ListGrid& grid, const QStringList& sumColumns, Recordset& recordset,
                           bool withCheckColumn) {
    const int records = recordset.RecordCount();
    const int fields = recordset.FieldCount();
    const int indexColumn = withCheckColumn ? 1 : 0;
    const int firstField = indexColumn + 1;
    // An empty result gets no totals row: an empty row would be taken for a record.
    const bool withTotals = !sumColumns.isEmpty() && records > 0;
    const int totalsRow = records + 1;

    ListGrid::BulkUpdate bulk(grid);
    grid.ClearGrid();
    grid.SetRowCount(records + 1 + (withTotals ? 1 : 0));
    grid.SetColumnCount(fields + firstField);
    grid.SetDefaultColumnWidth(fields > 0 ? grid.width() / fields : grid.width());

    if (withCheckColumn) {
        grid.SetCell(0, 0, CellKindPlain, QStringLiteral("选择"));
        grid.SetColumnType(0, CellKindCheck);
    }
    grid.SetCell(0, indexColumn, CellKindPlain, QStringLiteral("序号"));

    QVector<CellForm> forms(fields);
    for (int f = 0; f < fields; ++f) {
        forms[f] = FormOfType(recordset.FieldType(f));
        grid.SetCell(0, f + firstField, CellKindPlain, recordset.FieldName(f));
        if (forms[f] == CellForm::Bit) grid.SetColumnType(f + firstField, CellKindCheck);
    }

    // The field columns to total, in the order they were named.
    QVector<ColumnTotal> totals;
    if (withTotals) {
        for (const QString& name : sumColumns) {
            for (int f = 0; f < fields; ++f) {
                if (recordset.FieldName(f) == name) totals.append({f, f + firstField, forms[f]});
            }
        }
    }

    recordset.MoveFirst();
    for (int row = 1; row <= records; ++row) {
        grid.SetCell(row, indexColumn, CellKindPlain, row);
        for (int f = 0; f < fields; ++f) {
            const int column = f + firstField;
            switch (forms[f]) {
                case CellForm::Text:
                    grid.SetCell(row, column, CellKindPlain, recordset.ReadText(f));
                    break;
                case CellForm::Integer:
                    grid.SetCell(row, column, CellKindPlain, recordset.ReadInteger(f));
                    break;
                case CellForm::Long:
                    grid.SetCell(row, column, CellKindPlain, qlonglong(recordset.ReadLong(f)));
                    break;
                case CellForm::Real:
                    grid.SetCell(row, column, CellKindPlain, recordset.ReadReal(f));
                    break;
                case CellForm::Money:
                    grid.SetCell(row, column, CellKindPlain, FormatMoneyText(recordset.ReadReal(f)));
                    break;
                case CellForm::Moment:
                    grid.SetCell(row, column, CellKindPlain, MomentCellText(recordset, f));
                    break;
                case CellForm::Bit:
                    grid.SetCell(row, column, CellKindCheck, recordset.ReadBool(f));
                    break;
                case CellForm::Empty:
                    break;
            }
        }
        for (ColumnTotal& total : totals) total.Add(recordset);
        recordset.MoveNext();
    }

    if (withTotals) {
        grid.SetCell(totalsRow, indexColumn, CellKindPlain, QStringLiteral("合计"));
        for (const ColumnTotal& total : totals) {
            // The last record's cell decides whether the total is shown as money.
            if (IsMoneyText(grid.CellText(records, total.column)))
                grid.SetCell(totalsRow, total.column, CellKindPlain, FormatMoneyText(total.Value()));
            else
                grid.SetCell(totalsRow, total.column, CellKindPlain, total.PlainValue());
        }
    }

    grid.SetRowColours(1, QColor(255, 255, 255), QColor(192, 192, 192));
    recordset.CloseRecordset();

    if (withCheckColumn) grid.SetColumnWidth(0, 30);
    grid.SetColumnWidth(indexColumn, 50);
    // With a check column only the check boxes stay editable, without one only the index column.
    grid.SetReadOnlyRange(0, 1, grid.RowCount() - 1, grid.ColumnCount() - 1, true);
    // The totals row is no record: it can be neither ticked nor edited.
    if (withTotals) grid.SetReadOnlyRange(totalsRow, 0, totalsRow, grid.ColumnCount() - 1, true);
}
