/*
 * Builds the form for one student in two group boxes, carries a StudentFields record into the
 * boxes and back, and hands the result to SaveStudent. The constructor lays out both areas before
 * anything fills them. LoadIntoEditor copies the stored row into loaded_ and from there into the
 * boxes; ReadBoxes goes the other way, and Save passes loaded_ and the new reading on together. A
 * missing enrolment date is an invalid QDate in the record and the box's minimum date on screen,
 * so both directions must treat that minimum as no date.
 */
#include "StudentEditWindow.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Clock.h"
#include "Database.h"
#include "PersonPieces.h"
#include "PickList.h"

namespace {

const QString kDiscountHint = QStringLiteral(
    "优惠方式为【比例】的，优惠值应为小于1的小数。优惠方式为【数额】的，优惠值应为大于0的数。优惠值为负数，"
    "则表示费用增加。");

// The calendar of an empty enrolment box opens on the present month, not on the no-date value's.
class CalendarOpensOnToday : public QObject {
  public:
    // The box is also the QObject parent, so the filter is deleted with it and box_ does not
    // outlive its target.
    explicit CalendarOpensOnToday(QDateEdit* box) : QObject(box), box_(box) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only an empty box is redirected; with a real date set, the calendar's page is left
        // alone. The cast holds because the filter is installed on the calendar widget and nothing
        // else.
        if (event->type() == QEvent::Show && box_->date() == box_->minimumDate()) {
            const QDate today = CurrentDate();
            static_cast<QCalendarWidget*>(watched)->setCurrentPage(today.year(), today.month());
        }
        // The Show event goes on to the calendar; returning true would swallow it.
        return false;
    }

  private:
    QDateEdit* box_;
};

}  // namespace

StudentEditWindow::StudentEditWindow(app::EditMode editMode, const QString& studentNumber, QWidget* parent)
    : PersonEditWindow(editMode, QStringLiteral("StudentEditWindow"), QStringLiteral("学生信息编辑"),
                       parent) {
    // LoadIntoEditor, ClearFields and ReadBoxes dereference the boxes without a null check, so
    // both areas must be built before FinishBuilding.
    BuildBasicArea();
    BuildContactArea();
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(basicArea_);
    layout->addWidget(contactArea_);
    FillCodePickList(categoryBox_, connection_, picklists::StudentCategories());
    FinishBuilding(QStringLiteral("选择"), studentNumber);
}

void StudentEditWindow::BuildBasicArea() {
    basicArea_ = new QGroupBox(QStringLiteral("基本信息"));
    basicArea_->setObjectName(QStringLiteral("分组框_基本信息区"));
    auto* grid = new QGridLayout(basicArea_);

    BuildIdentityRows(grid, QStringLiteral("学生编号"), QStringLiteral("编辑框_学生编号"),
                      QStringLiteral("组合框_学生类别"), true);
    educationBox_ =
        Place(grid, 4, 0, QStringLiteral("文化基础"), MakeEditBox(QStringLiteral("编辑框_文化基础")));
    sourceSchoolBox_ =
        Place(grid, 4, 2, QStringLiteral("来源学校"), MakeEditBox(QStringLiteral("编辑框_来源学校")));
    enrolmentBox_ = Place(grid, 5, 0, QStringLiteral("入学日期"), new QDateEdit);
    enrolmentBox_->setObjectName(QStringLiteral("日期框_入学日期"));
    enrolmentBox_->setCalendarPopup(true);
    enrolmentBox_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // A student without an enrolment date shows an empty box, which saves the no-date value again.
    enrolmentBox_->setMinimumDate(NoDate().date());
    // QDateEdit shows this text in place of the date while it stands at its minimum. It has to be
    // a space: Qt takes an empty text as no special value and would show the minimum date itself.
    enrolmentBox_->setSpecialValueText(QStringLiteral(" "));
    // calendarWidget() gives null unless the calendar popup is on, so this must follow
    // setCalendarPopup(true).
    if (QCalendarWidget* calendar = enrolmentBox_->calendarWidget())
        calendar->installEventFilter(new CalendarOpensOnToday(enrolmentBox_));
    enrolmentBox_->setDate(CurrentDate());

    BuildPhoto(grid);
}

