#pragma once

// 密码修改: the old password, typed and confirmed with Enter, unlocks the two new-password boxes.

#include <QDialog>

class QLineEdit;
class QPushButton;

class PasswordChangeWindow : public QDialog {
    Q_OBJECT
  public:
    explicit PasswordChangeWindow(QWidget* parent = nullptr);

    bool IsUnlocked() const;

  private:
    void CheckOldPassword();
    void ChangePassword();
    void SetUnlocked(bool unlocked);

    QLineEdit* oldPassword_ = nullptr;
    QLineEdit* newPassword_ = nullptr;
    QLineEdit* confirmation_ = nullptr;
    QPushButton* changeButton_ = nullptr;
};
