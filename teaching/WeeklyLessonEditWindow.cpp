/*
 * Builds the dialog for one weekly lesson and moves it between two states, editing and saved. The
 * constructor lays out the controls, fills the pick lists, shows the plan and then draws a number
 * for a new lesson or loads the requested one; both paths end in the editing state. Save gathers
 * the controls into a row, hands it to SaveWeeklyLesson and locks the fields on success, until 新增
 * or 修改 unlocks them. The request kept in the window decides which plan is written and, for a
 * modification, which lesson.
 */
#include "WeeklyLessonEditWindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Database.h"
#include "Messages.h"
#include "PickList.h"
#include "TeachingWindow.h"
#include "WeeklyLessons.h"

using teachingui::MainConnection;

WeeklyLessonEditWindow::WeeklyLessonEditWindow(const WeeklyLessonEditRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("WeeklyLessonEditWindow"));
    setWindowTitle(QStringLiteral("编辑周课安排"));

    // Controls get their group box as parent and the group boxes get the dialog, so Qt deletes
    // them together with it; the raw member pointers own nothing.
    auto* planArea = MakeArea(QStringLiteral("分组框1"), {}, this);
    planNumber_ = MakeEditBox(QStringLiteral("编辑框_授课计划号"), {}, planArea);
    courseName_ = MakeEditBox(QStringLiteral("编辑框_课程名称"), {}, planArea);
    className_ = MakeEditBox(QStringLiteral("编辑框_授课对象"), {}, planArea);
    teacherName_ = MakeEditBox(QStringLiteral("编辑框_授课教师"), {}, planArea);
    auto* planFields = new QFormLayout(planArea);
    planFields->addRow(QStringLiteral("授课计划"), planNumber_);
    planFields->addRow(QStringLiteral("课程名称"), courseName_);
    planFields->addRow(QStringLiteral("授课对象"), className_);
    planFields->addRow(QStringLiteral("授课教师"), teacherName_);
    // The plan is fixed by the opener.
    for (QLineEdit* box : {planNumber_, courseName_, className_, teacherName_}) SetReadOnlyBox(box);

    editArea_ = MakeArea(QStringLiteral("分组框_周计划编辑区"), {}, this);
    lessonNumber_ = MakeEditBox(QStringLiteral("编辑框_周计划号"), {}, editArea_);
    SetReadOnlyBox(lessonNumber_);  // drawn, and a modification saves the lesson it was opened for
    weekday_ = MakeCombo(QStringLiteral("组合框_星期"), editArea_);
    weekday_->addItems(WeekdayTexts());
    weekday_->setCurrentIndex(0);
    timeSlot_ = MakeCombo(QStringLiteral("组合框_授课时段"), editArea_);
    classroom_ = MakeCombo(QStringLiteral("组合框_授课教室"), editArea_);
    for (QComboBox* combo : {weekday_, timeSlot_, classroom_}) combo->setMinimumWidth(200);
    auto* lessonFields = new QFormLayout(editArea_);
    lessonFields->addRow(QStringLiteral("周计划号"), lessonNumber_);
    lessonFields->addRow(QStringLiteral("星期"), weekday_);
    lessonFields->addRow(QStringLiteral("授课时段"), timeSlot_);
    lessonFields->addRow(QStringLiteral("授课教室"), classroom_);

    auto* buttonArea = MakeArea(QStringLiteral("分组框3"), {}, this);
    addButton_ = MakeButton(QStringLiteral("按钮_新增"), QStringLiteral("新增"), buttonArea);
    modifyButton_ = MakeButton(QStringLiteral("按钮_修改"), QStringLiteral("修改"), buttonArea);
    saveButton_ = MakeButton(QStringLiteral("按钮_保存"), QStringLiteral("保存"), buttonArea);
    saveButton_->setDefault(true);
    auto* buttons = new QHBoxLayout(buttonArea);
    buttons->addStretch();
    buttons->addWidget(addButton_);
    buttons->addWidget(modifyButton_);
    buttons->addWidget(saveButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(planArea);
    layout->addWidget(editArea_);
    layout->addWidget(buttonArea);

    connect(addButton_, &QPushButton::clicked, this, &WeeklyLessonEditWindow::StartNewLesson);
    // 修改 just unlocks the fields. Nothing is read again, so they still show what was last saved.
    connect(modifyButton_, &QPushButton::clicked, this, [this] { SetEditState(true); });
    connect(saveButton_, &QPushButton::clicked, this, &WeeklyLessonEditWindow::Save);

    // The pick lists are filled before LoadLessonForEditing shows the stored codes in them.
    FillCodePickList(timeSlot_, MainConnection(), picklists::TimeSlots());
    FillCodePickList(classroom_, MainConnection(), ClassroomsByName());
    LoadPlanInfo();
    const bool adding = request_.editMode == app::EditMode::New;
    // One of the two buttons is visible: a dialog opened for a new lesson offers 新增 for the next
    // one, a dialog opened to modify offers 修改 to unlock the same lesson again.
    addButton_->setVisible(adding);
    modifyButton_->setVisible(!adding);
    if (adding) {
        StartNewLesson();
    } else {
        LoadLessonForEditing();
        SetEditState(true);
    }
}

