#pragma once

// 学生管理: the students' workspace. The institution tree, the category tabs and the searches choose
// the students of the list; the detail panel shows the current one; the command buttons act on the
// current or ticked rows of this window's list. Modeless, over the main window.

#include <QStringList>

#include "PersonWorkspaceWindow.h"

class QLabel;
class QLineEdit;

class StudentManagementWindow : public PersonWorkspaceWindow {
    Q_OBJECT

  public:
    explicit StudentManagementWindow(QWidget* mainWindow = nullptr);

    // Opens the window modeless, centred in the main window, or brings the open one forward.
    static void Open(QWidget* mainWindow);
    // The open window of the main window, or nullptr.
    static StudentManagementWindow* OpenWindow(QWidget* mainWindow);

    // Loads the list of the category tab (0: "所有") with the window's present conditions.
    void LoadStudentList(int tab) { LoadPersonList(tab); }
    // LoadStudentList for the current tab.
    void RefreshStudentList() { ReloadPersonList(); }

    // 学生编号 of the current data row; "" when none is current.
    QString CurrentStudentNumber() const { return CurrentPersonNumber(); }
    // 学生编号 of the row the user chose (ListGrid::ChosenRow), which the commands act on.
    QString ChosenStudentNumber() const { return ChosenPersonNumber(); }

  protected:
    void ShowPersonDetails(const QString& number) override;
    void LoadDetailTab(int tab, const QString& number) override;

  private:
    // What this window gives the workspace: its commands, texts and sizes.
    static PersonWorkspaceKind Workspace(StudentManagementWindow* window);
    void BuildBasicInformation();
    // RefreshStudentList, then the ticks and the student current before it come back.
    void ReloadKeepingChoice(const QString& studentNumber);

    // The commands.
    QString RequireCurrentStudent();
    void NewStudent();
    void ModifyStudent();
    void DeleteStudents();
    void TopUp();
    void SettleBalances();
    void AdjustClasses();
    void ShowTopUpHistory();
    void ShowLessonCharges();
    void ManagePurchases();
    void PrintStudentCards();
    void ConfigureColumns();
    void ShowDeletedStudents();
    void ClearAllStudentData();

    // Launchers of the ledger windows, for the student chosen by the command.
    void OpenTopUpWindow(const QString& studentNumber);
    void OpenTopUpHistoryWindow(const QString& studentNumber);
    void OpenLessonChargeHistoryWindow(const QString& studentNumber);
    void OpenPurchaseListWindow(const QString& studentNumber);
    // The workbook exchange of the 数据 page.
    void ImportStudents();
    void ExportGrid();
    void ExportTickedRows();
    void ExportWholeTable();
    void OpenCustomExport();

    QLineEdit* identityBox_ = nullptr;
    QLineEdit* phoneBox_ = nullptr;
    QLineEdit* parentBox_ = nullptr;
    QLineEdit* addressBox_ = nullptr;
    QLabel* photo_ = nullptr;
};

// Reloads the list of the open student window of the main window (after an import); nothing when
// none is open.
void RefreshStudentList(QWidget* mainWindow);
