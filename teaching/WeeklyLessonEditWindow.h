#pragma once

// 编辑周课安排: one weekly lesson of a plan created or modified. The opener hands over the plan and, to
// modify, the lesson; the dialog saves exactly that lesson.

#include <QDialog>
#include <QString>

#include "AppState.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

struct WeeklyLessonEditRequest {
    app::EditMode editMode = app::EditMode::New;
    QString planNumber;
    QString lessonNumber;  // the lesson to modify
};

class WeeklyLessonEditWindow : public QDialog {
    Q_OBJECT

  public:
    explicit WeeklyLessonEditWindow(const WeeklyLessonEditRequest& request, QWidget* parent = nullptr);

    // Records the request as EditMode, SelectedPlanNumber and SelectedWeeklyLessonNumber, then opens the
    // dialog modally.
    static void Open(QWidget* parent, const WeeklyLessonEditRequest& request);

  private:
    void LoadPlanInfo();
    void LoadLessonForEditing();
    void StartNewLesson();  // 新增
    void SetEditState(bool editing);
    void Save();

    WeeklyLessonEditRequest request_;
    QLineEdit* planNumber_ = nullptr;
    QLineEdit* courseName_ = nullptr;
    QLineEdit* className_ = nullptr;
    QLineEdit* teacherName_ = nullptr;
    QGroupBox* editArea_ = nullptr;
    QLineEdit* lessonNumber_ = nullptr;
    QComboBox* weekday_ = nullptr;
    QComboBox* timeSlot_ = nullptr;
    QComboBox* classroom_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* modifyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};
