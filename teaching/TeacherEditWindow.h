#pragma once

// 教师信息编辑: one teacher created (editMode app::EditModeNew) or modified (app::EditModeModify, the
// teacher the opener's window has current). Modal; stays open after a save.

#include <QDialog>
#include <QString>

#include "PersonPieces.h"
#include "TeacherRecords.h"

class ChoiceTextBox;
class Connection;
class DateTextBox;
class EthnicGroupComboBox;
class InstitutionPicker;
class PhotoBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TeacherEditWindow : public QDialog {
    Q_OBJECT

  public:
    TeacherEditWindow(int editMode, const QString& teacherNumber, QWidget* parent = nullptr);

  private:
    void BuildBasicArea();
    void BuildEducationArea();
    void BuildContactArea();
    void BuildButtons();

    void LoadTeacherForEditing();
    void ShowEditState();
    void ShowViewState();
    void ClearEditor();
    void AddNew();
    void Modify();
    void Save();
    TeacherFields ReadBoxes() const;

    Connection* connection_;
    int editMode_;
    QString loadedNumber_;
    TeacherFields loaded_;  // as loaded when the dialog opened (modify)

    QGroupBox* basicArea_ = nullptr;
    QGroupBox* educationArea_ = nullptr;
    QGroupBox* contactArea_ = nullptr;
    QLineEdit* numberBox_ = nullptr;
    QLineEdit* customNumberBox_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* idNumberBox_ = nullptr;
    QComboBox* sexBox_ = nullptr;
    DateTextBox* birthBox_ = nullptr;
    EthnicGroupComboBox* ethnicBox_ = nullptr;
    QComboBox* categoryBox_ = nullptr;
    QLineEdit* sourceUnitBox_ = nullptr;
    PhotoBox* photoBox_ = nullptr;
    QPushButton* photoButton_ = nullptr;
    QLineEdit* institutionBox_ = nullptr;
    QPushButton* institutionButton_ = nullptr;
    QTreeWidget* institutionTree_ = nullptr;
    InstitutionPicker* institutionPicker_ = nullptr;
    QLineEdit* salaryBox_ = nullptr;
    QLineEdit* lessonFeeBox_ = nullptr;
    QLineEdit* remarksBox_ = nullptr;

    ChoiceTextBox* educationBox_ = nullptr;
    ChoiceTextBox* degreeBox_ = nullptr;
    QLineEdit* majorBox_ = nullptr;
    QLineEdit* graduateSchoolBox_ = nullptr;

    QLineEdit* mobileBox_ = nullptr;
    QLineEdit* secondPhoneBox_ = nullptr;
    QLineEdit* homePhoneBox_ = nullptr;
    QLineEdit* qqBox_ = nullptr;
    QLineEdit* weChatBox_ = nullptr;
    QLineEdit* emailBox_ = nullptr;
    QLineEdit* addressBox_ = nullptr;

    EditorButtons buttons_;
};
