/*
 * Describes the students' workspace to its base class and carries out the commands of its buttons.
 * Workspace() fills one description with pages, captions, sizes and a closure per button; the base
 * constructor receives it, and the basic information boxes are added before Start. Most commands
 * follow one path: take the chosen student's number or the ticked or selected keys, stop with a
 * message when there is none, run a modal window or a database routine, then reload the list. The
 * connection and the edit mode come from the shared app::state(). ReloadKeepingChoice is the
 * variant of the reload that restores ticks and position.
 */
#include "StudentManagementWindow.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSet>

#include "AppState.h"
#include "BatchClassAssignmentWindow.h"
#include "ControlMakers.h"
#include "Database.h"
#include "DeletedStudentsWindow.h"
#include "ExcelDatasetImportWindow.h"
#include "ExportProgressWindow.h"
#include "GridFiller.h"
#include "ImportModeWindow.h"
#include "InstitutionTree.h"
#include "LessonChargeHistoryWindow.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PersonPieces.h"
#include "PersonRecords.h"
#include "PickList.h"
#include "PurchaseListWindow.h"
#include "Report.h"
#include "ReportPrinting.h"
#include "StudentClassMembershipWindow.h"
#include "StudentCustomExportWindow.h"
#include "StudentDetails.h"
#include "StudentEditWindow.h"
#include "StudentExcelImportWindow.h"
#include "StudentGridColumnsWindow.h"
#include "StudentLedger.h"
#include "TopUpHistoryWindow.h"
#include "TopUpWindow.h"
#include "WorkspaceWindow.h"

namespace {

// What the exported workbooks of this window are named after.
const QString kExportName = QStringLiteral("学生信息");

// Used twice: as the size the constructor gives the window, and by Open when it shows the window.
constexpr QSize kDesigned(1280, 760);

const QString kNothingChosen = QStringLiteral("没有数据被选择，不能执行此操作！");

// Looked up afresh at each use and possibly null; the commands that pass it on test it first.
Connection* MainConnection() { return app::state().MainConnection; }

}  // namespace

using Window = StudentManagementWindow;

