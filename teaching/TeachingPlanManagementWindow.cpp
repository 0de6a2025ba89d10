/*
 * Runs the window that lists teachers or classes on the left and, for the current one, their plans
 * with weekly lessons or their week timetable on the right. Control flows downwards: the owner
 * list selects an owner, the owner fills the plan list, the plan row fills the weekly lessons, and
 * each level selects a first row and calls the next. The flag loading_ silences the owner and plan
 * grids' selection signals while they are filled. Plan list and timetable share one grid, so code
 * that reads a plan from it first checks the detail tab. The current selections are also copied
 * into the application state.
 */
#include "TeachingPlanManagementWindow.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "AppState.h"
#include "Database.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PickList.h"
#include "PlanManagement.h"
#include "Report.h"
#include "TeachingPlanEditWindow.h"
#include "TeachingWindow.h"
#include "WeeklyLessonEditWindow.h"
#include "WeeklyLessons.h"
#include "WorkspaceWindow.h"

using teachingui::MainConnection;

namespace {

const QString kSwitchToDetails = QStringLiteral("请先切换到明细选项卡，选择一条计划明细后再执行此操作！");
const QString kSwitchToPlanDetails = QStringLiteral("请先切换到计划明细选项卡！");
const QString kNoPlan = QStringLiteral("请先选择数据！");
const QString kNoWeeklyLesson = QStringLiteral("请在周课计划明细中选择 一条 周课计划！");
// The place of 全部 among the captions of stateTabs_, counted from 0; it has to move when a state is
// inserted before it.
constexpr int kAllStatesTab = 3;

QTabBar* MakeTabBar(const QString& name, const QStringList& captions, QWidget* parent) {
    auto* bar = new QTabBar(parent);
    bar->setObjectName(name);
    for (const QString& caption : captions) bar->addTab(caption);
    bar->setExpanding(false);
    return bar;
}

}  // namespace

// The panes are built before any of the signals below are connected, so setting up tabs and boxes
// triggers no loading. The first load is the explicit one at the end.
TeachingPlanManagementWindow::TeachingPlanManagementWindow(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window) {
    setObjectName(QStringLiteral("TeachingPlanManagementWindow"));
    setWindowTitle(QStringLiteral("授课计划管理"));
    // The window deletes itself when closed, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(980, 520);
    BuildLeftPane();
    BuildRightPane();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // The panes are found by object name, so these names must equal those given in BuildLeftPane
    // and BuildRightPane.
    layout->addWidget(findChild<QGroupBox*>(QStringLiteral("分组框_左")));
    layout->addWidget(findChild<QGroupBox*>(QStringLiteral("分组框_右")), 1);

    connect(ownerTabs_, &QTabBar::currentChanged, this, [this] { LoadPlanOwnerList(); });
    // Filling the grid also moves its selection. The guard holds those signals back, and
    // LoadPlanOwnerList calls SelectPlanOwner once itself when the rows are complete.
    connect(ownerGrid_, &ListGrid::SelectionChanged, this, [this] {
        if (!loading_) SelectPlanOwner();
    });
    connect(ownerSearchButton_, &QPushButton::clicked, this, &TeachingPlanManagementWindow::SearchOwners);
    connect(ownerKeyword_, &QLineEdit::returnPressed, this, &TeachingPlanManagementWindow::SearchOwners);
    connect(ownerRefreshButton_, &QPushButton::clicked, this, &TeachingPlanManagementWindow::ShowAllOwners);
    connect(detailTabs_, &QTabBar::currentChanged, this, [this] { RefreshPlanDetailArea(); });
    connect(stateTabs_, &QTabBar::currentChanged, this, [this] { RefreshPlanList(); });
    // On the timetable tab this grid holds lesson cells, and a click there must not be taken for a
    // plan.
    connect(planGrid_, &ListGrid::SelectionChanged, this, [this] {
        if (!loading_ && detailTabs_->currentIndex() == PlanDetailsTab) SelectPlanRow();
    });
    // Needs no loading_ guard: it loads nothing and only copies the number into the state.
    connect(weeklyGrid_, &ListGrid::SelectionChanged, this,
            [this] { app::state().SelectedWeeklyLessonNumber = CurrentWeeklyLessonNumber(); });
    connect(keyword_, &QLineEdit::returnPressed, this, &TeachingPlanManagementWindow::SearchPlans);

    // The semesters come first, because loading the owners runs on down to the plan list, which
    // filters by the chosen semester.
    LoadPlanSemesterChoices();
    LoadPlanOwnerList();
}

