/*
 * Builds a modal dialog that lets the user pick and order student columns and saves the matching
 * rows to a new workbook. A column moves between the offered list and the chosen list, and the
 * order of the chosen list is the column order handed to the query. Export reads the controls at
 * the moment of the click, turns them into SQL through BuildCustomExportQuery, and streams the
 * recordset into the workbook under a progress window. offered_ links the two halves: filling the
 * list sets it, and the query builder gets it beside the chosen names.
 */
#include "StudentCustomExportWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ControlMakers.h"
#include "CustomExport.h"
#include "Database.h"
#include "ExportProgressWindow.h"
#include "FieldListMovesWindow.h"
#include "Messages.h"

namespace {

// A list in a group box of its own.
QGroupBox* BoxedList(const QString& groupName, const QString& listName, QListWidget** list, QWidget* parent) {
    // The Qt parent owns the group, and the group owns the list, so callers keep plain pointers
    // and delete nothing. The group has no caption yet; UpdateCaptions sets it once both lists
    // exist.
    auto* group = new QGroupBox(parent);
    group->setObjectName(groupName);
    *list = new QListWidget(group);
    (*list)->setObjectName(listName);
    (new QVBoxLayout(group))->addWidget(*list);
    return group;
}

}  // namespace

// The areas are built from top to bottom and their controls gathered in that same order, so Tab
// follows the layout. A new area needs its place in both.
StudentCustomExportWindow::StudentCustomExportWindow(Connection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection) {
    setObjectName(QStringLiteral("StudentCustomExportWindow"));
    setWindowTitle(QStringLiteral("自定义选择导出学生信息"));
    setModal(true);
    resize(609, 608);
    auto* layout = new QVBoxLayout(this);
    QList<QWidget*> tabStops = BuildFieldLists(layout);
    tabStops += BuildCondition(layout);
    tabStops += BuildExportArea(layout);
    ChainTabOrder(tabStops);
    PressFocusedButtonOnEnter(this);
    // Has to come after BuildFieldLists, because it fills tableFields_ and its caption update
    // touches both lists and both groups.
    FillStudentFieldList();
}

