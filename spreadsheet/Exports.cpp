#include "Exports.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QVector>

#include "Clock.h"
#include "Database.h"
#include "GridFiller.h"
#include "ImportRows.h"
#include "ListGrid.h"
#include "ProgressSteps.h"
#include "WorkbookWriter.h"

namespace {

QString& FolderOverride() {
    static QString folder;
    return folder;
}

// What a grid column holds, decided over its data cells: a column of numbers, money texts or date texts
// is written as such; any other column (one text among numbers is enough) is written as text throughout,
// so phone numbers and codes with leading zeros stay as they are.
enum class ColumnForm { Text, Number, Money, Moment };

// The writer reads a moment's date and time only. A moment in UTC carries them as they are; a local one
// asks the system's time zone on every cell it is made for.
QDateTime WrittenMoment(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }

// A grid cell text in the stored moment forms the grid shows ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss").
bool GridMoment(const QString& text, QDate* date, QTime* time) {
    return (text.size() == 10 || text.size() == 19) && ParseStoredMoment(text, date, time);
}

// One data cell, read from the grid once: its value, its text as the grid shows it, and its kind.
struct GridCell {
    QVariant value;
    QString text;
    ColumnForm form = ColumnForm::Text;
    bool empty = false;
    QDate date;  // of a moment
    QTime time;
};

GridCell ReadGridCell(const ListGrid& grid, int row, int column) {
    GridCell cell;
    cell.value = grid.CellValue(row, column);
    // The text the grid shows, made from the value already read instead of formatting the cell again.
    switch (cell.value.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
            cell.text = ListGridModel::NumberText(cell.value.toDouble());
            break;
        case QMetaType::QString:
            cell.text = cell.value.toString();
            break;
        default:
            cell.text = grid.CellText(row, column);
            break;
    }
    if (IsNumberValue(cell.value)) {
        cell.form = ColumnForm::Number;
        return cell;
    }
    const QString value = cell.value.toString();
    if (value.isEmpty()) {
        cell.empty = true;
        return cell;
    }
    if (IsMoneyText(value))
        cell.form = ColumnForm::Money;
    else if (GridMoment(value, &cell.date, &cell.time))
        cell.form = ColumnForm::Moment;
    return cell;
}

QVector<ColumnForm> GridColumnForms(const ListGrid& grid, int firstRow, int lastRow) {
    QVector<ColumnForm> forms(grid.ColumnCount(), ColumnForm::Text);
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        // A check column is written empty whatever it holds.
        if (grid.ColumnType(c) == CellKindCheck) continue;
        bool seen = false, mixed = false;
        ColumnForm form = ColumnForm::Text;
        for (int r = firstRow; r <= lastRow && !mixed; ++r) {
            const GridCell cell = ReadGridCell(grid, r, c);
            // The totals label does not make the index column a text column.
            if (cell.empty || cell.text == QStringLiteral("合计")) continue;
            if (!seen) form = cell.form;
            mixed = seen && cell.form != form;
            seen = true;
        }
        forms[c] = mixed || !seen ? ColumnForm::Text : form;
    }
    return forms;
}

// One grid cell with the kind of its column; a cell that does not fit the column's kind goes as text.
void WriteGridCell(WorkbookWriter& writer, int sheetRow, const ListGrid& grid, int row, int column,
                   ColumnForm form) {
    const int sheetColumn = column + 1;
    if (grid.ColumnType(column) == CellKindCheck) {
        writer.WriteText(sheetRow, sheetColumn, QString());
        return;
    }
    if (row == 0) {
        writer.WriteText(sheetRow, sheetColumn, grid.CellText(row, column));
        return;
    }
    const GridCell cell = ReadGridCell(grid, row, column);
    if (form != ColumnForm::Text && cell.form == form && !cell.empty) {
        switch (form) {
            case ColumnForm::Number:
                writer.WriteNumber(sheetRow, sheetColumn, cell.value.toDouble());
                return;
            case ColumnForm::Money:
                writer.WriteNumber(sheetRow, sheetColumn, ParseCurrencyText(cell.text), CellStyle::Money);
                return;
            case ColumnForm::Moment:
                writer.WriteMoment(sheetRow, sheetColumn, WrittenMoment(cell.date, cell.time),
                                   cell.text.size() == 10);
                return;
            case ColumnForm::Text:
                break;
        }
    }
    writer.WriteText(sheetRow, sheetColumn, cell.text);
}

