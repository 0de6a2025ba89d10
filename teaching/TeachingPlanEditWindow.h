#pragma once

// 编辑授课计划: one teaching plan created or modified. The opener hands over what it shows: the plan to
// modify, and the class or teacher (its origin) that stays fixed in the editor.

#include <QDialog>
#include <QString>

#include "AppState.h"
#include "PickList.h"
#include "TeachingPlans.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

struct PlanEditorRequest {
    app::EditMode editMode = app::EditMode::New;
    // Class or Teacher fixes the class or teacher below in the editor; None fixes nothing.
    app::PlanEditorOrigin origin = app::PlanEditorOrigin::None;
    QString planNumber;     // the plan to modify
    QString classNumber;    // origin Class
    QString teacherNumber;  // origin Teacher
    QString semesterCode;   // a new plan starts on the semester the opener shows; empty: the newest
};

class TeachingPlanEditWindow : public QDialog {
    Q_OBJECT

  public:
    explicit TeachingPlanEditWindow(const PlanEditorRequest& request, QWidget* parent = nullptr);

    // Records the request as EditMode and PlanEditorOrigin, then opens the editor modally.
    static void Open(QWidget* parent, const PlanEditorRequest& request);

    // The fields as SavePlan takes them.
    PlanInput CurrentInput() const;

  private:
    void FillPickLists();
    void ShowCode(QComboBox* combo, const PickSource& source, const QString& code);
    void LoadPlanForEditing();
    void StartNewPlan();  // 添加
    void SetEditState(bool editing);
    void Save();

    PlanEditorRequest request_;
    QGroupBox* editArea_ = nullptr;
    QLineEdit* planNumber_ = nullptr;
    QComboBox* semester_ = nullptr;
    QComboBox* teachingClass_ = nullptr;
    QComboBox* teacher_ = nullptr;
    QComboBox* course_ = nullptr;
    QComboBox* teachingType_ = nullptr;
    QDateEdit* startDate_ = nullptr;
    QDateEdit* endDate_ = nullptr;
    QLineEdit* remarks_ = nullptr;
    QLineEdit* totalHours_ = nullptr;
    QLineEdit* pay_ = nullptr;
    QLineEdit* fee_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* modifyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};
