#pragma once

// 学生信息编辑: one student created (editMode app::EditMode::New) or modified (app::EditMode::Modify, the
// student the opener's window has current). Modal; stays open after a save.

#include <QString>

#include "PersonEditWindow.h"
#include "StudentRecords.h"

class ChoiceTextBox;
class QDateEdit;

class StudentEditWindow : public PersonEditWindow {
    Q_OBJECT

  public:
    StudentEditWindow(app::EditMode editMode, const QString& studentNumber, QWidget* parent = nullptr);

  private:
    void BuildBasicArea();
    void BuildContactArea();

    void LoadIntoEditor() override;
    void ClearFields() override;
    void Save() override;
    StudentFields ReadBoxes() const;

    StudentFields loaded_;  // as loaded when the dialog opened (modify)

    QLineEdit* educationBox_ = nullptr;
    QLineEdit* sourceSchoolBox_ = nullptr;
    QDateEdit* enrolmentBox_ = nullptr;
    QLineEdit* parentNameBox_ = nullptr;
    QLineEdit* parentContactBox_ = nullptr;
    ChoiceTextBox* discountKindBox_ = nullptr;
    QLineEdit* discountValueBox_ = nullptr;
};
