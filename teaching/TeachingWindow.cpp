/*
 * Gives the teaching windows the application's main connection, a text label and a way to fill a
 * grid from a caller's query.
 */
#include "TeachingWindow.h"

#include <QLabel>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"

namespace teachingui {

Connection* MainConnection() { return app::state().MainConnection; }

QLabel* MakeLabel(const QString& text, QWidget* parent) {
    // Several of these show plan, course and teacher names.
    return MakeTextLabel({}, text, parent);
}

bool FillGrid(ListGrid& grid, const std::function<bool(Recordset&)>& query) {
    // Cleared before anything can fail, so no old rows stay on show after a failure.
    grid.ClearGrid();
    Connection* connection = MainConnection();
    if (!connection) return false;
    Recordset recordset(*connection);
    if (!query(recordset)) return false;
    FillGridFromRecordset(grid, {}, recordset, false);
    return true;
}

}  // namespace teachingui
