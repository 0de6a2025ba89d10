/*
 * Builds the modal editor for one teaching plan and passes its contents to SavePlan. The
 * constructor lays out the boxes, fills the choice lists, fixes the class or teacher the opener
 * came from, and then either starts a new plan or loads an existing one. SetEditState switches
 * between editing, where only saving is possible, and the state after a successful save, where
 * adding or modifying can begin again. The request is kept for the window's lifetime, so each save
 * uses the edit mode it was opened with.
 */
#include "TeachingPlanEditWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Clock.h"
#include "Database.h"
#include "Messages.h"
#include "PickList.h"
#include "TeachingWindow.h"

namespace {

using teachingui::MainConnection;

// The plan's choice lists are wide enough for a class or course name.
QComboBox* MakeWideCombo(const QString& name, QWidget* parent) {
    auto* combo = MakeCombo(name, parent);
    combo->setMinimumWidth(200);
    return combo;
}

// Starts on CurrentDate. StartNewPlan does not touch the dates, so this is what a first new plan
// shows.
QDateEdit* MakeDateBox(const QString& name, QWidget* parent) {
    auto* box = new QDateEdit(CurrentDate(), parent);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    return box;
}

}  // namespace

TeachingPlanEditWindow::TeachingPlanEditWindow(const PlanEditorRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("TeachingPlanEditWindow"));
    setWindowTitle(QStringLiteral("编辑授课计划"));

    editArea_ = MakeArea(QStringLiteral("分组框_授课计划编辑区"), {}, this);
    planNumber_ = MakeEditBox(QStringLiteral("编辑框_排课号"), {}, editArea_);
    // The number is drawn, and a modification saves the plan it was opened for.
    SetReadOnlyBox(planNumber_);
    semester_ = MakeWideCombo(QStringLiteral("组合框_学期选项"), editArea_);
    teachingClass_ = MakeWideCombo(QStringLiteral("组合框_授课对象"), editArea_);
    teacher_ = MakeWideCombo(QStringLiteral("组合框_授课教师"), editArea_);
    course_ = MakeWideCombo(QStringLiteral("组合框_教学课程"), editArea_);
    teachingType_ = MakeWideCombo(QStringLiteral("组合框_授课类型"), editArea_);
    startDate_ = MakeDateBox(QStringLiteral("日期框_开始日期"), editArea_);
    endDate_ = MakeDateBox(QStringLiteral("日期框_结束日期"), editArea_);
    remarks_ = MakeEditBox(QStringLiteral("编辑框_备注"), {}, editArea_);
    totalHours_ = MakeEditBox(QStringLiteral("编辑框_总课时数"), QStringLiteral("0"), editArea_);
    pay_ = MakeEditBox(QStringLiteral("编辑框_课时酬金"), QStringLiteral("0"), editArea_);
    fee_ = MakeEditBox(QStringLiteral("编辑框_课时学费"), QStringLiteral("0"), editArea_);

    auto* fields = new QGridLayout(editArea_);
    // Six pairs on the left against five on the right; the loop below puts them side by side by
    // index.
    const QList<QPair<QString, QWidget*>> left = {
        {QStringLiteral("排课号"), planNumber_},      {QStringLiteral("授课学期"), semester_},
        {QStringLiteral("授课对象"), teachingClass_}, {QStringLiteral("授课教师"), teacher_},
        {QStringLiteral("教学课程"), course_},        {QStringLiteral("授课类型"), teachingType_}};
    const QList<QPair<QString, QWidget*>> right = {{QStringLiteral("开始日期"), startDate_},
                                                   {QStringLiteral("结束日期"), endDate_},
                                                   {QStringLiteral("总课时数"), totalHours_},
                                                   {QStringLiteral("课时酬金"), pay_},
                                                   {QStringLiteral("课时学费"), fee_}};
    for (int row = 0; row < left.size(); ++row) {
        fields->addWidget(new QLabel(left[row].first, editArea_), row, 0);
        fields->addWidget(left[row].second, row, 1);
        // The sixth row, 授课类型, has no partner on the right.
        if (row >= right.size()) continue;
        fields->addWidget(new QLabel(right[row].first, editArea_), row, 2);
        fields->addWidget(right[row].second, row, 3);
    }
    // With six left rows this is row 6, the first free one; the remarks box spans the three
    // columns beside its label.
    const int remarksRow = static_cast<int>(left.size());
    fields->addWidget(new QLabel(QStringLiteral("备注"), editArea_), remarksRow, 0);
    fields->addWidget(remarks_, remarksRow, 1, 1, 3);
    fields->setColumnMinimumWidth(2, 70);
    fields->setHorizontalSpacing(10);
    // Called once all boxes are in the grid, because the tab order is taken from the layout.
    ChainTabsByLayout(fields);

    auto* buttonArea = MakeArea(QStringLiteral("分组框1"), {}, this);
    addButton_ = MakeButton(QStringLiteral("按钮_添加授课计划"), QStringLiteral("添加"), buttonArea);
    modifyButton_ = MakeButton(QStringLiteral("按钮_修改当前授课计划"), QStringLiteral("修改"), buttonArea);
    saveButton_ = MakeButton(QStringLiteral("按钮_保存授课计划"), QStringLiteral("保存"), buttonArea);
    auto* buttons = new QHBoxLayout(buttonArea);
    buttons->addStretch();
    buttons->addWidget(addButton_);
    buttons->addWidget(modifyButton_);
    buttons->addWidget(saveButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editArea_);
    layout->addWidget(buttonArea);

    connect(addButton_, &QPushButton::clicked, this, &TeachingPlanEditWindow::StartNewPlan);
    connect(modifyButton_, &QPushButton::clicked, this, [this] { SetEditState(true); });
    connect(saveButton_, &QPushButton::clicked, this, &TeachingPlanEditWindow::Save);

    // The lists are filled before any ShowCode call, which selects a code in them.
    FillPickLists();
    if (request_.origin == app::PlanEditorOrigin::Class) {
        ShowCode(teachingClass_, picklists::TeachingClasses(), request_.classNumber);
        // A child disabled on its own stays disabled when its parent is enabled again, so
        // SetEditState, which switches the whole area, does not unlock this box.
        teachingClass_->setEnabled(false);
    } else if (request_.origin == app::PlanEditorOrigin::Teacher) {
        ShowCode(teacher_, picklists::Teachers(), request_.teacherNumber);
        teacher_->setEnabled(false);
    }
    const bool adding = request_.editMode == app::EditMode::New;
    // Saved on another semester the new plan would not be in the opener's list when it reloads.
    if (adding && !request_.semesterCode.isEmpty())
        ShowCode(semester_, picklists::Semesters(), request_.semesterCode);
    // Only one of the two buttons is ever visible: a window opened for a new plan keeps adding,
    // one opened for an existing plan keeps modifying it.
    addButton_->setVisible(adding);
    modifyButton_->setVisible(!adding);
    if (adding) {
        StartNewPlan();
    } else {
        LoadPlanForEditing();
        SetEditState(true);
    }
}

