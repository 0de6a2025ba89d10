#pragma once

// The list grid every window shows its records in. Row 0 is the header row (drawn as the view's
// horizontal header), data rows are 1..RowCount()-1, columns count from 0. The cells live in flat
// vectors of one model, so lists of a hundred thousand rows fill and scroll without delay.

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QTableView>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

class QPrinter;
class ResultTable;

// Makes the cell a column shows for one row of the rows it is tied to (the grid filler's formats).
using RowCellFormatter = QVariant (*)(const ResultTable& rows, int row, int field, int form);

// Where a list shown page by page gets its further rows: FetchMore appends them to the rows the grid is
// tied to and answers how many it added (0 at the end or on failure).
class MoreRowsSource {
  public:
    virtual ~MoreRowsSource() = default;
    virtual bool HasMore() const = 0;
    virtual int FetchMore() = 0;
};

// Whether a stored cell value is a number (integer or floating), which the grid aligns right and a
// workbook writes as a number.
bool IsNumberValue(const QVariant& value);

inline constexpr int CellKindPlain = 1;
inline constexpr int CellKindCheck = 5;

// Whether the data rows alternate between two background colours.
enum class RowColouring { None, Alternating };

// The cells behind a ListGrid. Model row r is grid row r + 1.
class ListGridModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit ListGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Grid addressing (row 0 = header). Out-of-range writes are ignored, reads give empty values.
    void Clear();
    int GridRowCount() const { return dataRows_ + 1; }
    int GridColumnCount() const { return columns_; }
    void SetGridRowCount(int rows);
    void SetGridColumnCount(int columns);
    void SetCell(int row, int column, int kind, const QVariant& value);
    QVariant CellValue(int row, int column) const;
    QString CellText(int row, int column) const;
    int CellKind(int row, int column) const;
    void SetColumnKind(int column, int kind);
    int ColumnKind(int column) const;
    void SetReadOnly(int firstRow, int firstColumn, int lastRow, int lastColumn, bool readOnly);
    bool IsReadOnly(int row, int column) const;
    void SetRowColours(RowColouring colouring, const QColor& first, const QColor& second);

    // Ties the data rows 1..rows.Rows() to loaded rows, which the grid then holds: a column set with
    // TieColumn shows a field of them, made into its cell by the formatter when it is shown or read
    // (field -1: the row's number). Cells written afterwards are kept beside the rows. Tie the columns
    // before the row count is set: a tied column holds no cells of its own.
    void TieRows(std::shared_ptr<const ResultTable> rows, RowCellFormatter formatter);
    void TieColumn(int column, int field, int form);

    // A list fetched as it is shown: when the view comes to its last rows, the source's next rows go in
    // after the tied rows and before the rows that follow them (the totals row). Cleared with the grid.
    void SetMoreRows(std::shared_ptr<MoreRowsSource> source) { more_ = std::move(source); }
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // While a bulk update runs, the model is inside one reset: writes send no per-cell signals.
    void BeginBulkUpdate();
    void EndBulkUpdate();
    bool InBulkUpdate() const { return bulkDepth_ > 0; }

    // A number as the grid shows it: integers without decimals, others in their shortest form.
    static QString NumberText(double value);

  private:
    enum : quint8 { FlagCheck = 1, FlagReadOnly = 2 };
    // One column: its own cells, or a field of the tied rows (form != 0) with the cells written over it.
    struct Column {
        QVariant header;
        int kind = CellKindPlain;
        QVector<QVariant> cells;  // one per data row, unless tied
        QVector<quint8> flags;    // FlagCheck / FlagReadOnly per data row
        int field = -1;
        int form = 0;
        QHash<int, QVariant> written;  // tied: data row index -> value written since
        bool Tied() const { return form != 0; }
    };
    bool IsDataCell(int row, int column) const {
        return row >= 1 && row <= dataRows_ && column >= 0 && column < columns_;
    }
    // The stored value of a data cell (row index from 0).
    QVariant Stored(const Column& column, int index) const;
    void Store(Column& column, int index, const QVariant& value);
    QString DisplayText(const Column& column, int index) const;
    void CellChanged(int row, int column);
    // count rows the tied table grew by, placed after the tied rows.
    void InsertTiedRows(int count);

    int dataRows_ = 0;
    int columns_ = 0;
    std::vector<Column> columnData_;
    std::shared_ptr<const ResultTable> rows_;
    int tiedRows_ = 0;  // data rows that stand on rows_
    RowCellFormatter formatter_ = nullptr;
    std::shared_ptr<MoreRowsSource> more_;
    RowColouring colouring_ = RowColouring::None;
    QColor firstColour_;
    QColor secondColour_;
    int bulkDepth_ = 0;
};

class ListGrid : public QTableView {
    Q_OBJECT

  public:
    explicit ListGrid(QWidget* parent = nullptr);

