/*
 * Shows the teaching classes in a list on the left and, in two tabs, the members and the teaching
 * plans of the current class. Loading the class list ends in ClassSelected, which publishes the
 * class number to the shared application state and reloads both tabs for the chosen semester.
 * Commands on a row check that one is chosen, act through an editor window or a database routine,
 * then reload the affected list. Controls are placed by computed coordinates, so the window lays
 * itself out on a resize, and the tab pages through an event filter.
 */
#include "TeachingClassManagementWindow.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <algorithm>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PickList.h"
#include "PlanHours.h"
#include "TeachingClassEditWindow.h"
#include "TeachingClasses.h"
#include "TeachingPlanEditWindow.h"
#include "TeachingWindow.h"
#include "WorkspaceWindow.h"

namespace {

// The designed size; the window is laid out again for every other size. The left panel holds the class
// list's designed columns (460) with the frame, a scroll bar and room for widened numbers; the tabs hold
// the plan list's columns (420) the same way. Narrower, the areas inside the tabs would be cut.
constexpr int kDesignedWidth = 1040;
constexpr int kDesignedHeight = 600;
constexpr int kTabLeft = 520;
constexpr int kPageAreaWidth = 500;  // the areas inside the tabs keep their width
constexpr int kSemesterAreaHeight = 46;
constexpr int kOperationAreaHeight = 100;

const QString kNothingChosen = QStringLiteral("没有数据被选择，不能执行此操作！");
const QString kNoPlanChosen = QStringLiteral("请先选择数据！");

// The class list's search switch outlives the window: it holds until 刷新显示 or the next 查询.
bool classSearchActive = false;

Connection* MainConnection() { return app::state().MainConnection; }

// A grid filled by one of the list queries; a failed query leaves the grid as it was.
template <typename Query>
bool FillGrid(ListGrid& grid, bool withCheckColumn, Query query) {
    // False covers both a missing connection and a query that did not open, so callers skip their
    // column and selection steps in either case. The query argument receives the recordset and
    // returns whether it opened.
    Connection* connection = MainConnection();
    if (!connection) return false;
    Recordset recordset(*connection);
    if (!query(recordset)) return false;
    FillGridFromRecordset(grid, {}, recordset, withCheckColumn);
    return true;
}

// The designed widths, widened where a column's texts would be cut (numbers, money, larger fonts).
void SetColumnWidths(ListGrid& grid, std::initializer_list<int> widths) {
    // Widening comes second, since it works from the widths just set. Five widths, for instance,
    // cover columns 0 to 4.
    grid.SetColumnWidths(widths);
    grid.WidenColumnsToTexts(0, static_cast<int>(widths.size()) - 1);
}

}  // namespace

TeachingClassManagementWindow::TeachingClassManagementWindow(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window) {
    setObjectName(QStringLiteral("TeachingClassManagementWindow"));
    setWindowTitle(QStringLiteral("教学班管理"));
    // Qt deletes the window when it closes, so it must be created on the heap and no pointer to it
    // may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(kDesignedWidth, 460);
    BuildLeftPanel();
    BuildTabs();

    // This window shows the semester names alone.
    QList<CodePickEntry> semesters;
    if (MainConnection()) CodePickEntries(*MainConnection(), picklists::Semesters(), semesters);
    // The name is the visible text and the code is stored as item data, where SemesterCode finds
    // it. This precedes the first load because the member and plan queries need the code; index -1
    // leaves nothing chosen.
    for (const CodePickEntry& choice : semesters) semester_->addItem(choice.name, choice.code);
    semester_->setCurrentIndex(semesters.isEmpty() ? -1 : 0);

    // Filling the grid can change the selection too; the flag keeps those changes from running the
    // member and plan queries, which LoadTeachingClassList triggers once at its end.
    connect(classGrid_, &ListGrid::SelectionChanged, this, [this] {
        if (!loadingClasses_) ClassSelected();
    });
    connect(planGrid_, &ListGrid::SelectionChanged, this,
            [this] { app::state().SelectedPlanNumber = CurrentPlanNumber(); });
    connect(searchButton_, &QPushButton::clicked, this, &TeachingClassManagementWindow::Search);
    connect(keyword_, &QLineEdit::returnPressed, this, &TeachingClassManagementWindow::Search);
    connect(refreshButton_, &QPushButton::clicked, this, &TeachingClassManagementWindow::ShowAllClasses);
    connect(newClassButton_, &QPushButton::clicked, this, &TeachingClassManagementWindow::NewClass);
    connect(modifyClassButton_, &QPushButton::clicked, this, &TeachingClassManagementWindow::ModifyClass);
    connect(deleteClassButton_, &QPushButton::clicked, this, &TeachingClassManagementWindow::DeleteClass);
    connect(addPlanButton_, &QPushButton::clicked, this, &TeachingClassManagementWindow::AddPlan);
    connect(modifyPlanButton_, &QPushButton::clicked, this, &TeachingClassManagementWindow::ModifyPlan);
    connect(deletePlanButton_, &QPushButton::clicked, this, &TeachingClassManagementWindow::DeletePlan);
    // Qt holds back the resize event of a hidden window until it is shown, so the layout is called
    // directly after this.
    resize(kDesignedWidth, kDesignedHeight);
    LayOut();  // the grids get their size before they are filled
    LoadTeachingClassList();
}

