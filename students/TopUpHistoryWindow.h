#pragma once

// 学生充值明细: one student's top-ups with their total; a top-up can be changed (in TopUpWindow) or
// deleted. Modal.

#include <QString>

#include "LedgerListWindow.h"

class TopUpHistoryWindow : public LedgerListWindow {
    Q_OBJECT

  public:
    explicit TopUpHistoryWindow(const QString& studentNumber, QWidget* parent = nullptr);

  private:
    void RefreshTopUpHistory();
    void ModifyTopUp();
};
