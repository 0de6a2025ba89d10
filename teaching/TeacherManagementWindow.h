#pragma once

// 教师管理: the live teachers by institution, category and search, the summary and teaching history of
// the teacher current in the list, and the teacher commands. A workspace window: modeless, over the
// main window. Every command acts on the rows current or ticked in this window's own grids.

#include <QDate>
#include <QStringList>
#include <QWidget>

class DateTextBox;
class ListGrid;
class PhotoBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TeacherManagementWindow : public QWidget {
    Q_OBJECT

  public:
    explicit TeacherManagementWindow(QWidget* mainWindow = nullptr);

    // Opens the window modeless, centred in the main window, or brings the open one forward.
    static void Open(QWidget* mainWindow);

    void RefreshTeacherList(int tabIndex);
    void LoadTeacherCategoryTabs();
    void ShowTeacherSummary();
    void LoadTeacherPlansTab();
    void LoadTeacherLessonRecordsTab();
    void ApplySavedTeacherColumnWidths();
    void SaveTeacherColumnWidths();
    void LayoutTeacherWindow();

    // 教师编号 of the current data row of 高级表格1; 排课号 of the current plan row of the history grid
    // (plans tab, not the totals row); "" when none.
    QString CurrentTeacherNumber() const;
    QString CurrentPlanNumber() const;
    // The same of the row the user chose (ListGrid::ChosenRow), which the commands act on.
    QString ChosenTeacherNumber() const;
    QString ChosenPlanNumber() const;

    // The commands.
    void NewTeacher();
    void ModifyTeacher();
    void SoftDeleteSelectedTeachers();
    void WipeTeachers();
    void PrintTeacherLabels();
    void NewPlan();
    void ModifyPlan();
    void DeletePlan();
    void OpenPlanHistory();
    void OpenLessonRecords();
    void OpenDeletedTeachers();
    void ImportTeachers();
    void ExportGrid();
    void ExportTickedRows();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void BuildNavigation();
    void BuildSearchArea();
    void BuildLeftPane();
    void BuildCentre();
    void BuildRightPane();
    void Search(int mode);
    void InstitutionChosen(QTreeWidgetItem* item);
    void CategoryChosen(int index);
    void TeacherSelected();
    void HistoryTabChosen();
    void ReloadList() { RefreshTeacherList(categoryTabIndex_); }
    void ReloadHistory();
    void FoldLeft();
    void FoldRight();
    QString CurrentTabCaption() const;

    // The list state of this window.
    int searchMode_ = 0;
    // What the last search button took from the boxes.
    struct SearchConditions {
        int field = 0;
        QString keyword;
        int dateField = 0;
        QDate from;
        QDate to;
    } search_;
    QString institutionPath_;
    int categoryTabIndex_ = 0;
    QStringList categoryCodes_;  // by tab index; "" for the tab "所有"
    QStringList tableColumns_;   // the columns of 教师信息表, read at the first load
    bool leftFolded_ = false;
    bool rightFolded_ = false;
    bool loadingList_ = false;

    QTabWidget* navigation_ = nullptr;
    QGroupBox* searchArea_ = nullptr;
    QComboBox* dateField_ = nullptr;
    DateTextBox* fromBox_ = nullptr;
    DateTextBox* toBox_ = nullptr;
    QComboBox* sortField_ = nullptr;
    QComboBox* sortOrder_ = nullptr;
    QComboBox* searchField_ = nullptr;
    QLineEdit* keyword_ = nullptr;
    QGroupBox* body_ = nullptr;  // 分组框2
    QGroupBox* leftPane_ = nullptr;
    QLabel* leftTitle_ = nullptr;
    QPushButton* leftFold_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QGroupBox* centre_ = nullptr;
    QFrame* classifyFrame_ = nullptr;
    QTabBar* categoryTabs_ = nullptr;
    ListGrid* grid_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QGroupBox* rightPane_ = nullptr;
    QLabel* rightTitle_ = nullptr;
    QPushButton* rightFold_ = nullptr;
    QGroupBox* summaryBox_ = nullptr;
    PhotoBox* photo_ = nullptr;
    QLineEdit* idNumberBox_ = nullptr;
    QLineEdit* phoneBox_ = nullptr;
    QLineEdit* weChatBox_ = nullptr;
    QLineEdit* addressBox_ = nullptr;
    QGroupBox* historyBox_ = nullptr;
    QTabBar* historyTabs_ = nullptr;
    ListGrid* historyGrid_ = nullptr;
    QMenu* gridMenu_ = nullptr;
    QMenu* historyMenu_ = nullptr;
};
