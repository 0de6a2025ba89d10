/*
 * Shows a list as a table with editable, ticked and read-only cells, and prints it. A model column
 * either stores its cells or is tied to a shared result table, from which a formatter makes them
 * on demand; values written over tied cells are kept apart. The view hands cell work to the model
 * and looks after widths, the current row and its signal. Grid rows count the header as row 0, so
 * grid row r is model row r - 1. Between BeginBulkUpdate and EndBulkUpdate the model is in a
 * reset: change signals are held back and column widths queue until the end.
 */
#include "ListGrid.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "LoadProgressWindow.h"
#include "Messages.h"
#include "Report.h"
#include "ResultTable.h"

namespace {

// Widths beyond this come from a damaged settings file, not from a user dragging a column.
constexpr int kMaxColumnWidth = 10000;
// A dropped result of this many rows is worth handing its heap back for.
constexpr int kLargeResultRows = 20000;

}  // namespace

// ---------------------------------------------------------------- model

bool IsNumberValue(const QVariant& value) {
    // Goes by the stored type, not the look: the text "12" and a boolean are not numbers here.
    // setData relies on this to decide whether typed text becomes a number.
    switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

ListGridModel::ListGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// A table has no child rows, so a valid parent has none. The count comes from dataRows_ and not
// from the tied table, which may grow before the views are told.
int ListGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : dataRows_; }

int ListGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QString ListGridModel::NumberText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    // Whole numbers print without exponent or decimals while they are small enough to convert
    // exactly; the rest get 15 significant digits, which hides binary noise: 0.1 + 0.2 shows as
    // "0.3".
    if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// Looks a cell up in order: its own storage, then a value written over the tied cell, then the
// tied table. The written values must come first, because a row after the tied ones, such as a
// totals row, has nothing else to show. A negative field stands for the running number, so index 0
// gives 1.
QVariant ListGridModel::Stored(const Column& column, int index) const {
    if (!column.Tied()) return column.cells[index];
    const auto written = column.written.constFind(index);
    if (written != column.written.cend()) return *written;
    if (index >= tiedRows_) return {};
    if (column.field < 0) return index + 1;
    return formatter_(*rows_, index, column.field, column.form);
}

// Writing to a tied column leaves the shared table untouched: the value goes into the column's
// overlay, which Stored consults first.
void ListGridModel::Store(Column& column, int index, const QVariant& value) {
    if (column.Tied())
        column.written.insert(index, value);
    else
        column.cells[index] = value;
}

QString ListGridModel::DisplayText(const Column& column, int index) const {
    const QVariant value = Stored(column, index);
    switch (value.metaType().id()) {
        case QMetaType::UnknownType:
            return {};
        case QMetaType::Double:
        case QMetaType::Float:
            return NumberText(value.toDouble());
        default:
            return value.toString();
    }
}

QVariant ListGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= dataRows_ || index.column() >= columns_) return {};
    const int row = index.row() + 1;
    const Column& column = columnData_[size_t(index.column())];
    // Being a check box is a property of the single cell, not of the column, so a totals row can
    // hold a plain cell under a column of ticks.
    const bool check = column.flags[index.row()] & FlagCheck;
    switch (role) {
        case Qt::DisplayRole:
            // A check cell gives no display text, or the view would draw "true" or "false" beside
            // the box.
            return check ? QVariant() : QVariant(DisplayText(column, index.row()));
        case Qt::EditRole:
            return check ? QVariant(Stored(column, index.row()).toBool())
                         : QVariant(DisplayText(column, index.row()));
        case Qt::CheckStateRole:
            if (!check) return {};
            return Stored(column, index.row()).toBool() ? Qt::Checked : Qt::Unchecked;
        case Qt::BackgroundRole:
            if (colouring_ == RowColouring::None) return {};
            return (row % 2 == 1) ? firstColour_ : secondColour_;
        default:
            return {};
    }
}

bool ListGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    const int row = index.row() + 1;
    const int c = index.column();
    // This is the path of edits made through the view, and the one place where read-only cells
    // refuse a value; SetCell does not ask.
    if (!IsDataCell(row, c) || IsReadOnly(row, c)) return false;
    Column& column = columnData_[size_t(c)];
    const bool check = column.flags[index.row()] & FlagCheck;
    if (role == Qt::CheckStateRole && check) {
        Store(column, index.row(), value.toInt() == Qt::Checked);
    } else if (role == Qt::EditRole && !check) {
        // Typing into a numeric cell keeps it numeric when the text is a number.
        const QString text = value.toString();
        bool isNumber = false;
        const double number = text.trimmed().toDouble(&isNumber);
        // Both conditions count: "12" typed over 7 is stored as the number 12, but "abc" is stored
        // as text, and from then on the cell is a text cell, so a later "12" stays text too.
        if (IsNumberValue(Stored(column, index.row())) && isNumber)
            Store(column, index.row(), number);
        else
            Store(column, index.row(), text);
    } else {
        return false;
    }
    CellChanged(row, c);
    return true;
}