// The common start of every export: both bars at 0, a new file name, the writer on it.
struct ExportRun {
    ExportRun(const QString& what, const ExportProgress& progress)
        : bar1(progress.bar1), bar2(progress.bar2), path(NewExportPath(what)), writer(path) {
        bar1.Start();
        bar2.Start();
    }
    ProgressSteps bar1, bar2;
    QString path;
    WorkbookWriter writer;
};

ExportResult Finish(WorkbookWriter& writer, const QString& path) {
    ExportResult result;
    result.path = path;
    result.ok = writer.Close();
    if (!result.ok) {
        result.message = ExportFailedText(path, writer.Error());
        QFile::remove(path);
    }
    return result;
}

ExportResult CannotCreate(const QString& path) {
    ExportResult result;
    result.path = path;
    result.message = ExportFailedText(path, QString());
    QFile::remove(path);
    return result;
}

ExportResult ExportRecords(Recordset& recordset, const QString& what, const ExportProgress& progress) {
    ExportRun run(what, progress);
    if (!run.writer.IsOpen()) return CannotCreate(run.path);
    const int fields = recordset.FieldCount();
    const int records = recordset.RecordCount();
    for (int k = 1; k <= fields; ++k) run.writer.WriteText(1, k, recordset.FieldName(k - 1));
    recordset.MoveFirst();
    for (int r = 1; r <= records; ++r) {
        for (int k = 1; k <= fields; ++k) {
            const int field = k - 1;
            const int type = recordset.FieldType(field);
            const bool null = recordset.IsNull(field);
            switch (type) {
                case FieldTypes::VarChar:
                case FieldTypes::LongVarChar:
                case FieldTypes::VarWChar:
                case FieldTypes::LongVarWChar:
                    run.writer.WriteText(r + 1, k, recordset.ReadText(field));
                    break;
                case FieldTypes::Numeric:
                case FieldTypes::Currency:
                case FieldTypes::Double:
                    if (!null)
                        run.writer.WriteNumber(
                            r + 1, k, recordset.ReadReal(field),
                            type == FieldTypes::Currency ? CellStyle::Money : CellStyle::General);
                    break;
                case FieldTypes::SmallInt:
                case FieldTypes::Integer:
                case FieldTypes::BigInt:
                    if (!null) run.writer.WriteNumber(r + 1, k, double(recordset.ReadLong(field)));
                    break;
                case FieldTypes::Date:
                case FieldTypes::DateTime: {
                    // The stored texts straight into date and time; other values through ReadDate.
                    const QVariant value = recordset.ReadValue(field);
                    QDate date;
                    QTime time;
                    if (value.metaType().id() != QMetaType::QString ||
                        !ParseStoredMoment(value.toString().trimmed(), &date, &time)) {
                        const QDateTime moment = recordset.ReadDate(field);
                        date = moment.date();
                        time = moment.time();
                    }
                    run.writer.WriteMoment(r + 1, k, WrittenMoment(date, time), time == QTime(0, 0));
                    break;
                }
                default:
                    break;  // bits, bytes and the rest are left out
            }
            run.bar1.MoveTo(k * (100.0 / fields));
        }
        run.bar2.MoveTo((100.0 / records) * r);
        recordset.MoveNext();
    }
    return Finish(run.writer, run.path);
}

}  // namespace

