#pragma once

// The institution tree of any window, and the keys of the ticked rows of a list grid.

#include <QString>
#include <QStringList>

class ListGrid;
class QTreeWidget;
class Recordset;

// Empties the tree and fills it from 管理机构信息表 through the record set (attached to a connection):
// item text 机构名称, item value 本ID in data(0, Qt::UserRole). A non-empty rootText adds a first
// top-level item of value 0 beside the top institutions. Each node goes under its 父ID whatever the row
// order; a node whose parent is missing, or that is caught in a loop of parents, goes to the top level.
// False when the query failed (the tree then holds the root item only). Closes the record set.
bool FillInstitutionTree(QTreeWidget* tree, Recordset& recordset, const QString& rootText);

// The keys of the ticked rows, top to bottom; a totals row "合计" is never collected.
// The first reads kKeyColumn of the rows whose kTickColumn reads yes, and falls back to the row the user
// chose (ListGrid::ChosenRow) when nothing is ticked; the second reads the columns given, up to lastRow.
QStringList CollectSelectedGridKeys(const ListGrid& grid);
QStringList CollectCheckedGridKeys(const ListGrid& grid, int checkColumn, int keyColumn, int lastRow);
