#pragma once

// 课时复核: the completed plans of a teacher in a semester, to be reviewed or reviewed already, with the
// hours each student was charged on the chosen plan.

#include <QWidget>

class ListGrid;
class QComboBox;
class QLineEdit;
class QTabBar;

class LessonHourReviewWindow : public QWidget {
    Q_OBJECT

  public:
    explicit LessonHourReviewWindow(QWidget* mainWindow = nullptr);
    static void Open(QWidget* mainWindow);  // 图形按钮7

    static constexpr int ToReviewTab = 0;
    static constexpr int ReviewedTab = 1;

  private:
    QWidget* BuildTeacherPane();
    QWidget* BuildPlanPane();
    void FillSemesters();
    void ConnectLists();
    void RefreshTeachers();
    void RefreshPlans();
    void SelectPlan();
    QString CurrentPlan() const;
    void Mark(bool reviewed);

    QString nameFilter_;
    bool loading_ = false;
    QLineEdit* keyword_ = nullptr;
    ListGrid* teachers_ = nullptr;
    QComboBox* semester_ = nullptr;
    QTabBar* tabs_ = nullptr;
    ListGrid* plans_ = nullptr;
    ListGrid* students_ = nullptr;
};
