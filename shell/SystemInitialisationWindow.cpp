/*
 * Lists the database's user tables with a tick box each and empties the ticked ones after a
 * confirmation. The constructor fills the grid once through LoadTables; RunInitialisation then
 * turns the ticks back into table names and leaves the emptying to InitialiseTables. Both fetch
 * the connection from app::state() when they run, so a missing one is handled in each.
 */
#include "SystemInitialisationWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "Messages.h"
#include "SystemInitialisation.h"

SystemInitialisationWindow::SystemInitialisationWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("系统初始化操作控制"));
    setFixedSize(599, 457);

    auto* group = new QGroupBox(QStringLiteral("可初始化的数据表"), this);
    grid_ = new ListGrid(group);
    grid_->setObjectName(QStringLiteral("高级表格1"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(grid_);

    auto* runButton = MakeButton(QStringLiteral("按钮_执行初始化"), QStringLiteral("执行初始化"), this);
    runButton->setFocusPolicy(Qt::TabFocus);  // it empties tables: a click must not leave it under Space
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(runButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    connect(runButton, &QPushButton::clicked, this, &SystemInitialisationWindow::RunInitialisation);
    LoadTables();
}

void SystemInitialisationWindow::Open(QWidget* parent) {
    SystemInitialisationWindow window(parent);
    window.exec();
}

void SystemInitialisationWindow::LoadTables() {
    Connection* connection = app::state().MainConnection;
    // Without a connection the grid stays empty, and RunInitialisation then stops at its test for
    // ticks.
    if (!connection) return;
    // Stands in when the program has no shared record set. It is declared before the pointer that
    // may refer to it, so it lives as long as the pointer is used.
    Recordset own(*connection);
    Recordset* recordset = app::state().MainRecordset ? app::state().MainRecordset : &own;
    // Whichever record set was picked is bound to this connection before the query runs on it.
    recordset->AttachRecordset(*connection);
    if (!recordset->OpenQuery(connection->Dialect().UserTablesQuery())) {
        messages::ShowMessage(QStringLiteral("无法读取数据库中的数据表！"), this);
        return;
    }
    // SQLite declares the catalogue's name column as long text, which the filler leaves empty.
    recordset->SetFieldType(0, FieldTypes::VarWChar);
    FillGridFromRecordset(*grid_, {}, *recordset, true);
    grid_->SetColumnWidth(kKeyColumn, 400);
    // Only the ticks may be changed.
    grid_->SetReadOnlyRange(0, 1, grid_->RowCount() - 1, grid_->ColumnCount() - 1, true);
}

void SystemInitialisationWindow::RunInitialisation() {
    QStringList ticked;
    // Table rows start at 1, so row 0 is passed over. With three tables RowCount is 4 and rows 1
    // to 3 are examined.
    for (int row = 1; row < grid_->RowCount(); ++row) {
        if (grid_->IsTicked(row, kTickColumn)) ticked.append(grid_->CellText(row, kKeyColumn));
    }
    if (ticked.isEmpty()) {
        messages::ShowMessage(inittexts::NoneTicked, this);
        return;
    }
    Connection* connection = app::state().MainConnection;
    // Tested before the question, so the user is not asked to confirm an operation that cannot
    // run.
    if (!connection || !IsOurDatabase(*connection)) {
        messages::ShowMessage(inittexts::NotOurDatabase, this);
        return;
    }
    if (!messages::Confirm(inittexts::Confirm, this)) return;
    // The result carries its own text for success and failure, so ok needs no test here.
    messages::ShowMessage(InitialiseTables(*connection, ticked).message, this);
}
