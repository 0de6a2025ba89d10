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

    // 教学记录号 of the row the user chose; "" on the totals row, a framed row or with none.
    QString SelectedLessonRecordNumber() const;

  private:
    QPushButton* deleteButton_ = nullptr;
};
