/*
 * Configures the shared person workspace for teachers and carries out its commands. Workspace
 * describes the buttons, texts and sizes to the base class, which calls back through
 * ShowPersonDetails and LoadDetailTab to fill the summary and the history grid. That one grid
 * serves two tabs, plans at index 0 and lesson records at index 1, so code that reads a plan
 * number checks the tab first. Commands that change teachers end by reloading the list, while
 * those that change plans reload only the history tab.
 */
#include "TeacherManagementWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "DeletedTeachersWindow.h"
#include "ExcelDatasetImportWindow.h"
#include "ExportProgressWindow.h"
#include "GridFiller.h"
#include "InstitutionTree.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PersonPieces.h"
#include "PersonRecords.h"
#include "PickList.h"
#include "Report.h"
#include "ReportPrinting.h"
#include "TeacherEditWindow.h"
#include "TeacherLessonRecordsWindow.h"
#include "TeacherRecords.h"
#include "TeachingPlanEditWindow.h"
#include "TeachingPlanHistoryWindow.h"
#include "WorkspaceWindow.h"

namespace {

constexpr QSize kDesigned(1280, 720);

const QString kChooseData = QStringLiteral("请先选择数据！");
const QString kExportName = QStringLiteral("教师信息");

// Read afresh from the shared state at each call and possibly null, which is why several commands
// test it before dereferencing.
Connection* MainConnection() { return app::state().MainConnection; }

// The history grids' index column is 30 pixels, too narrow for "合计": the totals row's label runs on
// over the hidden key column and the next one, both empty in that row.
void SpanTotalsLabel(ListGrid& grid) {
    // The same grid is refilled for each teacher and tab, so a span from the previous fill would
    // otherwise remain on what is now an ordinary row.
    grid.clearSpans();
    // Grid rows count the header as row 0, while setSpan counts from the first row below it. With
    // five plans RowCount() is 7, the totals row is 6, and the span goes on row 5.
    const int last = grid.RowCount() - 1;
    if (last >= 1 && grid.ColumnCount() > 2 && grid.CellText(last, 0) == QStringLiteral("合计"))
        grid.setSpan(last - 1, 0, 1, 3);
}

}  // namespace

using Window = TeacherManagementWindow;

// Runs while the base class is still being initialised, before any member of this class exists.
// The window pointer may therefore only be stored in the handlers here, not used.
PersonWorkspaceKind TeacherManagementWindow::Workspace(TeacherManagementWindow* window) {
    // Binds a member function to the window as a plain callable, so that each button entry below
    // can name its command directly.
    const auto run = [window](void (Window::*command)()) {
        return [window, command] { (window->*command)(); };
    };
    PersonWorkspaceKind kind;
    kind.person = &persons::Teachers();
    kind.objectName = QStringLiteral("TeacherManagementWindow");
    kind.title = QStringLiteral("教师管理");
    kind.navigationName = QStringLiteral("高级选择夹_教师管理导航");
    kind.pages = {{QStringLiteral("主页"),
                   {{"超级按钮_新增教师", "新增教师", run(&Window::NewTeacher)},
                    {"超级按钮_修改教师", "修改教师", run(&Window::ModifyTeacher)},
                    {"超级按钮_删除教师", "删除教师", run(&Window::SoftDeleteSelectedTeachers)},
                    {"超级按钮_新增排课", "新增排课", run(&Window::NewPlan)},
                    {"超级按钮_排课历史", "排课历史", run(&Window::OpenPlanHistory)},
                    {"超级按钮_教学记录", "教学记录", run(&Window::OpenLessonRecords)},
                    {"超级按钮_已删除教师", "已删除教师", run(&Window::OpenDeletedTeachers)}}},
                  {QStringLiteral("数据"),
                   {{"超级按钮_条码打印", "条码打印", run(&Window::PrintTeacherLabels)},
                    {"超级按钮_导入人员", "导入教师", run(&Window::ImportTeachers)},
                    {"超级按钮_导出学生", "导出表单", run(&Window::ExportGrid)},
                    {"超级按钮_表单选择导出", "表单选择导出", run(&Window::ExportTickedRows)},
                    {"超级按钮_清空教师数据", "清空教师数据", run(&Window::WipeTeachers)}}}};
    kind.dateFields = persons::Teachers().dateColumns;
    kind.dateField = 0;
    kind.searchField = 2;
    kind.keywordAreaTitle = QStringLiteral("关键词查询");
    kind.tickButtons = false;
    kind.bodyName = QStringLiteral("分组框2");
    kind.centreName = QStringLiteral("分组框8");
    kind.categoryTabsName = QStringLiteral("高级选择夹_教师信息管理");
    kind.categories = &picklists::TeacherCategoryTabs();
    kind.widthsMenuText = QStringLiteral("保存表单列宽配置");
    kind.listFailedText = QStringLiteral("教师列表查询失败！");
    kind.basicName = QStringLiteral("分组框_教师基本信息");
    kind.basicTitle = QStringLiteral("教师基本信息");
    kind.detailName = QStringLiteral("分组框_教学历史记录");
    kind.detailTitle = QStringLiteral("教学历史");
    // The order is relied on elsewhere: LoadDetailTab, the history menu and both plan number
    // readers take index 0 to be the plans tab.
    kind.detailTabs = {QStringLiteral("授课计划"), QStringLiteral("教学记录")};
    kind.detailGridName = QStringLiteral("高级表格_教学历史记录");
    kind.selectedNumber = &app::State::SelectedTeacherNumber;
    // A reference, so the assignments below go into the kind that is returned.
    PersonWorkspaceSizes& sizes = kind.sizes;
    sizes.minimum = {980, 520};
    sizes.navigationHeight = 78;
    sizes.commandHeight = 36;
    sizes.bodyBottomMargin = 6;
    sizes.bodyMinimumHeight = 200;
    sizes.leftPaneWidth = 210;
    sizes.rightPaneWidth = 550;
    sizes.foldButtonWidth = 30;
    sizes.foldButtonTop = 10;
    sizes.titleHeight = 24;
    sizes.titleIndent = 6;
    sizes.titleMargin = 10;
    sizes.treeTop = 40;
    sizes.treeMargin = 6;
    sizes.treeBottom = 6;
    sizes.rightFoldedInset = 4;
    sizes.leftFoldedInset = 4;
    sizes.centreRightGap = 4;
    sizes.classifyHeight = 30;
    sizes.classifyMargin = 15;
    sizes.fixedTabStrip = false;
    sizes.gridMinimumHeight = 60;
    sizes.gridBottom = 30;
    sizes.countWidth = 0;
    sizes.countHeight = 22;
    sizes.basicTop = 40;
    sizes.basicMargin = 12;
    sizes.basicHeight = 176;
    sizes.detailMinimumHeight = 80;
    sizes.detailTabsTop = 24;
    sizes.detailTabsHeight = 0;
    sizes.detailGridMinimumHeight = 40;
    sizes.detailGridBottom = 8;
    return kind;
}