void TeachingPlanManagementWindow::BuildLeftPane() {
    auto* pane = MakeArea(QStringLiteral("分组框_左"), {}, this);
    pane->setFixedWidth(304);
    // The order matters: OwnerKind takes index 1 as classes and everything else as teachers.
    ownerTabs_ = MakeTabBar(QStringLiteral("高级选择夹_左列"),
                            {QStringLiteral("授课教师"), QStringLiteral("教学班")}, pane);
    auto* strip = new QFrame(pane);
    strip->setObjectName(QStringLiteral("外形框1"));
    strip->setFrameShape(QFrame::StyledPanel);
    ownerKeyword_ = MakeEditBox(QStringLiteral("编辑框_左侧搜索关键词"), {}, strip);
    ownerSearchButton_ = MakeButton(QStringLiteral("按钮_左侧搜索"), QStringLiteral("搜索"), strip);
    ownerRefreshButton_ = MakeButton(QStringLiteral("按钮_左侧刷新"), QStringLiteral("刷新"), strip);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 4, 4, 4);
    stripLayout->addWidget(ownerKeyword_, 1);
    stripLayout->addWidget(ownerSearchButton_);
    stripLayout->addWidget(ownerRefreshButton_);
    ownerGrid_ = MakeGrid(QStringLiteral("高级表格_授课教师和对象列表"), pane);

    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(2, 2, 2, 4);
    layout->setSpacing(2);
    layout->addWidget(ownerTabs_);
    layout->addWidget(strip);
    layout->addWidget(ownerGrid_, 1);
}

void TeachingPlanManagementWindow::BuildRightPane() {
    auto* pane = MakeArea(QStringLiteral("分组框_右"), {}, this);
    QWidget* query = BuildQueryArea(pane);
    QWidget* commands = BuildPlanCommands(pane);
    QWidget* detail = BuildDetailArea(pane);

    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(2);
    layout->addWidget(query);
    layout->addWidget(commands);
    layout->addWidget(detail, 1);
}

QWidget* TeachingPlanManagementWindow::BuildQueryArea(QWidget* pane) {
    auto* query = MakeArea(QStringLiteral("分组框_查询条件控制区"), {}, pane);
    // Stays empty here; LoadPlanSemesterChoices fills it after all panes exist.
    semester_ = MakeCombo(QStringLiteral("组合框_学期选项"), query);
    semester_->setMinimumWidth(140);
    searchField_ = MakeCombo(QStringLiteral("组合框_查询字段"), query);
    searchField_->addItems(PlanSearchFields());
    searchField_->setCurrentText(QStringLiteral("课程名称"));
    keyword_ = MakeEditBox(QStringLiteral("编辑框_关键词"), {}, query);
    auto* searchButton = MakeButton(QStringLiteral("按钮_查询"), QStringLiteral("查询"), query);
    auto* refreshButton = MakeButton(QStringLiteral("按钮_刷新"), QStringLiteral("刷新"), query);
    auto* queryLayout = new QHBoxLayout(query);
    queryLayout->setContentsMargins(6, 4, 6, 4);
    const auto label = [query](const QString& name, const QString& caption) {
        QLabel* made = teachingui::MakeLabel(caption, query);
        made->setObjectName(name);
        return made;
    };
    queryLayout->addWidget(label(QStringLiteral("标签2"), QStringLiteral("学期")));
    queryLayout->addWidget(semester_);
    queryLayout->addSpacing(12);
    queryLayout->addWidget(label(QStringLiteral("标签1"), QStringLiteral("查询字段")));
    queryLayout->addWidget(searchField_);
    queryLayout->addWidget(label(QStringLiteral("标签3"), QStringLiteral("关键词")));
    queryLayout->addWidget(keyword_, 1);
    queryLayout->addWidget(searchButton);
    queryLayout->addWidget(refreshButton);
    connect(searchButton, &QPushButton::clicked, this, &TeachingPlanManagementWindow::SearchPlans);
    connect(refreshButton, &QPushButton::clicked, this, &TeachingPlanManagementWindow::ShowAllPlans);
    return query;
}

