#pragma once

// What the plan, sign-in and review windows share: named controls (ControlMakers.h) and the grid fill
// over a list query.

#include <QString>
#include <QWidget>
#include <functional>

#include "ControlMakers.h"
#include "ListGrid.h"

class Connection;
class QLabel;
class Recordset;

namespace teachingui {

Connection* MainConnection();

QLabel* MakeLabel(const QString& text, QWidget* parent);

// Fills the grid from the query (no check column, no totals); a failed query leaves it empty.
bool FillGrid(ListGrid& grid, const std::function<bool(Recordset&)>& query);

// The 排课号 of a plan or weekly-lesson list filled without a check column: after 序号 and the plan's 排课ID
// (hidden) or the lesson's 周计划号.
inline constexpr int kPlanNumberColumn = 2;

}  // namespace teachingui
