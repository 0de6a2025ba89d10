#include "StudentLessonSignInWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "ControlMakers.h"
#include "ListGrid.h"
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
    // Each card's result stays in the window: a message box would be closed by the next card's Enter, or
    // take its digits.
    outcome_ = MakeTextLabel(QStringLiteral("标签_执行后提示"), {}, this);
    earlierLabel_ = MakeTextLabel(QStringLiteral("标签_此前签到结果"), {}, this);
    earlierLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    earlierLabel_->setStyleSheet(QStringLiteral("color: #505050;"));
    earlierLabel_->setMinimumHeight(earlierLabel_->fontMetrics().lineSpacing() * kEarlierOutcomes + 4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form_.lessonGroup);
    layout->addWidget(form_.entryGroup);
    layout->addWidget(outcome_);
    layout->addWidget(earlierLabel_);
    layout->addWidget(listGroup, 1);
    resize(760, 600);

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
    const StudentSignIn entry = form_.ReadEntry<StudentSignIn>(weeklyLessonNumber_);
    const SignInResult result = SignInStudentForLesson(*connection, entry);
    ShowOutcome(SignInOutcomeText(result, entry.key), result.ok);
    if (result.ok) {
        RefreshSignedInList();
        ShowSignedInRow(result.chargeNumber);
    }
    form_.KeyReady();
}

void StudentLessonSignInWindow::ShowOutcome(const QString& line, bool ok) {
    // The result before moves down among the earlier ones.
    if (!outcome_->text().isEmpty()) {
        earlier_.prepend(outcome_->text());
        while (earlier_.size() > kEarlierOutcomes) earlier_.removeLast();
        earlierLabel_->setText(earlier_.join(QLatin1Char('\n')));
    }
    outcome_->setText(line);
    outcome_->setStyleSheet(ok ? QStringLiteral("color: #006000; font-weight: bold;")
                               : QStringLiteral("color: #a00000; font-weight: bold;"));
}

void StudentLessonSignInWindow::ShowSignedInRow(const QString& chargeNumber) {
    for (int row = 1; row < signedIn_->RowCount(); ++row) {
        if (signedIn_->CellText(row, 1) != chargeNumber) continue;
        signedIn_->ScrollToRow(row);
        return;
    }
}
