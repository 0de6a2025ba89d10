#include "TeachingWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "AppState.h"
#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"

namespace teachingui {

Connection* MainConnection() { return app::state().MainConnection; }

QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QLineEdit* MakeEditBox(const QString& name, const QString& text, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    return box;
}

QComboBox* MakeCombo(const QString& name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

QGroupBox* MakeGroup(const QString& name, const QString& title, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    return group;
}

ListGrid* MakeGrid(const QString& name, QWidget* parent) {
    auto* grid = new ListGrid(parent);
    grid->setObjectName(name);
    return grid;
}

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

}  // namespace teachingui
