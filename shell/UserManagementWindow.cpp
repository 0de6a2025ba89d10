#include "UserManagementWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "Messages.h"
#include "UserAdministration.h"
#include "UserEditWindow.h"

UserManagementWindow::UserManagementWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("用户管理"));
    setFixedSize(683, 495);

    auto* listGroup = new QGroupBox(this);
    list_ = new QListWidget(listGroup);
    list_->setObjectName(QStringLiteral("列表框1"));
    auto* listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(new QLabel(QStringLiteral("用户列表"), listGroup));
    listLayout->addWidget(list_);

    QGroupBox* rightsGroup = BuildRightsGroup(this, rightBoxes_);
    // The rights are shown here and changed in the editor.
    for (QCheckBox* box : rightBoxes_) {
        // The boxes stay enabled and so are not greyed out, yet neither mouse nor keyboard reaches
        // them.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
    }

    auto* buttons = new QHBoxLayout;
    const QList<QPair<QString, QString>> buttonNames = {
        {QStringLiteral("按钮_添加"), QStringLiteral("添加")},
        {QStringLiteral("按钮_修改"), QStringLiteral("修改")},
        {QStringLiteral("按钮_删除"), QStringLiteral("删除")}};
    // Kept in the order of buttonNames; the connections below pick 添加, 修改 and 删除 by the indexes 0,
    // 1 and 2.
    QList<QPushButton*> made;
    buttons->addStretch();
    for (const auto& [name, text] : buttonNames) {
        auto* button = MakeButton(name, text, this);
        buttons->addWidget(button);
        made.append(button);
    }
    connect(made[0], &QPushButton::clicked, this, &UserManagementWindow::AddUser);
    connect(made[1], &QPushButton::clicked, this, &UserManagementWindow::ModifyUser);
    connect(made[2], &QPushButton::clicked, this, &UserManagementWindow::DeleteSelectedUser);
    // 删除 is reached by Tab only: a click leaves the focus where it was, so a later Enter or Space
    // cannot delete another user.
    made[2]->setFocusPolicy(Qt::TabFocus);

    auto* right = new QVBoxLayout;
    right->addWidget(rightsGroup);
    right->addStretch();
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(listGroup, 1);
    layout->addLayout(right, 1);

    connect(list_, &QListWidget::currentRowChanged, this, &UserManagementWindow::ShowSelectedRights);
    FillUserList();
}

void UserManagementWindow::Open(QWidget* parent) {
    UserManagementWindow window(parent);
    window.exec();
}

void UserManagementWindow::FillUserList() {
    Connection* connection = app::state().MainConnection;
    {
        // Clearing the list and setting the row would emit currentRowChanged and query the
        // database for rows that are only passing through. The inner braces end the blocking
        // before the rights are shown.
        const QSignalBlocker blocker(list_);
        list_->clear();
        const QList<UserListEntry> users = connection ? ListUsers(*connection) : QList<UserListEntry>();
        for (const UserListEntry& user : users) {
            auto* item = new QListWidgetItem(user.ItemText(), list_);
            // The key travels with the item, so it need not be cut out of the text, where a name
            // may itself contain a dash.
            item->setData(Qt::UserRole, user.number);
        }
        // An empty list gives -1, which means no current row.
        list_->setCurrentRow(list_->count() - 1);
    }
    // Called by hand because the blocker held back the signal for the row just set.
    ShowSelectedRights();
    // After a save or a delete the keyboard is in the list (once this window is active again).
    list_->setFocus();
}

QString UserManagementWindow::SelectedKey() const {
    const QListWidgetItem* item = list_->currentItem();
    // An item can be current without being selected, for example after Ctrl+click on it, and such
    // an item must not be modified or deleted.
    return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
}

void UserManagementWindow::ShowSelectedRights() {
    const QString key = SelectedKey();
    app::state().SelectedUserNumber = key;
    Connection* connection = app::state().MainConnection;
    // An empty key makes LoadUser return its defaults without a query.
    const UserDetails user = connection ? LoadUser(*connection, key) : UserDetails();
    ShowRights(rightBoxes_, user.rights);  // no row: all cleared
}

void UserManagementWindow::AddUser() {
    app::state().EditMode = app::EditMode::New;
    UserEditWindow::Open(this, app::EditMode::New, QString(), [this] { FillUserList(); });
}

void UserManagementWindow::ModifyUser() {
    const QString key = SelectedKey();
    if (key.isEmpty()) {
        messages::ShowMessage(usertexts::NothingSelected, this);
        return;
    }
    app::state().EditMode = app::EditMode::Modify;
    UserEditWindow::Open(this, app::EditMode::Modify, key, [this] { FillUserList(); });
}

void UserManagementWindow::DeleteSelectedUser() {
    // Read before the question is asked, so the user confirmed is the user deleted.
    const QString key = SelectedKey();
    if (key.isEmpty()) {
        messages::ShowMessage(usertexts::NothingSelected, this);
        return;
    }
    if (!messages::Confirm(usertexts::ConfirmDelete, this)) return;
    Connection* connection = app::state().MainConnection;
    const UserResult result =
        connection ? DeleteUser(*connection, key) : UserResult{false, usertexts::DeleteFailed};
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        return;
    }
    FillUserList();
}
