#include "ListGrid.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "Messages.h"

namespace {

// Widths beyond this come from a damaged settings file, not from a user dragging a column.
constexpr int kMaxColumnWidth = 10000;

bool IsNumber(const QVariant& value) {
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

}  // namespace

// ---------------------------------------------------------------- model

ListGridModel::ListGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int ListGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : dataRows_; }

int ListGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QString ListGridModel::NumberText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString ListGridModel::DisplayText(qsizetype slot) const {
    const QVariant& value = cells_[slot];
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
    const qsizetype slot = Slot(row, index.column());
    const bool check = flags_[slot] & FlagCheck;
    switch (role) {
        case Qt::DisplayRole:
            return check ? QVariant() : QVariant(DisplayText(slot));
        case Qt::EditRole:
            return check ? QVariant(cells_[slot].toBool()) : QVariant(DisplayText(slot));
        case Qt::CheckStateRole:
            if (!check) return {};
            return cells_[slot].toBool() ? Qt::Checked : Qt::Unchecked;
        case Qt::BackgroundRole:
            if (colourMode_ == 0) return {};
            return (row % 2 == 1) ? firstColour_ : secondColour_;
        default:
            return {};
    }
}

bool ListGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    const int row = index.row() + 1;
    const int column = index.column();
    if (!IsDataCell(row, column) || IsReadOnly(row, column)) return false;
    const qsizetype slot = Slot(row, column);
    const bool check = flags_[slot] & FlagCheck;
    if (role == Qt::CheckStateRole && check) {
        cells_[slot] = value.toInt() == Qt::Checked;
    } else if (role == Qt::EditRole && !check) {
        // Typing into a numeric cell keeps it numeric when the text is a number.
        const QString text = value.toString();
        bool isNumber = false;
        const double number = text.trimmed().toDouble(&isNumber);
        if (IsNumber(cells_[slot]) && isNumber)
            cells_[slot] = number;
        else
            cells_[slot] = text;
    } else {
        return false;
    }
    CellChanged(row, column);
    return true;
}

Qt::ItemFlags ListGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= dataRows_ || index.column() >= columns_) return Qt::NoItemFlags;
    const quint8 f = flags_[Slot(index.row() + 1, index.column())];
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (f & FlagReadOnly) return result;
    return result | ((f & FlagCheck) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= columns_) return {};
    const QVariant& value = header_[section];
    if (value.metaType().id() == QMetaType::Double) return NumberText(value.toDouble());
    return value.toString();
}

void ListGridModel::CellChanged(int row, int column) {
    if (InBulkUpdate()) return;
    const QModelIndex at = index(row - 1, column);
    emit dataChanged(at, at);
}

void ListGridModel::Clear() {
    if (!InBulkUpdate()) beginResetModel();
    dataRows_ = 0;
    columns_ = 0;
    header_.clear();
    cells_.clear();
    flags_.clear();
    columnKinds_.clear();
    if (!InBulkUpdate()) endResetModel();
}

void ListGridModel::SetGridRowCount(int rows) {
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
    const qsizetype size = qsizetype(newRows) * columns_;
    cells_.resize(size);
    flags_.resize(size);
    dataRows_ = newRows;
    // New cells take their column's kind.
    for (int c = 0; c < columns_; ++c) {
        if (columnKinds_[c] != CellKindCheck) continue;
        for (int r = oldRows + 1; r <= newRows; ++r) {
            flags_[Slot(r, c)] = FlagCheck;
            cells_[Slot(r, c)] = false;
        }
    }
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
    const int kept = std::min(oldColumns, newColumns);
    QVector<QVariant> cells(qsizetype(dataRows_) * newColumns);
    QVector<quint8> flags(cells.size(), 0);
    for (int r = 0; r < dataRows_; ++r) {
        for (int c = 0; c < kept; ++c) {
            cells[qsizetype(r) * newColumns + c] = std::move(cells_[qsizetype(r) * oldColumns + c]);
            flags[qsizetype(r) * newColumns + c] = flags_[qsizetype(r) * oldColumns + c];
        }
    }
    cells_ = std::move(cells);
    flags_ = std::move(flags);
    header_.resize(newColumns);
    columnKinds_.resize(newColumns);
    for (int c = oldColumns; c < newColumns; ++c) columnKinds_[c] = CellKindPlain;
    columns_ = newColumns;
    if (signal) {
        if (newColumns > oldColumns)
            endInsertColumns();
        else
            endRemoveColumns();
    }
}

void ListGridModel::SetCell(int row, int column, int kind, const QVariant& value) {
    if (row == 0 && column >= 0 && column < columns_) {
        header_[column] = value;
        if (!InBulkUpdate()) emit headerDataChanged(Qt::Horizontal, column, column);
        return;
    }
    if (!IsDataCell(row, column)) return;
    const qsizetype slot = Slot(row, column);
    if (kind == CellKindCheck) {
        flags_[slot] |= FlagCheck;
        cells_[slot] = value.toBool();
    } else {
        flags_[slot] &= quint8(~FlagCheck);
        cells_[slot] = value;
    }
    CellChanged(row, column);
}

