#include "TeachingWindow.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "AppState.h"
#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"

namespace teachingui {

Connection* MainConnection() { return app::state().MainConnection; }

QLabel* MakeLabel(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

bool FillGrid(ListGrid& grid, const std::function<bool(Recordset&)>& query) {
    grid.ClearGrid();
    Connection* connection = MainConnection();
    if (!connection) return false;
    Recordset recordset(*connection);
    if (!query(recordset)) return false;
    FillGridFromRecordset(grid, {}, recordset, false);
    return true;
}

void SetColumnWidths(ListGrid& grid, std::initializer_list<int> widths) {
    int column = 0;
    for (const int width : widths) {
        if (width >= 0) grid.SetColumnWidth(column, width);
        ++column;
    }
}

void WidenColumnsToTexts(ListGrid& grid, int first) {
    constexpr int kPadding = 16;
    constexpr int kRowsMeasured = 200;
    constexpr int kWidest = 300;
    const QFontMetrics metrics = grid.fontMetrics();
    const int rows = std::min(grid.RowCount(), kRowsMeasured + 1);
    for (int column = first; column < grid.ColumnCount(); ++column) {
        if (grid.ColumnWidth(column) <= 0) continue;  // hidden on purpose
        int width = 0;
        for (int row = 0; row < rows; ++row)
            width = std::max(width, metrics.horizontalAdvance(grid.CellText(row, column)) + kPadding);
        if (width > grid.ColumnWidth(column)) grid.SetColumnWidth(column, std::min(kWidest, width));
    }
}

}  // namespace teachingui