// exec returns when the dialog is closed, so the opener can reload its lists right after this
// call. It returns nothing about whether a plan was saved.
void TeachingPlanEditWindow::Open(QWidget* parent, const PlanEditorRequest& request) {
    app::state().EditMode = request.editMode;
    app::state().PlanEditorOrigin = request.origin;
    TeachingPlanEditWindow window(request, parent);
    window.exec();
}

// Each combo is paired with its source here; LoadPlanForEditing and the constructor must use the
// same source when they show a code in it.
void TeachingPlanEditWindow::FillPickLists() {
    const QList<QPair<QComboBox*, const PickSource*>> lists = {
        {semester_, &picklists::Semesters()},
        {teachingClass_, &picklists::TeachingClasses()},
        {teacher_, &picklists::Teachers()},
        {course_, &picklists::Courses()},
        {teachingType_, &picklists::TeachingTypes()}};
    for (const auto& [combo, source] : lists) FillCodePickList(combo, MainConnection(), *source);
}

void TeachingPlanEditWindow::ShowCode(QComboBox* combo, const PickSource& source, const QString& code) {
    ShowPickCode(combo, MainConnection(), source, code);
}

void TeachingPlanEditWindow::LoadPlanForEditing() {
    // Set before the read, so the number is shown even when the plan cannot be read and the other
    // boxes keep their starting values.
    planNumber_->setText(request_.planNumber);
    PlanInput plan;
    if (!MainConnection() || !ReadPlanForEditing(*MainConnection(), request_.planNumber, plan)) return;
    ShowCode(semester_, picklists::Semesters(), plan.semester);
    ShowCode(teachingClass_, picklists::TeachingClasses(), plan.teachingClass);
    ShowCode(teacher_, picklists::Teachers(), plan.teacher);
    ShowCode(course_, picklists::Courses(), plan.course);
    ShowCode(teachingType_, picklists::TeachingTypes(), plan.teachingType);
    totalHours_->setText(plan.totalHours);
    startDate_->setDate(plan.startDate);
    endDate_->setDate(plan.endDate);
    pay_->setText(plan.pay);
    fee_->setText(plan.fee);
    remarks_->setText(plan.remarks);
}

