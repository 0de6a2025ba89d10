#include "LedgerListWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "Messages.h"
#include "StudentLedger.h"

StudentHeaderGroup::StudentHeaderGroup(const QString& title, const QString& numberLabel, QWidget* parent)
    : QGroupBox(title, parent) {
    setObjectName(QStringLiteral("分组框1"));
    auto makeBox = [this](const QString& name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        box->setReadOnly(true);
        // Focus by click lets the user select and copy the text, while the Tab key passes the box
        // by.
        box->setFocusPolicy(Qt::ClickFocus);
        return box;
    };
    number_ = makeBox(QStringLiteral("编辑框_学生编号"));
    name_ = makeBox(QStringLiteral("编辑框_姓名"));
    identity_ = makeBox(QStringLiteral("编辑框_身份证号"));
    auto* layout = new QHBoxLayout(this);
    auto add = [this, layout](const QString& label, QLineEdit* box, int stretch) {
        layout->addWidget(new QLabel(label, this));
        layout->addWidget(box, stretch);
    };
    add(numberLabel, number_, 2);
    add(QStringLiteral("姓名"), name_, 2);
    add(QStringLiteral("身份证号"), identity_, 3);
}

// Without a connection the name and identity number are blank, but the number is still set, so
// StudentNumber keeps answering with the number given here.
void StudentHeaderGroup::LoadStudentHeader(Connection* connection, const QString& studentNumber) {
    const StudentHeader header = connection ? ReadStudentHeader(*connection, studentNumber) : StudentHeader();
    number_->setText(studentNumber);
    name_->setText(header.name);
    identity_->setText(header.identityNumber);
}

QString StudentHeaderGroup::StudentNumber() const { return number_->text(); }

QString StudentHeaderGroup::StudentName() const { return name_->text(); }

Connection* LedgerConnection() { return app::state().MainConnection; }

void FillLedgerGrid(ListGrid& grid, const QStringList& sumColumns, const QList<int>& widths,
                    const std::function<bool(Recordset&)>& query) {
    Connection* connection = LedgerConnection();
    Recordset recordset;
    if (connection) recordset.AttachRecordset(*connection);
    // The query runs only on a recordset already attached to a connection. With no connection it
    // is not called at all, and the old rows are cleared so that they cannot be taken for the
    // current student's.
    if (!connection || !query(recordset)) {
        grid.ClearGrid();
        return;
    }
    FillGridFromRecordset(grid, sumColumns, recordset, false);
    for (int column = 0; column < widths.size(); ++column) grid.SetColumnWidth(column, widths[column]);
    // Set after the loop, so the record number stays hidden whatever width the list holds for
    // column 1.
    grid.SetColumnWidth(1, 0);
    // Row 0 is the header, for which LedgerRowNumber returns "", so a command run straight after a
    // reload finds no record.
    grid.SetCurrentCell(0, 0);
}

QString LedgerRowNumber(const ListGrid& grid, int row) {
    // Data starts at row 1; a negative row, as for a grid without a current cell, is refused
    // together with the header.
    if (row <= 0 || row >= grid.RowCount()) return {};
    return grid.CellText(row, 1);
}

QString SelectedLedgerNumber(const ListGrid& grid) { return LedgerRowNumber(grid, grid.ChosenRow()); }

// Builds the frame only: the command row starts empty and the grid unfilled. A derived constructor
// adds its buttons, then loads the header, then fills the list.
LedgerListWindow::LedgerListWindow(const QString& objectName, const QString& title,
                                   const QString& commandsTitle, const QString& listName,
                                   const QString& listTitle, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(title);
    header_ = new StudentHeaderGroup({}, QStringLiteral("学生编号"), this);
    commands_ = new QGroupBox(commandsTitle, this);
    commands_->setObjectName(QStringLiteral("分组框2"));
    // Installed on the group here, so AddCommand only has to append; buttons stand in the order
    // they were added.
    commandRow_ = new QHBoxLayout(commands_);
    auto* list = new QGroupBox(listTitle, this);
    list->setObjectName(listName);
    grid_ = new ListGrid(list);
    grid_->setObjectName(QStringLiteral("高级表格1"));
    (new QVBoxLayout(list))->addWidget(grid_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header_);
    layout->addWidget(commands_);
    layout->addWidget(list, 1);
}

QString LedgerListWindow::SelectedNumber() const { return SelectedLedgerNumber(*grid_); }

QPushButton* LedgerListWindow::AddCommand(const QString& name, const QString& text) {
    QPushButton* button = MakeButton(name, text, commands_);
    commandRow_->addWidget(button);
    // The commands stand above the list: Tab reaches them before it, though they are made after it.
    setTabOrder(button, grid_);
    return button;
}

void LedgerListWindow::FillList(const QStringList& sumColumns, const QList<int>& widths,
                                const std::function<bool(Recordset&)>& query) {
    FillLedgerGrid(*grid_, sumColumns, widths, query);
}

bool LedgerListWindow::HasSelection(const QString& notSelected) {
    if (!SelectedNumber().isEmpty()) return true;
    messages::ShowMessage(notSelected, this);
    return false;
}

void LedgerListWindow::DeleteSelected(
    const QString& notSelected, const QString& question,
    const std::function<LedgerResult(Connection&, const QString& number, const QString& student)>& remove,
    const std::function<void()>& reload) {
    // The selection is tested first, so the question is never asked about nothing. A refused
    // question ends the step without a message.
    if (!HasSelection(notSelected) || !messages::Confirm(question, this)) return;
    Connection* connection = LedgerConnection();
    if (!connection) return;
    // Number and student are read after the question was answered, and passed together so that the
    // removal knows whose record it is to delete.
    const LedgerResult result = remove(*connection, SelectedNumber(), StudentNumber());
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        return;
    }
    // Reached only on success; after a failure the grid keeps its rows and its selection, and the
    // user can try again.
    reload();
}
