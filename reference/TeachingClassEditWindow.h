#pragma once

// 教学班编辑: a new class, or the class the opener shows, with its number, name and remarks.

#include <QDialog>
#include <QString>

#include "EditMode.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

class TeachingClassEditWindow : public QDialog {
    Q_OBJECT

  public:
    // editMode app::EditMode::New starts a new class; app::EditMode::Modify edits classNumber.
    TeachingClassEditWindow(app::EditMode editMode, const QString& classNumber, QWidget* parent = nullptr);

    // Records the edit mode and opens the editor modally.
    static void Open(QWidget* parent, app::EditMode editMode, const QString& classNumber);

  private:
    void StartNewClass();  // 新增
    void SetEditState(bool editing);
    void Save();

    app::EditMode editMode_;
    QGroupBox* editArea_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* remarks_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* modifyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};
