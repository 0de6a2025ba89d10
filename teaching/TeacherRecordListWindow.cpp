/*
 * Provides the common frame of the dialogs that list one teacher's records: a read-only header, a
 * titled group with a grid, and FillList. The constructor reads the header once and runs no list
 * query. A derived window adds its own controls through the layout and then calls FillList with
 * its query, totals columns and widths, again whenever the data changes.
 */
#include "TeacherRecordListWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "TeacherRecords.h"

namespace {

// Caption and box have no parent yet; they pass to the dialog when the constructor adds the
// finished row to its layout.
QLineEdit* AddHeaderBox(QHBoxLayout* row, const QString& name, const QString& label, const QString& text) {
    auto* box = MakeEditBox(name, text);
    SetReadOnlyBox(box);
    auto* caption = new QLabel(label);
    caption->setBuddy(box);
    row->addWidget(caption);
    row->addWidget(box, 1);
    return box;
}

}  // namespace

TeacherRecordListWindow::TeacherRecordListWindow(const QString& teacherNumber, const QString& listTitle,
                                                 QWidget* parent)
    : QDialog(parent), teacherNumber_(teacherNumber) {
    layout_ = new QVBoxLayout(this);
    // Without a connection the name and ID number stay empty, while the number still shows as it
    // was passed in.
    TeacherHeader header;
    if (Connection* connection = app::state().MainConnection)
        header = ReadTeacherHeader(*connection, teacherNumber_);
    auto* headerRow = new QHBoxLayout;
    numberBox_ = AddHeaderBox(headerRow, QStringLiteral("编辑框_教师编号"), QStringLiteral("教师编号"),
                              teacherNumber_);
    nameBox_ = AddHeaderBox(headerRow, QStringLiteral("编辑框_姓名"), QStringLiteral("姓名"), header.name);
    idNumberBox_ = AddHeaderBox(headerRow, QStringLiteral("编辑框_身份证号"), QStringLiteral("身份证号"),
                                header.idNumber);
    layout_->addLayout(headerRow);

    listArea_ = new QGroupBox(listTitle, this);
    auto* listLayout = new QVBoxLayout(listArea_);
    grid_ = MakeGrid(QStringLiteral("高级表格1"), listArea_);
    listLayout->addWidget(grid_);
    layout_->addWidget(listArea_, 1);
    resize(780, 480);
}

void TeacherRecordListWindow::FillList(const std::function<bool(Recordset&)>& query,
                                       const QStringList& totals, const QList<int>& widths) {
    Connection* connection = app::state().MainConnection;
    Recordset recordset;
    if (connection) recordset.AttachRecordset(*connection);
    // The query runs only on an attached recordset. If it fails, the grid is emptied so that no
    // earlier rows pass for the current result.
    if (!connection || !query(recordset)) {
        grid_->ClearGrid();
        return;
    }
    FillGridFromRecordset(*grid_, totals, recordset, false);
    // The given widths are minimums: for 130, a column now 100 wide grows to 130 and one of 160
    // stays. Columns beyond the list keep their width.
    for (int column = 0; column < grid_->ColumnCount() && column < widths.size(); ++column)
        grid_->SetColumnWidth(column, std::max(grid_->ColumnWidth(column), widths.at(column)));
}
