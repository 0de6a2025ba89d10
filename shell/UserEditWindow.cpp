#include "UserEditWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ControlMakers.h"
#include "Database.h"
#include "Messages.h"
#include "UserAdministration.h"

QGroupBox* BuildRightsGroup(QWidget* parent, QList<QCheckBox*>& boxes) {
    auto* group = new QGroupBox(QStringLiteral("权限设置"), parent);
    auto* grid = new QGridLayout(group);
    const QStringList& rights = RightColumnNames();
    // The list must hold exactly the boxes made below, because ShowRights and ReadRights take
    // position i in it for right i. The boxes belong to the group; the list only refers to them.
    boxes.clear();
    for (int i = 0; i < rights.size(); ++i) {
        auto* box = new QCheckBox(rights[i], group);
        box->setObjectName(QStringLiteral("选择框_") + rights[i]);
        // Three boxes to a row: right 7 lands in row 2, column 1, both counted from 0.
        grid->addWidget(box, i / 3, i % 3);
        boxes.append(box);
    }
    return group;
}

void ShowRights(const QList<QCheckBox*>& boxes, const UserRightFlags& rights) {
    for (int i = 0; i < boxes.size(); ++i) boxes[i]->setChecked(RightFlag(rights, i));
}

UserRightFlags ReadRights(const QList<QCheckBox*>& boxes) {
    UserRightFlags rights;
    // Flags beyond the end of boxes would keep their defaults, so the list has to be the complete
    // one from BuildRightsGroup.
    for (int i = 0; i < boxes.size(); ++i) RightFlag(rights, i) = boxes[i]->isChecked();
    return rights;
}