// Start comes last because showing a teacher's details writes to the photo and boxes that
// BuildSummary creates; their pointers are null until then.
TeacherManagementWindow::TeacherManagementWindow(QWidget* mainWindow)
    : PersonWorkspaceWindow(Workspace(this), mainWindow) {
    BuildSummary();
    BuildHistoryMenu();
    // The designed size is set directly only when the window could not be centred over a main
    // window.
    if (!workspace::CentreOverMainWindow(this, mainWindow, kDesigned)) resize(kDesigned);
    Start();
}

void TeacherManagementWindow::Open(QWidget* mainWindow) {
    workspace::ShowWorkspaceWindow<TeacherManagementWindow>(mainWindow);
}

// Lays the photo over four rows of column 0, with one captioned read-only box beside it in each
// row; column 2 takes the spare width.
void TeacherManagementWindow::BuildSummary() {
    QGroupBox* summaryBox = BasicBox();
    auto* summary = new QGridLayout(summaryBox);
    photo_ = new PhotoBox(summaryBox);
    photo_->setObjectName(QStringLiteral("图片框_照片"));
    photo_->setFixedSize(110, 136);
    summary->addWidget(photo_, 0, 0, 4, 1);
    const auto addBox = [&](int row, const QString& name, const QString& label) {
        auto* box = MakeEditBox(name, {}, summaryBox);
        SetReadOnlyBox(box);
        PlaceLabelled(summary, row, 1, label, box);
        return box;
    };
    idNumberBox_ = addBox(0, QStringLiteral("编辑框_身份证号"), QStringLiteral("身份证号"));
    phoneBox_ = addBox(1, QStringLiteral("编辑框_电话"), QStringLiteral("联系电话"));
    weChatBox_ = addBox(2, QStringLiteral("编辑框_微信账号"), QStringLiteral("微信账号"));
    addressBox_ = addBox(3, QStringLiteral("编辑框_现居住地"), QStringLiteral("住址"));
    summary->setColumnStretch(2, 1);
}

void TeacherManagementWindow::BuildHistoryMenu() {
    ListGrid* historyGrid = DetailGrid();
    historyMenu_ = new QMenu(this);
    historyMenu_->setObjectName(QStringLiteral("右键菜单2"));
    historyMenu_->addAction(QStringLiteral("修改排课"), this, &TeacherManagementWindow::ModifyPlan);
    historyMenu_->addAction(QStringLiteral("删除排课"), this, &TeacherManagementWindow::DeletePlan);
    historyGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu's commands apply to plans, so it stays closed on the lesson records tab. The
    // position arrives in viewport coordinates and is mapped from the viewport, not from the grid
    // with its headers.
    connect(historyGrid, &QWidget::customContextMenuRequested, this, [this, historyGrid](const QPoint& at) {
        if (DetailTabs()->currentIndex() == 0) historyMenu_->popup(historyGrid->viewport()->mapToGlobal(at));
    });
    // The last choice is recorded for whoever reads it; the commands here read the grid itself.
    connect(historyGrid, &ListGrid::SelectionChanged, this,
            [this] { app::state().SelectedPlanNumber = CurrentPlanNumber(); });
}

