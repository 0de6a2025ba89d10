/*
 * Creates the boxes of a lesson sign-in form, fills them from the database and decides when a
 * sign-in runs. The caller builds the form first, loads the slots, shows the lesson and then
 * connects its action with OnSignIn. The slot box and slotChoices are filled together and share
 * their indexes, which is how a chosen item leads back to its slot number. lastScanned_ links the
 * two key handlers: the text handler sets it when a scan is complete, and the Enter handler uses
 * it to swallow one Enter.
 */
#include "SignInFormWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Clock.h"
#include "TeachingWindow.h"
#include "TextRoutines.h"

SignInForm BuildSignInForm(QWidget* parent, const SignInFormNames& names) {
    SignInForm form;
    form.lessonGroup = MakeArea(QStringLiteral("分组框_课程信息"), {}, parent);
    form.planNumber = MakeEditBox(QStringLiteral("编辑框_授课计划号"), {}, form.lessonGroup);
    form.courseName = MakeEditBox(QStringLiteral("编辑框_课程名称"), {}, form.lessonGroup);
    form.className = MakeEditBox(QStringLiteral("编辑框_授课对象"), {}, form.lessonGroup);
    form.teacherName = MakeEditBox(QStringLiteral("编辑框_授课教师"), {}, form.lessonGroup);
    form.plannedSlot = MakeEditBox(QStringLiteral("编辑框_教学时段"), {}, form.lessonGroup);
    form.fee = MakeEditBox(QStringLiteral("编辑框_课时学费"), {}, form.lessonGroup);
    // The lesson is fixed when the window opens; the fee charged is the plan's own.
    auto* lessonLayout = new QGridLayout(form.lessonGroup);
    const QList<QPair<QString, QLineEdit*>> lessonBoxes = {{QStringLiteral("授课计划"), form.planNumber},
                                                           {QStringLiteral("课程名称"), form.courseName},
                                                           {names.classLabel, form.className},
                                                           {QStringLiteral("授课教师"), form.teacherName},
                                                           {QStringLiteral("计划教学时段"), form.plannedSlot},
                                                           {QStringLiteral("课时学费"), form.fee}};
    // Two pairs of label and box per row: i = 3 lands in row 1, with the label in column 2 and the
    // box in column 3.
    for (int i = 0; i < lessonBoxes.size(); ++i) {
        lessonBoxes[i].second->setReadOnly(true);
        lessonBoxes[i].second->setFocusPolicy(Qt::ClickFocus);
        lessonLayout->addWidget(new QLabel(lessonBoxes[i].first, form.lessonGroup), i / 2, (i % 2) * 2);
        lessonLayout->addWidget(lessonBoxes[i].second, i / 2, (i % 2) * 2 + 1);
    }

    form.entryGroup = MakeArea(QStringLiteral("分组框_签到录入"), {}, parent);
    form.scanOn = new QCheckBox(QStringLiteral("扫码录入"), form.entryGroup);
    form.scanOn->setObjectName(QStringLiteral("选择框_是否扫码录入"));
    form.scanLength = MakeEditBox(QStringLiteral("编辑框_扫码字符数"), QStringLiteral("10"), form.entryGroup);
    form.slot = MakeCombo(QStringLiteral("组合框_上课时段"), form.entryGroup);
    form.date = new QDateEdit(CurrentDate(), form.entryGroup);
    form.date->setObjectName(names.dateBox);
    form.date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form.date->setCalendarPopup(true);
    form.dateText = MakeEditBox(names.dateText, FormatDateText(CurrentMoment(), true), form.entryGroup);
    form.dateText->setVisible(false);  // mirrors the date box
    form.hours = MakeEditBox(QStringLiteral("编辑框_本次课时数"), QStringLiteral("1"), form.entryGroup);
    form.keyColumn = MakeCombo(QStringLiteral("组合框1"), form.entryGroup);
    form.keyColumn->addItems(names.keyColumns);
    form.keyColumn->setCurrentIndex(0);
    form.key = MakeEditBox(names.keyBox, {}, form.entryGroup);
    form.key->setMinimumWidth(220);
    form.confirm = MakeButton(QStringLiteral("按钮_确定签到"), QStringLiteral("确定"), form.entryGroup);

    form.entryLayout = new QGridLayout(form.entryGroup);
    QGridLayout* entry = form.entryLayout;
    entry->addWidget(form.scanOn, 0, 0);
    entry->addWidget(new QLabel(names.scanLengthLabel, form.entryGroup), 0, 1);
    entry->addWidget(form.scanLength, 0, 2);
    entry->addWidget(new QLabel(QStringLiteral("上课时段"), form.entryGroup), 1, 0);
    entry->addWidget(form.slot, 1, 1, 1, 2);
    entry->addWidget(new QLabel(names.dateLabel, form.entryGroup), 1, 3);
    entry->addWidget(form.date, 1, 4);
    entry->addWidget(new QLabel(QStringLiteral("本次课时数"), form.entryGroup), 1, 5);
    entry->addWidget(form.hours, 1, 6);
    entry->addWidget(form.keyColumn, 2, 0);
    entry->addWidget(form.key, 2, 1, 1, 5);
    entry->addWidget(form.confirm, 2, 6);

    // The lambda copies this pointer because form is a local that ends with the function; a
    // reference to it would dangle.
    QLineEdit* dateText = form.dateText;
    QObject::connect(form.date, &QDateEdit::dateChanged, dateText, [dateText](QDate date) {
        dateText->setText(FormatDateText(QDateTime(date, QTime(0, 0)), true));
    });
    return form;
}