// Creates the controls nested in their areas, without positions. Coordinates in LayOut are
// relative to these parents, so moving a control to another area means changing its geometry there
// as well.
void TeachingClassManagementWindow::BuildLeftPanel() {
    leftPanel_ = MakeArea(QStringLiteral("分组框_左侧"), {}, this);
    semesterArea_ = MakeArea(QStringLiteral("分组框_学期选项区"), {}, leftPanel_);
    semesterLabel_ = new QLabel(QStringLiteral("学期"), semesterArea_);
    semester_ = new QComboBox(semesterArea_);
    semester_->setObjectName(QStringLiteral("组合框_学期选项"));

    managementArea_ =
        MakeArea(QStringLiteral("分组框_教学班管理区"), QStringLiteral("教学班列表"), leftPanel_);
    operationArea_ = MakeArea(QStringLiteral("分组框_教学班操作区"), {}, managementArea_);
    newClassButton_ =
        MakeButton(QStringLiteral("按钮_新增教学班"), QStringLiteral("新增教学班"), operationArea_);
    modifyClassButton_ =
        MakeButton(QStringLiteral("按钮_修改教学班"), QStringLiteral("修改教学班"), operationArea_);
    deleteClassButton_ =
        MakeButton(QStringLiteral("按钮_删除教学班"), QStringLiteral("删除教学班"), operationArea_);
    refreshButton_ = MakeButton(QStringLiteral("按钮_刷新显示"), QStringLiteral("刷新显示"), operationArea_);
    // 删除教学班 asks nothing: a click leaves it without the focus, so no next key deletes a class.
    deleteClassButton_->setFocusPolicy(Qt::TabFocus);
    fieldLabel_ = new QLabel(QStringLiteral("查询字段"), operationArea_);
    searchField_ = new QComboBox(operationArea_);
    searchField_->setObjectName(QStringLiteral("组合框_查询字段"));
    // The chosen text, not the index, goes into the class search, so these items must match what
    // OpenTeachingClassList accepts. Index 1 preselects 班名.
    searchField_->addItems({QStringLiteral("班号"), QStringLiteral("班名"), QStringLiteral("备注")});
    searchField_->setCurrentIndex(1);
    keywordLabel_ = new QLabel(QStringLiteral("关键词"), operationArea_);
    keyword_ = new QLineEdit(operationArea_);
    keyword_->setObjectName(QStringLiteral("编辑框_关键词"));
    searchButton_ = MakeButton(QStringLiteral("按钮_查询"), QStringLiteral("查询"), operationArea_);

    listArea_ = MakeArea(QStringLiteral("分组框_教学班列表区"), {}, managementArea_);
    classGrid_ = MakeGrid(QStringLiteral("高级表格_教学班"), listArea_);
    hint_ = new QLabel(QStringLiteral("【提示】教学班可由多人或单个人构成。一对一教学班可用学生姓名命名。"),
                       managementArea_);
    hint_->setObjectName(QStringLiteral("标签_提示"));
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hint_->setStyleSheet(QStringLiteral("color: #8a4b08;"));
}