QVariant ListGridModel::CellValue(int row, int column) const {
    if (row == 0 && column >= 0 && column < columns_) {
        const QVariant& value = header_[column];
        return value.isValid() ? value : QVariant(QString());
    }
    if (!IsDataCell(row, column)) return {};
    const qsizetype slot = Slot(row, column);
    if (flags_[slot] & FlagCheck) return cells_[slot].toBool();
    const QVariant& value = cells_[slot];
    return value.isValid() ? value : QVariant(QString());
}

QString ListGridModel::CellText(int row, int column) const {
    if (row == 0) return headerData(column, Qt::Horizontal).toString();
    if (!IsDataCell(row, column)) return {};
    const qsizetype slot = Slot(row, column);
    if (flags_[slot] & FlagCheck) return cells_[slot].toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return DisplayText(slot);
}

int ListGridModel::CellKind(int row, int column) const {
    if (row == 0 && column >= 0 && column < columns_) return CellKindPlain;
    if (!IsDataCell(row, column)) return 0;
    return (flags_[Slot(row, column)] & FlagCheck) ? CellKindCheck : CellKindPlain;
}

void ListGridModel::SetColumnKind(int column, int kind) {
    if (column < 0 || column >= columns_) return;
    const bool check = kind == CellKindCheck;
    columnKinds_[column] = check ? CellKindCheck : CellKindPlain;
    for (int r = 1; r <= dataRows_; ++r) {
        const qsizetype slot = Slot(r, column);
        if (check) {
            if (!(flags_[slot] & FlagCheck)) cells_[slot] = cells_[slot].toBool();
            flags_[slot] |= FlagCheck;
        } else {
            flags_[slot] &= quint8(~FlagCheck);
        }
    }
    if (!InBulkUpdate() && dataRows_ > 0) emit dataChanged(index(0, column), index(dataRows_ - 1, column));
}

int ListGridModel::ColumnKind(int column) const {
    if (column < 0 || column >= columns_) return 0;
    return columnKinds_[column];
}

void ListGridModel::SetReadOnly(int firstRow, int firstColumn, int lastRow, int lastColumn, bool readOnly) {
    const int r1 = std::max(1, std::min(firstRow, lastRow));
    const int r2 = std::min(dataRows_, std::max(firstRow, lastRow));
    const int c1 = std::max(0, std::min(firstColumn, lastColumn));
    const int c2 = std::min(columns_ - 1, std::max(firstColumn, lastColumn));
    if (r1 > r2 || c1 > c2) return;
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            quint8& f = flags_[Slot(r, c)];
            f = readOnly ? quint8(f | FlagReadOnly) : quint8(f & ~FlagReadOnly);
        }
    }
    if (!InBulkUpdate()) emit dataChanged(index(r1 - 1, c1), index(r2 - 1, c2));
}

bool ListGridModel::IsReadOnly(int row, int column) const {
    if (!IsDataCell(row, column)) return true;
    return flags_[Slot(row, column)] & FlagReadOnly;
}

void ListGridModel::SetRowColours(int mode, const QColor& first, const QColor& second) {
    colourMode_ = mode;
    firstColour_ = first;
    secondColour_ = second;
    if (!InBulkUpdate() && dataRows_ > 0 && columns_ > 0)
        emit dataChanged(index(0, 0), index(dataRows_ - 1, columns_ - 1), {Qt::BackgroundRole});
}

void ListGridModel::BeginBulkUpdate() {
    if (bulkDepth_++ == 0) beginResetModel();
}

void ListGridModel::EndBulkUpdate() {
    if (bulkDepth_ == 0) return;
    if (--bulkDepth_ == 0) endResetModel();
}

// ---------------------------------------------------------------- view

ListGrid::ListGrid(QWidget* parent) : QTableView(parent), model_(new ListGridModel(this)) {
    setModel(model_);
    QHeaderView* rows = verticalHeader();
    rows->hide();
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
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ReportCurrent(); });
}

void ListGrid::ReportCurrent() {
    const int row = CurrentRow();
    const int column = row > 0 ? currentIndex().column() : -1;
    if (row == reportedRow_ && column == reportedColumn_) return;
    reportedRow_ = row;
    reportedColumn_ = column;
    emit SelectionChanged(row, column);
}

void ListGrid::ClearGrid() {
    model_->Clear();
    if (model_->InBulkUpdate()) {
        resetWidthsAfterBulk_ = true;
        pendingWidths_.clear();
        return;
    }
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
        setColumnHidden(c, false);
        header->resizeSection(c, defaultColumnWidth_);
    }
}