QList<QWidget*> StudentCustomExportWindow::BuildFieldLists(QVBoxLayout* layout) {
    auto* lists = new QHBoxLayout;
    tableGroup_ =
        BoxedList(QStringLiteral("分组框5"), QStringLiteral("列表框_数据表字段"), &tableFields_, this);
    chosenGroup_ =
        BoxedList(QStringLiteral("分组框6"), QStringLiteral("列表框_自定义导出字段"), &chosenFields_, this);
    QPushButton* all = MakeButton(QStringLiteral("按钮_全选"), QStringLiteral("全选"), this);
    QPushButton* clear = MakeButton(QStringLiteral("按钮_清空"), QStringLiteral("清空"), this);
    QPushButton* right = MakeButton(QStringLiteral("按钮_右移"), QStringLiteral(">>>"), this);
    QPushButton* left = MakeButton(QStringLiteral("按钮_左移"), QStringLiteral("<<<"), this);
    QPushButton* up = MakeButton(QStringLiteral("按钮_上移"), QStringLiteral("上移"), this);
    QPushButton* down = MakeButton(QStringLiteral("按钮_下移"), QStringLiteral("下移"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {all, clear, right, left, up, down}) buttons->addWidget(b);
    buttons->addStretch();
    lists->addWidget(tableGroup_, 1);
    lists->addLayout(buttons);
    lists->addWidget(chosenGroup_, 1);
    layout->addLayout(lists, 1);

    connect(all, &QPushButton::clicked, this, [this] {
        // Columns chosen before stay out of both lists until 清空, as the command always did.
        chosenFields_->clear();
        chosenFields_->addItems(ItemTexts(tableFields_));
        tableFields_->clear();
        UpdateCaptions();
    });
    // Both lists are emptied before the refill: FillStudentFieldList only appends, and a column
    // left in the chosen list would then stand in both.
    connect(clear, &QPushButton::clicked, this, [this] {
        tableFields_->clear();
        chosenFields_->clear();
        FillStudentFieldList();
    });
    connect(right, &QPushButton::clicked, this, [this] {
        MoveSelectedItem(tableFields_, chosenFields_, SelectAfterMove::FirstOfBoth);
        UpdateCaptions();
    });
    connect(left, &QPushButton::clicked, this, [this] {
        MoveSelectedItem(chosenFields_, tableFields_, SelectAfterMove::FirstOfBoth);
        UpdateCaptions();
    });
    // Moving within the chosen list changes the export order but no count, so the captions need no
    // update here.
    connect(up, &QPushButton::clicked, this, [this] { MoveSelectedItemUp(chosenFields_); });
    connect(down, &QPushButton::clicked, this, [this] { MoveSelectedItemDown(chosenFields_); });
    // The Tab order runs from the offered columns through the buttons to the chosen ones, as they
    // stand from left to right.
    return {tableFields_, all, clear, right, left, up, down, chosenFields_};
}

QList<QWidget*> StudentCustomExportWindow::BuildCondition(QVBoxLayout* layout) {
    auto* conditionGroup = new QGroupBox(QStringLiteral("附加条件"), this);
    conditionGroup->setObjectName(QStringLiteral("分组框1"));
    auto* condition = new QGridLayout(conditionGroup);
    narrow_ = new QCheckBox(QStringLiteral("附加"), conditionGroup);
    narrow_->setObjectName(QStringLiteral("选择框_附加"));
    searchField_ = new QComboBox(conditionGroup);
    searchField_->setObjectName(QStringLiteral("组合框_查询字段"));
    // Export passes the selected index, not the text, to BuildCustomExportQuery, so the order of
    // these items must stay in step with what that function expects.
    searchField_->addItems(CustomExportSearchItems());
    searchField_->setCurrentIndex(0);
    keyword_ = new QLineEdit(conditionGroup);
    keyword_->setObjectName(QStringLiteral("编辑框_关键词"));
    condition->addWidget(narrow_, 0, 0);
    condition->addWidget(new QLabel(QStringLiteral("查询字段"), conditionGroup), 0, 1);
    condition->addWidget(searchField_, 0, 2);
    condition->addWidget(new QLabel(QStringLiteral("查询关键词"), conditionGroup), 0, 3);
    condition->addWidget(keyword_, 0, 4);
    condition->addWidget(
        new QLabel(QStringLiteral("查询字段为“在读状态”时，关键词为 在读、毕业、转学、退学 之一。"),
                   conditionGroup),
        1, 0, 1, 5);
    layout->addWidget(conditionGroup);
    return {narrow_, searchField_, keyword_};
}

QList<QWidget*> StudentCustomExportWindow::BuildExportArea(QVBoxLayout* layout) {
    auto* exportGroup = new QGroupBox(this);
    exportGroup->setObjectName(QStringLiteral("分组框9"));
    QPushButton* exportButton =
        MakeButton(QStringLiteral("按钮_导出到EXCEL"), QStringLiteral("导出到EXCEL"), this);
    (new QHBoxLayout(exportGroup))->addWidget(exportButton);
    layout->addWidget(exportGroup);
    connect(exportButton, &QPushButton::clicked, this, &StudentCustomExportWindow::Export);
    return {exportButton};
}

// Fetches the columns afresh from the connection and keeps them in offered_, so the list on screen
// and the names given to the query builder come from one reading.
void StudentCustomExportWindow::FillStudentFieldList() {
    offered_ = StudentExportColumns(connection_);
    tableFields_->addItems(offered_);
    UpdateCaptions();
}

// Must run after each change in the length of either list, since the captions hold a count taken
// now, such as “自定义导出字段(12)”, and do not follow the lists by themselves.
void StudentCustomExportWindow::UpdateCaptions() {
    tableGroup_->setTitle(QStringLiteral("数据表字段(%1)").arg(tableFields_->count()));
    chosenGroup_->setTitle(QStringLiteral("自定义导出字段(%1)").arg(chosenFields_->count()));
}

void StudentCustomExportWindow::Export() {
    const CustomExportQuery query =
        BuildCustomExportQuery(ItemTexts(chosenFields_), offered_, narrow_->isChecked(),
                               searchField_->currentIndex(), keyword_->text(), connection_.Dialect());
    // A message means the choices give no usable query; it is shown and the window stays open with
    // the choices intact.
    if (!query.message.isEmpty()) {
        messages::ShowMessage(query.message, this);
        return;
    }
    Recordset recordset(connection_);
    if (!recordset.OpenQuery(query.sql, query.values)) {
        messages::ShowMessage(ExportFailedText(QString(), recordset.LastError()), this);
        return;
    }
    // The lambda captures the open recordset by reference, and the recordset is closed on return,
    // so the export must be finished by the time this call comes back.
    RunExportWithProgress(this, [&](const ExportProgress& progress) {
        return ExportStudentRecordsetToExcel(recordset, QStringLiteral("学生信息"), progress);
    });
    recordset.CloseRecordset();
}