// Without a number or a connection the summary stays empty, and writing it out anyway clears what
// the previous teacher left in the boxes.
void TeacherManagementWindow::ShowPersonDetails(const QString& number) {
    TeacherSummary summary;
    if (Connection* connection = MainConnection(); connection && !number.isEmpty())
        ReadTeacherSummary(*connection, number, summary);
    idNumberBox_->setText(summary.idNumber);
    // Both numbers share one box: a mobile of 123 with no second phone shows as "123/". With no
    // teacher the slash is dropped as well.
    phoneBox_->setText(number.isEmpty() ? QString()
                                        : summary.mobile + QStringLiteral("/") + summary.secondPhone);
    weChatBox_->setText(summary.weChat);
    addressBox_->setText(summary.address);
    if (summary.photo.isEmpty()) {
        photo_->ClearPhoto();
    } else {
        photo_->SetPhoto(summary.photo);
    }
}

void TeacherManagementWindow::LoadDetailTab(int tab, const QString& number) {
    // Cleared before either load, so the lesson records tab or a failed plan query cannot leave
    // the previous plan's number in the shared state.
    app::state().SelectedPlanNumber.clear();
    if (tab == 0) {
        LoadTeacherPlansTab(number);
    } else {
        LoadTeacherLessonRecordsTab(number);
    }
}

// Reads the key from column 1, which is filled but has no width. Row 0 is the header and the last
// row the totals: with five plans RowCount() is 7 and only rows 1 to 5 give a number.
QString TeacherManagementWindow::CurrentPlanNumber() const {
    const ListGrid* history = DetailGrid();
    const int row = history->CurrentRow();
    if (DetailTabs()->currentIndex() != 0 || row <= 0 || row >= history->RowCount() - 1) return {};
    return history->CellText(row, 1);
}

// The lesson records tab also keeps its key in column 1, so without the tab check a record's
// number could be taken for a plan's.
QString TeacherManagementWindow::ChosenPlanNumber() const {
    return DetailTabs()->currentIndex() == 0 ? DetailGrid()->ChosenText(1) : QString();
}

void TeacherManagementWindow::LoadTeacherPlansTab(const QString& teacher) {
    Recordset recordset(*MainConnection());
    if (!OpenTeacherPlans(recordset, teacher, QStringLiteral("班名"))) return;
    FillGridFromRecordset(*DetailGrid(), {QStringLiteral("总课时数"), QStringLiteral("剩余时数")}, recordset,
                          false);
    // Width 0 hides the key column while its text stays readable for the plan commands.
    DetailGrid()->SetColumnWidths({30, 0, 150, 90, 80, 55, 55});
    // Must follow the fill, since it looks for the totals label in the last row.
    SpanTotalsLabel(*DetailGrid());
    // LoadDetailTab emptied this value, so it is set again from the row that is current after the
    // fill.
    app::state().SelectedPlanNumber = CurrentPlanNumber();
}

void TeacherManagementWindow::LoadTeacherLessonRecordsTab(const QString& teacher) {
    Recordset recordset(*MainConnection());
    if (!OpenTeacherLessonRecords(recordset, teacher)) return;
    FillGridFromRecordset(*DetailGrid(), {QStringLiteral("教学时数")}, recordset, false);
    // These widths replace those of the plans tab, as both tabs share the grid; column 1 is hidden
    // here too.
    DetailGrid()->SetColumnWidths({30, 0, 60, 60, 60, 60, 80, 170});
    SpanTotalsLabel(*DetailGrid());
}

// ---------------------------------------------------------------- commands

void TeacherManagementWindow::NewTeacher() {
    app::state().EditMode = app::EditMode::New;
    TeacherEditWindow editor(app::EditMode::New, {}, this);
    editor.exec();
    // The editor stays open after a save, so its closing does not tell whether anything was
    // stored; the list is reloaded either way.
    ReloadList();
}

void TeacherManagementWindow::ModifyTeacher() {
    const QString teacher = ChosenTeacherNumber();
    if (teacher.isEmpty()) {
        messages::ShowMessage(QStringLiteral("没有数据被选择，不能执行此操作！"), this);
        return;
    }
    app::state().EditMode = app::EditMode::Modify;
    TeacherEditWindow editor(app::EditMode::Modify, teacher, this);
    editor.exec();
    ReloadList();
}

