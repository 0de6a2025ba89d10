/*
 * Shows the school's financial records in a grid, one ledger per tab, and lets the user narrow,
 * delete, print and export them. The constructor builds the controls, connects them and fills the
 * boxes; after that a tab, a tree item, a query button or a deletion leads to
 * QueryFinancialDetails. That method combines the tab, the condition in condition_, the path in
 * institutionPath_ and the semester box into one query. Success leaves the pages in list_ and the
 * whole statement in lastQuery_, which printing and export run again. A failed query leaves both
 * empty.
 */
#include "FinancialDataWindow.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "ExportProgressWindow.h"
#include "FieldListMovesWindow.h"
#include "GridFiller.h"
#include "InstitutionTree.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PersonPieces.h"
#include "PickList.h"
#include "Report.h"
#include "ReportPrinting.h"
#include "ResultTable.h"
#include "TextRoutines.h"
#include "WorkspaceWindow.h"

namespace {

constexpr int kDesignedWidth = 1044;
constexpr int kDesignedHeight = 663;
// The strip and filter heights and the panel width stay fixed at any window size;
// LayoutFinancialDataWindow gives what is left to the tree and the grid.
constexpr int kStripHeight = 66;
constexpr int kFilterHeight = 118;
constexpr int kPanelWidth = 190;
constexpr int kKeyColumnWidth = 120;

// Looked up at each use, not kept in the window. The result can be null, and the fill, query,
// delete and export methods test it first.
Connection* MainConnection() { return app::state().MainConnection; }

// Widths that show each tab's columns whole, until the user saves his own; the key column is 120 as always.
const QList<int>& DefaultWidths(int tab) {
    // One list per tab, matched to the grid's columns by position. A column added to or taken out
    // of a ledger's query needs the same change here, or the widths after it shift by one.
    static const QList<int> widths[kFinanceTabCount] = {
        {40, 56, kKeyColumnWidth, 90, 150, 100, 140, 80},
        {40, 56, kKeyColumnWidth, 80, 80, 70, 64, 80, 90, 70, 150, 100, 80, 80, 80},
        {40, 56, kKeyColumnWidth, 80, 110, 80, 70, 64, 90, 90, 90, 70, 80},
        {40, 56, kKeyColumnWidth, 90, 80, 100, 64, 80, 80, 80, 80, 120},
    };
    // Static because the function returns a reference. For a tab out of range it gives the caller
    // an empty list, so its width loop sets nothing.
    static const QList<int> none;
    return tab >= 0 && tab < kFinanceTabCount ? widths[tab] : none;
}

// The finance filters' combo boxes are as wide as their longest item.
QComboBox* MakeFittedCombo(const QString& name, QWidget* parent) {
    auto* combo = MakeCombo(name, parent);
    // With this policy the box measures its items again when they change, which matters for the
    // field and date boxes that FillQueryFieldChoices refills for another tab.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

// The buddy ties the caption to its input, so that keyboard mnemonics and accessibility tools can
// lead from one to the other.
QLabel* MakeLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// The filter area's layout, date boxes and buttons, which the window keeps no pointer to: the layout,
// the connections and the tab order take them from the step that made them.
struct FinancialDataWindow::FilterControls {
    // Borrowed pointers: the group box and its layout own what they point to, so this struct can
    // be copied and dropped freely once the constructor has passed it round.
    QGridLayout* grid;
    // The holders that go into the layout and the tab order. The edit boxes inside them, which the
    // queries read, are startDay_ and endDay_.
    QWidget *startBox, *endBox;
    QPushButton *rangeButton, *rangeKeywordButton, *keywordButton, *keywordsButton, *refreshButton;
    QPushButton *tickAll, *untickAll;
};

// The order of the steps matters. LayOutFilters places what BuildFilterControls made,
// BuildGridMenu connects to grid_, and ConnectFilters needs tree_ and tabs_, so both follow
// BuildTreeAndList. The boxes are filled only when everything is connected and laid out, and the
// last fill runs the first query.
FinancialDataWindow::FinancialDataWindow(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window) {
    setObjectName(QStringLiteral("FinancialDataWindow"));
    setWindowTitle(financetexts::WindowTitle);
    // The window frees itself on closing, so it has to be created with new, and a pointer to it is
    // dead after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(900, 480);

    BuildCommandStrip();
    const FilterControls filters = BuildFilterControls();
    LayOutFilters(filters);
    BuildTreeAndList();
    BuildGridMenu();
    ConnectFilters(filters);
    BuildTabOrder(filters);

    // Centred in the main window, at the designed size when it fits.
    if (!workspace::CentreOverMainWindow(this, mainWindow, QSize(kDesignedWidth, kDesignedHeight)))
        resize(kDesignedWidth, kDesignedHeight);
    // Called directly because Qt holds back the resize event of a window that is not shown yet;
    // without this the controls would have no proper geometry while the first list is filled.
    LayoutFinancialDataWindow();

    // Tab 0 with no condition, every semester, the tree's top item "所有".
    field1_->addItems(FinanceInitialQueryFields());
    // Both boxes start with the same list here. The first change of tab replaces them with the
    // separate lists of FillQueryFieldChoices.
    field2_->addItems(FinanceInitialQueryFields());
    dateColumn_->addItems(FinanceDateColumns(kFinanceTopUpTab));
    semester_->setEnabled(FinanceTabHasSemester(kFinanceTopUpTab));
    FillSemesters();
    FillSortFields();
    // The last fill, because it ends in the first query, which reads the semester box and so needs
    // FillSemesters to have run.
    FillInstitutions();
    keyword1_->setFocus();
}

// Builds the strip of command buttons at the top of the window. The page is made without a parent
// and becomes the tab widget's own in addTab. Printing and export are connected here and not in
// ConnectFilters, since they work on the query already run and take nothing from the filter boxes.
void FinancialDataWindow::BuildCommandStrip() {
    commandStrip_ = new QTabWidget(this);
    commandStrip_->setObjectName(QStringLiteral("高级选择夹_账目复核导航"));
    auto* commandPage = new QWidget;
    auto* commandRow = new QHBoxLayout(commandPage);
    commandRow->setContentsMargins(6, 2, 6, 2);
    auto* exportButton =
        MakeButton(QStringLiteral("超级按钮_导出表单"), QStringLiteral("导出表单"), commandPage);
    auto* printButton =
        MakeButton(QStringLiteral("超级按钮_打印表单"), QStringLiteral("打印表单"), commandPage);
    auto* groupReport =
        MakeButton(QStringLiteral("超级按钮_分组报表"), QStringLiteral("分组报表"), commandPage);
    for (QPushButton* button : {exportButton, printButton, groupReport}) {
        button->setMinimumWidth(96);
        commandRow->addWidget(button);
    }
    commandRow->addStretch(1);
    commandStrip_->addTab(commandPage, QStringLiteral("收费操作"));

    connect(exportButton, &QPushButton::clicked, this, &FinancialDataWindow::ExportFinancialDetails);
    connect(printButton, &QPushButton::clicked, this, &FinancialDataWindow::PrintFinancialDetails);
}

// Creates the filter controls without placing them; LayOutFilters does that. Controls read again
// later go into members, while the others are handed back in the struct for the layout, connection
// and tab order steps.
FinancialDataWindow::FilterControls FinancialDataWindow::BuildFilterControls() {
    filterGroup_ = new QGroupBox(this);
    filterGroup_->setObjectName(QStringLiteral("分组框1"));
    FilterControls controls;
    // Given the group box as parent, the grid becomes its layout at once, still empty.
    controls.grid = new QGridLayout(filterGroup_);
    semester_ = MakeFittedCombo(QStringLiteral("组合框_学期"), filterGroup_);
    dateColumn_ = MakeFittedCombo(QStringLiteral("组合框_日期类型"), filterGroup_);
    auto* startBox =
        new DateTextBox(QStringLiteral("编辑框_起始日期"), QStringLiteral("日期框_起始日期"), filterGroup_);
    auto* endBox =
        new DateTextBox(QStringLiteral("编辑框_终止日期"), QStringLiteral("日期框_终止日期"), filterGroup_);
    controls.startBox = startBox;
    controls.endBox = endBox;
    // The queries read the day texts through these inner edit boxes, so the rest of the class
    // needs to know nothing of the holder's type.
    startDay_ = startBox->TextBox();
    endDay_ = endBox->TextBox();
    for (QLineEdit* day : {startDay_, endDay_}) day->setPlaceholderText(QStringLiteral("年-月-日"));
    controls.rangeButton =
        MakeButton(QStringLiteral("按钮_时段查询"), QStringLiteral("时段查询"), filterGroup_);
    controls.rangeKeywordButton = MakeButton(QStringLiteral("按钮_时段和关键词组合查询"),
                                             QStringLiteral("时段和关键词组合查询"), filterGroup_);
    field1_ = MakeFittedCombo(QStringLiteral("组合框_查询字段"), filterGroup_);
    keyword1_ = new QLineEdit(filterGroup_);
    keyword1_->setObjectName(QStringLiteral("编辑框_关键词"));
    controls.keywordButton =
        MakeButton(QStringLiteral("按钮_查询"), QStringLiteral("关键词查询"), filterGroup_);
    field2_ = MakeFittedCombo(QStringLiteral("组合框_查询字段2"), filterGroup_);
    keyword2_ = new QLineEdit(filterGroup_);
    keyword2_->setObjectName(QStringLiteral("编辑框_关键词2"));
    controls.keywordsButton =
        MakeButton(QStringLiteral("按钮_查询2"), QStringLiteral("双关键词查询"), filterGroup_);
    controls.refreshButton = MakeButton(QStringLiteral("按钮_刷新"), QStringLiteral("刷新"), filterGroup_);
    sortField_ = MakeFittedCombo(QStringLiteral("组合框_排序字段"), filterGroup_);
    sortOrder_ = MakeFittedCombo(QStringLiteral("组合框_排序方式"), filterGroup_);
    sortOrder_->addItems({QStringLiteral("正序"), QStringLiteral("倒序")});
    controls.tickAll = MakeButton(QStringLiteral("按钮_执行全选"), QStringLiteral("执行全选"), filterGroup_);
    controls.untickAll =
        MakeButton(QStringLiteral("按钮_清除全选"), QStringLiteral("清除全选"), filterGroup_);
    return controls;
}

// Fills a grid of eight columns and three rows. Row 1, with the keyword fields, uses the columns
// one by one; rows 0 and 2 put their right-hand part into a nested row across columns 4 to 7.
void FinancialDataWindow::LayOutFilters(const FilterControls& controls) {
    QGridLayout* filters = controls.grid;
    filters->setContentsMargins(8, 4, 8, 4);
    filters->setVerticalSpacing(4);
    filters->addWidget(MakeLabel(QStringLiteral("要显示的学期"), semester_, filterGroup_), 0, 0);
    filters->addWidget(semester_, 0, 1);
    filters->addWidget(MakeLabel(QStringLiteral("日期类型"), dateColumn_, filterGroup_), 0, 2);
    filters->addWidget(dateColumn_, 0, 3);
    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(MakeLabel(QStringLiteral("起始日期："), startDay_, filterGroup_));
    dayRow->addWidget(controls.startBox);
    dayRow->addWidget(MakeLabel(QStringLiteral("--截止日期："), endDay_, filterGroup_));
    dayRow->addWidget(controls.endBox);
    dayRow->addWidget(controls.rangeButton);
    dayRow->addWidget(controls.rangeKeywordButton);
    dayRow->addStretch(1);
    // Row 0, column 4, one row high and four columns wide. As a nested row, the day boxes and
    // buttons need not line up with the keyword controls below.
    filters->addLayout(dayRow, 0, 4, 1, 4);
    filters->addWidget(MakeLabel(QStringLiteral("选择查询字段"), field1_, filterGroup_), 1, 0);
    filters->addWidget(field1_, 1, 1);
    filters->addWidget(MakeLabel(QStringLiteral("关键词"), keyword1_, filterGroup_), 1, 2);
    filters->addWidget(keyword1_, 1, 3);
    filters->addWidget(controls.keywordButton, 1, 4);
    filters->addWidget(MakeLabel(QStringLiteral("选择查询字段2"), field2_, filterGroup_), 1, 5);
    filters->addWidget(field2_, 1, 6);
    auto* secondRow = new QHBoxLayout;
    secondRow->addWidget(MakeLabel(QStringLiteral("关键词2"), keyword2_, filterGroup_));
    // The stretch of 1 gives this box the spare width of its row; together with the stretch of
    // column 7 it makes the second keyword box grow with the window.
    secondRow->addWidget(keyword2_, 1);
    secondRow->addWidget(controls.keywordsButton);
    secondRow->addWidget(controls.refreshButton);
    filters->addLayout(secondRow, 1, 7);
    filters->addWidget(MakeLabel(QStringLiteral("排序字段"), sortField_, filterGroup_), 2, 0);
    filters->addWidget(sortField_, 2, 1);
    filters->addWidget(MakeLabel(QStringLiteral("排序方式"), sortOrder_, filterGroup_), 2, 2);
    filters->addWidget(sortOrder_, 2, 3);
    auto* tickRow = new QHBoxLayout;
    tickRow->addWidget(controls.tickAll);
    tickRow->addWidget(controls.untickAll);
    tickRow->addStretch(1);
    filters->addLayout(tickRow, 2, 4, 1, 4);
    filters->setColumnStretch(7, 1);
}

// Creates the tree panel and the list area with tabs, grid and totals line. They have no layout
// objects: only the panel's title and toggle get their place here, the rest get theirs from
// LayoutFinancialDataWindow.
void FinancialDataWindow::BuildTreeAndList() {
    mainGroup_ = new QGroupBox(this);
    mainGroup_->setObjectName(QStringLiteral("分组框2"));
    treePanel_ = new QGroupBox(mainGroup_);
    treePanel_->setObjectName(QStringLiteral("分组框_班级列表"));
    auto* treeTitle = new QLabel(QStringLiteral("管理机构列表"), treePanel_);
    treeTitle->setGeometry(8, 22, 110, 24);
    panelToggle_ = MakeButton(QStringLiteral("按钮_左面板缩展控制"), QStringLiteral("<<"), treePanel_);
    // The panel is 190 wide, so the button starts at 150, ends at 182 and leaves 8 pixels to the
    // right edge.
    panelToggle_->setGeometry(kPanelWidth - 40, 20, 32, 28);
    panelToggle_->setFocusPolicy(Qt::NoFocus);
    tree_ = new QTreeWidget(treePanel_);
    tree_->setObjectName(QStringLiteral("树型框1"));
    tree_->setHeaderHidden(true);
    listArea_ = new QGroupBox(mainGroup_);
    listArea_->setObjectName(QStringLiteral("分组框_主信息区"));
    tabs_ = new QTabBar(listArea_);
    tabs_->setObjectName(QStringLiteral("高级选择夹_账目复核分类显示"));
    tabs_->setExpanding(false);
    // The tab's index is the ledger's number everywhere in this class. The first addTab makes tab
    // 0 current and emits currentChanged, so the tabs are added before ConnectFilters connects
    // that signal; otherwise a query would run before the boxes are filled.
    for (int tab = 0; tab < kFinanceTabCount; ++tab) tabs_->addTab(FinanceTabCaption(tab));
    grid_ = new ListGrid(listArea_);
    grid_->setObjectName(QStringLiteral("高级表格1"));
    // Without this policy the grid would not emit customContextMenuRequested, which BuildGridMenu
    // needs to open the menu.
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    totalsLabel_ = new QLabel(listArea_);
    totalsLabel_->setObjectName(QStringLiteral("透明标签_汇总显示"));
}

void FinancialDataWindow::BuildGridMenu() {
    gridMenu_ = new QMenu(QStringLiteral("右键菜单"), this);
    gridMenu_->setObjectName(QStringLiteral("右键菜单"));
    QAction* deleteAction = gridMenu_->addAction(QStringLiteral("删除当前明细"));
    deleteAction->setObjectName(QStringLiteral("删除当前明细"));
    QAction* widthsAction = gridMenu_->addAction(QStringLiteral("保存当前表单列宽配置"));
    widthsAction->setObjectName(QStringLiteral("保存当前表单列宽配置"));

    // The position arrives in the coordinates of the viewport, not of the whole grid, so it is
    // mapped from there; mapping from the grid would shift the menu by the size of the headers.
    // popup returns at once and the actions report through their own signals.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { gridMenu_->popup(grid_->viewport()->mapToGlobal(at)); });
    connect(deleteAction, &QAction::triggered, this, &FinancialDataWindow::DeleteFinancialDetail);
    connect(widthsAction, &QAction::triggered, this, &FinancialDataWindow::SaveColumnWidths);
}

// Gives each query button its mode and the number of keyword pairs to use: Enter in the first
// keyword box acts like its button and passes 1, Enter in the second passes 2. The semester box
// has no connection, so a new choice there counts from the next query on.
void FinancialDataWindow::ConnectFilters(const FilterControls& controls) {
    connect(controls.rangeButton, &QPushButton::clicked, this,
            [this] { RunConditionQuery(FinanceMode::DateRange, 1); });
    connect(controls.rangeKeywordButton, &QPushButton::clicked, this,
            [this] { RunConditionQuery(FinanceMode::DateRangeAndKeyword, 1); });
    connect(controls.keywordButton, &QPushButton::clicked, this,
            [this] { RunConditionQuery(FinanceMode::Keywords, 1); });
    connect(keyword1_, &QLineEdit::returnPressed, this,
            [this] { RunConditionQuery(FinanceMode::Keywords, 1); });
    connect(controls.keywordsButton, &QPushButton::clicked, this,
            [this] { RunConditionQuery(FinanceMode::Keywords, 2); });
    connect(keyword2_, &QLineEdit::returnPressed, this,
            [this] { RunConditionQuery(FinanceMode::Keywords, 2); });
    // Refresh queries with mode None. The institution and the semester stay in force, since they
    // are not part of condition_.
    connect(controls.refreshButton, &QPushButton::clicked, this,
            [this] { RunConditionQuery(FinanceMode::None, 1); });
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            &FinancialDataWindow::SelectFinanceInstitutionFilter);
    // A click on the tab already shown queries it again; a change of tab goes through currentChanged.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int tab) {
        // On a click on another tab, Qt emits this signal before the current tab changes, so the
        // test fails and currentChanged alone runs the query. A click beside the tabs gives -1,
        // which never equals currentTab_.
        if (tab == currentTab_) TabPicked(tab);
    });
    connect(tabs_, &QTabBar::currentChanged, this, &FinancialDataWindow::TabPicked);
}

