#pragma once

// 学生上课签到: signs students in to one weekly lesson, each sign-in a lesson charge on the student's
// account. The list below shows the charges of the lesson, slot and day the duplicate test counts; the
// results of the latest cards, signed in or refused, stand above it.

#include <QDialog>
#include <QString>
#include <QStringList>

#include "SignInFormWindow.h"

class ListGrid;
class QLabel;

class StudentLessonSignInWindow : public QDialog {
    Q_OBJECT

  public:
    // The weekly lesson the opener shows (周计划号).
    explicit StudentLessonSignInWindow(const QString& weeklyLessonNumber, QWidget* parent = nullptr);

  private:
    static constexpr int kEarlierOutcomes = 3;  // results shown below the latest, newest first

    void SignIn();
    void RefreshSignedInList();
    void ShowOutcome(const QString& line, bool ok);
    // Scrolls the list to the charge just written.
    void ShowSignedInRow(const QString& chargeNumber);

    QString weeklyLessonNumber_;
    QString planNumber_;
    SignInForm form_;
    ListGrid* signedIn_ = nullptr;
    QLabel* outcome_ = nullptr;       // the latest card's result
    QLabel* earlierLabel_ = nullptr;  // the cards' before it
    QStringList earlier_;
};
