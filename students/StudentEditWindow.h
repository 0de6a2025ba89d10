#pragma once

// 学生信息编辑: one student created (editMode app::EditModeNew) or modified (app::EditModeModify, the
// student the opener's window has current). Modal; stays open after a save.

#include <QDialog>
#include <QString>

class StudentEditWindow : public QDialog {
    Q_OBJECT

  public:
    StudentEditWindow(int editMode, const QString& studentNumber, QWidget* parent = nullptr);
};