// Follows the controls as they stand on the screen, row by row. panelToggle_ is left out because
// it takes no focus.
void FinancialDataWindow::BuildTabOrder(const FilterControls& controls) {
    // The date boxes with their pickers: moving the edit boxes alone leaves their holders, which pass a
    // Tab on to the edit box, behind the grid. The sort and tick row stands above the tree and the grid.
    ChainTabOrder({semester_,
                   dateColumn_,
                   controls.startBox,
                   controls.endBox,
                   controls.rangeButton,
                   controls.rangeKeywordButton,
                   field1_,
                   keyword1_,
                   controls.keywordButton,
                   field2_,
                   keyword2_,
                   controls.keywordsButton,
                   controls.refreshButton,
                   sortField_,
                   sortOrder_,
                   controls.tickAll,
                   controls.untickAll,
                   tree_,
                   tabs_,
                   grid_});
}

// Returns no pointer, as the window deletes itself when closed.
void FinancialDataWindow::Open(QWidget* mainWindow) {
    workspace::ShowWorkspaceWindow<FinancialDataWindow>(mainWindow);
}

// The main parts are placed by explicit geometry, so nothing but this call moves them when the
// size changes.
void FinancialDataWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutFinancialDataWindow();
}

// Works from top to bottom and left to right, each part starting from the edge of the one before.
// At 1044 x 663 the strip is 1024 wide, the filter area starts at 68 and the main area at 190 with
// a height of 467. It uses the controls without testing them, so it must not run before the Build
// steps have made them.
void FinancialDataWindow::LayoutFinancialDataWindow() {
    const int w = width();
    const int h = height();
    commandStrip_->setGeometry(2, 0, w - 20, kStripHeight);
    filterGroup_->setGeometry(2, commandStrip_->y() + commandStrip_->height() + 2, commandStrip_->width(),
                              kFilterHeight);
    const int mainTop = filterGroup_->y() + filterGroup_->height() + 4;
    mainGroup_->setGeometry(2, mainTop, filterGroup_->width(), std::max(120, h - mainTop - 6));
    // Takes off the 10 pixels above the panels and 20 below: a main area of 467 gives panels 437
    // high.
    const int panelHeight = mainGroup_->height() - 10 - 20;
    treePanel_->setGeometry(2, 10, kPanelWidth, panelHeight);
    tree_->setGeometry(2, 56, kPanelWidth - 4, std::max(40, panelHeight - 56 - 10));
    const int listLeft = treePanel_->x() + treePanel_->width() + 2;
    // Takes what the tree panel leaves over: with a main area 1024 wide and listLeft at 194, the
    // list gets 826.
    listArea_->setGeometry(listLeft, 10, mainGroup_->width() - 4 - listLeft, panelHeight);
    tabs_->setGeometry(2, 8, listArea_->width() - 10, tabs_->sizeHint().height());
    const int gridTop = tabs_->y() + tabs_->height() + 4;
    // The 30 pixels kept free under the grid hold the totals line: a gap of 2, its height of 22
    // and 6 below it.
    grid_->setGeometry(2, gridTop, tabs_->width(), std::max(40, listArea_->height() - gridTop - 30));
    totalsLabel_->setGeometry(2, grid_->y() + grid_->height() + 2, grid_->width(), 22);
}