Qt::ItemFlags ListGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= dataRows_ || index.column() >= columns_) return Qt::NoItemFlags;
    const quint8 f = columnData_[size_t(index.column())].flags[index.row()];
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A read-only cell can still be selected; it loses both the tick and the editor.
    if (f & FlagReadOnly) return result;
    return result | ((f & FlagCheck) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= columns_) return {};
    const QVariant& value = columnData_[size_t(section)].header;
    if (value.metaType().id() == QMetaType::Double) return NumberText(value.toDouble());
    return value.toString();
}

void ListGridModel::CellChanged(int row, int column) {
    // During a bulk update the model is in a reset, after which the views read everything again,
    // so single-cell signals are neither needed nor allowed.
    if (InBulkUpdate()) return;
    const QModelIndex at = index(row - 1, column);
    emit dataChanged(at, at);
}

void ListGridModel::Clear() {
    if (!InBulkUpdate()) beginResetModel();
    dataRows_ = 0;
    columns_ = 0;
    columnData_.clear();
    // Has to be worked out before the reset below, which gives up the table. With another owner
    // left the rows stay in memory, so there would be nothing to hand back.
    const bool largeDropped = rows_ && rows_.use_count() == 1 && rows_->Rows() >= kLargeResultRows;
    rows_.reset();
    more_.reset();
    tiedRows_ = 0;
    formatter_ = nullptr;
    if (largeDropped) ReleaseFreedHeap();
    if (!InBulkUpdate()) endResetModel();
}

bool ListGridModel::canFetchMore(const QModelIndex& parent) const {
    // Refuses during a bulk update, since rows must not be inserted while a reset is running.
    return !parent.isValid() && more_ && rows_ && !InBulkUpdate() && more_->HasMore();
}

void ListGridModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // The fetch is expected to lengthen the table in rows_. Both counts are checked afterwards:
    // the grid must still have stood on the whole table before, and the table must have grown by
    // just the number reported, or new rows would be placed against the wrong records.
    const int tiedBefore = rows_->Rows();
    const int added = more_->FetchMore();
    // Rows the grid was cut to no longer stand on the table: nothing to go on from.
    if (added > 0 && tiedBefore == tiedRows_ && rows_->Rows() == tiedBefore + added) InsertTiedRows(added);
}

void ListGridModel::InsertTiedRows(int count) {
    // New rows go in after the last tied row, not at the end of the grid, so a totals row stays
    // last. With 50 tied rows and a totals row at index 50, adding 50 moves the totals row to
    // index 100.
    const int at = tiedRows_;
    beginInsertRows(QModelIndex(), at, at + count - 1);
    for (Column& column : columnData_) {
        // New rows are like the last tied one: check boxes and read-only cells where it has them.
        const quint8 flags =
            at > 0 ? column.flags[at - 1] : quint8(column.kind == CellKindCheck ? FlagCheck : 0);
        column.flags.insert(at, count, flags);
        if (column.Tied()) {
            // Overlay keys are row indexes, so those from the insertion point on move up by count.
            // They go into a fresh hash because shifting keys in place could overwrite one not yet
            // moved.
            QHash<int, QVariant> moved;
            for (auto it = column.written.cbegin(); it != column.written.cend(); ++it)
                moved.insert(it.key() >= at ? it.key() + count : it.key(), it.value());
            column.written = std::move(moved);
        } else {
            column.cells.insert(at, count, (flags & FlagCheck) ? QVariant(false) : QVariant());
        }
    }
    // The counts change between the begin and end calls, so that views reading the model at
    // endInsertRows find the new rows.
    tiedRows_ += count;
    dataRows_ += count;
    endInsertRows();
}

void ListGridModel::TieRows(std::shared_ptr<const ResultTable> rows, RowCellFormatter formatter) {
    // Only sets the source; the columns still show their own cells until TieColumn links them.
    // Without rows or without a formatter no row counts as tied.
    rows_ = std::move(rows);
    formatter_ = formatter;
    // Rows beyond the grid's are cut when its row count is next set.
    tiedRows_ = rows_ && formatter_ ? rows_->Rows() : 0;
}

