#pragma once

// 教师信息编辑: one teacher created (editMode app::EditMode::New) or modified (app::EditMode::Modify, the
// teacher the opener's window has current). Modal; stays open after a save.

#include <QString>

#include "PersonEditWindow.h"
#include "TeacherRecords.h"

class ChoiceTextBox;

class TeacherEditWindow : public PersonEditWindow {
    Q_OBJECT

  public:
    TeacherEditWindow(app::EditMode editMode, const QString& teacherNumber, QWidget* parent = nullptr);

  private:
    void BuildBasicArea();
    void BuildEducationArea();
    void BuildContactArea();

    void LoadIntoEditor() override;
    void ClearFields() override;
    void Save() override;
    TeacherFields ReadBoxes() const;

    TeacherFields loaded_;  // as loaded when the dialog opened (modify)

    QGroupBox* educationArea_ = nullptr;
    QLineEdit* sourceUnitBox_ = nullptr;
    QLineEdit* salaryBox_ = nullptr;
    QLineEdit* lessonFeeBox_ = nullptr;

    ChoiceTextBox* educationBox_ = nullptr;
    ChoiceTextBox* degreeBox_ = nullptr;
    QLineEdit* majorBox_ = nullptr;
    QLineEdit* graduateSchoolBox_ = nullptr;
};
