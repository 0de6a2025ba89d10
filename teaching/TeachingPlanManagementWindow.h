#pragma once

// 授课计划管理: the plan owners (teachers or classes) on the left; for the chosen owner and semester the
// plans by state with the weekly lessons of the chosen plan, or the owner's week timetable, on the right.
// Every command acts on the rows this window shows.

#include <QString>
#include <QWidget>

#include "WeekTimetable.h"

class ListGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

class TeachingPlanManagementWindow : public QWidget {
    Q_OBJECT

  public:
    explicit TeachingPlanManagementWindow(QWidget* mainWindow = nullptr);

    // The opener of 图形按钮3: one window per main window, centred in it.
    static void Open(QWidget* mainWindow);

    static constexpr int PlanDetailsTab = 0;
    static constexpr int TimetableTab = 1;

    // The timetable as it was last drawn (tests and the print command look at it).
    const WeekTimetable& ShownTimetable() const { return timetable_; }

  private:
    void BuildLeftPane();
    void BuildRightPane();
    QWidget* BuildQueryArea(QWidget* pane);
    QWidget* BuildPlanCommands(QWidget* pane);
    QWidget* BuildDetailArea(QWidget* pane);
    void BuildWeeklyGroup(QWidget* detail);

    PlanOwnerKind OwnerKind() const;
    QString SemesterCode() const;
    QString CurrentPlanNumber() const;
    QString CurrentWeeklyLessonNumber() const;
    // The same of the rows the user chose (ListGrid::ChosenRow), which the commands act on.
    QString ChosenOwnerKey() const;
    QString ChosenPlanNumber() const;
    QString ChosenWeeklyLessonNumber() const;

    void LoadPlanSemesterChoices();
    void LoadPlanOwnerList();
    void SelectPlanOwner();
    void RefreshPlanDetailArea();
    void RefreshPlanList();
    void SelectPlanRow();
    void RefreshWeeklyLessonList();
    void ShowWeekTimetable();  // PrepareWeekTimetable and FillWeekTimetable

    void SearchOwners();
    void ShowAllOwners();
    void SearchPlans();
    void ShowAllPlans();

    bool PlanCommandAllowed(QString& plan);  // on the details tab with a plan chosen
    bool WeeklyCommandAllowed();             // on the details tab
    void NewPlan();
    void ModifyPlan();
    void DeletePlan();
    void MarkCompleted();
    void ClearRemainingHours();
    void PrintLessonHourSlip();
    void PrintTimetable();
    void NewWeeklyLesson();
    void ModifyWeeklyLesson();
    void DeleteWeeklyLesson();

    bool ownerSearchOn_ = false;
    bool planKeywordSearchOn_ = false;
    QString ownerKey_;  // 教师编号 or 班号 of the chosen owner
    bool loading_ = false;
    WeekTimetable timetable_;

    QTabBar* ownerTabs_ = nullptr;
    QLineEdit* ownerKeyword_ = nullptr;
    QPushButton* ownerSearchButton_ = nullptr;
    QPushButton* ownerRefreshButton_ = nullptr;
    ListGrid* ownerGrid_ = nullptr;

    QComboBox* semester_ = nullptr;
    QComboBox* searchField_ = nullptr;
    QLineEdit* keyword_ = nullptr;
    QTabBar* detailTabs_ = nullptr;
    QTabBar* stateTabs_ = nullptr;
    ListGrid* planGrid_ = nullptr;
    QGroupBox* weeklyGroup_ = nullptr;
    QLabel* currentPlanLabel_ = nullptr;
    ListGrid* weeklyGrid_ = nullptr;
};