// The entry for all semesters is added before the connection is tested, so the box has a usable
// choice even when no names can be read.
void FinancialDataWindow::FillSemesters() {
    semester_->clear();
    semester_->addItem(financetexts::AllSemesters);
    if (Connection* connection = MainConnection()) {
        QList<CodePickEntry> entries;
        CodePickEntries(*connection, picklists::Semesters(), entries);
        for (const CodePickEntry& entry : entries) semester_->addItem(entry.name);
    }
    semester_->setCurrentIndex(0);
}

// Takes the choices from the column names of the top-up table. One row is asked for because only
// the result's fields are read, not its data.
void FinancialDataWindow::FillSortFields() {
    sortField_->clear();
    Connection* connection = MainConnection();
    if (!connection) return;
    Recordset rs(*connection);
    if (rs.OpenQuery(
            connection->Dialect().FirstRow(QStringLiteral("*"), QStringLiteral("from 充值记录表")))) {
        for (int field = 0; field < rs.FieldCount(); ++field) sortField_->addItem(rs.FieldName(field));
    }
    // An empty box gets index -1, which is Qt's value for no choice.
    sortField_->setCurrentIndex(sortField_->count() > 0 ? 0 : -1);
}

void FinancialDataWindow::FillInstitutions() {
    Connection* connection = MainConnection();
    {
        // Clearing, filling and choosing the top item can each change the current item. Unblocked,
        // each change would run a query on a half-filled tree; the blocker ends with this block
        // and a single query follows it.
        const QSignalBlocker blocker(tree_);
        if (connection) {
            Recordset rs(*connection);
            FillInstitutionTree(tree_, rs, financetexts::AllInstitutions);
        } else {
            tree_->clear();
            tree_->addTopLevelItem(new QTreeWidgetItem({financetexts::AllInstitutions}));
        }
        tree_->expandAll();
        tree_->setCurrentItem(tree_->topLevelItem(0));
    }
    SelectFinanceInstitutionFilter();
}