UserEditWindow::UserEditWindow(app::EditMode editMode, const QString& userNumber, QWidget* parent)
    : QDialog(parent), editMode_(editMode), userNumber_(userNumber) {
    setWindowTitle(QStringLiteral("添加修改用户"));
    setFixedSize(580, 408);

    numberBox_ = new QLineEdit(this);
    numberBox_->setObjectName(QStringLiteral("编辑框_用户编号"));
    nameBox_ = new QLineEdit(this);
    nameBox_->setObjectName(QStringLiteral("编辑框_用户名称"));
    passwordBox_ = new QLineEdit(this);
    passwordBox_->setObjectName(QStringLiteral("编辑框_用户密码"));
    passwordBox_->setEchoMode(QLineEdit::Password);
    // The combo's own edit box is the position box: choosing an item copies it, any text may be typed.
    positionCombo_ = new QComboBox(this);
    positionCombo_->setObjectName(QStringLiteral("组合框_用户职位"));
    positionCombo_->setEditable(true);
    positionCombo_->setInsertPolicy(QComboBox::NoInsert);
    positionCombo_->addItems(
        {QStringLiteral("校长"), QStringLiteral("副校长"), QStringLiteral("财务"), QStringLiteral("会计")});
    positionBox_ = positionCombo_->lineEdit();
    positionBox_->setObjectName(QStringLiteral("编辑框_用户职位"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户编号"), numberBox_);
    form->addRow(QStringLiteral("用户名称"), nameBox_);
    form->addRow(QStringLiteral("用户密码"), passwordBox_);
    form->addRow(QStringLiteral("用户职位"), positionCombo_);

    QGroupBox* rightsGroup = BuildRightsGroup(this, rightBoxes_);

    auto* buttonGroup = new QGroupBox(this);
    newButton_ = MakeButton(QStringLiteral("按钮_新增"), QStringLiteral("新增"), buttonGroup);
    modifyButton_ = MakeButton(QStringLiteral("按钮_修改"), QStringLiteral("修改"), buttonGroup);
    saveButton_ = MakeButton(QStringLiteral("按钮_保存"), QStringLiteral("保存"), buttonGroup);
    auto* buttons = new QHBoxLayout(buttonGroup);
    buttons->setSpacing(0);  // the stretches keep the buttons apart
    buttons->addStretch(1);
    buttons->addWidget(editMode_ == app::EditMode::New ? newButton_ : modifyButton_);
    buttons->addStretch(1);
    buttons->addWidget(saveButton_);
    buttons->addStretch(editMode_ == app::EditMode::New ? 1 : 2);
    // On modify 保存 stands in the middle of its group: the space before it matches the space after.
    if (editMode_ != app::EditMode::New) buttons->addSpacing(modifyButton_->sizeHint().width());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(rightsGroup);
    layout->addStretch();
    layout->addWidget(buttonGroup);

    connect(newButton_, &QPushButton::clicked, this, &UserEditWindow::NewUser);
    connect(modifyButton_, &QPushButton::clicked, this, &UserEditWindow::ModifyUser);
    connect(saveButton_, &QPushButton::clicked, this, &UserEditWindow::SaveUserCommand);
    // Enter in a box saves, as 保存 does, while there is something to save.
    for (QLineEdit* box : {numberBox_, nameBox_, passwordBox_, positionBox_}) {
        connect(box, &QLineEdit::returnPressed, this, [this] {
            if (saveButton_->isEnabled()) SaveUserCommand();
        });
    }

    if (editMode_ == app::EditMode::New) {
        modifyButton_->hide();
        NewUser();
    } else {
        newButton_->hide();
        LoadUserIntoEditor();
        ModifyUser();
    }
}

void UserEditWindow::Open(QWidget* parent, app::EditMode editMode, const QString& userNumber,
                          const std::function<void()>& onSaved) {
    UserEditWindow window(editMode, userNumber, parent);
    if (onSaved) connect(&window, &UserEditWindow::UserSaved, &window, onSaved);
    window.exec();
}

void UserEditWindow::SetEditState(bool editing) {
    // The number is the key of an existing user and is not saved on modify.
    numberBox_->setEnabled(editing && editMode_ == app::EditMode::New);
    nameBox_->setEnabled(editing);
    passwordBox_->setEnabled(editing);
    positionCombo_->setEnabled(editing);
    for (QCheckBox* box : rightBoxes_) box->setEnabled(editing);
    newButton_->setEnabled(!editing);
    modifyButton_->setEnabled(!editing);
    saveButton_->setEnabled(editing);
}

void UserEditWindow::NewUser() {
    Connection* connection = app::state().MainConnection;
    // Without a connection, or when the numbers cannot be read, the proposal is empty and the user
    // types a number himself; SaveUser checks its form in either case.
    const QString proposed = connection ? NextUserNumber(*connection) : QString();
    SetEditState(true);
    nameBox_->clear();
    passwordBox_->clear();
    positionBox_->clear();
    // Default flags clear the ticks left over from the user saved before.
    ShowRights(rightBoxes_, UserRightFlags());
    numberBox_->setText(proposed);
}

void UserEditWindow::ModifyUser() { SetEditState(true); }

void UserEditWindow::LoadUserIntoEditor() {
    Connection* connection = app::state().MainConnection;
    // With no connection or no such row the defaults leave name, position and rights blank.
    const UserDetails user = connection ? LoadUser(*connection, userNumber_) : UserDetails();
    numberBox_->setText(userNumber_);
    nameBox_->setText(user.name);
    positionBox_->setText(user.position);
    // The stored password is a hash; an empty box keeps it.
    passwordBox_->clear();
    passwordBox_->setPlaceholderText(QStringLiteral("不修改密码请留空"));
    ShowRights(rightBoxes_, user.rights);
}

void UserEditWindow::SaveUserCommand() {
    Connection* connection = app::state().MainConnection;
    if (!connection) return;
    UserInput input;
    // Only the number is trimmed. Name, password and position go on as typed, so blanks in a
    // password count.
    input.number = numberBox_->text().trimmed();
    input.name = nameBox_->text();
    input.password = passwordBox_->text();
    input.position = positionBox_->text();
    input.rights = ReadRights(rightBoxes_);
    // SaveUser uses input.number only when adding; on modify userNumber_ picks the row.
    const UserResult result = SaveUser(*connection, editMode_, userNumber_, input);
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        // The window stays in its editing state with the input intact, so the user can correct it
        // and save again.
        return;
    }
    // On modify, a password left in the box would be hashed and written again by the next save.
    passwordBox_->clear();
    SetEditState(false);
    // Sent last, so listeners find the row written and the editor locked.
    emit UserSaved();
}
