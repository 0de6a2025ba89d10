#pragma once

// 教学班管理: the teaching classes with their search and commands, and per semester the members and
// the teaching plans of the class current in the list. A workspace window: modeless, over the main window.

#include <QWidget>

#include "PlanHours.h"

class ListGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TeachingClassManagementWindow : public QWidget {
    Q_OBJECT

  public:
    explicit TeachingClassManagementWindow(QWidget* mainWindow = nullptr);

    // Opens the window modeless, centred in the main window, or brings the open one forward.
    static void Open(QWidget* mainWindow);

    void LoadTeachingClassList();
    void LoadClassMembers();
    void LoadClassTeachingPlans();

    // 班号 of the current row of the class list, 排课号 of the current row of the plan list; "" when none.
    QString CurrentClassNumber() const;
    QString CurrentPlanNumber() const;
    // The same of the rows the user chose (ListGrid::ChosenRow), which the commands act on.
    QString ChosenClassNumber() const;
    QString ChosenPlanNumber() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildLeftPanel();
    void BuildTabs();
    void LayOut();
    void LayOutMemberPage();
    void LayOutPlanPage();
    QString SemesterCode() const;
    // The key, or "" after the refusal was shown.
    QString Required(const QString& key, const QString& refusal);
    // Shows the message of a failed write.
    bool Succeeded(const TeachingResult& result);

    void ClassSelected();
    void Search();
    void ShowAllClasses();
    void NewClass();
    void ModifyClass();
    void DeleteClass();
    void AddPlan();
    void ModifyPlan();
    void DeletePlan();

    bool loadingClasses_ = false;

    QGroupBox* leftPanel_ = nullptr;
    QGroupBox* semesterArea_ = nullptr;
    QComboBox* semester_ = nullptr;
    QLabel* semesterLabel_ = nullptr;
    QGroupBox* managementArea_ = nullptr;
    QGroupBox* operationArea_ = nullptr;
    QPushButton* newClassButton_ = nullptr;
    QPushButton* modifyClassButton_ = nullptr;
    QPushButton* deleteClassButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QLabel* fieldLabel_ = nullptr;
    QComboBox* searchField_ = nullptr;
    QLabel* keywordLabel_ = nullptr;
    QLineEdit* keyword_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QGroupBox* listArea_ = nullptr;
    ListGrid* classGrid_ = nullptr;
    QLabel* hint_ = nullptr;

    QTabWidget* tabs_ = nullptr;
    QWidget* memberPage_ = nullptr;
    QGroupBox* memberArea_ = nullptr;
    QLabel* memberHint_ = nullptr;
    QGroupBox* memberFormArea_ = nullptr;
    ListGrid* memberGrid_ = nullptr;
    QWidget* planPage_ = nullptr;
    QGroupBox* planArea_ = nullptr;
    QPushButton* addPlanButton_ = nullptr;
    QPushButton* modifyPlanButton_ = nullptr;
    QPushButton* deletePlanButton_ = nullptr;
    ListGrid* planGrid_ = nullptr;
};
