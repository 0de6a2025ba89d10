#pragma once

// The body of the two modal lists of one teacher (his plan history, his teaching records): the header
// boxes 教师编号, 姓名, 身份证号 above a group holding the list grid 高级表格1.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class ListGrid;
class QGroupBox;
class QLineEdit;
class QVBoxLayout;
class Recordset;

class TeacherRecordListWindow : public QDialog {
    Q_OBJECT

  public:
    const QString& TeacherNumber() const { return teacherNumber_; }
    ListGrid* Grid() const { return grid_; }

  protected:
    TeacherRecordListWindow(const QString& teacherNumber, const QString& listTitle, QWidget* parent);

    // Fills the grid through query, without check column, with the totals of the named columns, and gives
    // the columns at least the widths (index column first). A failed query leaves the grid empty.
    void FillList(const std::function<bool(Recordset&)>& query, const QStringList& totals,
                  const QList<int>& widths);

    QVBoxLayout* Layout() const { return layout_; }

  private:
    QString teacherNumber_;
    QVBoxLayout* layout_ = nullptr;
    QLineEdit* numberBox_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* idNumberBox_ = nullptr;
    QGroupBox* listArea_ = nullptr;
    ListGrid* grid_ = nullptr;
};
