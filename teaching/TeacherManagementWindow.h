#pragma once

// 教师管理: the live teachers by institution, category and search, the summary and teaching history of
// the teacher current in the list, and the teacher commands. A workspace window: modeless, over the
// main window. Every command acts on the rows current or ticked in this window's own grids.

#include <QStringList>

#include "PersonWorkspaceWindow.h"

class PhotoBox;
class QLineEdit;
class QMenu;

class TeacherManagementWindow : public PersonWorkspaceWindow {
    Q_OBJECT

  public:
    explicit TeacherManagementWindow(QWidget* mainWindow = nullptr);

    // Opens the window modeless, centred in the main window, or brings the open one forward.
    static void Open(QWidget* mainWindow);

    void RefreshTeacherList(int tabIndex) { LoadPersonList(tabIndex); }
    void LoadTeacherPlansTab(const QString& teacher);
    void LoadTeacherLessonRecordsTab(const QString& teacher);

    // 教师编号 of the current data row of 高级表格1; 排课号 of the current plan row of the history grid
    // (plans tab, not the totals row); "" when none.
    QString CurrentTeacherNumber() const { return CurrentPersonNumber(); }
    QString CurrentPlanNumber() const;
    // The same of the row the user chose (ListGrid::ChosenRow), which the commands act on.
    QString ChosenTeacherNumber() const { return ChosenPersonNumber(); }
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
    void ShowPersonDetails(const QString& number) override;
    void LoadDetailTab(int tab, const QString& number) override;

  private:
    // What this window gives the workspace: its commands, texts and sizes.
    static PersonWorkspaceKind Workspace(TeacherManagementWindow* window);
    void BuildSummary();
    void BuildHistoryMenu();
    void ReloadList() { ReloadPersonList(); }

    PhotoBox* photo_ = nullptr;
    QLineEdit* idNumberBox_ = nullptr;
    QLineEdit* phoneBox_ = nullptr;
    QLineEdit* weChatBox_ = nullptr;
    QLineEdit* addressBox_ = nullptr;
    QMenu* historyMenu_ = nullptr;
};