// Runs in the constructor's initializer list, before the base class exists. It may therefore store
// the window pointer in closures but must not call a member through it; this is why it is static
// and takes the window as an argument.
PersonWorkspaceKind StudentManagementWindow::Workspace(StudentManagementWindow* window) {
    // Turns a member function pointer into a closure without arguments, so that every button below
    // can name its command directly. The closure holds a bare window pointer and may be run only
    // while the window lives.
    const auto run = [window](void (Window::*command)()) {
        return [window, command] { (window->*command)(); };
    };
    PersonWorkspaceKind kind;
    // Taken by address, not copied, so the description it points to has to outlive the window.
    kind.person = &persons::Students();
    kind.objectName = QStringLiteral("StudentManagementWindow");
    kind.title = QStringLiteral("学生管理");
    kind.navigationName = QStringLiteral("高级选择夹_学生管理导航");
    // Each button is given as object name, caption and command. The two texts can differ:
    // 超级按钮_导出学生 carries the caption 导出表单, so look a button up by its object name and not by what
    // it shows.
    kind.pages = {{QStringLiteral("主页"),
                   {{"超级按钮_新增学生", "新增学生", run(&Window::NewStudent)},
                    {"超级按钮_修改学生", "修改学生", run(&Window::ModifyStudent)},
                    {"超级按钮_删除学生", "删除学生", run(&Window::DeleteStudents)},
                    {"超级按钮_缴费充值", "缴费充值", run(&Window::TopUp)},
                    {"超级按钮_充值清算", "充值清算", run(&Window::SettleBalances)},
                    {"超级按钮_教学班调整", "教学班调整", run(&Window::AdjustClasses)},
                    {"超级按钮_充值历史明细", "充值历史明细", run(&Window::ShowTopUpHistory)},
                    {"超级按钮_上课消费明细", "上课消费明细", run(&Window::ShowLessonCharges)},
                    {"超级按钮_非课程消费管理", "非课程消费管理", run(&Window::ManagePurchases)},
                    {"超级按钮_打印证卡", "打印证卡", run(&Window::PrintStudentCards)}}},
                  {QStringLiteral("数据"),
                   {{"超级按钮_导入人员", "导入人员", run(&Window::ImportStudents)},
                    {"超级按钮_导出学生", "导出表单", run(&Window::ExportGrid)},
                    {"超级按钮_表单选择导出", "表单选择导出", run(&Window::ExportTickedRows)},
                    {"超级按钮_从数据库导出", "从数据库导出", run(&Window::ExportWholeTable)},
                    {"超级按钮_自定义导出", "自定义导出", run(&Window::OpenCustomExport)},
                    {"超级按钮_表项配置", "表项配置", run(&Window::ConfigureColumns)},
                    {"超级按钮_已删除学生", "已删除学生", run(&Window::ShowDeletedStudents)},
                    {"超级按钮_清空学生数据", "清空学生数据", run(&Window::ClearAllStudentData)}}}};
    kind.dateFields = {QStringLiteral("出生日期"), QStringLiteral("入学日期")};
    kind.dateField = 1;
    kind.searchField = 1;
    // Untitled (its button says what it does): a title takes the height the boxes need in the 90 pixels.
    kind.keywordAreaTitle = QString();
    kind.tickButtons = true;
    kind.bodyName = QStringLiteral("分组框_信息区");
    kind.centreName = QStringLiteral("分组框_中间主体区");
    kind.categoryTabsName = QStringLiteral("高级选择夹_学生信息管理");
    kind.categories = &picklists::StudentCategoryTabs();
    kind.widthsMenuText = QStringLiteral("保存当前表单列宽配置");
    kind.listFailedText = QStringLiteral("学生列表读取失败！");
    kind.basicName = QStringLiteral("分组框_人员基本信息");
    kind.basicTitle = QStringLiteral("学生基本信息");
    kind.detailName = QStringLiteral("分组框_附属信息");
    // The order is tied to LoadDetailTab, which takes index 1 as the teaching plans and any other
    // index as the top-ups. A tab inserted or moved here needs the same change there.
    kind.detailTabs = {QStringLiteral("充值记录"), QStringLiteral("选课情况")};
    kind.detailGridName = QStringLiteral("高级表格_附属信息");
    kind.selectedNumber = &app::State::SelectedStudentNumber;
    // A reference into kind, so the assignments below land in the returned description; a copy
    // would lose them.
    PersonWorkspaceSizes& sizes = kind.sizes;
    sizes.minimum = {980, 560};
    sizes.navigationHeight = 96;
    sizes.commandHeight = 52;
    sizes.bodyBottomMargin = 10;
    sizes.bodyMinimumHeight = 100;
    sizes.leftPaneWidth = 200;
    sizes.rightPaneWidth = 400;
    sizes.foldButtonWidth = 24;
    sizes.foldButtonTop = 8;
    sizes.titleHeight = 20;
    sizes.titleIndent = 2;
    sizes.titleMargin = 4;
    sizes.treeTop = 36;
    sizes.treeMargin = 12;
    sizes.treeBottom = 10;
    sizes.centreRightGap = 8;
    sizes.classifyHeight = 26;
    sizes.classifyMargin = 10;
    sizes.fixedTabStrip = true;
    sizes.gridMinimumHeight = 40;
    sizes.gridBottom = 40;
    sizes.countWidth = 300;
    sizes.countHeight = 24;
    sizes.basicTop = 32;
    sizes.basicMargin = 10;
    sizes.basicHeight = 220;
    sizes.detailMinimumHeight = 60;
    sizes.detailTabsTop = 16;
    sizes.detailTabsHeight = 27;
    sizes.detailGridMinimumHeight = 20;
    sizes.detailGridBottom = 10;
    return kind;
}

StudentManagementWindow::StudentManagementWindow(QWidget* mainWindow)
    : PersonWorkspaceWindow(Workspace(this), mainWindow) {
    // ShowPersonDetails writes to these boxes without a null check, so they are built before
    // Start. They cannot be built any earlier, because BasicBox() belongs to the base class that
    // has just been constructed.
    BuildBasicInformation();
    resize(kDesigned);
    Start();
}