// Only the number is renewed. After a save the other boxes keep their contents, so the next plan
// starts from the one just entered. Without a connection the number stays empty.
void TeachingPlanEditWindow::StartNewPlan() {
    SetEditState(true);
    planNumber_->setText(MainConnection() ? GeneratePlanNumber(*MainConnection()) : QString());
}

// Disabling the area locks all boxes at once. The add and modify buttons are the opposite of the
// save button, so a finished save must be followed by one of them before the next.
void TeachingPlanEditWindow::SetEditState(bool editing) {
    editArea_->setEnabled(editing);
    addButton_->setEnabled(!editing);
    modifyButton_->setEnabled(!editing);
    saveButton_->setEnabled(editing);
    saveButton_->setDefault(editing);  // Enter in a box saves while editing
}

// The combos give their codes, not the shown names. Hours, pay and fee go out as typed texts; they
// are not converted here, so SavePlan can refuse them.
PlanInput TeachingPlanEditWindow::CurrentInput() const {
    PlanInput plan;
    plan.planNumber = planNumber_->text().trimmed();
    plan.semester = CurrentPickCode(semester_);
    plan.teachingClass = CurrentPickCode(teachingClass_);
    plan.teacher = CurrentPickCode(teacher_);
    plan.course = CurrentPickCode(course_);
    plan.teachingType = CurrentPickCode(teachingType_);
    plan.startDate = startDate_->date();
    plan.endDate = endDate_->date();
    plan.totalHours = totalHours_->text();
    plan.pay = pay_->text();
    plan.fee = fee_->text();
    plan.remarks = remarks_->text();
    return plan;
}

// The message is shown on success and on failure alike; without a connection nothing happens.
void TeachingPlanEditWindow::Save() {
    Connection* connection = MainConnection();
    if (!connection) return;
    const TeachingResult result =
        SavePlan(*connection, request_.editMode, CurrentInput(), app::state().CurrentUserName);
    messages::ShowMessage(result.message, this);
    // The box is found by the wording of the refusal, so these texts must match the ones SavePlan
    // returns. A reworded refusal needs the same change here.
    if (!result.ok)
        FocusBoxAtFault(result.message, {{QStringLiteral("请选择所属学期！"), semester_},
                                         {QStringLiteral("请选择授课对象！"), teachingClass_},
                                         {QStringLiteral("请选择授课教师！"), teacher_},
                                         {QStringLiteral("请选择教学课程！"), course_},
                                         {QStringLiteral("总课时数必须是大于0的数！"), totalHours_},
                                         {QStringLiteral("课时酬金必须是不小于0的数！"), pay_},
                                         {QStringLiteral("课时学费必须是不小于0的数！"), fee_}});
    // After a refusal the boxes stay open for correction. After a success they are locked, which
    // keeps a second click from saving the same plan again.
    if (result.ok) SetEditState(false);
}
