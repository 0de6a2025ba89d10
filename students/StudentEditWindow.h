#pragma once

// 学生信息编辑: one student created (editMode app::EditModeNew) or modified (app::EditModeModify, the
// student the opener's window has current). Modal; stays open after a save.

#include <QDialog>
#include <QString>

#include "PersonPieces.h"
#include "StudentRecords.h"

class ChoiceTextBox;
class Connection;
class DateTextBox;
class EthnicGroupComboBox;
class InstitutionPicker;
class PhotoBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class StudentEditWindow : public QDialog {
    Q_OBJECT

  public:
    StudentEditWindow(int editMode, const QString& studentNumber, QWidget* parent = nullptr);

  private:
    void BuildBasicArea();
    void BuildContactArea();
    void BuildButtons();

    void LoadStudentIntoEditor();
    void ShowStudentEditState();
    void ShowStudentViewState();
    void ClearStudentEditor();
    void AddNew();
    void Modify();
    void Save();
    StudentFields ReadBoxes() const;

    Connection* connection_;
    int editMode_;
    QString loadedNumber_;
    StudentFields loaded_;  // as loaded when the dialog opened (modify)

    QGroupBox* basicArea_ = nullptr;
    QGroupBox* contactArea_ = nullptr;
    QLineEdit* numberBox_ = nullptr;
    QLineEdit* customNumberBox_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* idNumberBox_ = nullptr;
    DateTextBox* birthBox_ = nullptr;
    QComboBox* sexBox_ = nullptr;
    EthnicGroupComboBox* ethnicBox_ = nullptr;
    QComboBox* categoryBox_ = nullptr;
    QLineEdit* educationBox_ = nullptr;
    QLineEdit* sourceSchoolBox_ = nullptr;
    QDateEdit* enrolmentBox_ = nullptr;
    PhotoBox* photoBox_ = nullptr;
    QPushButton* photoButton_ = nullptr;

    QLineEdit* mobileBox_ = nullptr;
    QLineEdit* secondPhoneBox_ = nullptr;
    QLineEdit* homePhoneBox_ = nullptr;
    QLineEdit* qqBox_ = nullptr;
    QLineEdit* weChatBox_ = nullptr;
    QLineEdit* emailBox_ = nullptr;
    QLineEdit* parentNameBox_ = nullptr;
    QLineEdit* parentContactBox_ = nullptr;
    QLineEdit* addressBox_ = nullptr;
    QLineEdit* institutionBox_ = nullptr;
    QPushButton* institutionButton_ = nullptr;
    QTreeWidget* institutionTree_ = nullptr;
    InstitutionPicker* institutionPicker_ = nullptr;
    QLineEdit* remarksBox_ = nullptr;
    ChoiceTextBox* discountKindBox_ = nullptr;
    QLineEdit* discountValueBox_ = nullptr;

    EditorButtons buttons_;
};