void StudentManagementWindow::BuildBasicInformation() {
    QGroupBox* basicInfo = BasicBox();
    auto* form = new QGridLayout(basicInfo);
    identityBox_ = MakeEditBox(QStringLiteral("编辑框_身份证号"), {}, basicInfo);
    phoneBox_ = MakeEditBox(QStringLiteral("编辑框_电话"), {}, basicInfo);
    parentBox_ = MakeEditBox(QStringLiteral("编辑框_家长姓名"), {}, basicInfo);
    addressBox_ = MakeEditBox(QStringLiteral("编辑框_现居住地"), {}, basicInfo);
    const QList<QPair<QString, QLineEdit*>> boxes = {{QStringLiteral("身份证号"), identityBox_},
                                                     {QStringLiteral("联系电话"), phoneBox_},
                                                     {QStringLiteral("家长信息"), parentBox_},
                                                     {QStringLiteral("住址"), addressBox_}};
    // The row of a box is its place in the list: 身份证号 lands in row 0 and 住址 in row 3.
    for (int i = 0; i < boxes.size(); ++i) {
        SetReadOnlyBox(boxes[i].second);
        form->addWidget(new QLabel(boxes[i].first, basicInfo), i, 0);
        form->addWidget(boxes[i].second, i, 1);
    }
    photo_ = new QLabel(basicInfo);
    photo_->setObjectName(QStringLiteral("图片框_照片"));
    photo_->setFixedSize(120, 160);
    photo_->setFrameShape(QFrame::StyledPanel);
    photo_->setAlignment(Qt::AlignCenter);
    // Spans the four box rows in column 2; a fifth row above needs a larger span here.
    form->addWidget(photo_, 0, 2, 4, 1);
}

void StudentManagementWindow::Open(QWidget* mainWindow) {
    workspace::ShowWorkspaceWindow<StudentManagementWindow>(mainWindow, kDesigned);
}

StudentManagementWindow* StudentManagementWindow::OpenWindow(QWidget* mainWindow) {
    return workspace::OpenWindowOf<StudentManagementWindow>(mainWindow);
}

void StudentManagementWindow::ShowPersonDetails(const QString& number) {
    StudentDetails details;
    // The result is not looked at, because a failed read leaves details empty. No student, no
    // connection and a failed read thus all end in blank boxes instead of the previous student's
    // data.
    if (MainConnection() && !number.isEmpty()) ReadStudentDetails(*MainConnection(), number, details);
    identityBox_->setText(details.identityNumber);
    // These two texts are composed from several fields, so without a student they are blanked
    // here, whatever the composing functions make of empty details.
    phoneBox_->setText(number.isEmpty() ? QString() : StudentPhoneText(details));
    parentBox_->setText(number.isEmpty() ? QString() : StudentParentText(details));
    addressBox_->setText(details.address);
    // Decoded at the box's size: a large stored photo is not decoded whole at every selection.
    const QImage picture = DecodePhoto(details.photo, photo_->size());
    // Scaling keeps the proportions: a square picture becomes 120 by 120 inside the 120 by 160
    // label and is centred there. A null picture, from a missing or unreadable photo, clears the
    // label so that the last student's face does not stay.
    if (!picture.isNull())
        photo_->setPixmap(QPixmap::fromImage(picture).scaled(photo_->size(), Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation));
    else
        photo_->clear();
}

void StudentManagementWindow::LoadDetailTab(int tab, const QString& number) {
    Recordset recordset(*MainConnection());
    const bool opened =
        tab == 1 ? OpenStudentTeachingPlans(recordset, number) : OpenRecentStudentTopUps(recordset, number);
    // When the query fails the detail grid is left untouched.
    if (!opened) return;
    FillGridFromRecordset(*DetailGrid(), {QStringLiteral("充值金额")}, recordset, false);
    DetailGrid()->FitColumnsToTexts(2);
    // Comes after the fitting, so that column 1, the record's internal number, ends at width 0
    // whatever the fitting gave it.
    DetailGrid()->SetColumnWidth(1, 0);
}

// ---------------------------------------------------------------- commands

QString StudentManagementWindow::RequireCurrentStudent() {
    // Takes the chosen row, not the current data row. An empty result means the user has already
    // been told, so callers just return.
    const QString number = ChosenStudentNumber();
    if (number.isEmpty()) messages::ShowMessage(kNothingChosen, this);
    return number;
}

void StudentManagementWindow::NewStudent() {
    app::state().EditMode = app::EditMode::New;
    StudentEditWindow editor(app::EditMode::New, {}, this);
    editor.exec();
    // Reloads whatever exec() returned: the editor stays open after a save, so its closing does
    // not tell whether something was stored.
    RefreshStudentList();
}

void StudentManagementWindow::ModifyStudent() {
    // The number is read once, before the editor opens, so the edit does not depend on what
    // happens to the grid meanwhile.
    const QString number = RequireCurrentStudent();
    if (number.isEmpty()) return;
    app::state().EditMode = app::EditMode::Modify;
    StudentEditWindow editor(app::EditMode::Modify, number, this);
    editor.exec();
    RefreshStudentList();
}

