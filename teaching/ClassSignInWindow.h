#pragma once

// 课堂签到管理: the weekly lessons of the open plans of one semester by weekday, the students of the
// chosen lesson's class with their hours, and the two sign-in windows for the chosen lesson.

#include <QWidget>

class ListGrid;
class QComboBox;
class QLineEdit;
class QTabBar;

class ClassSignInWindow : public QWidget {
    Q_OBJECT

  public:
    explicit ClassSignInWindow(QWidget* mainWindow = nullptr);
    static void Open(QWidget* mainWindow);  // 图形按钮6

  private:
    QWidget* BuildSearchArea();
    QWidget* BuildSignInButtons();
    QWidget* BuildLessonArea();
    void FillSemesters();
    void ConnectLists();
    void QueryWeeklyLessons();
    void SelectWeeklyLesson();
    QString CurrentLesson() const;
    void OpenStudentSignIn();
    void OpenTeacherSignIn();

    bool keywordOn_ = false;
    bool loading_ = false;
    QComboBox* semester_ = nullptr;
    QComboBox* semesterCode_ = nullptr;
    QComboBox* field_ = nullptr;
    QLineEdit* keyword_ = nullptr;
    QTabBar* weekdays_ = nullptr;
    ListGrid* lessons_ = nullptr;
    ListGrid* students_ = nullptr;
};
