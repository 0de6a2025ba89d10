#pragma once

// 学生非课消费管理: one student's non-lesson purchases, of one semester or all, with totals; purchases are
// added and modified in PurchaseEditWindow and deleted here. Modal.

#include <QString>

#include "EditMode.h"
#include "LedgerListWindow.h"

class QComboBox;

class PurchaseListWindow : public LedgerListWindow {
    Q_OBJECT

  public:
    explicit PurchaseListWindow(const QString& studentNumber, QWidget* parent = nullptr);

  private:
    void RefreshPurchaseList();
    void OpenEditor(app::EditMode editMode);

    QComboBox* semester_ = nullptr;
};
