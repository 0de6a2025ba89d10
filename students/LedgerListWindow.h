#pragma once

// Parts the five student ledger windows share: the student boxes at their top (分组框1), and the frame of
// the three list windows (top-ups, lesson charges, purchases) with their grid and delete step.

#include <QDialog>
#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <functional>

class Connection;
class ListGrid;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class Recordset;

// 分组框1: 编辑框_学生编号, 编辑框_姓名, 编辑框_身份证号, shown only.
class StudentHeaderGroup : public QGroupBox {
    Q_OBJECT

  public:
    // numberLabel: "编号" in the top-up window, "学生编号" in the others.
    StudentHeaderGroup(const QString& title, const QString& numberLabel, QWidget* parent);

    // LoadStudentHeader: the number as given, the name and identity number of that student (empty when
    // there is none).
    void LoadStudentHeader(Connection* connection, const QString& studentNumber);

    QString StudentNumber() const;
    QString StudentName() const;

  private:
    QLineEdit* number_;
    QLineEdit* name_;
    QLineEdit* identity_;
};

Connection* LedgerConnection();  // MainConnection

// Fills the grid from the query (totals of sumColumns) and hides the record number in column 1; a failed
// query leaves the grid empty. The grid gets no current row: nothing is selected after a reload.
void FillLedgerGrid(ListGrid& grid, const QStringList& sumColumns, const QList<int>& widths,
                    const std::function<bool(Recordset&)>& query);

// The record number of a grid row (column 1); "" for the header, the totals row and outside the grid.
QString LedgerRowNumber(const ListGrid& grid, int row);
// The record number of the current row when it is selected; "" otherwise.
QString SelectedLedgerNumber(const ListGrid& grid);

struct LedgerResult;

// A student's ledger list: 分组框1 (the student), 分组框2 (the commands), the list group holding the grid
// 高级表格1. The selected record number belongs to the window and is forgotten when the list reloads.
class LedgerListWindow : public QDialog {
    Q_OBJECT

  public:
    // The record number of the row selected in this window's grid, read when a command runs.
    QString SelectedNumber() const;

  protected:
    LedgerListWindow(const QString& objectName, const QString& title, const QString& commandsTitle,
                     const QString& listName, const QString& listTitle, QWidget* parent);

    QPushButton* AddCommand(const QString& name, const QString& text);
    QHBoxLayout* CommandRow() const { return commandRow_; }
    QGroupBox* Commands() const { return commands_; }
    QString StudentNumber() const { return header_->StudentNumber(); }
    void LoadStudentHeader(const QString& studentNumber) {
        header_->LoadStudentHeader(LedgerConnection(), studentNumber);
    }

    // Reloads the grid (totals of sumColumns); no row is selected afterwards.
    void FillList(const QStringList& sumColumns, const QList<int>& widths,
                  const std::function<bool(Recordset&)>& query);
    // False after showing notSelected when no data row is selected.
    bool HasSelection(const QString& notSelected);
    // Deletes the selected row of the window's student after asking, shows the failure, reloads on success.
    void DeleteSelected(
        const QString& notSelected, const QString& question,
        const std::function<LedgerResult(Connection&, const QString& number, const QString& student)>& remove,
        const std::function<void()>& reload);

  private:
    StudentHeaderGroup* header_ = nullptr;
    QGroupBox* commands_ = nullptr;
    QHBoxLayout* commandRow_ = nullptr;
    ListGrid* grid_ = nullptr;
};
