#include "InstitutionManagementWindow.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "InstitutionEditWindow.h"
#include "InstitutionTree.h"
#include "Institutions.h"
#include "Messages.h"

namespace {

// Walks the whole tree, nested items included, and compares the number kept under Qt::UserRole.
// Returns null when no item carries it.
QTreeWidgetItem* FindItem(QTreeWidget* tree, int id) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == id) return *it;
    }
    return nullptr;
}

}  // namespace

InstitutionManagementWindow::InstitutionManagementWindow(Connection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection) {
    setObjectName(QStringLiteral("InstitutionManagementWindow"));
    setWindowTitle(QStringLiteral("管理机构管理"));
    resize(640, 440);

    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("树型框1"));
    tree_->setHeaderHidden(true);
    auto* buttons = new QHBoxLayout;
    auto addButton = [buttons](const QString& name, const QString& text) {
        auto* button = MakeButton(name, text);  // Enter in the tree presses nothing
        buttons->addWidget(button);
        return button;
    };
    auto* add = addButton(QStringLiteral("按钮_添加"), QStringLiteral("添加"));
    auto* modify = addButton(QStringLiteral("按钮_修改"), QStringLiteral("修改"));
    auto* remove = addButton(QStringLiteral("按钮_删除"), QStringLiteral("删除"));
    remove->setFocusPolicy(Qt::TabFocus);  // a click leaves it without the focus for the next key
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("管理机构列表")));
    left->addWidget(tree_, 1);
    left->addLayout(buttons);

    auto* detailGroup = new QGroupBox(QStringLiteral("管理机构详情"));
    auto* form = new QFormLayout(detailGroup);
    const QStringList names = {"编辑框_机构名称", "编辑框_负责人",   "编辑框_联系电话",
                               "编辑框_传真号码", "编辑框_邮政编码", "编辑框_通讯地址"};
    const QStringList labels = {"机构名称", "负责人", "联系电话", "传真号码", "邮政编码", "通迅地址"};
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* box = new QLineEdit;
        box->setObjectName(names[i]);
        SetReadOnlyBox(box);
        form->addRow(labels[i], box);
        details_.append(box);
    }

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(detailGroup, 1);

    connect(tree_, &QTreeWidget::currentItemChanged, this, &InstitutionManagementWindow::ShowSelectedNode);
    connect(add, &QPushButton::clicked, this, &InstitutionManagementWindow::AddNode);
    connect(modify, &QPushButton::clicked, this, &InstitutionManagementWindow::ModifyNode);
    connect(remove, &QPushButton::clicked, this, &InstitutionManagementWindow::DeleteNode);

    RefreshInstitutionTree();
}

void InstitutionManagementWindow::RefreshInstitutionTree() {
    {
        // Filling the tree and setting the current item would emit currentItemChanged, and
        // ShowSelectedNode could then overwrite selectedId_ before it is used to restore the
        // selection. With the signals held back, the details are shown by one direct call
        // afterwards.
        const QSignalBlocker blocker(tree_);
        Recordset rs(connection_);
        FillInstitutionTree(tree_, rs, QString());
        tree_->expandAll();
        // If the node is gone, FindItem returns null and the tree has no current item. After an
        // add, the node selected before stays selected, not the new one.
        tree_->setCurrentItem(FindItem(tree_, selectedId_));
    }
    // A node that is still there shows its saved details; after a delete the boxes keep their text.
    ShowSelectedNode();
}

void InstitutionManagementWindow::ShowSelectedNode() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item) return;
    // Stored before the query, so the selection survives a rebuild even when the details cannot be
    // read.
    selectedId_ = item->data(0, Qt::UserRole).toInt();
    Recordset rs(connection_);
    // When the query fails, the boxes keep the text of the node shown before.
    if (!rs.OpenQuery(
            QStringLiteral(
                "select 机构名称, 负责人, 联系电话, 传真号码, 邮政编码, 通信地址 from 管理机构信息表 "
                "where 本ID = ?"),
            {selectedId_})) {
        return;
    }
    for (int i = 0; i < details_.size(); ++i) details_[i]->setText(rs.ReadText(i));
    rs.CloseRecordset();
}

void InstitutionManagementWindow::OpenEditor(app::EditMode editMode, int id) {
    InstitutionEditWindow editor(connection_, editMode, id, this);
    connect(&editor, &InstitutionEditWindow::Saved, this,
            &InstitutionManagementWindow::RefreshInstitutionTree);
    editor.exec();
}

void InstitutionManagementWindow::AddNode() { OpenEditor(app::EditMode::New, 0); }

void InstitutionManagementWindow::ModifyNode() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item) {
        messages::ShowMessage(QStringLiteral("请选中要修改的项目"), this);
        return;
    }
    OpenEditor(app::EditMode::Modify, item->data(0, Qt::UserRole).toInt());
}

void InstitutionManagementWindow::DeleteNode() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item) {
        messages::ShowMessage(QStringLiteral("请选中要删除的项目"), this);
        return;
    }
    const int id = item->data(0, Qt::UserRole).toInt();
    // The tree may be older than the database, so a node that looks childless is also checked
    // there. Deleting a node with children would leave them pointing to a parent that no longer
    // exists.
    if (item->childCount() > 0 || HasChildInstitutions(connection_, id)) {
        messages::ShowMessage(QStringLiteral("当前选中项目存在子项目，删除它之前请选删除其子项目！"), this);
        return;
    }
    if (!messages::Confirm(QStringLiteral("确定要删除当前选中的机构么？"), this)) return;
    const InstitutionDeleteResult result = DeleteInstitution(connection_, id);
    // After a failed delete the tree and the selection stay as they were.
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        return;
    }
    // selectedId_ still holds the deleted number here, so the rebuilt tree comes up with nothing
    // selected.
    RefreshInstitutionTree();
}

// Does nothing without a main connection; otherwise it returns only when the window is closed.
void OpenInstitutionManagementWindow(QWidget* parent) {
    Connection* connection = app::state().MainConnection;
    if (!connection) return;
    InstitutionManagementWindow window(*connection, parent);
    window.exec();
}