    // Empties the grid: RowCount() 1 (an empty header row), ColumnCount() 0.
    void ClearGrid();
    int RowCount() const { return model_->GridRowCount(); }
    void SetRowCount(int rows);  // header row included; at least 1
    int ColumnCount() const { return model_->GridColumnCount(); }
    void SetColumnCount(int columns);
    // Width of every column (hidden ones are shown again) and of columns added later.
    void SetDefaultColumnWidth(int pixels);
    int DefaultColumnWidth() const;
    void SetDefaultRowHeight(int pixels);
    int DefaultRowHeight() const;
    // Makes every row as tall as the wrapped texts of its cells need, at least the default height (the
    // grid wraps words only after setWordWrap(true)).
    void FitRowsToTexts();

    // kind CellKindPlain: text or number; CellKindCheck: yes/no. Row 0 sets the header text.
    void SetCell(int row, int column, int kind, const QVariant& value);
    // Text, a number for numeric cells, bool for check cells; an empty text for an empty cell.
    QVariant CellValue(int row, int column) const { return model_->CellValue(row, column); }
    // The cell as text: numbers as shown, check cells "1" / "0".
    QString CellText(int row, int column) const { return model_->CellText(row, column); }
    int CellKind(int row, int column) const { return model_->CellKind(row, column); }
    // A check cell that reads yes.
    bool IsTicked(int row, int column) const;

    // Makes the whole column (and rows added later) check cells or plain cells.
    void SetColumnType(int column, int kind);
    int ColumnType(int column) const { return model_->ColumnKind(column); }
    void SetColumnWidth(int column, int pixels);  // 0 hides the column
    // Widths in column order; a negative entry keeps that column's width.
    void SetColumnWidths(std::initializer_list<int> widths);
    int ColumnWidth(int column) const;  // 0 for a hidden column

    // Grid row of the current cell; 0 when no data row is current.
    int CurrentRow() const;
    // The row the user chose, for a command to act on: the current data row when it is shown selected.
    // A row the grid only framed when it took the focus, and the totals row, are no choice: 0.
    int ChosenRow() const;
    // The text of a column of the chosen row; "" when no row is chosen.
    QString ChosenText(int column) const {
        const int row = ChosenRow();
        return row > 0 ? CellText(row, column) : QString();
    }
    // The last row holds the totals: its index column (1 after a check column, else 0) reads 合计.
    bool HasTotalsRow() const;
    int CurrentColumn() const;
    void SetCurrentCell(int row, int column);  // row 0 or out of range: no current cell
    // Scrolls the data row fully into view now, the scroll bars a refill brings included.
    void ScrollToRow(int row);

    void SetReadOnlyRange(int firstRow, int firstColumn, int lastRow, int lastColumn, bool readOnly);
    bool IsReadOnly(int row, int column) const { return model_->IsReadOnly(row, column); }
    // Alternating: the data rows alternate between the two colours; None: no colouring.
    void SetRowColours(RowColouring colouring, const QColor& first, const QColor& second);

    // Asks for a printer, then prints the present contents.
    void PrintGrid();
    // Paints header and all rows onto the printer, page by page, every page headed by the header row.
    bool PaintGrid(QPrinter& printer) const;

    // "w0|w1|…" over every column (0 for hidden); restoring applies the valid entries only.
    QString ColumnWidthsText() const;
    int RestoreColumnWidths(const QString& text);  // number of widths applied
    // Widens the columns from firstColumn on to their header and texts (the first rows measured, none
    // wider than a limit), so that dates and numbers are not cut; saved widths go on afterwards.
    void FitColumnsToTexts(int firstColumn);
    // The filler shares the grid's width among the columns, which cuts texts in a narrow grid: the shown
    // columns from firstColumn to lastColumn (-1: the last) are widened to their header and texts as
    // above. A column already wide enough keeps the width the window gave it; a hidden one stays hidden.
    void WidenColumnsToTexts(int firstColumn, int lastColumn = -1);
    // What FitColumnsToTexts gives the column: its header and texts (the first rows) padded, at most 300.
    int TextsWidth(int column) const;

    // Fast filling: between Begin and End the grid is one model reset, SetCell sends no signals and
    // the view does not look at the model. Column widths are set after End.
    void BeginBulkUpdate();
    void EndBulkUpdate();
    class BulkUpdate {
      public:
        explicit BulkUpdate(ListGrid& grid) : grid_(grid) { grid_.BeginBulkUpdate(); }
        ~BulkUpdate() { grid_.EndBulkUpdate(); }
        BulkUpdate(const BulkUpdate&) = delete;
        BulkUpdate& operator=(const BulkUpdate&) = delete;

      private:
        ListGrid& grid_;
    };

    ListGridModel* GridModel() const { return model_; }

  signals:
    // The current cell changed; row 0 and column -1 when no cell is current any more.
    void SelectionChanged(int row, int column);

  private:
    void ReportCurrent();
    void ApplyPendingWidths();
    void ResizeAllColumns();

    ListGridModel* model_;
    int defaultColumnWidth_ = 100;
    int defaultRowHeight_ = 24;
    int reportedRow_ = 0;
    int reportedColumn_ = -1;
    // Widths asked for during a bulk update; the header learns the new columns only at its end.
    bool resetWidthsAfterBulk_ = false;
    QVector<QPair<int, int>> pendingWidths_;
};
