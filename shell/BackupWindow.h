#pragma once

// 备份数据: a full backup of the database into a chosen folder.

#include <QDialog>

class QLineEdit;

class BackupWindow : public QDialog {
    Q_OBJECT

  public:
    explicit BackupWindow(QWidget* parent = nullptr);

    // Opens the window modally.
    static void Open(QWidget* parent);

  private:
    void ChooseFolder();
    void RunBackup();

    QLineEdit* folderBox_;
};