void TeachingClassManagementWindow::BuildTabs() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("高级选择夹1"));

    memberPage_ = new QWidget;
    memberArea_ = MakeArea(QStringLiteral("分组框_下属成员区"), {}, memberPage_);
    memberHint_ =
        new QLabel(QStringLiteral("【请在学生管理界面教学班调整中设置教学对象下属成员】"), memberArea_);
    memberHint_->setStyleSheet(QStringLiteral("color: #8a4b08;"));
    memberFormArea_ = MakeArea(QStringLiteral("分组框_下属成员表单区"), {}, memberArea_);
    memberGrid_ = MakeGrid(QStringLiteral("高级表格_下属成员"), memberFormArea_);
    tabs_->addTab(memberPage_, QStringLiteral("下属成员明细"));

    planPage_ = new QWidget;
    planArea_ = MakeArea(QStringLiteral("分组框_授课计划区"), {}, planPage_);
    addPlanButton_ =
        MakeButton(QStringLiteral("按钮_添加授课计划"), QStringLiteral("添加授课计划"), planArea_);
    modifyPlanButton_ =
        MakeButton(QStringLiteral("按钮_修改授课计划"), QStringLiteral("修改授课计划"), planArea_);
    deletePlanButton_ =
        MakeButton(QStringLiteral("按钮_删除授课计划"), QStringLiteral("删除授课计划"), planArea_);
    deletePlanButton_->setFocusPolicy(Qt::TabFocus);
    planGrid_ = MakeGrid(QStringLiteral("高级表格_授课计划"), planArea_);
    tabs_->addTab(planPage_, QStringLiteral("授课计划明细"));

    // The pages get their size from the tab control; each lays itself out when it gets one.
    memberPage_->installEventFilter(this);
    planPage_->installEventFilter(this);
}

void TeachingClassManagementWindow::Open(QWidget* mainWindow) {
    workspace::ShowWorkspaceWindow<TeachingClassManagementWindow>(mainWindow,
                                                                  QSize(kDesignedWidth, kDesignedHeight));
}

// A resize lays the window out again and leaves the lists as they are: the current rows and ticks stay,
// and dragging the frame runs no queries.
void TeachingClassManagementWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

// Watches the pages' resize events, at which point a page already has its new size. The base
// result is returned, so the page still gets the event.
bool TeachingClassManagementWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == memberPage_) LayOutMemberPage();
        if (watched == planPage_) LayOutPlanPage();
    }
    return QWidget::eventFilter(watched, event);
}

void TeachingClassManagementWindow::LayOut() {
    const int w = width();
    const int h = height();
    // At 1040 by 600 the tabs get x 520, width 516 and height 558. The left panel starts at 2 and
    // is 512 wide, which leaves 6 pixels between them.
    tabs_->setGeometry(kTabLeft, 2, w - 4 - kTabLeft, h - 40 - 2);
    leftPanel_->setGeometry(2, tabs_->y(), kTabLeft - 6 - 2, tabs_->height());

    const int panelWidth = leftPanel_->width() - 4;
    semesterArea_->setGeometry(2, 2, panelWidth, kSemesterAreaHeight);
    semesterLabel_->setGeometry(10, 12, 36, 24);
    semester_->setGeometry(50, 12, panelWidth - 60, 24);
    // QRect::bottom() is the last pixel row inside the rectangle, so + 1 gives the first free row
    // and + 2 the gap. With top 2 and height 46 the result is 47 + 1 + 2 = 50.
    const int managementTop = semesterArea_->geometry().bottom() + 1 + 2;
    managementArea_->setGeometry(2, managementTop, panelWidth, leftPanel_->height() - 4 - managementTop);

    const int inner = managementArea_->width() - 4;
    operationArea_->setGeometry(2, 12 + 10, inner, kOperationAreaHeight);
    // Four buttons with five gaps of 6: for an inner width of 504 this is 474 / 4 = 118 after
    // integer division, so the buttons start at 6, 130, 254 and 378.
    const int buttonWidth = (inner - 5 * 6) / 4;
    QPushButton* const classButtons[] = {newClassButton_, modifyClassButton_, deleteClassButton_,
                                         refreshButton_};
    for (int i = 0; i < 4; ++i) classButtons[i]->setGeometry(6 + i * (buttonWidth + 6), 12, buttonWidth, 30);
    fieldLabel_->setGeometry(6, 58, 54, 26);
    searchField_->setGeometry(60, 58, 66, 26);
    keywordLabel_->setGeometry(134, 58, 42, 26);
    keyword_->setGeometry(176, 58, inner - 176 - 60, 26);
    searchButton_->setGeometry(inner - 56, 58, 50, 26);

    const int listTop = operationArea_->geometry().bottom() + 1 + 2;
    // The 43 pixels kept below the list are the 1 pixel gap, the hint's height of 40 and a margin
    // of 2. For a management area 504 high the list starts at 124 and is 337 high, so the hint
    // runs from 462 to 502.
    listArea_->setGeometry(2, listTop, inner, managementArea_->height() - 43 - listTop);
    classGrid_->setGeometry(2, 8, listArea_->width() - 4, listArea_->height() - 8 - 4);
    hint_->setGeometry(listArea_->x(), listArea_->geometry().bottom() + 1 + 1, listArea_->width(), 40);
}