QWidget* TeachingPlanManagementWindow::BuildPlanCommands(QWidget* pane) {
    auto* commands = MakeArea(QStringLiteral("分组框_按钮区"), {}, pane);
    auto* commandLayout = new QHBoxLayout(commands);
    commandLayout->setContentsMargins(6, 4, 6, 4);
    // Caption and handler stand side by side, and the loop makes the buttons in this order. The
    // object name is built from the caption, as in 按钮_新增授课计划, so a new caption also changes the
    // name by which the button can be found.
    const QList<QPair<QString, void (TeachingPlanManagementWindow::*)()>> planCommands = {
        {QStringLiteral("新增授课计划"), &TeachingPlanManagementWindow::NewPlan},
        {QStringLiteral("修改授课计划"), &TeachingPlanManagementWindow::ModifyPlan},
        {QStringLiteral("删除授课计划"), &TeachingPlanManagementWindow::DeletePlan},
        {QStringLiteral("授课完成标注"), &TeachingPlanManagementWindow::MarkCompleted},
        {QStringLiteral("剩余课时清算"), &TeachingPlanManagementWindow::ClearRemainingHours},
        {QStringLiteral("打印课时单"), &TeachingPlanManagementWindow::PrintLessonHourSlip},
        {QStringLiteral("打印周课表"), &TeachingPlanManagementWindow::PrintTimetable}};
    for (const auto& [caption, handler] : planCommands) {
        auto* button = MakeButton(QStringLiteral("按钮_") + caption, caption, commands);
        commandLayout->addWidget(button);
        connect(button, &QPushButton::clicked, this, handler);
    }
    commandLayout->addStretch();
    return commands;
}

QWidget* TeachingPlanManagementWindow::BuildDetailArea(QWidget* pane) {
    auto* detail = MakeArea(QStringLiteral("分组框_明细区"), {}, pane);
    // The indexes are compared with PlanDetailsTab and TimetableTab throughout, so the order of
    // the two captions is fixed.
    detailTabs_ = MakeTabBar(QStringLiteral("高级选择夹_计划"),
                             {QStringLiteral("教学计划明细"), QStringLiteral("周课程表")}, detail);
    // The first three captions also serve as filter values: RefreshPlanList passes the text of the
    // current tab on as the plan state. A caption changed for display alone would change the
    // query.
    stateTabs_ = MakeTabBar(
        QStringLiteral("高级选择夹_计划状态"),
        {kPlanStateWaiting, kPlanStateRunning, kPlanStateCompleted, QStringLiteral("全部")}, detail);
    stateTabs_->setShape(QTabBar::RoundedWest);
    stateTabs_->setCurrentIndex(kAllStatesTab);
    planGrid_ = MakeGrid(QStringLiteral("高级表格_计划表"), detail);

    BuildWeeklyGroup(detail);

    auto* body = new QHBoxLayout;
    body->setSpacing(1);
    body->addWidget(stateTabs_, 0, Qt::AlignTop);
    body->addWidget(planGrid_, 1);
    body->addSpacing(2);
    body->addWidget(weeklyGroup_);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(2, 2, 2, 2);
    detailLayout->setSpacing(1);
    detailLayout->addWidget(detailTabs_);
    detailLayout->addLayout(body, 1);
    return detail;
}