void StudentManagementWindow::DeleteStudents() {
    // True means the user was refused, and the command ends before the selection is even looked
    // at.
    if (RefuseUnlessAdministrator(QStringLiteral("对不起，你没有删除会员权，请联系管理员授予。"))) return;
    const QStringList keys = CollectSelectedGridKeys(*Grid());
    if (keys.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请选择要删除的学生！"), this);
        return;
    }
    if (!messages::Confirm(QStringLiteral("确定要删除当前选中的全部学生么？"), this) || !MainConnection())
        return;
    const PersonWriteResult result = SoftDeletePersons(*MainConnection(), persons::Students(), keys);
    // Reloads before reporting, and after a failure too, so that the list behind the message shows
    // what the database now holds.
    RefreshStudentList();
    if (!result.ok) messages::ShowMessage(result.message, this);
}

void StudentManagementWindow::TopUp() {
    const QString number = RequireCurrentStudent();
    if (number.isEmpty()) return;
    app::state().EditMode = app::EditMode::New;
    OpenTopUpWindow(number);
    RefreshStudentList();
}

void StudentManagementWindow::SettleBalances() {
    const QStringList keys = CollectSelectedGridKeys(*Grid());
    if (keys.isEmpty()) {
        messages::ShowMessage(QStringLiteral("当前没有数据被选择，请选择数据后再操作！"), this);
        return;
    }
    if (!MainConnection()) return;
    const LedgerResult result = SettleStudentBalances(*MainConnection(), keys);
    RefreshStudentList();
    // A settlement can end not ok without a message; then no box is shown.
    if (!result.ok && !result.message.isEmpty()) messages::ShowMessage(result.message, this);
}

void StudentManagementWindow::AdjustClasses() {
    // Ticked rows take precedence over the chosen one: with three rows ticked and a fourth chosen,
    // the batch window gets the three. RowCount() includes the heading row 0, so a grid of 5 rows
    // has its last data row at 4.
    const QStringList ticked =
        CollectCheckedGridKeys(*Grid(), kTickColumn, kKeyColumn, Grid()->RowCount() - 1);
    if (!ticked.isEmpty()) {
        OpenBatchClassAssignmentWindow(ticked, this);
        return;
    }
    const QString number = ChosenStudentNumber();
    if (number.isEmpty()) {
        messages::ShowMessage(QStringLiteral("没有学生被选择，不能执行此操作！"), this);
        return;
    }
    OpenStudentClassMembershipWindow(number, this);
}

// The three ledger windows can change the student's balance (a modify, a delete, a purchase): the list
// reloads when they close so that it shows the balance as it now is, keeping the student and the ticks.
void StudentManagementWindow::ShowTopUpHistory() {
    const QString number = RequireCurrentStudent();
    if (number.isEmpty()) return;
    OpenTopUpHistoryWindow(number);
    ReloadKeepingChoice(number);
}

void StudentManagementWindow::ShowLessonCharges() {
    const QString number = RequireCurrentStudent();
    if (number.isEmpty()) return;
    OpenLessonChargeHistoryWindow(number);
    ReloadKeepingChoice(number);
}

void StudentManagementWindow::ManagePurchases() {
    const QString number = RequireCurrentStudent();
    if (number.isEmpty()) return;
    OpenPurchaseListWindow(number);
    ReloadKeepingChoice(number);
}

void StudentManagementWindow::ReloadKeepingChoice(const QString& studentNumber) {
    // Ticks are remembered by student number, not by row, since the reload may move or drop rows.
    // A student ticked in row 2 who comes back in row 5 is ticked in row 5; one who is no longer
    // listed is forgotten.
    QSet<QString> ticked;
    for (int row = 1; row < Grid()->RowCount(); ++row)
        if (Grid()->IsTicked(row, kTickColumn)) ticked.insert(Grid()->CellText(row, kKeyColumn));
    RefreshStudentList();
    // Cell by cell: a bulk update would reset the grid and lose its current row.
    int chosen = 0;
    for (int row = 1; row < Grid()->RowCount(); ++row) {
        const QString key = Grid()->CellText(row, kKeyColumn);
        if (ticked.contains(key)) Grid()->SetCell(row, kTickColumn, CellKindCheck, true);
        if (key == studentNumber) chosen = row;
    }
    // 0 is the heading row and stands for not found; the current cell is then left where the
    // reload put it.
    if (chosen > 0) Grid()->SetCurrentCell(chosen, kKeyColumn);
}