// Turns the chosen tree item into institutionPath_ and queries the current tab again. condition_
// is left alone, so a keyword or day condition stays in force while the user moves through the
// tree.
void FinancialDataWindow::SelectFinanceInstitutionFilter() {
    const QTreeWidgetItem* item = tree_->currentItem();
    // The top item "所有" (value 0) sets no institution condition.
    const bool all = !item || (!item->parent() && item->data(0, Qt::UserRole).toInt() == 0);
    // The leading :: is needed: inside the class, the plain name would find the member getter
    // InstitutionPath(), which takes no item.
    institutionPath_ = all ? financetexts::AllInstitutions : ::InstitutionPath(item);
    QueryFinancialDetails(currentTab_);
}

// Loads the fields and date columns that the given tab can be queried by.
void FinancialDataWindow::FillQueryFieldChoices(int tab) {
    field1_->clear();
    field2_->clear();
    field1_->addItems(FinanceQueryFields(tab, 1));
    field2_->addItems(FinanceQueryFields(tab, 2));
    field1_->setCurrentIndex(field1_->count() > 0 ? 0 : -1);
    // The second box starts on its last field and the first on its first, so with two or more
    // fields the positions differ. An empty list gives -1, no choice.
    field2_->setCurrentIndex(field2_->count() - 1);
    dateColumn_->clear();
    dateColumn_->addItems(FinanceDateColumns(tab));
    dateColumn_->setCurrentIndex(0);
}