// The weekly area belongs to the plan details; RefreshPlanDetailArea hides it as a whole with the
// timetable.
void TeachingPlanManagementWindow::BuildWeeklyGroup(QWidget* detail) {
    weeklyGroup_ = MakeArea(QStringLiteral("分组框_周课明细"), QStringLiteral("周课明细"), detail);
    weeklyGroup_->setFixedWidth(384);
    auto* weeklyButtons = MakeArea(QStringLiteral("分组框_明细按钮区"), {}, weeklyGroup_);
    auto* weeklyButtonLayout = new QHBoxLayout(weeklyButtons);
    weeklyButtonLayout->setContentsMargins(4, 4, 4, 4);
    const QList<QPair<QString, void (TeachingPlanManagementWindow::*)()>> weeklyCommands = {
        {QStringLiteral("新增按周排课"), &TeachingPlanManagementWindow::NewWeeklyLesson},
        {QStringLiteral("修改按周排课"), &TeachingPlanManagementWindow::ModifyWeeklyLesson},
        {QStringLiteral("删除按周排课"), &TeachingPlanManagementWindow::DeleteWeeklyLesson}};
    for (const auto& [caption, handler] : weeklyCommands) {
        auto* button = MakeButton(QStringLiteral("按钮_") + caption, caption, weeklyButtons);
        weeklyButtonLayout->addWidget(button);
        connect(button, &QPushButton::clicked, this, handler);
    }
    // The same text returns in SelectPlanRow whenever no plan row is current.
    currentPlanLabel_ = teachingui::MakeLabel(QStringLiteral("排课计划号"), weeklyGroup_);
    currentPlanLabel_->setObjectName(QStringLiteral("标签_当前授课计划"));
    currentPlanLabel_->setWordWrap(true);
    weeklyGrid_ = MakeGrid(QStringLiteral("高级表格_周课"), weeklyGroup_);
    auto* weeklyLayout = new QVBoxLayout(weeklyGroup_);
    weeklyLayout->setContentsMargins(2, 2, 2, 2);
    weeklyLayout->setSpacing(1);
    weeklyLayout->addWidget(weeklyButtons);
    weeklyLayout->addWidget(currentPlanLabel_);
    weeklyLayout->addWidget(weeklyGrid_, 1);
}

void TeachingPlanManagementWindow::Open(QWidget* mainWindow) {
    workspace::ShowWorkspaceWindow<TeachingPlanManagementWindow>(mainWindow, QSize(1280, 720));
}

PlanOwnerKind TeachingPlanManagementWindow::OwnerKind() const {
    return ownerTabs_->currentIndex() == 1 ? PlanOwnerKind::TeachingClass : PlanOwnerKind::Teacher;
}

// With no semester in the list the index is -1 and the code is empty. The combo has no handler of
// its own, so a newly chosen semester counts from the next refresh.
QString TeachingPlanManagementWindow::SemesterCode() const {
    return semester_->currentIndex() < 0 ? QString() : semester_->currentData().toString();
}

// Row 0 holds the headings, so only rows above 0 name a plan. On the timetable tab the result is
// empty, since the same cells then hold times and lessons.
QString TeachingPlanManagementWindow::CurrentPlanNumber() const {
    if (detailTabs_->currentIndex() != PlanDetailsTab) return {};
    const int row = planGrid_->CurrentRow();
    return row > 0 ? planGrid_->CellText(row, teachingui::kPlanNumberColumn) : QString();
}

QString TeachingPlanManagementWindow::CurrentWeeklyLessonNumber() const {
    const int row = weeklyGrid_->CurrentRow();
    return row > 0 ? weeklyGrid_->CellText(row, 1) : QString();
}

// The command handlers start from the three Chosen methods, while the refreshes follow the grid's
// current row.
QString TeachingPlanManagementWindow::ChosenOwnerKey() const { return ownerGrid_->ChosenText(1); }

// Empty on the timetable tab as well, which lets ClearRemainingHours and PrintLessonHourSlip do
// without a tab check.
QString TeachingPlanManagementWindow::ChosenPlanNumber() const {
    return detailTabs_->currentIndex() == PlanDetailsTab
               ? planGrid_->ChosenText(teachingui::kPlanNumberColumn)
               : QString();
}

QString TeachingPlanManagementWindow::ChosenWeeklyLessonNumber() const { return weeklyGrid_->ChosenText(1); }

void TeachingPlanManagementWindow::LoadPlanSemesterChoices() {
    semester_->clear();
    QList<CodePickEntry> semesters;
    if (MainConnection()) CodePickEntries(*MainConnection(), picklists::Semesters(), semesters);
    // The names alone; the code goes with each as its data.
    for (const CodePickEntry& entry : semesters) semester_->addItem(entry.name, entry.code);
    // The first semester is preselected; -1 stands for an empty list and makes SemesterCode return
    // an empty code.
    semester_->setCurrentIndex(semesters.isEmpty() ? -1 : 0);
}