// The width stays fixed and the height follows the page: on a page 500 high the area gets 492, the
// form area 492 - 44 = 448 and the grid 443.
void TeachingClassManagementWindow::LayOutMemberPage() {
    const int pageHeight = memberPage_->height();
    memberArea_->setGeometry(4, 4, kPageAreaWidth, pageHeight - 4 - 4);
    memberHint_->setGeometry(10, 10, kPageAreaWidth - 20, 24);
    memberFormArea_->setGeometry(6, 40, kPageAreaWidth - 12, memberArea_->height() - 4 - 40);
    memberGrid_->setGeometry(2, 4, memberFormArea_->width() - 4, memberFormArea_->height() - 1 - 4);
}

void TeachingClassManagementWindow::LayOutPlanPage() {
    const int pageHeight = planPage_->height();
    planArea_->setGeometry(4, 4, kPageAreaWidth, pageHeight - 4 - 4);
    QPushButton* const planButtons[] = {addPlanButton_, modifyPlanButton_, deletePlanButton_};
    for (int i = 0; i < 3; ++i) planButtons[i]->setGeometry(8 + i * 118, 10, 110, 30);
    planGrid_->setGeometry(6, 48, kPageAreaWidth - 12, planArea_->height() - 4 - 48);
}

QString TeachingClassManagementWindow::SemesterCode() const {
    return semester_->currentIndex() < 0 ? QString() : semester_->currentData().toString();
}

// The current row decides which class the tabs show. Row 0 is the heading, so anything below 1
// yields an empty number.
QString TeachingClassManagementWindow::CurrentClassNumber() const {
    const int row = classGrid_->CurrentRow();
    return row > 0 ? classGrid_->CellText(row, kKeyColumn) : QString();
}

QString TeachingClassManagementWindow::CurrentPlanNumber() const {
    const int row = planGrid_->CurrentRow();
    return row > 0 ? planGrid_->CellText(row, teachingui::kPlanNumberColumn) : QString();
}

// Commands ask for the chosen row rather than the current one; an empty text means no choice and
// leads to a refusal.
QString TeachingClassManagementWindow::ChosenClassNumber() const {
    return classGrid_->ChosenText(kKeyColumn);
}

QString TeachingClassManagementWindow::ChosenPlanNumber() const {
    return planGrid_->ChosenText(teachingui::kPlanNumberColumn);
}

// Reads the search field and keyword from the controls at each load, so a reload after an edit
// repeats the active search. After a successful fill the first data row is made current, whichever
// class was current before.
void TeachingClassManagementWindow::LoadTeachingClassList() {
    const ClassSearch search{classSearchActive, searchField_->currentText(), keyword_->text()};
    loadingClasses_ = true;
    if (FillGrid(*classGrid_, true, [&](Recordset& rs) { return OpenTeachingClassList(rs, search); })) {
        SetColumnWidths(*classGrid_, {30, 40, 90, 150, 150});
        classGrid_->SetCurrentCell(1, kKeyColumn);
    }
    // The flag must be down again before any later selection change. ClassSelected is called
    // directly, also after a failed fill, so that the tabs and the shared state follow the current
    // row.
    loadingClasses_ = false;
    ClassSelected();
}

void TeachingClassManagementWindow::ClassSelected() {
    const QString number = CurrentClassNumber();
    app::state().SelectedClassNumber = number;
    if (number.isEmpty()) {
        // No class: the lists of the class that was shown go with it.
        memberGrid_->ClearGrid();
        planGrid_->ClearGrid();
        app::state().SelectedPlanNumber.clear();
        return;
    }
    LoadClassMembers();
    LoadClassTeachingPlans();
}

