#include "ClassSignInWindow.h"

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
#include "StudentLessonSignInWindow.h"
#include "TeacherLessonSignInWindow.h"
#include "TeachingWindow.h"
#include "WorkspaceWindow.h"

ClassSignInWindow::ClassSignInWindow(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window) {
    setObjectName(QStringLiteral("ClassSignInWindow"));
    setWindowTitle(QStringLiteral("课堂签到管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(900, 500);

    QWidget* controls = BuildSearchArea();
    QWidget* buttons = BuildSignInButtons();
    QWidget* data = BuildLessonArea();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(controls);
    layout->addWidget(buttons);
    layout->addWidget(data, 1);

    FillSemesters();
    ConnectLists();
    QueryWeeklyLessons();
}

QWidget* ClassSignInWindow::BuildSearchArea() {
    auto* controls = MakeArea(QStringLiteral("分组框_操作控制区"), {}, this);
    semester_ = MakeCombo(QStringLiteral("组合框_学期选项"), controls);
    semester_->setMinimumWidth(140);
    semesterCode_ = MakeCombo(QStringLiteral("组合框_学期编号"), controls);
    semesterCode_->setVisible(false);  // follows the names
    field_ = MakeCombo(QStringLiteral("组合框_查询字段"), controls);
    field_->addItems(ClassSignInSearchFields());
    field_->setCurrentText(QStringLiteral("课程名称"));
    keyword_ = MakeEditBox(QStringLiteral("编辑框_关键词"), {}, controls);
    auto* search = MakeButton(QStringLiteral("按钮_查询"), QStringLiteral("查询"), controls);
    auto* refresh = MakeButton(QStringLiteral("按钮_刷新"), QStringLiteral("刷新"), controls);
    auto* controlLayout = new QHBoxLayout(controls);
    controlLayout->addWidget(teachingui::MakeLabel(QStringLiteral("学期"), controls));
    controlLayout->addWidget(semester_);
    controlLayout->addWidget(teachingui::MakeLabel(QStringLiteral("查询字段"), controls));
    controlLayout->addWidget(field_);
    controlLayout->addWidget(teachingui::MakeLabel(QStringLiteral("关键词"), controls));
    controlLayout->addWidget(keyword_, 1);
    controlLayout->addWidget(search);
    controlLayout->addWidget(refresh);

    connect(search, &QPushButton::clicked, this, [this] {
        if (keyword_->text().isEmpty()) {
            messages::ShowMessage(QStringLiteral("请输入关键词！"), this);
            return;
        }
        keywordOn_ = true;
        QueryWeeklyLessons();
    });
    connect(keyword_, &QLineEdit::returnPressed, search, &QPushButton::click);
    connect(refresh, &QPushButton::clicked, this, [this] {
        keywordOn_ = false;
        QueryWeeklyLessons();
    });
    return controls;
}

QWidget* ClassSignInWindow::BuildSignInButtons() {
    auto* buttons = MakeArea(QStringLiteral("分组框_按钮区"), {}, this);
    auto* teacherButton =
        MakeButton(QStringLiteral("按钮_教师上课登记"), QStringLiteral("教师教学签到"), buttons);
    auto* studentButton =
        MakeButton(QStringLiteral("按钮_学生上课登记"), QStringLiteral("学生上课签到"), buttons);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->addWidget(teacherButton);
    buttonLayout->addWidget(studentButton);
    buttonLayout->addStretch();

    connect(studentButton, &QPushButton::clicked, this, &ClassSignInWindow::OpenStudentSignIn);
    connect(teacherButton, &QPushButton::clicked, this, &ClassSignInWindow::OpenTeacherSignIn);
    return buttons;
}

QWidget* ClassSignInWindow::BuildLessonArea() {
    auto* data = MakeArea(QStringLiteral("分组框_数据区"), {}, this);
    weekdays_ = new QTabBar(data);
    weekdays_->setObjectName(QStringLiteral("高级选择夹1"));
    for (const char* day : {"所有", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"})
        weekdays_->addTab(QString::fromUtf8(day));
    lessons_ = MakeGrid(QStringLiteral("高级表格1"), data);
    auto* studentGroup = MakeArea(QStringLiteral("分组框_选课学生列表区"), QStringLiteral("选课学生"), data);
    studentGroup->setFixedWidth(350);
    students_ = MakeGrid(QStringLiteral("高级表格2"), studentGroup);
    (new QVBoxLayout(studentGroup))->addWidget(students_);
    auto* grids = new QHBoxLayout;
    grids->addWidget(lessons_, 1);
    grids->addWidget(studentGroup);
    auto* dataLayout = new QVBoxLayout(data);
    dataLayout->addWidget(weekdays_);
    dataLayout->addLayout(grids, 1);
    return data;
}

void ClassSignInWindow::FillSemesters() {
    QList<CodePickEntry> semesters;
    if (Connection* connection = teachingui::MainConnection())
        CodePickEntries(*connection, picklists::Semesters(), semesters);
    for (const CodePickEntry& entry : semesters) {
        semester_->addItem(entry.name, entry.code);
        semesterCode_->addItem(entry.code);
    }
    semester_->setCurrentIndex(semesters.isEmpty() ? -1 : 0);
    semesterCode_->setCurrentIndex(semester_->currentIndex());
}

// After the semesters are in: filling them must not query the lessons.
void ClassSignInWindow::ConnectLists() {
    connect(semester_, &QComboBox::currentIndexChanged, semesterCode_, &QComboBox::setCurrentIndex);
    connect(weekdays_, &QTabBar::currentChanged, this, &ClassSignInWindow::QueryWeeklyLessons);
    connect(lessons_, &ListGrid::SelectionChanged, this, [this] {
        if (!loading_) SelectWeeklyLesson();
    });
}

void ClassSignInWindow::Open(QWidget* mainWindow) {
    workspace::ShowWorkspaceWindow<ClassSignInWindow>(mainWindow, QSize(1200, 700));
}

// Reads the filter from the controls at the moment of the call, so each caller only has to set
// keywordOn_ beforehand if it matters.
void ClassSignInWindow::QueryWeeklyLessons() {
    OpenLessonFilter filter;
    filter.semesterCode = semester_->currentIndex() < 0 ? QString() : semester_->currentData().toString();
    // The tab index fits the filter directly: 0 is the tab for all days, and 1 to 7 are Monday to
    // Sunday.
    filter.weekdayTab = weekdays_->currentIndex();
    filter.keywordOn = keywordOn_;
    filter.field = field_->currentText();
    filter.keyword = keyword_->text();
    // From here to the reset below the grid passes through half-filled states, in which its
    // current row must not be used.
    loading_ = true;
    students_->ClearGrid();
    teachingui::FillGrid(*lessons_, [&](Recordset& rs) { return OpenSignInLessons(rs, filter); });
    lessons_->SetColumnWidths({30, 100, 0, 100});
    lessons_->WidenColumnsToTexts(4);
    // Row 1 is the first lesson, since row 0 does not count as data in CurrentLesson.
    lessons_->SetCurrentCell(1, 1);
    loading_ = false;
    // Called once after the flag is cleared, so the students and the shared state match the new
    // list, also when it is empty.
    SelectWeeklyLesson();
}

// Grid column 1 holds the first column of the query, 周计划号. The result is "" when no lesson row is
// current, which the sign-in commands take as nothing selected.
QString ClassSignInWindow::CurrentLesson() const {
    const int row = lessons_->CurrentRow();
    return row > 0 ? lessons_->CellText(row, 1) : QString();
}

void ClassSignInWindow::SelectWeeklyLesson() {
    students_->ClearGrid();
    const int row = lessons_->CurrentRow();
    app::state().SelectedWeeklyLessonNumber = CurrentLesson();
    app::state().SelectedPlanNumber =
        row > 0 ? lessons_->CellText(row, teachingui::kPlanNumberColumn) : QString();
    if (row <= 0) return;
    const QString plan = app::state().SelectedPlanNumber;
    teachingui::FillGrid(*students_, [&](Recordset& rs) { return OpenPlanStudents(rs, plan); });
    students_->SetColumnWidths({40, 90, 60, 60, 60});
}

void ClassSignInWindow::OpenStudentSignIn() {
    // The sign-in opens for the weekly lesson the user chose, not for one the grid only framed.
    const QString lesson = lessons_->ChosenText(1);
    if (lesson.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请在周课计划明细中选择 一条 周课计划！"), this);
        return;
    }
    app::state().SelectedWeeklyLessonNumber = lesson;
    StudentLessonSignInWindow window(lesson, this);
    window.exec();
}

void ClassSignInWindow::OpenTeacherSignIn() {
    // The sign-in opens for the weekly lesson the user chose, not for one the grid only framed.
    const QString lesson = lessons_->ChosenText(1);
    if (lesson.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请在周课计划明细中选择 一条 周课计划！"), this);
        return;
    }
    app::state().SelectedWeeklyLessonNumber = lesson;
    // The registration records the plan's own semester.
    if (Connection* connection = teachingui::MainConnection())
        app::state().TeacherSignInSemester =
            PlanSemester(*connection, lessons_->ChosenText(teachingui::kPlanNumberColumn));
    TeacherLessonSignInWindow window(lesson, this);
    window.exec();
}