void ListGridModel::TieColumn(int column, int field, int form) {
    // Needs TieRows first, as a column cannot be tied without a table. Tying drops the column's
    // stored cells and its overlay, so values that differ from the table must be written
    // afterwards.
    if (column < 0 || column >= columns_ || form == 0 || !rows_) return;
    Column& c = columnData_[size_t(column)];
    c.field = field;
    c.form = form;
    c.cells = QVector<QVariant>();
    c.written.clear();
}

void ListGridModel::SetGridRowCount(int rows) {
    // The count given includes the header: 11 means 10 data rows, and both 0 and 1 mean none.
    const int newRows = std::max(0, rows - 1);
    if (newRows == dataRows_) return;
    const int oldRows = dataRows_;
    const bool signal = !InBulkUpdate();
    if (signal) {
        if (newRows > oldRows)
            beginInsertRows(QModelIndex(), oldRows, newRows - 1);
        else
            beginRemoveRows(QModelIndex(), newRows, oldRows - 1);
    }
    // Rows taken away stop standing on the tied rows, so growing again shows empty cells.
    tiedRows_ = std::min(tiedRows_, newRows);
    for (Column& column : columnData_) {
        if (column.Tied()) {
            // Overlay values of removed rows are erased, or they would reappear when the grid
            // grows again.
            if (newRows < oldRows) {
                for (auto it = column.written.begin(); it != column.written.end();) {
                    if (it.key() >= newRows)
                        it = column.written.erase(it);
                    else
                        ++it;
                }
            }
        } else {
            column.cells.resize(newRows);
        }
        // The added flags are zero, so new cells are plain and editable, even where the column's
        // other cells are read-only.
        column.flags.resize(newRows);
        // New cells take their column's kind.
        if (column.kind == CellKindCheck) {
            // Runs after the flags and cells have been resized, because Store writes straight to
            // the index.
            for (int r = oldRows; r < newRows; ++r) {
                column.flags[r] = FlagCheck;
                Store(column, r, false);
            }
        }
    }
    dataRows_ = newRows;
    if (signal) {
        if (newRows > oldRows)
            endInsertRows();
        else
            endRemoveRows();
    }
}

void ListGridModel::SetGridColumnCount(int columns) {
    const int newColumns = std::max(0, columns);
    if (newColumns == columns_) return;
    const int oldColumns = columns_;
    const bool signal = !InBulkUpdate();
    if (signal) {
        if (newColumns > oldColumns)
            beginInsertColumns(QModelIndex(), oldColumns, newColumns - 1);
        else
            beginRemoveColumns(QModelIndex(), newColumns, oldColumns - 1);
    }
    columnData_.resize(size_t(newColumns));
    for (int c = oldColumns; c < newColumns; ++c) {
        Column& column = columnData_[size_t(c)];
        // New columns take the present row count at once, so rows and columns can be set in either
        // order.
        column.cells.resize(dataRows_);
        column.flags.resize(dataRows_);
    }
    columns_ = newColumns;
    if (signal) {
        if (newColumns > oldColumns)
            endInsertColumns();
        else
            endRemoveColumns();
    }
}

void ListGridModel::SetCell(int row, int column, int kind, const QVariant& value) {
    // Row 0 is the header, where the kind is ignored. A position outside the grid is silently
    // passed over.
    if (row == 0 && column >= 0 && column < columns_) {
        columnData_[size_t(column)].header = value;
        if (!InBulkUpdate()) emit headerDataChanged(Qt::Horizontal, column, column);
        return;
    }
    if (!IsDataCell(row, column)) return;
    Column& c = columnData_[size_t(column)];
    quint8& f = c.flags[row - 1];
    if (kind == CellKindCheck) {
        f |= FlagCheck;
        Store(c, row - 1, value.toBool());
    } else {
        // Turns just this cell plain; the column's kind stays, so rows added later still get check
        // boxes.
        f &= quint8(~FlagCheck);
        Store(c, row - 1, value);
    }
    CellChanged(row, column);
}

// Tells an empty cell from no cell: an empty one reads as an empty string, a position outside the
// grid as an invalid value. A check cell reads as a boolean whatever is stored.
QVariant ListGridModel::CellValue(int row, int column) const {
    if (row == 0 && column >= 0 && column < columns_) {
        const QVariant& value = columnData_[size_t(column)].header;
        return value.isValid() ? value : QVariant(QString());
    }
    if (!IsDataCell(row, column)) return {};
    const Column& c = columnData_[size_t(column)];
    const QVariant value = Stored(c, row - 1);
    if (c.flags[row - 1] & FlagCheck) return value.toBool();
    return value.isValid() ? value : QVariant(QString());
}

