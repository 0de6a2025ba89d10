#pragma once

// 添加修改用户: one ordinary user with the twelve rights, added or modified.

#include <QDialog>
#include <QList>
#include <functional>

#include "AppState.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The group "权限设置" with the twelve right check boxes (选择框_<right column>), in column order.
QGroupBox* BuildRightsGroup(QWidget* parent, QList<QCheckBox*>& boxes);
void ShowRights(const QList<QCheckBox*>& boxes, const UserRightFlags& rights);
UserRightFlags ReadRights(const QList<QCheckBox*>& boxes);

class UserEditWindow : public QDialog {
    Q_OBJECT

  public:
    // editMode app::EditMode::New proposes a new user; app::EditMode::Modify edits the user userNumber.
    UserEditWindow(app::EditMode editMode, const QString& userNumber, QWidget* parent = nullptr);

    // Opens the editor modally; onSaved runs after every successful save.
    static void Open(QWidget* parent, app::EditMode editMode, const QString& userNumber,
                     const std::function<void()>& onSaved = {});

  signals:
    void UserSaved();

  private:
    void NewUser();
    void ModifyUser();
    void SaveUserCommand();
    void LoadUserIntoEditor();
    void SetEditState(bool editing);

    app::EditMode editMode_;
    QString userNumber_;
    QLineEdit* numberBox_;
    QLineEdit* nameBox_;
    QLineEdit* passwordBox_;
    QComboBox* positionCombo_;
    QLineEdit* positionBox_;
    QList<QCheckBox*> rightBoxes_;
    QPushButton* newButton_;
    QPushButton* modifyButton_;
    QPushButton* saveButton_;
};
