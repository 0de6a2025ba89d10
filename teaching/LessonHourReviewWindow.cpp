#include "LessonHourReviewWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "AppState.h"
#include "AttendanceLists.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PickList.h"
#include "TeachingWindow.h"
#include "WorkspaceWindow.h"

LessonHourReviewWindow::LessonHourReviewWindow(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window) {
    setObjectName(QStringLiteral("LessonHourReviewWindow"));
    setWindowTitle(QStringLiteral("课时复核"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(900, 500);

    QWidget* left = BuildTeacherPane();
    QWidget* right = BuildPlanPane();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(left);
    layout->addWidget(right, 1);

    FillSemesters();
    ConnectLists();
    RefreshTeachers();
}

QWidget* LessonHourReviewWindow::BuildTeacherPane() {
    auto* left = MakeArea(QStringLiteral("分组框_左"), QStringLiteral("教师列表"), this);
    left->setFixedWidth(280);
    keyword_ = MakeEditBox(QStringLiteral("编辑框_搜索关键词"), {}, left);
    auto* search = MakeButton(QStringLiteral("按钮_搜索"), QStringLiteral("搜索"), left);
    auto* refresh = MakeButton(QStringLiteral("按钮_刷新"), QStringLiteral("刷新"), left);
    teachers_ = MakeGrid(QStringLiteral("高级表格_教师列表"), left);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(keyword_, 1);
    searchRow->addWidget(search);
    searchRow->addWidget(refresh);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addLayout(searchRow);
    leftLayout->addWidget(teachers_, 1);

    connect(search, &QPushButton::clicked, this, [this] {
        if (keyword_->text().isEmpty()) {
            messages::ShowMessage(QStringLiteral("请输入教师姓名后搜索！"), this);
            return;
        }
        nameFilter_ = keyword_->text();
        RefreshTeachers();
    });
    connect(keyword_, &QLineEdit::returnPressed, search, &QPushButton::click);
    connect(refresh, &QPushButton::clicked, this, [this] {
        nameFilter_.clear();
        RefreshTeachers();
    });
    return left;
}

QWidget* LessonHourReviewWindow::BuildPlanPane() {
    auto* right = MakeArea(QStringLiteral("分组框_右"), {}, this);
    auto* semesterGroup = MakeArea(QStringLiteral("分组框_学期"), {}, right);
    semester_ = MakeCombo(QStringLiteral("组合框_学期选项"), semesterGroup);
    semester_->setMinimumWidth(160);
    auto* semesterLayout = new QHBoxLayout(semesterGroup);
    semesterLayout->addWidget(teachingui::MakeLabel(QStringLiteral("学期"), semesterGroup));
    semesterLayout->addWidget(semester_);
    semesterLayout->addStretch();
    auto* buttons = MakeArea(QStringLiteral("分组框_按钮区"), {}, right);
    auto* mark = MakeButton(QStringLiteral("按钮_复核标注"), QStringLiteral("复核标注"), buttons);
    auto* unmark = MakeButton(QStringLiteral("按钮_取消复核"), QStringLiteral("取消复核"), buttons);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->addWidget(mark);
    buttonLayout->addWidget(unmark);
    buttonLayout->addStretch();
    auto* planGroup = MakeArea(QStringLiteral("分组框_计划区"), QStringLiteral("授课计划执行情况"), right);
    tabs_ = new QTabBar(planGroup);
    tabs_->setObjectName(QStringLiteral("高级选择夹1"));
    tabs_->addTab(kToReview);
    tabs_->addTab(kReviewed);
    plans_ = MakeGrid(QStringLiteral("高级表格_授课计划执行情况"), planGroup);
    auto* planLayout = new QVBoxLayout(planGroup);
    planLayout->addWidget(tabs_);
    planLayout->addWidget(plans_, 1);
    auto* studentGroup =
        MakeArea(QStringLiteral("分组框_学生上课情况区"), QStringLiteral("学生上课情况"), right);
    studentGroup->setFixedWidth(300);
    students_ = MakeGrid(QStringLiteral("高级表格_学生上课情况"), studentGroup);
    (new QVBoxLayout(studentGroup))->addWidget(students_);
    auto* lists = new QHBoxLayout;
    lists->addWidget(planGroup, 1);
    lists->addWidget(studentGroup);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(semesterGroup);
    rightLayout->addWidget(buttons);
    rightLayout->addLayout(lists, 1);

    connect(mark, &QPushButton::clicked, this, [this] { Mark(true); });
    connect(unmark, &QPushButton::clicked, this, [this] { Mark(false); });
    return right;
}

void LessonHourReviewWindow::FillSemesters() {
    QList<CodePickEntry> semesters;
    if (Connection* connection = teachingui::MainConnection())
        CodePickEntries(*connection, picklists::Semesters(), semesters);
    for (const CodePickEntry& entry : semesters) semester_->addItem(entry.name, entry.code);
    semester_->setCurrentIndex(semesters.isEmpty() ? -1 : 0);
}

// After the semesters are in: filling them must not query the plans.
void LessonHourReviewWindow::ConnectLists() {
    connect(teachers_, &ListGrid::SelectionChanged, this, [this] {
        if (!loading_) RefreshPlans();
    });
    connect(semester_, &QComboBox::currentIndexChanged, this, &LessonHourReviewWindow::RefreshPlans);
    connect(tabs_, &QTabBar::currentChanged, this, &LessonHourReviewWindow::RefreshPlans);
    connect(plans_, &ListGrid::SelectionChanged, this, [this] {
        if (!loading_) SelectPlan();
    });
}

void LessonHourReviewWindow::Open(QWidget* mainWindow) {
    workspace::ShowWorkspaceWindow<LessonHourReviewWindow>(mainWindow, QSize(1200, 700));
}

// While loading_ is set, selection changes caused by the fill are ignored; the one call at the end
// then brings the plans in line with the row selected last. Without that call the plans of the
// earlier teacher would stay on show.
void LessonHourReviewWindow::RefreshTeachers() {
    loading_ = true;
    teachingui::FillGrid(*teachers_, [&](Recordset& rs) { return OpenReviewTeachers(rs, nameFilter_); });
    teachers_->SetColumnWidths({40, 100, 100});
    teachers_->SetCurrentCell(1, 2);
    loading_ = false;
    RefreshPlans();
}

// Needs the teacher grid to be settled, as it reads the number from column 1 of its current row.
// Row 0 is the heading and gives an empty number, which empties the plan grid without a query.
void LessonHourReviewWindow::RefreshPlans() {
    const int row = teachers_->CurrentRow();
    const QString teacher = row > 0 ? teachers_->CellText(row, 1) : QString();
    // Written even when empty, so the shared state does not keep a teacher who is no longer
    // selected.
    app::state().SelectedTeacherNumber = teacher;
    const QString semester = semester_->currentIndex() < 0 ? QString() : semester_->currentData().toString();
    const bool reviewed = tabs_->currentIndex() == ReviewedTab;
    loading_ = true;
    // Emptied before the plans change, so that hours of the earlier plan never stand beside the
    // new list.
    students_->ClearGrid();
    if (teacher.isEmpty()) {
        plans_->ClearGrid();
    } else {
        teachingui::FillGrid(*plans_,
                             [&](Recordset& rs) { return OpenReviewPlans(rs, teacher, semester, reviewed); });
        // Width 0 hides this column; the fitting to texts then starts at column 2, which would
        // otherwise be too late to keep it hidden.
        plans_->SetColumnWidth(1, 0);
        plans_->WidenColumnsToTexts(2);
    }
    plans_->SetCurrentCell(1, 1);
    loading_ = false;
    // The selection signal was held back during the fill, so the students are loaded by this
    // direct call.
    SelectPlan();
}

QString LessonHourReviewWindow::CurrentPlan() const {
    const int row = plans_->CurrentRow();
    return row > 0 ? plans_->CellText(row, teachingui::kPlanNumberColumn) : QString();
}

// Runs after every plan refresh and on each later change of row. An empty plan is also stored in
// the shared state, then the student grid is emptied.
void LessonHourReviewWindow::SelectPlan() {
    const QString plan = CurrentPlan();
    app::state().SelectedPlanNumber = plan;
    if (plan.isEmpty()) {
        students_->ClearGrid();
        return;
    }
    teachingui::FillGrid(*students_, [&](Recordset& rs) { return OpenPlanStudentHours(rs, plan); });
    students_->WidenColumnsToTexts(1);
}

void LessonHourReviewWindow::Mark(bool reviewed) {
    if (reviewed && tabs_->currentIndex() != ToReviewTab) {
        messages::ShowMessage(QStringLiteral("请先切换待复核选项卡，选择一条计划明细后再执行此操作！"), this);
        return;
    }
    if (!reviewed && tabs_->currentIndex() != ReviewedTab) {
        messages::ShowMessage(QStringLiteral("请先切换到【已复核】选项卡，选择一条计划明细后再执行此操作！"),
                              this);
        return;
    }
    // The mark acts on the plan row the user chose, not on one the grid only framed.
    const QString plan = plans_->ChosenText(teachingui::kPlanNumberColumn);
    if (plan.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请先选择数据！"), this);
        return;
    }
    if (!messages::Confirm(reviewed ? QStringLiteral("确定要将当前选择的计划标注为【已复核】么？")
                                    : QStringLiteral("确定要将当前选择的计划标注为【待复核】么？"),
                           this, messages::OkByDefault))
        return;
    Connection* connection = teachingui::MainConnection();
    if (!connection) return;
    const TeachingResult result = MarkPlanReview(*connection, plan, reviewed);
    messages::ShowMessage(result.message, this);
    if (result.ok) RefreshPlans();
}
