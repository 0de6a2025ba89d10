#pragma once

// Adds new rows to 学生信息表 or 教师信息表 from a rectangle of a named worksheet: the user pairs the
// range's columns (named by its first row) with table columns, the first target column being the key,
// which the window can number itself. Ends with a summary; the opener reloads its own list afterwards.

#include <QDialog>
#include <functional>

#include "ImportRows.h"
#include "Workbook.h"
#include "WorkbookNoticeWindow.h"

class Connection;
class FieldPairPanel;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

class ExcelDatasetImportWindow : public QDialog {
    Q_OBJECT

  public:
    // target: the table the opener imports into (its key rule and numbering). imported: called after an
    // import that wrote rows (the opener reloads its list; may be empty).
    ExcelDatasetImportWindow(Connection& connection, ImportTargetTable target, QWidget* parent = nullptr,
                             std::function<void()> imported = {});

  private:
    // The window's areas from top to bottom; each returns its controls in Tab order.
    QList<QWidget*> BuildFileArea(QVBoxLayout* layout);
    QList<QWidget*> BuildFieldPairs(QVBoxLayout* layout);
    QList<QWidget*> BuildNumbering(QVBoxLayout* layout);
    QList<QWidget*> BuildRunArea(QVBoxLayout* layout);
    QList<QWidget*> BuildRules(QVBoxLayout* layout);
    void ChooseFile();
    SheetRange Range() const;
    // The range's sheet, read from the path in the box (once per file and sheet); nullptr after a message.
    const WorkbookSheet* ReadSheet();
    void ReadSheetColumns();
    void ReadTargetFields();
    void RunImport();

    Connection& connection_;
    ImportTargetTable target_;
    std::function<void()> imported_;
    WorkbookOnce workbook_;
    QLineEdit *path_, *startColumn_, *endColumn_, *startRow_, *endRow_, *sheetName_;
    QComboBox *tableName_, *numbering_;
    FieldPairPanel* panel_;
    QProgressBar* pairsBar_;
    QPushButton* runButton_;
    QPushButton* choose_;
};