void ListGrid::SetDefaultColumnWidth(int pixels) {
    defaultColumnWidth_ = std::clamp(pixels, 1, kMaxColumnWidth);
    horizontalHeader()->setDefaultSectionSize(defaultColumnWidth_);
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

void ListGrid::SetCell(int row, int column, int kind, const QVariant& value) {
    model_->SetCell(row, column, kind, value);
}

bool ListGrid::IsTicked(int row, int column) const {
    return model_->CellKind(row, column) == CellKindCheck && model_->CellValue(row, column).toBool();
}

void ListGrid::SetColumnType(int column, int kind) { model_->SetColumnKind(column, kind); }

void ListGrid::SetColumnWidth(int column, int pixels) {
    if (column < 0 || column >= ColumnCount()) return;
    if (model_->InBulkUpdate()) {
        pendingWidths_.append({column, pixels});
        return;
    }
    if (pixels <= 0) {
        setColumnHidden(column, true);
        return;
    }
    if (isColumnHidden(column)) setColumnHidden(column, false);
    horizontalHeader()->resizeSection(column, std::min(pixels, kMaxColumnWidth));
}

int ListGrid::ColumnWidth(int column) const {
    if (column < 0 || column >= ColumnCount() || column >= horizontalHeader()->count()) return 0;
    if (isColumnHidden(column)) return 0;
    return columnWidth(column);
}

void ListGrid::ApplyPendingWidths() {
    if (resetWidthsAfterBulk_) ResizeAllColumns();
    resetWidthsAfterBulk_ = false;
    const auto pending = std::move(pendingWidths_);
    pendingWidths_.clear();
    for (const auto& [column, pixels] : pending) SetColumnWidth(column, pixels);
}

int ListGrid::CurrentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

int ListGrid::CurrentColumn() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

void ListGrid::SetCurrentCell(int row, int column) {
    if (model_->InBulkUpdate()) return;
    if (row >= 1 && row < RowCount() && column >= 0 && column < ColumnCount()) {
        const QModelIndex target = model_->index(row - 1, column);
        setCurrentIndex(target);
        scrollTo(target);
    } else {
        selectionModel()->clearSelection();
        selectionModel()->clearCurrentIndex();
    }
    ReportCurrent();
}

void ListGrid::SetReadOnlyRange(int firstRow, int firstColumn, int lastRow, int lastColumn, bool readOnly) {
    model_->SetReadOnly(firstRow, firstColumn, lastRow, lastColumn, readOnly);
}

void ListGrid::SetRowColours(int mode, const QColor& first, const QColor& second) {
    model_->SetRowColours(mode, first, second);
}

void ListGrid::BeginBulkUpdate() { model_->BeginBulkUpdate(); }

void ListGrid::EndBulkUpdate() {
    model_->EndBulkUpdate();
    if (model_->InBulkUpdate()) return;
    ApplyPendingWidths();
    ReportCurrent();
}

QString ListGrid::ColumnWidthsText() const {
    QStringList widths;
    widths.reserve(ColumnCount());
    for (int c = 0; c < ColumnCount(); ++c) widths.append(QString::number(ColumnWidth(c)));
    return widths.join(u'|');
}

int ListGrid::RestoreColumnWidths(const QString& text) {
    if (text.trimmed().isEmpty()) return 0;
    const QStringList parts = text.split(u'|');
    int applied = 0;
    for (int c = 0; c < std::min<qsizetype>(parts.size(), ColumnCount()); ++c) {
        bool ok = false;
        const int width = parts[c].trimmed().toInt(&ok);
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
    const double fit = total > pageWidth ? pageWidth / total : 1.0;
    for (double& w : widths) w *= fit;

    QFont font = this->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * fit);
    else
        font.setPixelSize(std::max(1, int(font.pixelSize() * toDevice * fit)));
    QFont headerFont = font;
    headerFont.setBold(true);
    const QFontMetricsF metrics(font, &printer);
    const QFontMetricsF headerMetrics(headerFont, &printer);
    const double rowHeight = std::max(defaultRowHeight_ * toDevice * fit, metrics.height() * 1.4);
    const double padding = metrics.averageCharWidth() * 0.5;
    const int rowsPerPage = std::max(1, int((pageHeight - rowHeight) / rowHeight));
    QPen gridPen(Qt::gray);
    gridPen.setWidthF(std::max(1.0, toDevice * 0.5));

    auto drawRow = [&](int row, double y) {
        double x = 0;
        for (int i = 0; i < shown.size(); ++i) {
            const QRectF cell(x, y, widths[i], rowHeight);
            x += widths[i];
            if (row == 0) painter.fillRect(cell, QColor(225, 225, 225));
            painter.setPen(gridPen);
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            const int column = shown[i];
            if (row > 0 && CellKind(row, column) == CellKindCheck) {
                const double side = std::min(rowHeight * 0.55, widths[i] * 0.8);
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
            const QRectF textArea = cell.adjusted(padding, 0, -padding, 0);
            const QFontMetricsF& m = row == 0 ? headerMetrics : metrics;
            painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                             m.elidedText(CellText(row, column), Qt::ElideRight, textArea.width()));
        }
    };

    const int dataRows = RowCount() - 1;
    int row = 1;
    do {
        painter.setFont(headerFont);
        drawRow(0, 0);
        painter.setFont(font);
        double y = rowHeight;
        for (int n = 0; n < rowsPerPage && row <= dataRows; ++n, ++row, y += rowHeight) drawRow(row, y);
        if (row <= dataRows && !printer.newPage()) return false;
    } while (row <= dataRows);
    return painter.end();
}
