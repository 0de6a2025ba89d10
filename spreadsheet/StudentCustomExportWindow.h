#pragma once

// Exports chosen columns of the live students, in the chosen order, optionally narrowed by one column
// containing a keyword, into a new workbook.

#include <QDialog>

class Connection;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

class StudentCustomExportWindow : public QDialog {
    Q_OBJECT

  public:
    explicit StudentCustomExportWindow(Connection& connection, QWidget* parent = nullptr);

  private:
    // The window's areas from top to bottom; each returns its controls in Tab order.
    QList<QWidget*> BuildFieldLists(QVBoxLayout* layout);
    QList<QWidget*> BuildCondition(QVBoxLayout* layout);
    QList<QWidget*> BuildExportArea(QVBoxLayout* layout);
    void FillStudentFieldList();
    void UpdateCaptions();
    void Export();

    Connection& connection_;
    QStringList offered_;
    QListWidget *tableFields_, *chosenFields_;
    QGroupBox *tableGroup_, *chosenGroup_;
    QCheckBox* narrow_;
    QComboBox* searchField_;
    QLineEdit* keyword_;
};
