#pragma once

// Workbooks read from files: the sheets, each sheet's used range and its cells by row and column.
// .xlsx is read with libzip and QXmlStreamReader, .xls with FreeXL; the format is taken from the file's
// first bytes, never from its name. Rows and columns count from 1, as on the sheet.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

enum class CellKind { Empty, Text, Number, Boolean, Date, Error };

struct SheetCell {
    CellKind kind = CellKind::Empty;
    QString text;       // Text and Error: the text; Number, Boolean and Date: see Text()
    double number = 0;  // Number and Boolean (1 / 0)
    QDateTime moment;   // Date
    // The cell holds a formula; its kind and value are the result the file stores, Empty when the file
    // gives none.
    bool formula = false;

    bool IsEmpty() const {
        return !formula && (kind == CellKind::Empty || (kind == CellKind::Text && text.isEmpty()));
    }
    // The cell as an office user reads it: whole numbers without decimals or exponent
    // (13800138000, not 1.38e+10), dates "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss", booleans TRUE / FALSE.
    QString Text() const;
};

class WorkbookSheet {
  public:
    explicit WorkbookSheet(const QString& name = {}) : name_(name) {}

    QString Name() const { return name_; }
    // The rectangle of the cells that hold a value; formatted empty cells do not widen it.
    // An empty sheet has FirstRow() 0 and LastRow() -1 (RowCount() 0).
    int FirstRow() const { return firstRow_; }
    int LastRow() const { return lastRow_; }
    int FirstColumn() const { return firstColumn_; }
    int LastColumn() const { return lastColumn_; }
    int RowCount() const { return lastRow_ >= firstRow_ ? lastRow_ - firstRow_ + 1 : 0; }
    int ColumnCount() const { return lastColumn_ >= firstColumn_ ? lastColumn_ - firstColumn_ + 1 : 0; }
    bool IsEmpty() const { return cells_.isEmpty(); }

    // An empty cell outside the used range or where nothing is written.
    SheetCell Cell(int row, int column) const;
    CellKind Kind(int row, int column) const { return Cell(row, column).kind; }
    QString Text(int row, int column) const { return Cell(row, column).Text(); }
    int CellCount() const { return int(cells_.size()); }
    // Every stored cell, in no particular order.
    template <typename Visit>
    void ForEachCell(Visit visit) const {
        for (auto it = cells_.cbegin(); it != cells_.cend(); ++it)
            visit(int(it.key() / (MaxColumns + 1)), int(it.key() % (MaxColumns + 1)), it.value());
    }

    // Stores a cell; an empty one is not stored. Rows 1..MaxRows, columns 1..MaxColumns.
    void SetCell(int row, int column, const SheetCell& cell);

    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

  private:
    static quint64 Key(int row, int column) { return quint64(row) * (MaxColumns + 1) + quint64(column); }
    QString name_;
    QHash<quint64, SheetCell> cells_;
    int firstRow_ = 0, lastRow_ = -1, firstColumn_ = 0, lastColumn_ = -1;
};

enum class WorkbookFormat { Unknown, Xlsx, Xls };

struct Workbook {
    QVector<WorkbookSheet> sheets;
    // The sheet of that name, compared without regard to case (as the workbook drivers did); nullptr if none.
    const WorkbookSheet* SheetNamed(const QString& name) const;
    QStringList SheetNames() const;
};

struct WorkbookReadResult {
    bool ok = false;
    QString error;  // the message to show when not ok
    Workbook workbook;
};

// What the first bytes say the file is.
WorkbookFormat DetectWorkbookFormat(const QByteArray& firstBytes);

// The sheets a read keeps: every one, the first, or the one of that name (compared without regard to
// case). Only the kept sheets are read into memory and count against the cell limit.
struct SheetChoice {
    enum Which { AllSheets, FirstOnly, ByName } which = AllSheets;
    QString name;
    static SheetChoice FirstSheet() { return {FirstOnly, {}}; }
    static SheetChoice Named(const QString& name) { return {ByName, name}; }
    bool Keeps(const QString& sheetName, int position) const {
        return which == AllSheets || (which == FirstOnly && position == 0) ||
               (which == ByName && sheetName.compare(name, Qt::CaseInsensitive) == 0);
    }
};

// Reads the chosen sheets of the file. Fails with a message for a missing, locked, truncated, encrypted,
// damaged or foreign file, for a cell text longer than a cell holds (32,767 characters), for more cells
// than the reader keeps, and for a named sheet the file does not have; never throws.
WorkbookReadResult ReadWorkbook(const QString& path, const SheetChoice& choice = {});
// "" when the .xlsx file is a whole workbook: a sound zip whose every part reads to its end (checksums
// and all) and whose XML parts are complete; else what is wrong.
QString WorkbookFileDamage(const QString& path);

// The message when the file has no sheet of that name.
QString NoSheetNamedText(const QString& name);

// A text as OOXML stores it, with its _xHHHH_ escapes decoded ("_x000D_" a carriage return, "_x005F_" the
// underscore itself).
QString DecodeOoxmlEscapes(const QString& text);

// Column letters of column n (1 = "A", 27 = "AA", 104 = "CZ", 16384 = "XFD"); "" outside 1..16384.
QString ColumnLetters(int column);
// The column number of capital letters ("A" = 1, "AA" = 27); 0 for anything else or beyond "XFD".
int ColumnNumber(const QString& letters);

// A day number of the 1900 date system (1 = 1900-01-01, 60 = the 29 February that never was) or the 1904
// system as a moment; invalid outside 0..2958465.
QDateTime MomentOfSerial(double serial, bool date1904 = false);
// The text a number shows as a cell value: whole numbers as plain digits, others in their shortest form.
QString SheetNumberText(double value);