QString ListGridModel::CellText(int row, int column) const {
    if (row == 0) return headerData(column, Qt::Horizontal).toString();
    if (!IsDataCell(row, column)) return {};
    const Column& c = columnData_[size_t(column)];
    // Ticks read as "1" and "0" here, although data() gives no display text for them.
    if (c.flags[row - 1] & FlagCheck)
        return Stored(c, row - 1).toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return DisplayText(c, row - 1);
}

int ListGridModel::CellKind(int row, int column) const {
    if (row == 0 && column >= 0 && column < columns_) return CellKindPlain;
    // 0 means there is no such cell, which differs from both kinds.
    if (!IsDataCell(row, column)) return 0;
    return (columnData_[size_t(column)].flags[row - 1] & FlagCheck) ? CellKindCheck : CellKindPlain;
}

void ListGridModel::SetColumnKind(int column, int kind) {
    if (column < 0 || column >= columns_) return;
    const bool check = kind == CellKindCheck;
    Column& c = columnData_[size_t(column)];
    c.kind = check ? CellKindCheck : CellKindPlain;
    // Existing cells are converted too. Stored values become booleans by QVariant's rules (empty
    // text, "0" and "false" give false), and going back to plain does not bring the old values
    // back. The read-only flag is left alone.
    for (int r = 0; r < dataRows_; ++r) {
        quint8& f = c.flags[r];
        if (check) {
            // A tied column's cells already read as yes/no through the formatter.
            if (!(f & FlagCheck) && !c.Tied()) c.cells[r] = c.cells[r].toBool();
            f |= FlagCheck;
        } else {
            f &= quint8(~FlagCheck);
        }
    }
    if (!InBulkUpdate() && dataRows_ > 0) emit dataChanged(index(0, column), index(dataRows_ - 1, column));
}

int ListGridModel::ColumnKind(int column) const {
    if (column < 0 || column >= columns_) return 0;
    return columnData_[size_t(column)].kind;
}

void ListGridModel::SetReadOnly(int firstRow, int firstColumn, int lastRow, int lastColumn, bool readOnly) {
    // The corners may come in any order and reach past the edges. With 10 data rows and 5 columns,
    // the range from (0, 0) to (999, 99) covers rows 1 to 10 and columns 0 to 4. The header is
    // left out, having no flags.
    const int r1 = std::max(1, std::min(firstRow, lastRow));
    const int r2 = std::min(dataRows_, std::max(firstRow, lastRow));
    const int c1 = std::max(0, std::min(firstColumn, lastColumn));
    const int c2 = std::min(columns_ - 1, std::max(firstColumn, lastColumn));
    if (r1 > r2 || c1 > c2) return;
    for (int c = c1; c <= c2; ++c) {
        QVector<quint8>& flags = columnData_[size_t(c)].flags;
        for (int r = r1; r <= r2; ++r) {
            quint8& f = flags[r - 1];
            f = readOnly ? quint8(f | FlagReadOnly) : quint8(f & ~FlagReadOnly);
        }
    }
    if (!InBulkUpdate()) emit dataChanged(index(r1 - 1, c1), index(r2 - 1, c2));
}

bool ListGridModel::IsReadOnly(int row, int column) const {
    // A position outside the grid counts as read-only, so an edit there is refused.
    if (!IsDataCell(row, column)) return true;
    return columnData_[size_t(column)].flags[row - 1] & FlagReadOnly;
}

void ListGridModel::SetRowColours(RowColouring colouring, const QColor& first, const QColor& second) {
    colouring_ = colouring;
    firstColour_ = first;
    secondColour_ = second;
    if (!InBulkUpdate() && dataRows_ > 0 && columns_ > 0)
        emit dataChanged(index(0, 0), index(dataRows_ - 1, columns_ - 1), {Qt::BackgroundRole});
}

void ListGridModel::BeginBulkUpdate() {
    // Calls may nest: the outermost one starts the reset, and the matching EndBulkUpdate ends it.
    // Between the two the changing methods send no signals of their own.
    if (bulkDepth_++ == 0) beginResetModel();
}

void ListGridModel::EndBulkUpdate() {
    // An end without a begin is ignored, so the depth cannot go below zero.
    if (bulkDepth_ == 0) return;
    if (--bulkDepth_ == 0) endResetModel();
}

