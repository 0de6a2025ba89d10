#pragma once

// 系统初始化操作控制: empties the ticked tables so a school can start afresh.

#include <QDialog>

class ListGrid;

class SystemInitialisationWindow : public QDialog {
    Q_OBJECT

  public:
    explicit SystemInitialisationWindow(QWidget* parent = nullptr);

    // Opens the window modally.
    static void Open(QWidget* parent);

  private:
    void LoadTables();
    void RunInitialisation();

    ListGrid* grid_;
};
