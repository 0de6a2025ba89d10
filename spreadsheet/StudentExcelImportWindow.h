#pragma once

// Imports students from the first sheet of a workbook row by row: the user pairs sheet columns (named by
// the header row) with 学生信息表 columns; each good sheet row becomes one student, numbered by the
// system or keeping the sheet's 学生编号. Ends with a summary and reloads the opener's student list.

#include <QDialog>
#include <functional>

#include "WorkbookNoticeWindow.h"

class Connection;
class FieldPairPanel;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

class StudentExcelImportWindow : public QDialog {
    Q_OBJECT

  public:
    // refreshStudentList: reloads the student window's list after an import (may be empty).
    StudentExcelImportWindow(Connection& connection, std::function<void()> refreshStudentList,
                             QWidget* parent = nullptr);

  private:
    void ModeChosen();
    void ChooseFile();
    void ReadSourceFields();
    void ReadTargetFields();
    void RunImport();
    QPushButton* Button(const QString& name, const QString& text);

    Connection& connection_;
    std::function<void()> refreshStudentList_;
    int headerRow_ = 0;
    WorkbookOnce workbook_;

    QComboBox* renumber_;
    QGroupBox *fileGroup_, *fieldGroup_, *runGroup_;
    QLineEdit *path_, *headerRowBox_;
    FieldPairPanel* panel_;
    QProgressBar *pairsBar_, *columnsBar_;
    QPushButton* runButton_;
};