QString ExportFolder() {
    if (!FolderOverride().isEmpty()) return FolderOverride();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void SetExportFolderForTests(const QString& folder) { FolderOverride() = folder; }

QString NewExportPath(const QString& what) {
    const QDir folder(ExportFolder());
    folder.mkpath(QStringLiteral("."));
    const QString stem = what + u'_' + CurrentMoment().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    for (int n = 1;; ++n) {
        const QString name =
            n == 1 ? stem + QStringLiteral(".xlsx") : QStringLiteral("%1_%2.xlsx").arg(stem).arg(n);
        const QString path = folder.filePath(name);
        // Taking the name by creating the file keeps two exports of the same second apart.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return path;
        if (!file.exists()) return path;  // not creatable at all: the writer reports it
    }
}

QString ExportFailedText(const QString& path, const QString& reason) {
    QString text = QStringLiteral("EXCEL文件创建失败！\n") + path;
    if (!reason.isEmpty()) text += u'\n' + reason;
    return text;
}

ExportResult ExportCheckedGridRowsToExcel(const ListGrid& grid, const QString& what,
                                          const ExportProgress& progress) {
    ExportRun run(what, progress);
    if (!run.writer.IsOpen()) return CannotCreate(run.path);
    const int columns = grid.ColumnCount();
    const int rows = grid.RowCount();
    const QVector<ColumnForm> forms = GridColumnForms(grid, 1, rows - 1);
    for (int i = 0; i < columns; ++i) run.writer.WriteText(1, i + 1, grid.CellText(0, i));
    for (int j = 1; j < rows; ++j) {
        if (columns > 0 && grid.IsTicked(j, kTickColumn)) {
            for (int i = 0; i < columns; ++i) {
                WriteGridCell(run.writer, j + 1, grid, j, i, forms[i]);
                run.bar1.MoveTo((i + 1) * 100 / columns);
            }
        }
        run.bar2.MoveTo(j * 100 / rows);
    }
    return Finish(run.writer, run.path);
}

ExportResult ExportGridToExcel(const ListGrid& grid, const QString& what, const ExportProgress& progress) {
    ExportRun run(what, progress);
    if (!run.writer.IsOpen()) return CannotCreate(run.path);
    const int columns = grid.ColumnCount();
    const int rows = grid.RowCount();
    const QVector<ColumnForm> forms = GridColumnForms(grid, 1, rows - 1);
    for (int g = 0; g < rows; ++g) {
        for (int i = 0; i < columns; ++i) {
            WriteGridCell(run.writer, g + 2, grid, g, i, forms[i]);
            run.bar1.MoveTo((i + 1) * (100.0 / columns));
        }
        run.bar2.MoveTo((100.0 / rows) * (g + 1));
    }
    return Finish(run.writer, run.path);
}

ExportResult ExportRecordsetToExcel(Recordset& recordset, const QString& what,
                                    const ExportProgress& progress) {
    return ExportRecords(recordset, what, progress);
}

ExportResult ExportStudentRecordsetToExcel(Recordset& recordset, const QString& what,
                                           const ExportProgress& progress) {
    return ExportRecords(recordset, what, progress);
}

ExportResult ExportRefusedRows(const QVector<RefusedRow>& refused, const QString& what) {
    ExportRun run(what, {});
    if (!run.writer.IsOpen()) return CannotCreate(run.path);
    run.writer.WriteText(1, 1, QStringLiteral("EXCEL行号"));
    run.writer.WriteText(1, 2, QStringLiteral("拒绝原因"));
    run.writer.SetColumnWidth(2, 60);
    for (int i = 0; i < refused.size(); ++i) {
        run.writer.WriteNumber(i + 2, 1, refused[i].sheetRow);
        run.writer.WriteText(i + 2, 2, refused[i].reason);
    }
    return Finish(run.writer, run.path);
}

bool OpenAllStudentsForExport(Recordset& recordset) {
    return recordset.OpenQuery(QStringLiteral("select * from 学生信息表 order by 学生编号"));
}