// Serves both a change of tab and a click on the tab already shown. Only a real change resets the
// fields and the condition; a repeated click runs the same query again. The range test also
// catches the -1 that a tab bar reports when it has no current tab.
void FinancialDataWindow::TabPicked(int tab) {
    if (tab < 0 || tab >= kFinanceTabCount) return;
    if (tab != currentTab_) {
        FillQueryFieldChoices(tab);
        // The old condition names fields of the ledger being left, so it must not reach the new
        // tab's query.
        condition_ = {};
        keyword1_->clear();
        semester_->setEnabled(FinanceTabHasSemester(tab));
    }
    // Has to be set before the query, since ApplySavedColumnWidths reads currentTab_ and not the
    // tab passed along.
    currentTab_ = tab;
    if (tabs_->currentIndex() != tab) {
        // Setting the bar would emit currentChanged and enter this method a second time.
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(tab);
    }
    QueryFinancialDetails(tab);
}

// Copies all the boxes into one input and lets TakeFinanceCondition decide, from the mode and the
// keyword count, whether they make a condition. If it refuses, its message is shown, and
// condition_ and the list on show stay as they were.
void FinancialDataWindow::RunConditionQuery(FinanceMode mode, int keywordCount) {
    FinanceConditionInput input;
    input.mode = mode;
    input.keywordCount = keywordCount;
    input.field1 = field1_->currentText();
    input.keyword1 = keyword1_->text();
    input.field2 = field2_->currentText();
    input.keyword2 = keyword2_->text();
    input.dateColumn = dateColumn_->currentText();
    input.startText = startDay_->text();
    input.endText = endDay_->text();
    const FinanceConditionResult taken = TakeFinanceCondition(currentTab_, input);
    if (!taken.ok) {
        messages::ShowMessage(taken.message, this);
        return;
    }
    // Kept in a member so that later queries, after a tree choice or a deletion, repeat this
    // condition and not whatever has been typed into the boxes since.
    condition_ = taken.condition;
    QueryFinancialDetails(currentTab_);
}