// ---------------------------------------------------------------- view

ListGrid::ListGrid(QWidget* parent) : QTableView(parent), model_(new ListGridModel(this)) {
    // A list window loads its rows for a grid: a long load shows the notice and can be cancelled.
    UseLoadProgressNotice();
    // Must come before the connect below: setModel gives the view a new selection model, and a
    // connection to the earlier one would hear nothing.
    setModel(model_);
    QHeaderView* rows = verticalHeader();
    rows->hide();
    // The style's own minimum could otherwise keep small row heights and column widths from taking
    // effect.
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(defaultRowHeight_);
    QHeaderView* columns = horizontalHeader();
    columns->setMinimumSectionSize(1);
    columns->setDefaultSectionSize(defaultColumnWidth_);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    setSortingEnabled(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Tab and Shift+Tab go on to the window's next control; the arrows move inside the grid.
    setTabKeyNavigation(false);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ReportCurrent(); });
    // A disabled list (an editor's list while it edits) stays readable over its silver rows: the style's
    // light grey would all but vanish there.
    QPalette colours = palette();
    colours.setColor(QPalette::Disabled, QPalette::Text, QColor(70, 70, 70));
    setPalette(colours);
}

void ListGrid::ReportCurrent() {
    const int row = CurrentRow();
    const int column = row > 0 ? currentIndex().column() : -1;
    // Several callers end here after one change, and SelectionChanged goes out once for a new
    // position. The position is remembered before the signal, so a slot that leads back here does
    // not set it off again.
    if (row == reportedRow_ && column == reportedColumn_) return;
    reportedRow_ = row;
    reportedColumn_ = column;
    emit SelectionChanged(row, column);
}

void ListGrid::ScrollToRow(int row) {
    if (row < 1 || row >= RowCount()) return;
    // A refill lays the rows and scroll bars out later; the row must be in view of the final viewport.
    doItemsLayout();
    updateGeometries();
    scrollTo(model_->index(row - 1, std::max(0, currentIndex().column())), QAbstractItemView::EnsureVisible);
}

void ListGrid::ClearGrid() {
    model_->Clear();
    // Inside a bulk update the header still has its old sections, so the return to default widths
    // is left for the end. Widths queued so far belonged to the dropped columns and go too.
    if (model_->InBulkUpdate()) {
        resetWidthsAfterBulk_ = true;
        pendingWidths_.clear();
        return;
    }
    // A model reset clears the current cell without a currentChanged signal, so the change has to
    // be reported by hand.
    ReportCurrent();
}

void ListGrid::SetRowCount(int rows) {
    model_->SetGridRowCount(rows);
    if (!model_->InBulkUpdate()) ReportCurrent();
}

void ListGrid::SetColumnCount(int columns) {
    model_->SetGridColumnCount(columns);
    if (!model_->InBulkUpdate()) ReportCurrent();
}

void ListGrid::ResizeAllColumns() {
    QHeaderView* header = horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        // Columns hidden on purpose are shown again here; a caller that wants them hidden has to
        // hide them afterwards.
        setColumnHidden(c, false);
        header->resizeSection(c, defaultColumnWidth_);
    }
}

void ListGrid::SetDefaultColumnWidth(int pixels) {
    defaultColumnWidth_ = std::clamp(pixels, 1, kMaxColumnWidth);
    horizontalHeader()->setDefaultSectionSize(defaultColumnWidth_);
    // Widths queued before this call are discarded, while those set after it are applied on top of
    // the new default.
    if (model_->InBulkUpdate()) {
        resetWidthsAfterBulk_ = true;
        pendingWidths_.clear();
        return;
    }
    ResizeAllColumns();
}

int ListGrid::DefaultColumnWidth() const { return defaultColumnWidth_; }

void ListGrid::SetDefaultRowHeight(int pixels) {
    defaultRowHeight_ = std::clamp(pixels, 1, kMaxColumnWidth);
    verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
}

int ListGrid::DefaultRowHeight() const { return defaultRowHeight_; }

// Measures each visible cell with its own delegate at the column's present width, so widths have
// to be settled first. A row gets the tallest hint, but not less than the default height. Rows
// fetched later come in at the default height until this runs again.
void ListGrid::FitRowsToTexts() {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int r = 0; r < model_->rowCount(); ++r) {
        int height = defaultRowHeight_;
        for (int c = 0; c < model_->columnCount(); ++c) {
            if (isColumnHidden(c)) continue;
            const QModelIndex index = model_->index(r, c);
            // The grid line takes a pixel of the cell's width and height; the delegate elides a last line
            // that has no room to spare.
            option.rect = QRect(0, 0, columnWidth(c) - (showGrid() ? 1 : 0), defaultRowHeight_);
            // With the grid lines shown, a hint of 40 gives a row of 43 pixels.
            height = std::max(height, itemDelegateForIndex(index)->sizeHint(option, index).height() + 2 +
                                          (showGrid() ? 1 : 0));
        }
        verticalHeader()->resizeSection(r, height);
    }
}

