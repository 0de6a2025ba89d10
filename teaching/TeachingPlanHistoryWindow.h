#pragma once

// 教学计划历史记录: every plan a teacher was ever given, newest first, with the totals of planned and
// remaining hours. Modal and read-only; filled once when it opens.

#include "TeacherRecordListWindow.h"

class TeachingPlanHistoryWindow : public TeacherRecordListWindow {
    Q_OBJECT

  public:
    // teacherNumber: the teacher current in the opener's list ("" shows nothing).
    explicit TeachingPlanHistoryWindow(const QString& teacherNumber, QWidget* parent = nullptr);

    void LoadTeacherPlanHistory();
};