// Replaces the list on show with the first page of a new query. The tab passed has to be
// currentTab_, because the saved widths are looked up by that member.
void FinancialDataWindow::QueryFinancialDetails(int tab) {
    // Emptied before anything can fail, so that after an early return print and export do not run
    // the statement of the previous list.
    lastQuery_ = {};
    // The list shown so far goes first, and the heap it held with it.
    const bool large = list_ && list_->FetchedRows() >= 20 * kFinancePageRows;
    // The grid lets go of its rows before the list they came from is dropped. How large the list
    // was has to be read before the reset; the heap is handed back only after one of 20 pages or
    // more.
    grid_->ClearGrid();
    list_.reset();
    if (large) ReleaseFreedHeap();
    Connection* connection = MainConnection();
    if (!connection) return;
    // On a tab without semesters an empty text goes in, not the box's text, since the disabled box
    // still holds its last choice.
    const FinanceFilters filters{institutionPath_,
                                 FinanceTabHasSemester(tab) ? semester_->currentText() : QString()};
    // The whole statement is what print and export run; the grid fetches it a page at a time.
    const FinanceQuery query = BuildFinancialQuery(tab, condition_, filters, connection->Dialect().Kind());
    // Built from the same tab, condition and filters as the statement above, so the pages shown
    // and the rows printed or exported answer the same question.
    auto list = std::make_shared<FinanceList>(*connection, tab, condition_, filters);
    if (!query.ok || !list->Open()) {
        const QString message = query.ok ? list->Message() : query.message;
        // An empty message is not shown as a blank box; the grid just stays empty.
        if (!message.isEmpty()) messages::ShowMessage(message, this);
        return;
    }
    FillGridFromPage(*grid_, list->FieldNames(), list->FieldTypes(), list->Rows(), true,
                     list->TotalCells(&GridTotalCell));
    // Must come before the move below, which leaves the local pointer empty.
    grid_->GridModel()->SetMoreRows(list);
    list_ = std::move(list);
    // Stored only now that the first page is in the grid, so a valid lastQuery_ means there is a
    // list on show.
    lastQuery_ = query;
    const QList<int>& widths = DefaultWidths(tab);
    // Stops at the shorter of the two, so columns without a default keep the grid's own width and
    // surplus defaults are ignored.
    for (int column = 0; column < std::min<int>(grid_->ColumnCount(), widths.size()); ++column)
        grid_->SetColumnWidth(column, widths[column]);
    grid_->SetColumnWidth(kKeyColumn, kKeyColumnWidth);
    // Comes after the defaults so that widths the user saved win over them.
    ApplySavedColumnWidths();
    // A new list starts at its first row, not where the last tab was scrolled to.
    grid_->scrollToTop();
}