void SignInForm::LoadSlotChoices() {
    slot->clear();
    slotChoices.clear();
    if (Connection* connection = teachingui::MainConnection()) LoadTimetableSlots(*connection, slotChoices);
    for (const TimetableSlot& choice : slotChoices) slot->addItem(choice.name, choice.code);
    slot->setCurrentIndex(slotChoices.isEmpty() ? -1 : 0);
}

// Needs LoadSlotChoices to have run, since the planned slot is looked up in slotChoices; when its
// code is not there, the item chosen before stays. A null fee shows as blank rather than 0.
void SignInForm::ShowLesson(const SignInLesson& lesson) {
    planNumber->setText(lesson.planNumber);
    className->setText(lesson.className);
    courseName->setText(lesson.courseName);
    teacherName->setText(lesson.teacherName);
    fee->setText(lesson.fee.isNull() ? QString() : QString::number(lesson.fee.toDouble()));
    plannedSlot->setText(lesson.slotName);
    // The planned slot by its number: two slots may share a name.
    for (int i = 0; i < slotChoices.size(); ++i)
        if (slotChoices[i].code == lesson.slotCode) slot->setCurrentIndex(i);
}

// The text is compared as well as the index, so a box that no longer matches slotChoices yields an
// empty code instead of a wrong one.
QString SignInForm::ChosenSlotCode() const {
    const int index = slot->currentIndex();
    return index >= 0 && index < slotChoices.size() && slot->currentText() == slotChoices[index].name
               ? slotChoices[index].code
               : QString();
}

// The key handlers keep this, so call it on the form object that stays in use: connecting first
// and copying the form afterwards would leave them on the old object. The connections end with
// owner.
void SignInForm::OnSignIn(QWidget* owner, std::function<void()> run) {
    QObject::connect(confirm, &QPushButton::clicked, owner, run);
    QObject::connect(key, &QLineEdit::returnPressed, owner, [this, run] {
        // The Enter a scanner sends after a key that has just signed in by its length.
        if (scanOn->isChecked() && !lastScanned_.isEmpty() && key->text() == lastScanned_) {
            // Cleared so that a second Enter on the same key does run.
            lastScanned_.clear();
            return;
        }
        run();
    });
    QObject::connect(key, &QLineEdit::textChanged, owner, [this, run](const QString& text) {
        // An edit ends the link to the last scan, so an Enter after it counts as a new request.
        lastScanned_.clear();
        bool ok = false;
        const int length = scanLength->text().trimmed().toInt(&ok);
        // The length counts bytes in the local 8-bit encoding, so a non-ASCII character can count
        // as more than one. With a length of 10 the run comes at the moment the text reaches 10
        // bytes; a blank, zero or non-numeric length turns this off.
        if (!scanOn->isChecked() || !ok || length <= 0 || text.toLocal8Bit().size() != length) return;
        lastScanned_ = text;
        run();
    });
}

// Selecting leaves the text unchanged, so lastScanned_ survives for the scanner's Enter; the next
// scan's first character then replaces the selection.
void SignInForm::KeyReady() {
    key->setFocus();
    key->selectAll();
}