void ListGrid::SetCell(int row, int column, int kind, const QVariant& value) {
    model_->SetCell(row, column, kind, value);
}

bool ListGrid::IsTicked(int row, int column) const {
    // The kind is tested first because a plain cell can also convert to true: the text "5" would
    // otherwise count as a tick.
    return model_->CellKind(row, column) == CellKindCheck && model_->CellValue(row, column).toBool();
}

void ListGrid::SetColumnType(int column, int kind) { model_->SetColumnKind(column, kind); }

void ListGrid::SetColumnWidth(int column, int pixels) {
    // The column must already exist, so the column count has to be set before the widths, also
    // inside a bulk update.
    if (column < 0 || column >= ColumnCount()) return;
    if (model_->InBulkUpdate()) {
        pendingWidths_.append({column, pixels});
        return;
    }
    // Zero or less hides the column rather than making it narrow; a later positive width shows it
    // again.
    if (pixels <= 0) {
        setColumnHidden(column, true);
        return;
    }
    if (isColumnHidden(column)) setColumnHidden(column, false);
    horizontalHeader()->resizeSection(column, std::min(pixels, kMaxColumnWidth));
}

void ListGrid::SetColumnWidths(std::initializer_list<int> widths) {
    int column = 0;
    for (const int width : widths) {
        // A negative entry skips its column: {40, -1, 0} sets column 0 to 40, leaves column 1 and
        // hides column 2.
        if (width >= 0) SetColumnWidth(column, width);
        ++column;
    }
}

int ListGrid::ColumnWidth(int column) const {
    // The header can lag behind the model during a bulk update, hence the second bound. A hidden
    // column reads as 0, the same value that hides it in SetColumnWidth.
    if (column < 0 || column >= ColumnCount() || column >= horizontalHeader()->count()) return 0;
    if (isColumnHidden(column)) return 0;
    return columnWidth(column);
}

void ListGrid::ApplyPendingWidths() {
    // The defaults go first, since they would wipe out the queued widths.
    if (resetWidthsAfterBulk_) ResizeAllColumns();
    resetWidthsAfterBulk_ = false;
    // The queue is taken over before the loop, because SetColumnWidth may append to pendingWidths_
    // while a bulk update is open. Entries run in the order they were made, so the last width
    // given for a column wins.
    const auto pending = std::move(pendingWidths_);
    pendingWidths_.clear();
    for (const auto& [column, pixels] : pending) SetColumnWidth(column, pixels);
}

int ListGrid::CurrentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

int ListGrid::ChosenRow() const {
    const QModelIndex current = currentIndex();
    // A cell can be current without being selected; such a row was not chosen and gives 0, as does
    // the totals row.
    if (!current.isValid() || !selectionModel()->isSelected(current)) return 0;
    const int row = current.row() + 1;
    return HasTotalsRow() && row == RowCount() - 1 ? 0 : row;
}

bool ListGrid::HasTotalsRow() const {
    const int last = RowCount() - 1;
    if (last < 1) return false;
    // A check column at the front moves the index column, where the totals label stands, from 0 to
    // 1.
    const int indexColumn = ColumnType(0) == CellKindCheck ? 1 : 0;
    return CellText(last, indexColumn) == QStringLiteral("合计");
}

int ListGrid::CurrentColumn() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

void ListGrid::SetCurrentCell(int row, int column) {
    // Model indexes mean nothing during a reset, so the call does nothing then; the current cell
    // has to be set after EndBulkUpdate.
    if (model_->InBulkUpdate()) return;
    if (row >= 1 && row < RowCount() && column >= 0 && column < ColumnCount()) {
        const QModelIndex target = model_->index(row - 1, column);
        setCurrentIndex(target);
        scrollTo(target);
    } else {
        // A position outside the grid, such as row 0, is the way to have no current cell.
        selectionModel()->clearSelection();
        selectionModel()->clearCurrentIndex();
    }
    ReportCurrent();
}

void ListGrid::SetReadOnlyRange(int firstRow, int firstColumn, int lastRow, int lastColumn, bool readOnly) {
    model_->SetReadOnly(firstRow, firstColumn, lastRow, lastColumn, readOnly);
}

