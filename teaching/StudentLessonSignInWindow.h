#pragma once

// 学生上课签到: signs students in to one weekly lesson, each sign-in a lesson charge on the student's
// account. The list below shows the charges of the lesson, slot and day the duplicate test counts.

#include <QDialog>
#include <QString>

#include "SignInFormWindow.h"

class ListGrid;

class StudentLessonSignInWindow : public QDialog {
    Q_OBJECT

  public:
    // The weekly lesson the opener shows (周计划号).
    explicit StudentLessonSignInWindow(const QString& weeklyLessonNumber, QWidget* parent = nullptr);

  private:
    void SignIn();
    void RefreshSignedInList();

    QString weeklyLessonNumber_;
    QString planNumber_;
    SignInForm form_;
    ListGrid* signedIn_ = nullptr;
};
