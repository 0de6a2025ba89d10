#pragma once

// 数据恢复: replaces the database by a chosen backup and reconnects the program.

#include <QDialog>

#include "BackupRestore.h"

class QLabel;
class QLineEdit;

class RestoreWindow : public QDialog {
    Q_OBJECT

  public:
    // reconnect: how the program connects again afterwards (empty: the start-up's ConnectDatabase).
    explicit RestoreWindow(QWidget* parent = nullptr, ConnectStep reconnect = {});

    // Opens the window modally.
    static void Open(QWidget* parent);

  private:
    void ChooseFile();
    void RunRestore();

    ConnectStep reconnect_;
    QLineEdit* fileBox_;
    QLabel* busyLabel_;
};
