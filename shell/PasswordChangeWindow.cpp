/*
 * Lets the logged-in user change the password in two stages. Enter in the first box runs
 * CheckOldPassword, which unlocks or locks the two new-password boxes through SetUnlocked. Enter
 * in those boxes, or the button, runs ChangePassword, which passes the current lock state and both
 * entries to ChangeCurrentUserPassword and shows its message. After a successful change the window
 * returns to its locked starting state, ready for another round.
 */
#include "PasswordChangeWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "Database.h"
#include "Messages.h"
#include "PasswordChange.h"

namespace {

QLineEdit* MaskedBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    return box;
}

// Locked: disabled and in the window's colour; unlocked: enabled and white.
void ShowLockState(QLineEdit* box, bool unlocked, const QColor& windowColour) {
    box->setEnabled(unlocked);
    QPalette palette = box->palette();
    const QColor base = unlocked ? QColor(Qt::white) : windowColour;
    // A disabled box is painted from the Disabled group, an enabled one from Active or Inactive.
    // Setting all three keeps the colour right whichever state the box is in and whether or not
    // the window has the focus.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, base);
    }
    box->setPalette(palette);
}

}  // namespace

PasswordChangeWindow::PasswordChangeWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PasswordChangeWindow"));
    setWindowTitle(QStringLiteral("密码修改"));
    setModal(true);
    setFixedSize(380, 240);

    auto* hint = new QLabel(QStringLiteral("输入原密码后按回车键，即可解开新密码输入锁定"), this);
    hint->setWordWrap(true);
    oldPassword_ = MaskedBox(QStringLiteral("编辑框_输入原密码"), this);
    newPassword_ = MaskedBox(QStringLiteral("编辑框_输入新密码"), this);
    confirmation_ = MaskedBox(QStringLiteral("编辑框_确认新密码"), this);
    changeButton_ = new QPushButton(QStringLiteral("确定修改"), this);
    changeButton_->setObjectName(QStringLiteral("按钮_确定修改"));
    // Enter in the old-password box unlocks; it must not press this button as well.
    changeButton_->setAutoDefault(false);
    changeButton_->setDefault(false);
    changeButton_->setMinimumWidth(110);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(14);
    grid->addWidget(new QLabel(QStringLiteral("输入原密码"), this), 0, 0);
    grid->addWidget(oldPassword_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("输入新密码"), this), 1, 0);
    grid->addWidget(newPassword_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("确认新密码"), this), 2, 0);
    grid->addWidget(confirmation_, 2, 1);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(changeButton_);
    buttonRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 20, 28, 20);
    layout->setSpacing(16);
    layout->addWidget(hint);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttonRow);

    connect(oldPassword_, &QLineEdit::returnPressed, this, &PasswordChangeWindow::CheckOldPassword);
    // In the new-password boxes Enter does what 确定修改 does.
    connect(newPassword_, &QLineEdit::returnPressed, this, &PasswordChangeWindow::ChangePassword);
    connect(confirmation_, &QLineEdit::returnPressed, this, &PasswordChangeWindow::ChangePassword);
    connect(changeButton_, &QPushButton::clicked, this, &PasswordChangeWindow::ChangePassword);
    // Comes after both boxes are made, because SetUnlocked dereferences them.
    SetUnlocked(false);
}

// The lock has no field of its own: the enabled state of the two boxes is the lock. Code that
// enables or disables them for another reason would therefore change what ChangePassword reports
// as unlocked.
bool PasswordChangeWindow::IsUnlocked() const {
    return newPassword_->isEnabled() && confirmation_->isEnabled();
}

void PasswordChangeWindow::SetUnlocked(bool unlocked) {
    const QColor windowColour = palette().color(QPalette::Window);
    ShowLockState(newPassword_, unlocked, windowColour);
    ShowLockState(confirmation_, unlocked, windowColour);
}

void PasswordChangeWindow::CheckOldPassword() {
    if (OldPasswordMatches(oldPassword_->text())) {
        SetUnlocked(true);
        // Works only after the unlocking above, since Qt ignores setFocus on a disabled widget.
        newPassword_->setFocus();
        return;
    }
    messages::ShowMessage(QStringLiteral("你输入的原密码不正确！"), this);
    // A wrong entry also locks boxes that an earlier right one had opened; text already typed in
    // them stays.
    SetUnlocked(false);
}

void PasswordChangeWindow::ChangePassword() {
    Connection* connection = app::state().MainConnection;
    if (!connection) {
        messages::ShowMessage(QStringLiteral("密码修改失败！"), this);
        return;
    }
    // The button stays enabled while the boxes are locked, so a click can arrive here too early.
    // ChangeCurrentUserPassword then answers with the request to unlock first.
    const PasswordChangeResult result =
        ChangeCurrentUserPassword(*connection, IsUnlocked(), newPassword_->text(), confirmation_->text());
    messages::ShowMessage(result.message, this);
    // After a refusal the entries and the lock state stay as they are, so the user can correct
    // them.
    if (!result.ok) return;
    // Nothing of the old or the new password stays on screen.
    for (QLineEdit* box : {oldPassword_, newPassword_, confirmation_}) box->clear();
    // The next change has to be unlocked with the password just set, because the cipher in
    // app::state() is now its hash.
    SetUnlocked(false);
    oldPassword_->setFocus();
}