// Reloads the left list for the current owner tab and then everything that depends on it.
void TeachingPlanManagementWindow::LoadPlanOwnerList() {
    const PlanOwnerKind kind = OwnerKind();
    // The flag decides, not the box: a keyword typed but not yet searched for has no effect here.
    const QString keyword = ownerSearchOn_ ? ownerKeyword_->text() : QString();
    // Held until the first row is selected; otherwise a selection signal during the fill could
    // load the right side for a row of a half-built list.
    loading_ = true;
    teachingui::FillGrid(*ownerGrid_, [&](Recordset& rs) { return OpenPlanOwnerList(rs, kind, keyword); });
    ownerGrid_->SetColumnWidths({40, 100, 100});
    ownerGrid_->SetCurrentCell(1, 2);
    loading_ = false;
    // Called even when the list came out empty, so that the plans of the previous owner disappear.
    SelectPlanOwner();
}

// An empty list gives an empty key, and the refresh that follows then shows no plans.
void TeachingPlanManagementWindow::SelectPlanOwner() {
    const int row = ownerGrid_->CurrentRow();
    ownerKey_ = row > 0 ? ownerGrid_->CellText(row, 1) : QString();
    // Only the number matching the owner tab is written; the other keeps its last value. The
    // student number is cleared in either case.
    app::State& state = app::state();
    (OwnerKind() == PlanOwnerKind::TeachingClass ? state.SelectedClassNumber : state.SelectedTeacherNumber) =
        ownerKey_;
    state.SelectedStudentNumber.clear();
    RefreshPlanDetailArea();
}

// The one entry for reloading the right side: it shows or hides the parts that belong to the plan
// details, then fills the shared grid for the tab in front.
void TeachingPlanManagementWindow::RefreshPlanDetailArea() {
    const bool details = detailTabs_->currentIndex() == PlanDetailsTab;
    stateTabs_->setVisible(details);
    weeklyGroup_->setVisible(details);
    if (details) {
        RefreshPlanList();
    } else {
        ShowWeekTimetable();
    }
}

void TeachingPlanManagementWindow::RefreshPlanList() {
    // The search and refresh buttons also work on the timetable tab and end up here; there the
    // timetable is redrawn, and the keyword plays no part in it.
    if (detailTabs_->currentIndex() != PlanDetailsTab) {
        ShowWeekTimetable();
        return;
    }
    PlanListFilter filter;
    filter.kind = OwnerKind();
    filter.ownerKey = ownerKey_;
    filter.semesterCode = SemesterCode();
    // On the last tab the state stays empty and so names none; with index 1 it is the text of
    // kPlanStateRunning.
    filter.state = stateTabs_->currentIndex() == kAllStatesTab
                       ? QString()
                       : stateTabs_->tabText(stateTabs_->currentIndex());
    filter.keywordOn = planKeywordSearchOn_;
    filter.field = searchField_->currentText();
    filter.keyword = keyword_->text();

    loading_ = true;
    // Emptied at once, so no weekly lessons of the former plan remain beside the new list;
    // SelectPlanRow fills it again.
    weeklyGrid_->ClearGrid();
    // Takes back the wrapping that ShowWeekTimetable switches on for the same grid.
    planGrid_->setWordWrap(false);
    // An owner of no plans shows none (no owner key matches every plan without one).
    if (ownerKey_.isEmpty()) {
        planGrid_->ClearGrid();
    } else {
        teachingui::FillGrid(*planGrid_, [&](Recordset& rs) { return OpenPlanList(rs, filter); });
    }
    // Replaces the row height the timetable computed from the window size.
    planGrid_->SetDefaultRowHeight(50);
    // Width 0 hides the column from view while its cells remain in the grid.
    planGrid_->SetColumnWidth(1, 0);
    planGrid_->WidenColumnsToTexts(2);
    planGrid_->SetCurrentCell(1, 1);
    // Released before SelectPlanRow, because RefreshWeeklyLessonList sets and clears the same
    // flag; it is a plain switch and does not count nested uses.
    loading_ = false;
    SelectPlanRow();
}

