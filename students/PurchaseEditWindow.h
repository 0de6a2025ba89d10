#pragma once

// 学生非课消费信息编辑: a new purchase of a student (editMode app::EditMode::New) or a change of one of his
// purchases (app::EditMode::Modify with its 消费记录号). The total price and the amount charged follow
// the quantity, unit price and discount as they are typed. Modal; stays open after a save. A new
// purchase's number is drawn when it is saved.

#include <QDialog>
#include <QString>

#include "EditMode.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class StudentHeaderGroup;

class PurchaseEditWindow : public QDialog {
    Q_OBJECT

  public:
    PurchaseEditWindow(app::EditMode editMode, const QString& studentNumber,
                       const QString& purchaseNumber = {}, QWidget* parent = nullptr);

  private:
    void BuildFields();
    QWidget* BuildCommands();
    void StartNewPurchase();  // 按钮_新增
    void ResetPurchaseFields();
    void SetEditing(bool editing);  // UnlockPurchaseEditing / LockPurchaseEditing
    void LoadPurchaseRecord();
    void SavePurchase();
    void ComputeTotal();
    void ComputeAmount();

    app::EditMode editMode_;
    QString purchaseNumber_;  // the record this window saves; set by the first save of a new purchase
    bool loading_ = false;
    StudentHeaderGroup* header_ = nullptr;
    QGroupBox* fields_ = nullptr;
    QComboBox* semester_ = nullptr;
    QLineEdit* number_ = nullptr;
    QDateEdit* date_ = nullptr;
    QLineEdit* goods_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QLineEdit* unitPrice_ = nullptr;
    QLineEdit* total_ = nullptr;
    QLineEdit* discount_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLineEdit* handler_ = nullptr;
    QLineEdit* reason_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* modifyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};
