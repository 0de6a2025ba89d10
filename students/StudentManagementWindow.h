#pragma once

// 学生管理: the students' workspace. The institution tree, the category tabs and the searches choose
// the students of the list; the detail panel shows the current one; the command buttons act on the
// current or ticked rows of this window's list. Modeless, over the main window.

#include <QStringList>
#include <QWidget>

class ListGrid;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTreeWidget;

class StudentManagementWindow : public QWidget {
    Q_OBJECT

  public:
    explicit StudentManagementWindow(QWidget* mainWindow = nullptr);

    // Opens the window modeless, centred in the main window, or brings the open one forward.
    static void Open(QWidget* mainWindow);
    // The open window of the main window, or nullptr.
    static StudentManagementWindow* OpenWindow(QWidget* mainWindow);

    // Loads the list of the category tab (0: "所有") with the window's present conditions.
    void LoadStudentList(int tab);
    // LoadStudentList for the current tab.
    void RefreshStudentList();

    // 学生编号 of the current data row; "" when none is current.
    QString CurrentStudentNumber() const;
    // 学生编号 of the row the user chose (ListGrid::ChosenRow), which the commands act on.
    QString ChosenStudentNumber() const;
    // The captions of the category tabs, in tab order.
    QStringList CategoryTabCaptions() const;
    int CurrentCategoryTab() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void BuildNavigation();
    void BuildSearchArea();
    void BuildInformationArea();
    void BuildStudentCategoryTabs();
    void FillTree();
    void LayoutStudentManagementWindow();

    void SelectStudentInstitutionFilter();
    void StudentSelected();
    void ShowStudentDetails();
    void ClearStudentDetails();
    // RefreshStudentList, then the ticks and the student current before it come back.
    void ReloadKeepingChoice(const QString& studentNumber);
    void LoadStudentDetailTab(int tab);
    void ApplyStudentGridColumnWidths(int tab);
    void SaveStudentGridColumnWidths();
    void Search(int mode);
    void TickAll(bool ticked);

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

    QWidget* mainWindow_ = nullptr;
    QStringList tableColumns_;
    int searchMode_ = 0;
    QString searchKeyword_;  // the keyword taken when 关键词查询 was pressed
    QString institutionPath_ = QStringLiteral("所有");
    bool leftCollapsed_ = false;
    bool rightCollapsed_ = false;
    bool loading_ = false;

    QTabWidget* navigation_ = nullptr;
    QGroupBox* searchArea_ = nullptr;
    QComboBox* dateType_ = nullptr;
    QDateEdit* fromPicker_ = nullptr;
    QDateEdit* toPicker_ = nullptr;
    QLineEdit* fromText_ = nullptr;
    QLineEdit* toText_ = nullptr;
    QComboBox* searchField_ = nullptr;
    QLineEdit* keyword_ = nullptr;
    QComboBox* sortField_ = nullptr;
    QComboBox* sortOrder_ = nullptr;

    QGroupBox* infoArea_ = nullptr;
    QGroupBox* leftPanel_ = nullptr;
    QLabel* leftTitle_ = nullptr;
    QPushButton* leftFold_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QGroupBox* centre_ = nullptr;
    QFrame* classifyFrame_ = nullptr;
    QComboBox* classify_ = nullptr;
    QTabBar* categoryTabs_ = nullptr;
    ListGrid* grid_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QMenu* gridMenu_ = nullptr;
    QGroupBox* rightPanel_ = nullptr;
    QLabel* rightTitle_ = nullptr;
    QPushButton* rightFold_ = nullptr;
    QGroupBox* basicInfo_ = nullptr;
    QLineEdit* identityBox_ = nullptr;
    QLineEdit* phoneBox_ = nullptr;
    QLineEdit* parentBox_ = nullptr;
    QLineEdit* addressBox_ = nullptr;
    QLabel* photo_ = nullptr;
    QGroupBox* detailArea_ = nullptr;
    QTabBar* detailTabs_ = nullptr;
    ListGrid* detailGrid_ = nullptr;
};

// Reloads the list of the open student window of the main window (after an import); nothing when
// none is open.
void RefreshStudentList(QWidget* mainWindow);
