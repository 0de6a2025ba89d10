/*
 * Signs a teacher in for one weekly lesson, using the form that BuildSignInForm makes. The
 * constructor adds a remarks box and an outcome label, loads the form's choices and the lesson,
 * then ties sign-in to Register. Register collects the entry, hands it to RegisterTeacherLesson
 * and shows what comes back, leaving the dialog open.
 */
#include "TeacherLessonSignInWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "Messages.h"
#include "TeachingWindow.h"

TeacherLessonSignInWindow::TeacherLessonSignInWindow(const QString& weeklyLessonNumber, QWidget* parent)
    : QDialog(parent), weeklyLessonNumber_(weeklyLessonNumber) {
    setObjectName(QStringLiteral("TeacherLessonSignInWindow"));
    setWindowTitle(QStringLiteral("教师教学登记"));
    form_ = BuildSignInForm(
        this, {QStringLiteral("教学班"), QStringLiteral("扫码内容字符数"), QStringLiteral("授课日期"),
               QStringLiteral("日期框_授课日期"), QStringLiteral("编辑框_授课日期"),
               QStringLiteral("编辑框_教师编号"), TeacherKeyColumns()});
    remarks_ = MakeEditBox(QStringLiteral("编辑框_备注"), {}, form_.entryGroup);
    form_.entryLayout->addWidget(new QLabel(QStringLiteral("备注"), form_.entryGroup), 3, 0);
    form_.entryLayout->addWidget(remarks_, 3, 1, 1, 6);
    outcome_ = MakeTextLabel(QStringLiteral("标签_执行后提示"), QStringLiteral("执行提示"), this);
    outcome_->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form_.lessonGroup);
    layout->addWidget(form_.entryGroup);
    layout->addWidget(outcome_);
    // The remarks box is created after the form's controls, so creation order alone would put it
    // behind the confirm button.
    setTabOrder(form_.key, remarks_);
    setTabOrder(remarks_, form_.confirm);

    form_.LoadSlotChoices();
    if (Connection* connection = teachingui::MainConnection())
        form_.ShowLesson(ReadSignInLesson(*connection, weeklyLessonNumber_));
    form_.OnSignIn(this, [this] { Register(); });
    form_.key->setFocus();
}

void TeacherLessonSignInWindow::Register() {
    Connection* connection = teachingui::MainConnection();
    if (!connection) return;
    auto input = form_.ReadEntry<TeacherRegistration>(weeklyLessonNumber_);
    // ReadEntry does not know the remarks box, which belongs to this window, so its text is added
    // here.
    input.remarks = remarks_->text();
    const RegistrationResult result = RegisterTeacherLesson(*connection, input);
    // Label and refusal are handled independently; an empty label leaves the previous outcome on
    // view.
    if (!result.label.isEmpty()) outcome_->setText(result.label);
    if (!result.refusal.isEmpty()) messages::ShowMessage(result.refusal, this);
    form_.KeyReady();
}