void ListGrid::SetRowColours(RowColouring colouring, const QColor& first, const QColor& second) {
    model_->SetRowColours(colouring, first, second);
}

void ListGrid::BeginBulkUpdate() { model_->BeginBulkUpdate(); }

void ListGrid::EndBulkUpdate() {
    // The order matters: the end of the reset gives the header its new sections, then the widths
    // can be applied to them, and last the lost or changed current cell is reported. An inner end
    // of nested updates stops at the check below.
    model_->EndBulkUpdate();
    if (model_->InBulkUpdate()) return;
    ApplyPendingWidths();
    ReportCurrent();
}

QString ListGrid::ColumnWidthsText() const {
    QStringList widths;
    widths.reserve(ColumnCount());
    // Hidden columns are written as 0, so RestoreColumnWidths hides them again: "60|0|120".
    for (int c = 0; c < ColumnCount(); ++c) widths.append(QString::number(ColumnWidth(c)));
    return widths.join(u'|');
}

int ListGrid::TextsWidth(int column) const {
    constexpr int kPadding = 16;
    constexpr int kRowsMeasured = 200;
    constexpr int kWidest = 300;
    const QFontMetrics metrics = fontMetrics();
    // The header and up to 200 data rows are measured, which bounds the cost on long lists, as a
    // tied cell is formatted when read. A text of 100 pixels gives 116, one of 290 is capped at
    // 300, and a column of empty texts still gets 16, so fitting does not hide it.
    const int rows = std::min(RowCount(), kRowsMeasured + 1);
    int width = 0;
    for (int row = 0; row < rows; ++row)
        width = std::max(width, metrics.horizontalAdvance(CellText(row, column)) + kPadding);
    return std::min(kWidest, width);
}

void ListGrid::FitColumnsToTexts(int firstColumn) {
    // Sets the width outright, so a wide column shrinks and a hidden one from firstColumn on is
    // shown again.
    for (int column = std::max(0, firstColumn); column < ColumnCount(); ++column)
        SetColumnWidth(column, TextsWidth(column));
}

void ListGrid::WidenColumnsToTexts(int firstColumn, int lastColumn) {
    // A negative lastColumn means up to the last column. Unlike FitColumnsToTexts this lets
    // columns grow but not shrink.
    const int last = lastColumn < 0 ? ColumnCount() - 1 : std::min(lastColumn, ColumnCount() - 1);
    for (int column = std::max(0, firstColumn); column <= last; ++column) {
        if (ColumnWidth(column) <= 0) continue;  // hidden on purpose
        const int width = TextsWidth(column);
        if (width > ColumnWidth(column)) SetColumnWidth(column, width);
    }
}

int ListGrid::RestoreColumnWidths(const QString& text) {
    if (text.trimmed().isEmpty()) return 0;
    const QStringList parts = text.split(u'|');
    int applied = 0;
    for (int c = 0; c < std::min<qsizetype>(parts.size(), ColumnCount()); ++c) {
        bool ok = false;
        const int width = parts[c].trimmed().toInt(&ok);
        // A bad part is skipped without disturbing its neighbours: on three columns "80|x|0" sets
        // the first to 80, leaves the second, hides the third and returns 2. Parts beyond the last
        // column are ignored.
        if (!ok || width < 0 || width > kMaxColumnWidth) continue;
        SetColumnWidth(c, width);
        ++applied;
    }
    return applied;
}

// ---------------------------------------------------------------- printing

void ListGrid::PrintGrid() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // A cancelled dialog ends quietly; the message is for a failed print.
    if (dialog.exec() != QDialog::Accepted) return;
    if (!PaintGrid(printer)) messages::ShowMessage(QStringLiteral("打印失败！"), this);
}

