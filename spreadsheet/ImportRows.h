#pragma once

// Imports of sheet rows into 学生信息表 or 教师信息表. Every row is checked first (key form, empty,
// unique in the sheet and in the database, 自定编号 and 身份证号 unique, dates real, numbers numbers, texts
// within their column); a refused row is skipped and listed with its sheet row and reason. The good rows
// are written with one INSERT each inside one transaction, so a database failure leaves nothing behind.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class Connection;
class WorkbookSheet;

enum class ImportTargetTable { Students, Teachers };

QString TableName(ImportTargetTable table);    // "学生信息表" / "教师信息表"
QString KeyColumnOf(ImportTargetTable table);  // "学生编号" / "教师编号"
// The target of one of the two table names; false for any other text.
bool TargetTableOfName(const QString& name, ImportTargetTable* table);

enum class TargetKind { Text, Date, Real };

struct TargetColumn {
    QString name;
    TargetKind kind = TargetKind::Text;
    int length = 0;  // longest text; 0 for dates and numbers
};

// The columns an import may fill, in table order. The key is first; 学生ID, 照片 and 充值余额 are never
// offered (they are the database's, the editor's and the balance routine's).
const QVector<TargetColumn>& ImportableColumns(ImportTargetTable table);
// The column of that name, compared without regard to case; nullptr when the table has none.
const TargetColumn* FindTargetColumn(ImportTargetTable table, const QString& name);

// One target column and the sheet columns feeding it; when several do, the right-most one's value stays.
struct ImportPair {
    QString target;
    QVector<int> sheetColumns;
};

struct ImportRequest {
    ImportTargetTable table = ImportTargetTable::Students;
    bool drawNumbers = false;  // the key is drawn (next number of the month), not read from the sheet
    bool markLive = false;     // 删除状态 := '否' (the row-by-row import)
    int headerRow = 1;         // data rows follow it
    int lastRow = 0;           // last data row, inclusive
    QVector<ImportPair> pairs;
};

struct RefusedRow {
    int sheetRow = 0;
    QString reason;
};

struct ImportSummary {
    bool ok = false;  // the transaction was committed
    int written = 0;
    QVector<RefusedRow> refused;
    QString failure;  // why nothing was written, when not ok
    // The closing message: rows written, rows refused with sheet row and reason.
    QString Text() const;
};

// Positions 0..100 of the windows' bars: rows done, pairs of the current row, sheet columns.
struct ImportProgress {
    std::function<void(int)> rows;
    std::function<void(int)> pairs;
    std::function<void(int)> columns;
};

ImportSummary ImportSheetRows(Connection& connection, const WorkbookSheet& sheet,
                              const ImportRequest& request, const ImportProgress& progress = {});

// A cell text as a moment: "2024-03-05", "2024/3/5", "2024.3.5", "2024年3月5日", each optionally followed by
// " 9:07" or " 9:07:03". Invalid for anything else.
QDateTime MomentOfText(const QString& text);
// The key forms the numbering makes: yyyyMM + 4 digits, "J" + yyyyMM + 3 digits.
bool IsKeyOfForm(ImportTargetTable table, const QString& key);

// The rectangle of the data-set import: sheet, column letters and rows (the start row holds the names).
struct SheetRange {
    QString sheetName;
    QString startColumn;
    QString endColumn;
    int startRow = 0;
    int endRow = 0;
};
// The first failing check of the path and range inputs, "" when they pass.
QString RangeInputsMessage(const QString& path, const SheetRange& range);
// The names of the range's columns from its start row; an empty name cell is named "F" + its position in
// the range, as the workbook drivers did.
QStringList RangeColumnNames(const WorkbookSheet& sheet, const SheetRange& range);