// Brings the state, the label and the weekly list in line with the current plan row. It also runs
// without a row, and then clears all three.
void TeachingPlanManagementWindow::SelectPlanRow() {
    const QString plan = CurrentPlanNumber();
    app::state().SelectedPlanNumber = plan;
    const int row = planGrid_->CurrentRow();
    // Columns 5, 4 and 3 are read as course, teacher and class, so this line depends on the column
    // order of OpenPlanList.
    currentPlanLabel_->setText(row > 0 ? QStringLiteral("课程：") + planGrid_->CellText(row, 5) +
                                             QStringLiteral("，教师：") + planGrid_->CellText(row, 4) +
                                             QStringLiteral("，对象：") + planGrid_->CellText(row, 3)
                                       : QStringLiteral("排课计划号"));
    RefreshWeeklyLessonList();
}

// Looks up the current plan itself, so the weekly commands can call it alone and leave the plan
// list and its selected row untouched.
void TeachingPlanManagementWindow::RefreshWeeklyLessonList() {
    const QString plan = CurrentPlanNumber();
    loading_ = true;
    if (plan.isEmpty()) {
        weeklyGrid_->ClearGrid();
    } else {
        teachingui::FillGrid(*weeklyGrid_, [&](Recordset& rs) { return OpenPlanWeeklyLessons(rs, plan); });
        weeklyGrid_->SetColumnWidths({30, 100, 40, 100});
    }
    weeklyGrid_->SetCurrentCell(1, 1);
    loading_ = false;
    // Set here once more, so the state is right even when the new selection raised no signal, for
    // instance when the list is empty.
    app::state().SelectedWeeklyLessonNumber = CurrentWeeklyLessonNumber();
}