bool ListGrid::PaintGrid(QPrinter& printer) const {
    QPainter painter;
    if (!painter.begin(&printer)) return false;

    // Screen pixels become printer pixels; a grid wider than the page is scaled down to fit.
    const double toDevice = double(printer.logicalDpiX()) / std::max(1, logicalDpiX());
    QVector<int> shown;
    QVector<double> widths;
    double total = 0;
    for (int c = 0; c < ColumnCount(); ++c) {
        const int w = ColumnWidth(c);
        if (w <= 0) continue;
        shown.append(c);
        widths.append(w * toDevice);
        total += w * toDevice;
    }
    const double pageWidth = printer.width();
    const double pageHeight = printer.height();
    // A total of 12000 on a page 9000 wide gives 0.75; a narrower grid keeps its size and is not
    // stretched.
    const double fit = total > pageWidth ? pageWidth / total : 1.0;
    for (double& w : widths) w *= fit;

    QFont font = this->font();
    // A point size is turned into device units by the printer's resolution, so it takes the fit
    // alone. A font set in pixels reports no positive point size and has to be scaled by toDevice
    // as well.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * fit);
    else
        font.setPixelSize(std::max(1, int(font.pixelSize() * toDevice * fit)));
    QFont headerFont = font;
    headerFont.setBold(true);
    const QFontMetricsF metrics(font, &printer);
    const QFontMetricsF headerMetrics(headerFont, &printer);
    const double minimumHeight = std::max(defaultRowHeight_ * toDevice * fit, metrics.height() * 1.4);
    const double padding = metrics.averageCharWidth() * 0.5;
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    // A cell shows every line of its text: long texts wrap, and a row is as tall as its tallest cell.
    const auto printedText = [this](int row, int column) { return CellText(row, column).remove(u'\r'); };
    const auto rowHeight = [&](int row) {
        double height = minimumHeight;
        for (int i = 0; i < shown.size(); ++i) {
            if (row > 0 && CellKind(row, shown[i]) == CellKindCheck) continue;
            const QString text = printedText(row, shown[i]);
            if (text.isEmpty()) continue;
            const QFontMetricsF& m = row == 0 ? headerMetrics : metrics;
            // The room is practically unlimited in height, so the measured text shows how tall it
            // gets when wrapped at the cell's inner width, which is kept at 1 or more.
            const QRectF room(0, 0, std::max(1.0, widths[i] - 2 * padding), 1e9);
            height = std::max(height, m.boundingRect(room, flags, text).height() + 2 * padding);
        }
        return height;
    };
    QPen gridPen(Qt::gray);
    gridPen.setWidthF(std::max(1.0, toDevice * 0.5));

    auto drawRow = [&](int row, double y, double height) {
        double x = 0;
        for (int i = 0; i < shown.size(); ++i) {
            const QRectF cell(x, y, widths[i], height);
            x += widths[i];
            if (row == 0) painter.fillRect(cell, QColor(225, 225, 225));
            painter.setPen(gridPen);
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            const int column = shown[i];
            if (row > 0 && CellKind(row, column) == CellKindCheck) {
                const double side = std::min(minimumHeight * 0.55, widths[i] * 0.8);
                const QRectF box(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
                painter.drawRect(box);
                if (IsTicked(row, column)) {
                    const QPointF mark[3] = {{box.left() + side * 0.2, box.top() + side * 0.5},
                                             {box.left() + side * 0.42, box.top() + side * 0.75},
                                             {box.left() + side * 0.8, box.top() + side * 0.25}};
                    painter.drawPolyline(mark, 3);
                }
                continue;
            }
            painter.save();
            // A row's height is capped to the page, so a very long text can exceed its cell; the
            // clip keeps it off the neighbours, and save and restore lift it again.
            painter.setClipRect(cell);
            painter.drawText(cell.adjusted(padding, padding, -padding, -padding), flags,
                             printedText(row, column));
            painter.restore();
        }
    };

    // Rows move to the next page whole; every page starts with the header row.
    const int dataRows = RowCount() - 1;
    // Capped at half the page, so a tall header leaves room for rows.
    const double headerHeight = std::min(rowHeight(0), pageHeight / 2);
    int row = 1;
    // The body runs at least once, so a grid without data rows still prints its header.
    do {
        painter.setFont(headerFont);
        drawRow(0, 0, headerHeight);
        painter.setFont(font);
        double y = headerHeight;
        bool placed = false;
        while (row <= dataRows) {
            const double height = std::min(rowHeight(row), pageHeight - headerHeight);
            // The first row of a page is drawn without this test, so each page moves on by a row
            // at least. On a page of 1000 with a header of 100 and rows of 400, two rows end at
            // 900 and the third goes to the next page.
            if (placed && y + height > pageHeight) break;
            drawRow(row, y, height);
            y += height;
            placed = true;
            ++row;
        }
        // A page is added just when rows remain, so no empty one follows the last.
        if (row <= dataRows && !printer.newPage()) return false;
    } while (row <= dataRows);
    // The painter has to finish first, since the PDF file is complete only after end(); the text
    // layer step below then works on the finished file, and its outcome becomes the result.
    if (!painter.end()) return false;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return MendPdfTextLayer(printer.outputFileName());
    return true;
}
