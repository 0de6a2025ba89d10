#pragma once

// The form the student sign-in and the teacher registration share: the lesson's boxes, the slot actually
// used, the date, the hours and the key typed or scanned. A scanner types the key and often an Enter:
// the sign-in runs once when the key reaches the scan length, the Enter after it does not run it again,
// and the key is selected afterwards so that the next scan replaces it. The key box stays ready: a card
// read while the focus is in a setting goes to the key box and never changes the setting.

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "AppState.h"
#include "LessonSignIn.h"
#include "WeekTimetable.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QWidget;

struct SignInFormNames {
    QString classLabel;       // "授课对象" / "教学班"
    QString scanLengthLabel;  // "扫码字符数" / "扫码内容字符数"
    QString dateLabel;        // "签到日期" / "授课日期"
    QString dateBox;          // 日期框_…
    QString dateText;         // 编辑框_…
    QString keyBox;           // 编辑框_学生编号 / 编辑框_教师编号
    QStringList keyColumns;   // the items of 组合框1
};

struct SignInForm {
    QGroupBox* lessonGroup = nullptr;
    QGroupBox* entryGroup = nullptr;
    QGridLayout* entryLayout = nullptr;  // a window may add rows of its own
    QLineEdit* planNumber = nullptr;
    QLineEdit* courseName = nullptr;
    QLineEdit* className = nullptr;
    QLineEdit* teacherName = nullptr;
    QLineEdit* plannedSlot = nullptr;
    QLineEdit* fee = nullptr;
    QCheckBox* scanOn = nullptr;
    QLineEdit* scanLength = nullptr;
    QComboBox* slot = nullptr;
    QDateEdit* date = nullptr;
    QLineEdit* dateText = nullptr;
    QLineEdit* hours = nullptr;
    QComboBox* keyColumn = nullptr;
    QLineEdit* key = nullptr;
    QPushButton* confirm = nullptr;
    QList<TimetableSlot> slotChoices;  // the slot numbers in the order of the slot box's items

    // The slot box from 时间段信息表, item 0 chosen.
    void LoadSlotChoices();
    // The lesson's boxes, and its planned slot chosen.
    void ShowLesson(const SignInLesson& lesson);
    // 时段号 of the chosen item; "" when none is chosen.
    QString ChosenSlotCode() const;
    // Runs run when the button is pressed, Enter is pressed in the key box, or a scan completes.
    void OnSignIn(QWidget* owner, std::function<void()> run);
    // After a sign-in: the key selected, ready to be replaced by the next one.
    void KeyReady();

    // What a sign-in of the weekly lesson takes from the form (StudentSignIn, TeacherRegistration): the
    // key and its column, the hours, the slot, the date, and the user signed in to the program.
    template <typename Entry>
    Entry ReadEntry(const QString& weeklyLessonNumber) const {
        Entry entry;
        entry.weeklyLessonNumber = weeklyLessonNumber;
        entry.keyColumn = keyColumn->currentText();
        entry.key = key->text();
        entry.hoursText = hours->text();
        entry.slotCode = ChosenSlotCode();
        entry.date = date->date();
        entry.userName = app::state().CurrentUserName;
        return entry;
    }

  private:
    // The key box takes the focus back once a setting is chosen (slot, key column, scan mode) or
    // confirmed with Enter (date, hours, scan length); a card scanned into a setting goes to the key box
    // and leaves the setting as it was.
    void KeepKeyReady(QWidget* owner);

    QString lastScanned_;
};

SignInForm BuildSignInForm(QWidget* parent, const SignInFormNames& names);