// Draws the week of the current owner into the plan grid. No plan is current in this view, so both
// selected numbers in the state are cleared first.
void TeachingPlanManagementWindow::ShowWeekTimetable() {
    app::state().SelectedPlanNumber.clear();
    app::state().SelectedWeeklyLessonNumber.clear();
    QList<TimetableSlot> timeSlots;
    QList<TimetableLesson> lessons;
    if (Connection* connection = MainConnection()) {
        LoadTimetableSlots(*connection, timeSlots);
        // Without an owner the lessons stay empty, but the time slots are loaded and the empty
        // week is still drawn.
        if (!ownerKey_.isEmpty())
            LoadTimetableLessons(*connection, OwnerKind(), ownerKey_, SemesterCode(), lessons);
    }
    timetable_ = ComputeWeekTimetable(timeSlots, lessons);

    // PrepareWeekTimetable: the empty week, sized to fit the grid; FillWeekTimetable: the lessons.
    loading_ = true;
    planGrid_->ClearGrid();
    {
        // The inner block ends the bulk update before the sizes below are worked out.
        const ListGrid::BulkUpdate bulk(*planGrid_);
        // One column for the times and seven for the days; the row count likewise has one extra
        // for the headings, so 6 time slots make 7 rows.
        planGrid_->SetColumnCount(8);
        planGrid_->SetRowCount(int(timetable_.rowHeaders.size()) + 1);
        planGrid_->SetCell(0, 0, CellKindPlain, TimetableCornerText());
        for (int c = 0; c < 7; ++c) planGrid_->SetCell(0, c + 1, CellKindPlain, timetable_.columnHeaders[c]);
        for (int r = 0; r < timetable_.rowHeaders.size(); ++r) {
            planGrid_->SetCell(r + 1, 0, CellKindPlain, timetable_.rowHeaders[r]);
            // The timetable counts from 0 without headings, so its cell (0, 0) lands in grid cell
            // (1, 1). Each "\r\n" becomes a single line feed before the text goes into the cell.
            for (int c = 0; c < 7; ++c)
                planGrid_->SetCell(
                    r + 1, c + 1, CellKindPlain,
                    timetable_.CellText(r, c).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        }
    }
    planGrid_->setWordWrap(true);
    const int rows = planGrid_->RowCount();
    // Shares the visible height among all rows: with a viewport of 500 and 7 rows each gets 480 /
    // 7 = 68. The lower bound of 1 keeps an empty grid from dividing by zero.
    planGrid_->SetDefaultRowHeight((planGrid_->viewport()->height() - 20) / std::max(1, rows));
    // A viewport 820 wide gives 800 / 8 = 100 for each column; at 600 the share would be 72, so
    // the minimum of 90 applies.
    planGrid_->SetDefaultColumnWidth(std::max(90, (planGrid_->viewport()->width() - 20) / 8));
    // Every line of every lesson in view: a row is as tall as its most crowded cell needs.
    planGrid_->FitRowsToTexts();
    loading_ = false;
}

void TeachingPlanManagementWindow::SearchOwners() {
    if (ownerKeyword_->text().isEmpty()) {
        messages::ShowMessage(OwnerKind() == PlanOwnerKind::TeachingClass
                                  ? QStringLiteral("请输入要搜索的教学班名称！支持部分输入检索。")
                                  : QStringLiteral("请输入要搜索的教师姓名！支持部分输入检索。"),
                              this);
        return;
    }
    // Stays on until ShowAllOwners, so switching between teachers and classes searches the other
    // list with the text in the box.
    ownerSearchOn_ = true;
    LoadPlanOwnerList();
}

void TeachingPlanManagementWindow::ShowAllOwners() {
    // The keyword stays in the box but is ignored from here on.
    ownerSearchOn_ = false;
    LoadPlanOwnerList();
}

void TeachingPlanManagementWindow::SearchPlans() {
    if (keyword_->text().isEmpty()) {
        messages::ShowMessage(QStringLiteral("请输相应关键词！"), this);
        return;
    }
    // Stays on while owners and state tabs change, so every plan list shown is filtered until
    // ShowAllPlans. Field and keyword are read again at each refresh.
    planKeywordSearchOn_ = true;
    RefreshPlanList();
}

void TeachingPlanManagementWindow::ShowAllPlans() {
    planKeywordSearchOn_ = false;
    RefreshPlanList();
}

// The common gate of the plan commands: it fills plan and returns true only with a chosen plan on
// the details tab. Otherwise the user has already been told why, and the caller just returns.
bool TeachingPlanManagementWindow::PlanCommandAllowed(QString& plan) {
    if (detailTabs_->currentIndex() != PlanDetailsTab) {
        messages::ShowMessage(kSwitchToDetails, this);
        return false;
    }
    plan = ChosenPlanNumber();
    if (plan.isEmpty()) messages::ShowMessage(kNoPlan, this);
    return !plan.isEmpty();
}

bool TeachingPlanManagementWindow::WeeklyCommandAllowed() {
    if (detailTabs_->currentIndex() == PlanDetailsTab) return true;
    messages::ShowMessage(kSwitchToPlanDetails, this);
    return false;
}

void TeachingPlanManagementWindow::NewPlan() {
    const bool byClass = OwnerKind() == PlanOwnerKind::TeachingClass;
    PlanEditorRequest request;
    request.editMode = app::EditMode::New;
    // Without an owner chosen nothing is fixed and the editor offers every class and teacher.
    const QString owner = ChosenOwnerKey();
    // With an empty key the origin keeps its default None, so the editor locks neither box.
    if (!owner.isEmpty())
        request.origin = byClass ? app::PlanEditorOrigin::Class : app::PlanEditorOrigin::Teacher;
    (byClass ? request.classNumber : request.teacherNumber) = owner;
    TeachingPlanEditWindow::Open(this, request);
    // The editor is modal, so this runs after it closes, whether or not anything was saved.
    RefreshPlanDetailArea();
}

void TeachingPlanManagementWindow::ModifyPlan() {
    QString plan;
    if (!PlanCommandAllowed(plan)) return;
    const bool byClass = OwnerKind() == PlanOwnerKind::TeachingClass;
    PlanEditorRequest request;
    request.editMode = app::EditMode::Modify;
    // The owner of the list is locked in the editor, so a plan opened from a teacher's list cannot
    // be moved to another teacher there.
    request.origin = byClass ? app::PlanEditorOrigin::Class : app::PlanEditorOrigin::Teacher;
    request.planNumber = plan;
    (byClass ? request.classNumber : request.teacherNumber) = ownerKey_;
    TeachingPlanEditWindow::Open(this, request);
    RefreshPlanDetailArea();
}

void TeachingPlanManagementWindow::DeletePlan() {
    QString plan;
    // The order counts: the question is put together from the database, so the connection is
    // tested before PlanDeleteQuestion uses it. A success shows no message; the plan simply leaves
    // the list.
    if (!PlanCommandAllowed(plan) || !MainConnection() ||
        !messages::Confirm(PlanDeleteQuestion(*MainConnection(), plan), this))
        return;
    const TeachingResult result = DeleteTeachingPlan(*MainConnection(), plan);
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        return;
    }
    RefreshPlanDetailArea();
}