void StudentManagementWindow::PrintStudentCards() {
    // Only ticks count here; unlike AdjustClasses there is no falling back on the chosen row.
    const QStringList keys = CollectCheckedGridKeys(*Grid(), kTickColumn, kKeyColumn, Grid()->RowCount() - 1);
    if (keys.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请先选择数据！"), this);
        return;
    }
    Report report;
    PrepareStudentCards(report, keys);
    report.PrintPreview(this);
}

void StudentManagementWindow::ConfigureColumns() {
    if (!MainConnection()) return;
    // The window holds a reference to the connection and closures over this window. Both stay
    // valid because exec() does not return until it closes.
    StudentGridColumnsWindow window(
        *MainConnection(), [this] { return CategoryTabCaptions(); }, [this] { RefreshStudentList(); }, this);
    window.exec();
}

void StudentManagementWindow::ShowDeletedStudents() {
    // Without a main window this window serves as the parent.
    DeletedStudentsWindow::Open(MainWindow() ? MainWindow() : this);
}

void StudentManagementWindow::ClearAllStudentData() {
    if (RefuseUnlessAdministrator(
            QStringLiteral("此操作 属危险操作，只能由具有最高管理权的 admin账户来操作！")))
        return;
    if (!messages::Confirm(QStringLiteral("当前操作会清空全部学生数据，清空后不能恢复。现在确定要清空么？"),
                           this) ||
        !MainConnection())
        return;
    // Reached only after the administrator check, the confirmation and the connection test, in
    // that order. This removes the rows themselves, where DeleteStudents goes through
    // SoftDeletePersons.
    const bool cleared = ClearAllStudents(*MainConnection());
    RefreshStudentList();
    messages::ShowMessage(
        cleared ? QStringLiteral("学生信息清空执行完成！") : QStringLiteral("学生信息清空执行失败！"), this);
}

void StudentManagementWindow::OpenTopUpWindow(const QString& studentNumber) {
    // Modal, like the three launchers below: exec() returns when the window closes, so the reload
    // in the calling command sees its changes.
    TopUpWindow window(app::EditMode::New, studentNumber, {}, this);
    window.exec();
}

void StudentManagementWindow::OpenTopUpHistoryWindow(const QString& studentNumber) {
    TopUpHistoryWindow window(studentNumber, this);
    window.exec();
}

void StudentManagementWindow::OpenLessonChargeHistoryWindow(const QString& studentNumber) {
    LessonChargeHistoryWindow window(studentNumber, this);
    window.exec();
}

void StudentManagementWindow::OpenPurchaseListWindow(const QString& studentNumber) {
    PurchaseListWindow window(studentNumber, this);
    window.exec();
}

void StudentManagementWindow::ImportStudents() {
    if (!MainConnection()) return;
    // Starts from the mode kept in app::state() and writes the answer back, so the next import
    // offers the last choice. Both import windows get a closure that reloads this list.
    ImportModeWindow mode(app::state().ImportAsDataSet, this);
    mode.exec();
    app::state().ImportAsDataSet = mode.ImportAsDataSet();
    if (app::state().ImportAsDataSet) {
        ExcelDatasetImportWindow window(*MainConnection(), ImportTargetTable::Students, this,
                                        [this] { RefreshStudentList(); });
        window.exec();
    } else {
        StudentExcelImportWindow window(
            *MainConnection(), [this] { RefreshStudentList(); }, this);
        window.exec();
    }
}

void StudentManagementWindow::ExportGrid() { RunGridExport(this, *Grid(), kExportName); }

// Passes the same grid as ExportGrid, but for its ticked rows only.
void StudentManagementWindow::ExportTickedRows() { RunCheckedGridRowsExport(this, *Grid(), kExportName); }

void StudentManagementWindow::ExportWholeTable() {
    // Gets the connection and not the grid, so the conditions and columns of the list do not reach
    // this export.
    if (MainConnection()) RunAllStudentsExport(this, *MainConnection());
}

void StudentManagementWindow::OpenCustomExport() {
    if (!MainConnection()) return;
    StudentCustomExportWindow window(*MainConnection(), this);
    window.exec();
}

void RefreshStudentList(QWidget* mainWindow) {
    // The call through the window pointer picks the member function of the same name, so this does
    // not call itself.
    if (StudentManagementWindow* window = StudentManagementWindow::OpenWindow(mainWindow))
        window->RefreshStudentList();
}
