#pragma once

// What the plan, sign-in and review windows share: named controls, the grid fill over a list query,
// and the widening of columns to their texts.

#include <QList>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "ControlMakers.h"

class Connection;
class ListGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Recordset;

namespace teachingui {

Connection* MainConnection();

QLabel* MakeLabel(const QString& text, QWidget* parent);

// Fills the grid from the query (no check column, no totals); a failed query leaves it empty.
bool FillGrid(ListGrid& grid, const std::function<bool(Recordset&)>& query);

// Column widths in order; a negative entry keeps the filler's width.
void SetColumnWidths(ListGrid& grid, std::initializer_list<int> widths);

// The filler shares the grid's width among the columns, which leaves a list of many columns unreadable
// in a narrow grid: the shown columns from `first` on are widened to their header and texts (the first
// rows measured). A column already wide enough keeps its width.
void WidenColumnsToTexts(ListGrid& grid, int first);

}  // namespace teachingui
