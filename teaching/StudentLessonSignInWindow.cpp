/*
 * Signs students in to a single weekly lesson and lists the charges already made for the same
 * plan, slot and day. The constructor builds the form, reads the lesson and connects the events;
 * after that a successful sign-in or a change of slot or date refills the list. The rules and the
 * write sit behind SignInStudentForLesson, and the window shows the refusal text it returns.
 */
#include "StudentLessonSignInWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "ListGrid.h"
#include "Messages.h"
#include "StudentSignIn.h"
#include "TeachingWindow.h"

StudentLessonSignInWindow::StudentLessonSignInWindow(const QString& weeklyLessonNumber, QWidget* parent)
    : QDialog(parent), weeklyLessonNumber_(weeklyLessonNumber) {
    setObjectName(QStringLiteral("StudentLessonSignInWindow"));
    setWindowTitle(QStringLiteral("学生上课签到"));
    form_ = BuildSignInForm(
        this, {QStringLiteral("授课对象"), QStringLiteral("扫码字符数"), QStringLiteral("签到日期"),
               QStringLiteral("日期框_签到日期"), QStringLiteral("编辑框_签到日期"),
               QStringLiteral("编辑框_学生编号"), StudentKeyColumns()});
    auto* listGroup =
        MakeArea(QStringLiteral("分组框_已签到学生列表"), QStringLiteral("已签到学生列表"), this);
    signedIn_ = MakeGrid(QStringLiteral("高级表格_已签到学生列表"), listGroup);
    auto* listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(signedIn_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form_.lessonGroup);
    layout->addWidget(form_.entryGroup);
    layout->addWidget(listGroup, 1);
    resize(760, 600);

    // The slots must be loaded before ShowLesson, which picks the planned one among them.
    form_.LoadSlotChoices();
    if (Connection* connection = teachingui::MainConnection()) {
        const SignInLesson lesson = ReadSignInLesson(*connection, weeklyLessonNumber_);
        planNumber_ = lesson.planNumber;
        form_.ShowLesson(lesson);
    }
    form_.OnSignIn(this, [this] { SignIn(); });
    // The list follows the lesson the next sign-in would be counted against.
    connect(form_.date, &QDateEdit::dateChanged, this, &StudentLessonSignInWindow::RefreshSignedInList);
    connect(form_.slot, &QComboBox::currentIndexChanged, this,
            &StudentLessonSignInWindow::RefreshSignedInList);
    // The first fill is explicit because the slot was chosen before its change signal was
    // connected.
    RefreshSignedInList();
    form_.key->setFocus();
}

void StudentLessonSignInWindow::RefreshSignedInList() {
    // Slot and date come from the form, not from the plan, so a lesson held at another time lists
    // the charges of that time.
    const ChargeSlot slot{planNumber_, form_.ChosenSlotCode(), form_.date->date()};
    teachingui::FillGrid(*signedIn_, [&](Recordset& rs) { return OpenSignedInList(rs, slot); });
    signedIn_->SetColumnWidths({40, 130, 90, 150, 90, 90});
}

void StudentLessonSignInWindow::SignIn() {
    Connection* connection = teachingui::MainConnection();
    if (!connection) return;
    const SignInResult result =
        SignInStudentForLesson(*connection, form_.ReadEntry<StudentSignIn>(weeklyLessonNumber_));
    if (result.ok) {
        RefreshSignedInList();
    } else {
        messages::ShowMessage(result.refusal, this);
    }
    // Runs after a refusal too, so that the next scan replaces the refused key.
    form_.KeyReady();
}
