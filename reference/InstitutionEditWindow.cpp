#include "InstitutionEditWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "InstitutionTree.h"
#include "Institutions.h"
#include "Messages.h"

namespace {

// The button's caption is also the record of whether the picker is open: TogglePicker compares it
// with this text, so each place that hides the picker must restore it.
const QString kSelectCaption = QStringLiteral("选择");
const QString kCloseCaption = QStringLiteral("关闭");

// Takes two grid columns, the label in the given one and the box in the next. The widgets get
// their parent when the grid is put into the window's layout.
QLineEdit* AddBox(QGridLayout* grid, int row, int column, const QString& objectName, const QString& label) {
    auto* box = new QLineEdit;
    box->setObjectName(objectName);
    grid->addWidget(new QLabel(label), row, column);
    grid->addWidget(box, row, column + 1);
    return box;
}

QPushButton* AddButton(QHBoxLayout* row, const QString& objectName, const QString& caption) {
    auto* button = new QPushButton(caption);
    button->setObjectName(objectName);
    row->addWidget(button);
    return button;
}

}  // namespace

InstitutionEditWindow::InstitutionEditWindow(Connection& connection, app::EditMode editMode, int id,
                                             QWidget* parent)
    : QDialog(parent), connection_(connection), editMode_(editMode) {
    setObjectName(QStringLiteral("InstitutionEditWindow"));
    setWindowTitle(QStringLiteral("管理机构信息编辑"));
    resize(560, 420);

    auto* hint =
        new QPlainTextEdit(QStringLiteral("提示：一般以软件使用单位为最高机构。最高机构的上级机构选择“无”。该"
                                          "单位下属各部门则以单位名称作为上级机构。"
                                          "录入时应最先录入最高机构名称。"));
    hint->setObjectName(QStringLiteral("编辑框1"));
    hint->setReadOnly(true);
    hint->setMaximumHeight(60);

    auto* grid = new QGridLayout;
    parentBox_ = AddBox(grid, 0, 0, QStringLiteral("编辑框_上级机构"), QStringLiteral("上级机构"));
    SetReadOnlyBox(parentBox_);  // only a pick sets the parent
    selectButton_ = new QPushButton(kSelectCaption);
    selectButton_->setObjectName(QStringLiteral("按钮_选择"));
    grid->addWidget(selectButton_, 0, 2);
    idBox_ = AddBox(grid, 1, 0, QStringLiteral("编辑框_机构ID"), QStringLiteral("机构ID"));
    nameBox_ = AddBox(grid, 2, 0, QStringLiteral("编辑框_机构名称"), QStringLiteral("机构名称"));
    headBox_ = AddBox(grid, 3, 0, QStringLiteral("编辑框_负责人"), QStringLiteral("负责人"));
    phoneBox_ = AddBox(grid, 4, 0, QStringLiteral("编辑框_联系电话"), QStringLiteral("联系电话"));
    postcodeBox_ = AddBox(grid, 5, 0, QStringLiteral("编辑框_邮政编码"), QStringLiteral("邮政编码"));
    faxBox_ = AddBox(grid, 6, 0, QStringLiteral("编辑框_传真号码"), QStringLiteral("传真号码"));
    addressBox_ = AddBox(grid, 7, 0, QStringLiteral("编辑框_通讯地址"), QStringLiteral("通迅地址"));

    auto* buttons = new QHBoxLayout;
    newButton_ = AddButton(buttons, QStringLiteral("按钮_新增"), QStringLiteral("新增"));
    modifyButton_ = AddButton(buttons, QStringLiteral("按钮_修改"), QStringLiteral("修改"));
    saveButton_ = AddButton(buttons, QStringLiteral("按钮_保存"), QStringLiteral("保存"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(new QLabel(QStringLiteral("提示：双击树形框内的项目即可选择 上级机构")));
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The picker lies over the boxes below the parent box while it is open.
    picker_ = new QTreeWidget(this);
    picker_->setObjectName(QStringLiteral("树型框1"));
    picker_->setHeaderHidden(true);
    picker_->hide();

    connect(newButton_, &QPushButton::clicked, this, &InstitutionEditWindow::AddNew);
    connect(modifyButton_, &QPushButton::clicked, this, &InstitutionEditWindow::Modify);
    connect(saveButton_, &QPushButton::clicked, this, &InstitutionEditWindow::Save);
    connect(selectButton_, &QPushButton::clicked, this, &InstitutionEditWindow::TogglePicker);
    connect(picker_, &QTreeWidget::itemDoubleClicked, this, &InstitutionEditWindow::PickParent);

    if (editMode_ == app::EditMode::New) {
        AddNew();
    } else {
        newButton_->hide();
        LoadNode(id);
        ShowEditState();
    }
}

// Fills the boxes and the three ids from the stored row. When the query fails or finds no row, the
// ids keep their initial 0 and the boxes stay blank.
void InstitutionEditWindow::LoadNode(int id) {
    Recordset rs(connection_);
    if (!rs.OpenQuery(
            QStringLiteral("select ID, 父ID, 本ID, 机构名称, 负责人, 联系电话, 传真号码, 邮政编码, 通信地址 "
                           "from 管理机构信息表 where 本ID = ?"),
            {id})) {
        return;
    }
    if (rs.RecordCount() == 0) return;  // deleted meanwhile: a save then fails
    // The row has two numbers: ID identifies the database row for saving, while 本ID is the one
    // that the 父ID of child nodes refers to. The indexes follow the column order of the select
    // above.
    editedRowId_ = rs.ReadInteger(0);
    parentId_ = rs.ReadInteger(1);
    nodeId_ = rs.ReadInteger(2);
    idBox_->setText(QString::number(nodeId_));
    nameBox_->setText(rs.ReadText(3));
    headBox_->setText(rs.ReadText(4));
    phoneBox_->setText(rs.ReadText(5));
    faxBox_->setText(rs.ReadText(6));
    postcodeBox_->setText(rs.ReadText(7));
    addressBox_->setText(rs.ReadText(8));
    // The same recordset is used again below for the parent's name, so this result is closed once
    // its last column has been read.
    rs.CloseRecordset();
    if (parentId_ == 0) {
        parentBox_->setText(QStringLiteral("无"));
    } else if (rs.OpenQuery(QStringLiteral("select 机构名称 from 管理机构信息表 where 本ID = ?"),
                            {parentId_})) {
        parentBox_->setText(rs.ReadText(0));
        rs.CloseRecordset();
    }
}

// Locks the main boxes after a save and leaves 新增 and 修改 as the ways back to editing. It lists the
// same widgets as ShowEditState, so a widget added to one list belongs in the other.
void InstitutionEditWindow::ShowViewState() {
    for (QWidget* widget : std::initializer_list<QWidget*>{parentBox_, selectButton_, nameBox_, headBox_,
                                                           phoneBox_, saveButton_}) {
        widget->setEnabled(false);
    }
    newButton_->setEnabled(true);
    modifyButton_->setEnabled(true);
}

void InstitutionEditWindow::ShowEditState() {
    for (QWidget* widget : std::initializer_list<QWidget*>{parentBox_, selectButton_, nameBox_, headBox_,
                                                           phoneBox_, saveButton_}) {
        widget->setEnabled(true);
    }
    newButton_->setEnabled(false);
    modifyButton_->setEnabled(false);
}

void InstitutionEditWindow::AddNew() {
    editMode_ = app::EditMode::New;
    ShowEditState();
    parentBox_->clear();
    parentId_ = 0;
    nameBox_->clear();
    headBox_->clear();
    phoneBox_->clear();
    idBox_->setText(QString::number(NextInstitutionId(connection_)));
}

void InstitutionEditWindow::Modify() {
    editMode_ = app::EditMode::Modify;
    ShowEditState();
}

void InstitutionEditWindow::TogglePicker() {
    if (selectButton_->text() != kSelectCaption) {
        picker_->hide();
        selectButton_->setText(kSelectCaption);
        return;
    }
    // The picker is a direct child of the window, so the box position is converted to window
    // coordinates; the picker starts 2 pixels under the box and takes its width.
    const QPoint below = parentBox_->mapTo(this, QPoint(0, parentBox_->height() + 2));
    picker_->setGeometry(below.x(), below.y(), parentBox_->width(), 150);
    Recordset rs(connection_);
    // Filled on every opening, so that nodes saved since the last one can be picked.
    FillInstitutionTree(picker_, rs, QStringLiteral("无"));
    picker_->expandAll();
    picker_->show();
    // The boxes are siblings of the picker, and without this they could be drawn over it.
    picker_->raise();
    selectButton_->setText(kCloseCaption);
}

void InstitutionEditWindow::PickParent(QTreeWidgetItem* item) {
    if (!item) return;
    const int id = item->data(0, Qt::UserRole).toInt();
    // A node cannot hang below itself or below one of its own descendants.
    if (editMode_ == app::EditMode::Modify && editedRowId_ != 0 && id != 0 &&
        IsInSubtree(connection_, nodeId_, id)) {
        messages::ShowMessage(QStringLiteral("不能选择当前机构或其下级机构作为上级机构！"), this);
        return;
    }
    parentBox_->setText(item->text(0));
    parentId_ = id;
    picker_->hide();
    selectButton_->setText(kSelectCaption);
}

void InstitutionEditWindow::Save() {
    InstitutionInput input;
    input.editMode = editMode_;
    input.editedRowId = editedRowId_;
    input.parentName = parentBox_->text();
    input.parentId = parentId_;
    input.idText = idBox_->text();
    input.name = nameBox_->text();
    input.head = headBox_->text();
    input.phone = phoneBox_->text();
    input.fax = faxBox_->text();
    input.postcode = postcodeBox_->text();
    input.address = addressBox_->text();
    QString refusal = CheckInstitutionNames(input);
    if (refusal.isEmpty() && !picker_->isHidden()) refusal = QStringLiteral("请先关闭树形选择框！");
    if (!refusal.isEmpty()) {
        messages::ShowMessage(refusal, this);
        return;
    }
    const InstitutionSaveResult result = SaveInstitution(connection_, input);
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        return;
    }
    // The saved node is the one a following 修改 works on.
    editedRowId_ = result.rowId;
    nodeId_ = result.id;
    ShowViewState();
    emit Saved();
}