void TeachingPlanManagementWindow::MarkCompleted() {
    QString plan;
    if (!PlanCommandAllowed(plan) ||
        !messages::Confirm(QStringLiteral("确定要将当前选择的授课计划标注为【已完成】么？"), this,
                           messages::OkByDefault) ||
        !MainConnection())
        return;
    const TeachingResult result = MarkPlanCompleted(*MainConnection(), plan);
    messages::ShowMessage(result.message, this);
    if (!result.ok) return;
    // The reload makes row 1 current, so the marked plan has to be looked for again.
    RefreshPlanList();
    // The plan just marked stays current (打印课时单 comes next), when its tab still lists it.
    for (int row = 1; row < planGrid_->RowCount(); ++row) {
        if (planGrid_->CellText(row, teachingui::kPlanNumberColumn) != plan) continue;
        // The flag loading_ is off again by now, so this selection reaches SelectPlanRow and
        // brings label and weekly lessons along. On the tab of running plans the marked one is no
        // longer listed; the loop then finds nothing and row 1 stays.
        planGrid_->SetCurrentCell(row, teachingui::kPlanNumberColumn);
        break;
    }
}

// Asks and reports nothing. Without a chosen plan it only refreshes, and on the timetable tab that
// redraws the week.
void TeachingPlanManagementWindow::ClearRemainingHours() {
    const QString plan = ChosenPlanNumber();
    if (!plan.isEmpty() && MainConnection()) RecomputeRemainingHours(*MainConnection(), plan);
    RefreshPlanList();
}

void TeachingPlanManagementWindow::PrintLessonHourSlip() {
    const QString plan = ChosenPlanNumber();
    if (plan.isEmpty()) {
        messages::ShowMessage(kNoPlan, this);
        return;
    }
    Report report;
    PrepareLessonHourSlip(report, plan, app::state().OrganisationName, MainConnection());
    report.PrintPreview(this);
}

void TeachingPlanManagementWindow::PrintTimetable() {
    // The grid is printed with whatever it holds, so the timetable has to be the view in front.
    if (detailTabs_->currentIndex() != TimetableTab) {
        messages::ShowMessage(QStringLiteral("请先切换显示周课程表！"), this);
        return;
    }
    planGrid_->PrintGrid();
}

void TeachingPlanManagementWindow::NewWeeklyLesson() {
    if (!WeeklyCommandAllowed()) return;
    const QString plan = ChosenPlanNumber();
    if (plan.isEmpty()) {
        messages::ShowMessage(kNoPlan, this);
        return;
    }
    // The lesson number is left empty, since a new lesson has none yet.
    WeeklyLessonEditWindow::Open(this, {app::EditMode::New, plan, {}});
    // Only the weekly list is reloaded, so the plan stays selected and several lessons can be
    // added to it in a row.
    RefreshWeeklyLessonList();
}

void TeachingPlanManagementWindow::ModifyWeeklyLesson() {
    if (!WeeklyCommandAllowed()) return;
    const QString lesson = ChosenWeeklyLessonNumber();
    if (lesson.isEmpty()) {
        messages::ShowMessage(kNoWeeklyLesson, this);
        return;
    }
    // The lesson comes from the weekly grid, and its plan from the current plan row, the one that
    // grid was filled for.
    WeeklyLessonEditWindow::Open(this, {app::EditMode::Modify, CurrentPlanNumber(), lesson});
    RefreshWeeklyLessonList();
}

void TeachingPlanManagementWindow::DeleteWeeklyLesson() {
    if (!WeeklyCommandAllowed()) return;
    const QString lesson = ChosenWeeklyLessonNumber();
    if (lesson.isEmpty()) {
        messages::ShowMessage(kNoWeeklyLesson, this);
        return;
    }
    if (!messages::Confirm(QStringLiteral("确定要删除当前选择的周课明细？？"), this) || !MainConnection())
        return;
    // The leading :: is required: inside the class the plain name means this method, which takes
    // no arguments, and the call would not compile.
    const TeachingResult result = ::DeleteWeeklyLesson(*MainConnection(), lesson);
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        return;
    }
    RefreshWeeklyLessonList();
}
