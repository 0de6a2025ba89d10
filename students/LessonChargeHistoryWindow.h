#pragma once

// 学生消费明细: one student's lesson charges with their total; a wrong charge can be deleted, which
// recomputes his balance. Modal. Deletes only the row selected in this window's own grid.

#include <QString>

#include "LedgerListWindow.h"

class LessonChargeHistoryWindow : public LedgerListWindow {
    Q_OBJECT

  public:
    explicit LessonChargeHistoryWindow(const QString& studentNumber, QWidget* parent = nullptr);

  private:
    void RefreshLessonChargeHistory();
};
