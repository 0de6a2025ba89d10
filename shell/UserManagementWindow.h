#pragma once

// 用户管理: the ordinary users with the rights of the selected one; add, modify, delete.

#include <QDialog>
#include <QList>

class QCheckBox;
class QListWidget;

class UserManagementWindow : public QDialog {
    Q_OBJECT

  public:
    explicit UserManagementWindow(QWidget* parent = nullptr);

    // Opens the window modally.
    static void Open(QWidget* parent);

    // Reloads the list, selects the last user and shows his rights.
    void FillUserList();
    // 用户编号 of the selected item; "" when none is selected.
    QString SelectedKey() const;

  private:
    void ShowSelectedRights();
    void AddUser();
    void ModifyUser();
    void DeleteSelectedUser();

    QListWidget* list_;
    QList<QCheckBox*> rightBoxes_;
};
