#pragma once

// 缴费充值: a new top-up for a student (editMode app::EditMode::New), or a change of one of his top-ups
// (app::EditMode::Modify with its 充值流水号). Modal; closes itself after a successful save.

#include <QDialog>
#include <QString>

#include "EditMode.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class StudentHeaderGroup;

class TopUpWindow : public QDialog {
    Q_OBJECT

  public:
    TopUpWindow(app::EditMode editMode, const QString& studentNumber, const QString& topUpNumber = {},
                QWidget* parent = nullptr);

  private:
    void LoadTopUpReasonChoices();
    void LoadTopUpRecord();
    void SaveTopUp();

    app::EditMode editMode_;
    QString topUpNumber_;
    StudentHeaderGroup* header_ = nullptr;
    QLineEdit* moment_ = nullptr;
    QDateTimeEdit* momentPicker_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLineEdit* reason_ = nullptr;
    QComboBox* reasonChoices_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};