void TeachingClassManagementWindow::LoadClassMembers() {
    const QString semester = SemesterCode();
    const QString number = CurrentClassNumber();
    if (!FillGrid(*memberGrid_, false, [&](Recordset& rs) { return OpenClassMembers(rs, semester, number); }))
        return;
    SetColumnWidths(*memberGrid_, {memberGrid_->ColumnWidth(0), 80, 120});
    memberGrid_->SetCurrentCell(1, 1);
}

void TeachingClassManagementWindow::LoadClassTeachingPlans() {
    const QString semester = SemesterCode();
    const QString number = CurrentClassNumber();
    // Clears before filling, so after a failed query neither the rows nor the plan number of the
    // previous class remain. Clearing the number later could wipe one set by the selection handler
    // during the fill.
    planGrid_->ClearGrid();
    app::state().SelectedPlanNumber.clear();
    if (!FillGrid(*planGrid_, false,
                  [&](Recordset& rs) { return OpenClassTeachingPlans(rs, semester, number); }))
        return;
    SetColumnWidths(*planGrid_, {30, 0, 0, 60, 80, 95, 95, 60});
}

// The flag is set before loading because the load reads it; an empty keyword leaves flag and list
// as they were.
void TeachingClassManagementWindow::Search() {
    if (Required(keyword_->text(), QStringLiteral("请输入关键词！")).isEmpty()) return;
    classSearchActive = true;
    LoadTeachingClassList();
}

void TeachingClassManagementWindow::ShowAllClasses() {
    classSearchActive = false;
    LoadTeachingClassList();
}

// Returns the key unchanged after showing the refusal, so callers can fetch and check in one
// expression but still have to stop on an empty result.
QString TeachingClassManagementWindow::Required(const QString& key, const QString& refusal) {
    if (key.isEmpty()) messages::ShowMessage(refusal, this);
    return key;
}

bool TeachingClassManagementWindow::Succeeded(const TeachingResult& result) {
    if (!result.ok) messages::ShowMessage(result.message, this);
    return result.ok;
}

// The editor is modal, so the reload runs after it closes, whether or not something was saved.
void TeachingClassManagementWindow::NewClass() {
    TeachingClassEditWindow::Open(this, app::EditMode::New, {});
    LoadTeachingClassList();
}

void TeachingClassManagementWindow::ModifyClass() {
    const QString number = Required(ChosenClassNumber(), kNothingChosen);
    if (number.isEmpty()) return;
    TeachingClassEditWindow::Open(this, app::EditMode::Modify, number);
    LoadTeachingClassList();
}

void TeachingClassManagementWindow::DeleteClass() {
    const QString number = Required(ChosenClassNumber(), kNothingChosen);
    // The connection test precedes the dereference below. A refused delete leaves the list and its
    // current row alone.
    if (number.isEmpty() || !MainConnection()) return;
    if (Succeeded(DeleteTeachingClass(*MainConnection(), number))) LoadTeachingClassList();
}

void TeachingClassManagementWindow::AddPlan() {
    const QString number = Required(ChosenClassNumber(), QStringLiteral("请先选择教学对象！"));
    if (number.isEmpty()) return;
    TeachingPlanEditWindow::Open(
        this, {app::EditMode::New, app::PlanEditorOrigin::Class, {}, number, {}, SemesterCode()});
    LoadClassTeachingPlans();
}

void TeachingClassManagementWindow::ModifyPlan() {
    const QString plan = Required(ChosenPlanNumber(), kNoPlanChosen);
    if (plan.isEmpty()) return;
    TeachingPlanEditWindow::Open(
        this, {app::EditMode::Modify, app::PlanEditorOrigin::Class, plan, CurrentClassNumber(), {}});
    LoadClassTeachingPlans();
}

void TeachingClassManagementWindow::DeletePlan() {
    const QString plan = Required(ChosenPlanNumber(), kNoPlanChosen);
    // The order matters: the question is built from the plan number and the connection, so both
    // are tested before it, and nothing is asked when either is missing.
    if (plan.isEmpty() || !MainConnection() ||
        !messages::Confirm(PlanDeleteQuestion(*MainConnection(), plan), this))
        return;
    if (Succeeded(DeleteTeachingPlan(*MainConnection(), plan))) LoadClassTeachingPlans();
}