void WeeklyLessonEditWindow::Open(QWidget* parent, const WeeklyLessonEditRequest& request) {
    app::state().EditMode = request.editMode;
    app::state().SelectedPlanNumber = request.planNumber;
    app::state().SelectedWeeklyLessonNumber = request.lessonNumber;
    // exec() blocks until the dialog closes, so the window can live on the stack. Nothing is
    // returned, so the caller can't tell from this call whether a lesson was saved.
    WeeklyLessonEditWindow window(request, parent);
    window.exec();
}

void WeeklyLessonEditWindow::LoadPlanInfo() {
    // The number comes from the request and shows even without a connection. If the plan isn't
    // found, the info is empty and the three name boxes are blank.
    planNumber_->setText(request_.planNumber);
    if (!MainConnection()) return;
    const LessonPlanInfo info = ReadLessonPlanInfo(*MainConnection(), request_.planNumber);
    courseName_->setText(info.courseName);
    className_->setText(info.className);
    teacherName_->setText(info.teacherName);
}

void WeeklyLessonEditWindow::LoadLessonForEditing() {
    lessonNumber_->setText(request_.lessonNumber);
    if (!MainConnection()) return;
    const WeeklyLessonRow row = ReadWeeklyLesson(*MainConnection(), request_.lessonNumber);
    // A lesson that can't be read leaves the weekday at its first entry. Saving it would update no
    // row and be reported as failed.
    if (!row.found) return;
    ShowPickCode(classroom_, MainConnection(), ClassroomsByName(), row.classroom);
    // findText gives -1 for a stored text outside WeekdayTexts(), which leaves the combo without a
    // choice; Save then gets an empty weekday and is refused until the user picks one.
    weekday_->setCurrentIndex(weekday_->findText(row.weekday));
    ShowPickCode(timeSlot_, MainConnection(), picklists::TimeSlots(), row.timeSlot);
}

// Changes the number and nothing else: weekday, slot and room keep their last choice for the next
// lesson. 新增 is disabled until a save succeeds, so the next number is drawn when the previous
// lesson is already stored.
void WeeklyLessonEditWindow::StartNewLesson() {
    lessonNumber_->setText(
        MainConnection() ? GenerateWeeklyLessonNumber(*MainConnection(), request_.planNumber) : QString());
    SetEditState(true);
}

void WeeklyLessonEditWindow::SetEditState(bool editing) {
    editArea_->setEnabled(editing);
    // The selector finds the group box by its object name, so this text and the name given to
    // MakeArea in the constructor have to change together.
    editArea_->setStyleSheet(
        editing ? QString()
                : QStringLiteral("QGroupBox#分组框_周计划编辑区 { background: rgb(192, 192, 192); }"));
    addButton_->setEnabled(!editing);
    modifyButton_->setEnabled(!editing);
    // 保存 is enabled exactly when the other two are not, so a second click after a successful
    // insert can't send the same new lesson again.
    saveButton_->setEnabled(editing);
}

void WeeklyLessonEditWindow::Save() {
    Connection* connection = MainConnection();
    if (!connection) return;
    WeeklyLessonRow row;
    // For a new lesson the box may be empty, when no number could be drawn; SaveWeeklyLesson turns
    // that into a message.
    row.number = request_.editMode == app::EditMode::New ? lessonNumber_->text() : request_.lessonNumber;
    row.planNumber = request_.planNumber;
    row.weekday = weekday_->currentText();
    row.timeSlot = CurrentPickCode(timeSlot_);
    row.classroom = CurrentPickCode(classroom_);
    const TeachingResult result = SaveWeeklyLesson(*connection, request_.editMode, row);
    messages::ShowMessage(result.message, this);
    if (result.ok) SetEditState(false);
    // After a refusal the fields stay unlocked with their input. The texts here repeat those of
    // SaveWeeklyLesson word for word, since they tie a message to its combo; reword both together.
    if (!result.ok)
        FocusBoxAtFault(result.message, {{QStringLiteral("请选择星期！"), weekday_},
                                         {QStringLiteral("请选择授课时段！"), timeSlot_}});
}
