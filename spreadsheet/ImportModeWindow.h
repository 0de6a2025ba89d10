#pragma once

// Asks how to import students: row by row ("逐行读EXCEL导入") or as a data set ("把EXCEL作为数据集导入").

#include <QDialog>

class QComboBox;
class QPushButton;

class ImportModeWindow : public QDialog {
    Q_OBJECT

  public:
    // importAsDataSet: the way chosen last time; closing the window without 确定 keeps it.
    explicit ImportModeWindow(bool importAsDataSet, QWidget* parent = nullptr);
    bool ImportAsDataSet() const { return importAsDataSet_; }

  private:
    QComboBox* combo_;
    QPushButton* ok_;
    bool importAsDataSet_;
};
