#pragma once

// The common body of 学生管理 and 教师管理: the command strip, the search area, the institution tree,
// the category tabs with the person list, its column widths, the two folding panes and the frame of the
// detail pane. A window of one kind gives its commands, texts and sizes in a PersonWorkspaceKind, fills
// the basic-information box itself and reads the details of the current person.

#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "AppState.h"
#include "PersonList.h"

class DateTextBox;
class ListGrid;
class PickSource;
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

struct PersonWorkspaceCommand {
    const char* name;
    const char* caption;
    std::function<void()> run;
};

struct PersonWorkspacePage {
    QString title;
    QList<PersonWorkspaceCommand> commands;
};

// Where the parts of the window go, in pixels.
struct PersonWorkspaceSizes {
    QSize minimum;
    int navigationHeight = 0;
    int commandHeight = 0;  // the least height of a command button
    int bodyBottomMargin = 0;
    int bodyMinimumHeight = 0;
    int leftPaneWidth = 0;
    int rightPaneWidth = 0;
    int foldButtonWidth = 0;
    int foldButtonTop = 0;
    int titleHeight = 0;
    int titleIndent = 0;  // the left title's left
    int titleMargin = 0;  // the left title's width is the pane's less the fold button and this
    int treeTop = 0;
    int treeMargin = 0;        // the tree's width is the pane's less this
    int treeBottom = 0;        // the tree's height is the pane's less its top and this
    int rightFoldedInset = 0;  // a folded right pane's left, in from the fold button's width
    int leftFoldedInset = 0;   // a folded left pane's right edge, out from the fold button's width
    int centreRightGap = 0;
    int classifyHeight = 0;
    int classifyMargin = 0;      // the classify frame's width is the centre's less this
    bool fixedTabStrip = false;  // the strip is 27 or 54 high; else its own height
    int gridMinimumHeight = 0;
    int gridBottom = 0;
    int countWidth = 0;  // 0: as wide as the grid
    int countHeight = 0;
    int basicTop = 0;
    int basicMargin = 0;  // the basic box's width is the pane's less this
    int basicHeight = 0;
    int detailMinimumHeight = 0;
    int detailTabsTop = 0;
    int detailTabsHeight = 0;  // 0: the tab bar's own height
    int detailGridMinimumHeight = 0;
    int detailGridBottom = 0;
};

struct PersonWorkspaceKind {
    const PersonTable* person = nullptr;
    QString objectName;
    QString title;
    QString navigationName;  // 高级选择夹_学生管理导航 / 高级选择夹_教师管理导航
    QList<PersonWorkspacePage> pages;
    QStringList dateFields;
    int dateField = 0;    // the one shown at first
    int searchField = 0;  // the one shown at first
    QString keywordAreaTitle;
    bool tickButtons = false;  // 按钮_执行全选 and 按钮_清除全选 beside the sort boxes
    QString bodyName;          // 分组框_信息区 / 分组框2
    QString centreName;        // 分组框_中间主体区 / 分组框8
    QString categoryTabsName;  // 高级选择夹_学生信息管理 / 高级选择夹_教师信息管理
    const PickSource* categories = nullptr;
    QString widthsMenuText;
    QString listFailedText;
    QString basicName;
    QString basicTitle;
    QString detailName;
    QString detailTitle;
    QStringList detailTabs;
    QString detailGridName;
    QString app::State::*selectedNumber = nullptr;  // SelectedStudentNumber / SelectedTeacherNumber
    PersonWorkspaceSizes sizes;
};

class PersonWorkspaceWindow : public QWidget {
    Q_OBJECT

  public:
    // Loads the list of the category tab (0: "所有") with the window's present conditions.
    void LoadPersonList(int tab);
    // LoadPersonList for the current tab.
    void ReloadPersonList();

    // The key of the current data row; "" when none is current.
    QString CurrentPersonNumber() const;
    // The key of the row the user chose (ListGrid::ChosenRow), which the commands act on.
    QString ChosenPersonNumber() const;
    // The captions of the category tabs, in tab order.
    QStringList CategoryTabCaptions() const;
    int CurrentCategoryTab() const;

    void ApplyColumnWidths();
    void SaveColumnWidths();
    void LayOut();

  protected:
    PersonWorkspaceWindow(const PersonWorkspaceKind& kind, QWidget* mainWindow);
    // The last step of the window's constructor, once its detail pane is made and the window sized:
    // fills the tabs and the tree and loads the list.
    void Start();

    void resizeEvent(QResizeEvent* event) override;

    // The basic-information box of the current person: shown for a key, emptied for "".
    virtual void ShowPersonDetails(const QString& number) = 0;
    // The detail grid for the detail tab shown; the grid is empty when this is called.
    virtual void LoadDetailTab(int tab, const QString& number) = 0;

    // False for the user "admin"; any other user is shown the refusal, and true returned.
    bool RefuseUnlessAdministrator(const QString& refusal);
    void ReloadDetailTab();

    QWidget* MainWindow() const { return mainWindow_; }
    ListGrid* Grid() const { return grid_; }
    QGroupBox* BasicBox() const { return basicBox_; }
    QTabBar* DetailTabs() const { return detailTabs_; }
    ListGrid* DetailGrid() const { return detailGrid_; }

  private:
    void BuildNavigation();
    void BuildSearchArea();
    void BuildLeftPane();
    void BuildCentre();
    void BuildRightPane();
    void BuildCategoryTabs();
    void FillTree();
    void InstitutionChosen();
    void CategoryChosen(int tab);
    void PersonSelected();
    void Search(SearchMode mode);
    void TickAll(bool ticked);
    void Fold(bool left);
    void LayOutRightPane(int paneHeight);
    QString CurrentTabCaption() const;

    PersonWorkspaceKind kind_;
    QWidget* mainWindow_ = nullptr;

    // The list state: what the last search button took from the boxes.
    SearchMode searchMode_ = SearchMode::None;
    struct SearchConditions {
        int field = 0;
        QString keyword;
        int dateField = 0;
        QDate from;
        QDate to;
    } search_;
    QString institutionPath_;
    QStringList categoryCodes_;  // by tab index; "" for the tab "所有"
    QStringList tableColumns_;   // the columns of the person table, read at the first load
    bool leftFolded_ = false;
    bool rightFolded_ = false;
    bool loading_ = false;

    QTabWidget* navigation_ = nullptr;
    QGroupBox* searchArea_ = nullptr;
    QComboBox* dateField_ = nullptr;
    DateTextBox* fromBox_ = nullptr;
    DateTextBox* toBox_ = nullptr;
    QComboBox* searchField_ = nullptr;
    QLineEdit* keyword_ = nullptr;
    QComboBox* sortField_ = nullptr;
    QComboBox* sortOrder_ = nullptr;
    QGroupBox* body_ = nullptr;
    QGroupBox* leftPane_ = nullptr;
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
    QGroupBox* rightPane_ = nullptr;
    QLabel* rightTitle_ = nullptr;
    QPushButton* rightFold_ = nullptr;
    QGroupBox* basicBox_ = nullptr;
    QGroupBox* detailBox_ = nullptr;
    QTabBar* detailTabs_ = nullptr;
    ListGrid* detailGrid_ = nullptr;
};