void StudentEditWindow::BuildContactArea() {
    contactArea_ = new QGroupBox(QStringLiteral("通信联络信息"));
    contactArea_->setObjectName(QStringLiteral("分组框_通联信息区"));
    auto* grid = new QGridLayout(contactArea_);

    BuildPhoneRows(grid);
    parentNameBox_ =
        Place(grid, 2, 0, QStringLiteral("家长姓名"), MakeEditBox(QStringLiteral("编辑框_家长姓名")));
    parentContactBox_ = Place(grid, 2, 2, QStringLiteral("家长联系方式"),
                              MakeEditBox(QStringLiteral("编辑框_家长联系方式")), 3);
    addressBox_ =
        Place(grid, 3, 0, QStringLiteral("家庭住址"), MakeEditBox(QStringLiteral("编辑框_家庭住址")), 5);

    const InstitutionRow institution = BuildInstitutionRow(QStringLiteral("选择"));
    grid->addWidget(institution.label, 4, 0, Qt::AlignRight);
    grid->addLayout(institution.row, 4, 1, 1, 5);

    remarksBox_ = Place(grid, 5, 0, QStringLiteral("备注"), MakeEditBox(QStringLiteral("编辑框_备注")), 5);
    discountKindBox_ =
        Place(grid, 6, 0, QStringLiteral("优惠方式"),
              new ChoiceTextBox(QStringLiteral("编辑框_优惠方式"), QStringLiteral("组合框_优惠方式"),
                                {QStringLiteral("比例"), QStringLiteral("数额")}, true));
    discountKindBox_->TextBox()->setText(QStringLiteral("比例"));
    discountValueBox_ =
        Place(grid, 6, 2, QStringLiteral("优惠值"), MakeEditBox(QStringLiteral("编辑框_优惠值")));
    discountValueBox_->setText(QStringLiteral("0"));
    auto* hint = new QLabel(kDiscountHint);
    hint->setObjectName(QStringLiteral("标签_优惠提示"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #8a4b08;"));
    grid->addWidget(hint, 7, 0, 1, 6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
}

void StudentEditWindow::LoadIntoEditor() {
    if (!connection_ || !LoadStudentFields(*connection_, loadedNumber_, loaded_)) {
        // Gone meanwhile: the save finds no row to change and says so.
        loaded_ = StudentFields();
    }
    const StudentFields& f = loaded_;
    ShowSharedFields(f, picklists::StudentCategories());
    educationBox_->setText(f.education);
    sourceSchoolBox_->setText(f.sourceSchool);
    // QDateEdit ignores an invalid date and would go on showing the one set in the constructor, so
    // a missing date is set as the minimum explicitly.
    enrolmentBox_->setDate(f.enrolmentDate.isValid() ? f.enrolmentDate : enrolmentBox_->minimumDate());
    parentNameBox_->setText(f.parentName);
    parentContactBox_->setText(f.parentContact);
    discountKindBox_->TextBox()->setText(f.discountKind);
    discountValueBox_->setText(f.discountText.isEmpty() ? QStringLiteral("0") : f.discountText);
}

void StudentEditWindow::ClearFields() {
    ClearSharedFields();
    parentNameBox_->clear();
    parentContactBox_->clear();
    discountValueBox_->setText(QStringLiteral("0"));
}

StudentFields StudentEditWindow::ReadBoxes() const {
    StudentFields f;
    ReadSharedFields(f);
    // A box at its minimum leaves f.enrolmentDate invalid, which SaveStudent stores as the no-date
    // value, so a blank box survives load and save unchanged.
    if (enrolmentBox_->date() != enrolmentBox_->minimumDate()) f.enrolmentDate = enrolmentBox_->date();
    f.education = educationBox_->text();
    f.sourceSchool = sourceSchoolBox_->text();
    f.parentName = parentNameBox_->text();
    f.parentContact = parentContactBox_->text();
    f.discountKind = discountKindBox_->TextBox()->text();
    f.discountText = discountValueBox_->text();
    return f;
}

void StudentEditWindow::Save() {
    // The lambda leaves SaveStudent's third parameter to its default, which a plain function
    // pointer could not do.
    SavePerson<StudentSaveInput>(
        loaded_, ReadBoxes(),
        [](Connection& connection, const StudentSaveInput& input) { return SaveStudent(connection, input); },
        &StudentSaveResult::studentNumber);
}
