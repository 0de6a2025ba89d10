#pragma once

// 教师教学登记: registers that a teacher gave one weekly lesson, which counts down the plan's remaining
// hours and moves its state.

#include <QDialog>
#include <QString>

#include "SignInFormWindow.h"

class QLabel;
class QLineEdit;

class TeacherLessonSignInWindow : public QDialog {
    Q_OBJECT

  public:
    // The weekly lesson the opener shows (周计划号).
    explicit TeacherLessonSignInWindow(const QString& weeklyLessonNumber, QWidget* parent = nullptr);

  private:
    void Register();

    QString weeklyLessonNumber_;
    SignInForm form_;
    QLabel* outcome_ = nullptr;
    QLineEdit* remarks_ = nullptr;
};