void FinancialDataWindow::ApplySavedColumnWidths() {
    // Parts that are no width ("a|b|") are passed over; a missing key changes nothing.
    grid_->RestoreColumnWidths(ReadFinanceColumnWidths(currentTab_));
}

// Stores the grid's present widths under the current tab, the same key ApplySavedColumnWidths
// reads after the next query.
void FinancialDataWindow::SaveColumnWidths() {
    messages::ShowMessage(WriteFinanceColumnWidths(currentTab_, grid_->ColumnWidthsText())
                              ? financetexts::WidthsSaved
                              : financetexts::WidthsNotSaved,
                          this);
}

QString FinancialDataWindow::SelectedChargeNumber() const {
    // Only a row the user chose: a framed row or the totals row would delete a record nobody picked.
    return grid_->ChosenText(kKeyColumn);
}

// A missing selection and a missing connection give the same message, and nothing is touched.
void FinancialDataWindow::DeleteFinancialDetail() {
    Connection* connection = MainConnection();
    const QString number = SelectedChargeNumber();
    if (number.isEmpty() || !connection) {
        messages::ShowMessage(financetexts::NothingSelected, this);
        return;
    }
    const FinanceDeleteResult deleted = DeleteFinancialRecord(*connection, currentTab_, number);
    if (!deleted.ok) {
        messages::ShowMessage(deleted.message, this);
        return;
    }
    // Querying again removes the row and renews the totals, with the same condition, institution
    // and semester. After a failed deletion the list is left as it is.
    QueryFinancialDetails(currentTab_);
}

