#pragma once

// 缴费充值: a new top-up for a student (editMode app::EditModeNew), or a change of one of his top-ups
// (app::EditModeModify with its 充值流水号). Modal; closes itself after a successful save.

#include <QDialog>
#include <QString>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class StudentHeaderGroup;

class TopUpWindow : public QDialog {
    Q_OBJECT

  public:
    TopUpWindow(int editMode, const QString& studentNumber, const QString& topUpNumber = {},
                QWidget* parent = nullptr);

  private:
    void LoadTopUpReasonChoices();
    void LoadTopUpRecord();
    void SaveTopUp();

    int editMode_;
    QString topUpNumber_;
    StudentHeaderGroup* header_ = nullptr;
    QLineEdit* moment_ = nullptr;
    QDateTimeEdit* momentPicker_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLineEdit* reason_ = nullptr;
    QComboBox* reasonChoices_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};