// Asks for the administrator first, then for a selection, then for confirmation, so that nobody
// confirms a deletion that would be refused. It takes the selected rows, whereas label printing
// takes the ticked ones.
void TeacherManagementWindow::SoftDeleteSelectedTeachers() {
    if (RefuseUnlessAdministrator(SoftDeleteRefusedText)) return;
    const QStringList keys = CollectSelectedGridKeys(*Grid());
    if (keys.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请选择要删除的教师！"), this);
        return;
    }
    if (!messages::Confirm(QStringLiteral("确定要删除当前选中的全部教师么？"), this)) return;
    const PersonWriteResult result = MainConnection()
                                         ? SoftDeletePersons(*MainConnection(), persons::Teachers(), keys)
                                         : PersonWriteResult{false, messages::DeleteFailedText};
    if (!result.ok) messages::ShowMessage(result.message, this);
    // Runs after a failure too, so the list shows what the database holds.
    ReloadList();
}

void TeacherManagementWindow::WipeTeachers() {
    if (RefuseUnlessAdministrator(WipeRefusedText)) return;
    if (!messages::Confirm(QStringLiteral("当前操作会清空全部教师数据，清空后不能恢复。现在确定要清空么？"),
                           this))
        return;
    const TeachingResult result = MainConnection()
                                      ? WipeAllTeachers(*MainConnection())
                                      : TeachingResult{false, QStringLiteral("教师信息清空执行失败！")};
    // The list no longer shows the teachers just removed, as the student list does after its wipe.
    ReloadList();
    // Shown on success as well as on failure, unlike the other deletions here, which report only a
    // failure.
    messages::ShowMessage(result.message, this);
}

void TeacherManagementWindow::PrintTeacherLabels() {
    // RowCount() includes the header row, hence the subtraction: a count of 21 passes 20.
    const QStringList keys = CollectCheckedGridKeys(*Grid(), kTickColumn, kKeyColumn, Grid()->RowCount() - 1);
    if (keys.isEmpty()) {
        messages::ShowMessage(kChooseData, this);
        return;
    }
    Report report;
    PrepareTeacherLabels(report, keys, MainConnection());
    report.PrintPreview(this);
}

void TeacherManagementWindow::NewPlan() {
    const QString teacher = ChosenTeacherNumber();
    if (teacher.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请先选择教师！"), this);
        return;
    }
    // The first empty text is the plan number, which a new plan does not have yet; ModifyPlan
    // fills the same place.
    TeachingPlanEditWindow::Open(this, {app::EditMode::New, app::PlanEditorOrigin::Teacher, {}, {}, teacher});
    ReloadDetailTab();
}

void TeacherManagementWindow::ModifyPlan() {
    const QString plan = ChosenPlanNumber();
    if (plan.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请选择要修改的授课计划!"), this);
        return;
    }
    TeachingPlanEditWindow::Open(
        this, {app::EditMode::Modify, app::PlanEditorOrigin::Teacher, plan, {}, CurrentTeacherNumber()});
    ReloadDetailTab();
}

void TeacherManagementWindow::DeletePlan() {
    const QString plan = ChosenPlanNumber();
    if (plan.isEmpty()) {
        messages::ShowMessage(kChooseData, this);
        return;
    }
    // The order matters: the question is built from the database, so the connection is tested
    // before it is dereferenced.
    if (!MainConnection() || !messages::Confirm(PlanDeleteQuestion(*MainConnection(), plan), this)) return;
    const TeachingResult result = DeleteTeachingPlan(*MainConnection(), plan);
    if (!result.ok) messages::ShowMessage(result.message, this);
    ReloadDetailTab();
}

void TeacherManagementWindow::OpenPlanHistory() {
    TeachingPlanHistoryWindow window(ChosenTeacherNumber(), this);
    window.exec();
}

void TeacherManagementWindow::OpenLessonRecords() {
    TeacherLessonRecordsWindow window(ChosenTeacherNumber(), this);
    window.exec();
}

// Opened over the main window, not over this one.
void TeacherManagementWindow::OpenDeletedTeachers() { DeletedTeachersWindow::Open(MainWindow()); }

void TeacherManagementWindow::ImportTeachers() {
    // The import dialog takes the connection by reference, so without one there is nothing to
    // open.
    if (!MainConnection()) return;
    ExcelDatasetImportWindow window(*MainConnection(), ImportTargetTable::Teachers, this);
    window.exec();
    ReloadList();
}

void TeacherManagementWindow::ExportGrid() { RunGridExport(this, *Grid(), kExportName); }

// Exports the ticked rows under the same name that ExportGrid uses for the grid.
void TeacherManagementWindow::ExportTickedRows() { RunCheckedGridRowsExport(this, *Grid(), kExportName); }