void FinancialDataWindow::PrintFinancialDetails() {
    // The rows on show come from lastQuery_; after a refused query there are none to print.
    if (!lastQuery_.ok) {
        messages::ShowMessage(financetexts::QueryFailed, this);
        return;
    }
    Report report;
    // The report gets the statement and its values, not the grid's rows, so boxes edited since the
    // query have no effect on it. The caption fits because every change of tab runs a query of its
    // own.
    PrepareFinancialList(report, currentTab_, FinanceTabCaption(currentTab_), lastQuery_.sql,
                         lastQuery_.values, FinanceTotalColumns(), MainConnection(),
                         FinanceExpressionFieldTypes(currentTab_));
    report.PrintPreview(this);
}

// The workbook is named after the ledger shown and holds every row of the query on show, laid out as
// the grid shows them: the grid itself holds only the pages fetched so far.
void FinancialDataWindow::ExportFinancialDetails() {
    Connection* connection = MainConnection();
    if (!lastQuery_.ok || !connection) {
        messages::ShowMessage(financetexts::QueryFailed, this);
        return;
    }
    Recordset rs(*connection);
    if (!rs.OpenQuery(lastQuery_.sql, lastQuery_.values)) {
        // A user who cancelled the query needs no error message; the export just ends.
        if (!rs.WasCancelled()) messages::ShowMessage(financetexts::QueryFailed, this);
        return;
    }
    // Sets the types of the computed fields before the grid is filled from them, as that is when
    // the cells are made.
    for (const auto& [field, type] : FinanceExpressionFieldTypes(currentTab_)) rs.SetFieldType(field, type);
    {
        // A second grid, never shown, holds all the rows, so the one on screen keeps its pages and
        // position. The block destroys it before ReleaseFreedHeap runs; otherwise its memory would
        // still be in use then.
        ListGrid everyRow;
        FillGridFromRecordset(everyRow, FinanceTotalColumns(), rs, true);
        RunGridExport(this, everyRow, FinanceTabCaption(currentTab_));
    }
    ReleaseFreedHeap();
}
