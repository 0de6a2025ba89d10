#pragma once

// 教师课堂教学记录: the lessons registered for one teacher with their total, and the delete of one record
// (which brings its plan's remaining hours and state in line). Modal.

#include "TeacherRecordListWindow.h"

class QPushButton;

class TeacherLessonRecordsWindow : public TeacherRecordListWindow {
    Q_OBJECT

  public:
    // teacherNumber: the teacher current in the opener's list.
    explicit TeacherLessonRecordsWindow(const QString& teacherNumber, QWidget* parent = nullptr);

    void LoadTeacherLessonRecords();
    void DeleteLessonRecord();

  private:
    void RecordSelected(int row);

    QString selectedRecord_;  // 教学记录号 of the current data row; "" on the totals row or with none
    QPushButton* deleteButton_ = nullptr;
};
