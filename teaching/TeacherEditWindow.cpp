#include "TeacherEditWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ControlMakers.h"
#include "PersonPieces.h"
#include "PickList.h"

TeacherEditWindow::TeacherEditWindow(app::EditMode editMode, const QString& teacherNumber, QWidget* parent)
    : PersonEditWindow(editMode, QStringLiteral("TeacherEditWindow"), QStringLiteral("教师信息编辑"),
                       parent) {
    BuildBasicArea();
    BuildEducationArea();
    BuildContactArea();
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(basicArea_);
    layout->addWidget(educationArea_);
    layout->addWidget(contactArea_);
    FillCodePickList(categoryBox_, connection_, picklists::TeacherCategories());
    FinishBuilding(QStringLiteral("选择部门"), teacherNumber);
}

// The identity rows come from the base class; the rows added here start at 4. Labels stand in
// columns 0 and 2, with their boxes in 1 and 3.
void TeacherEditWindow::BuildBasicArea() {
    basicArea_ = MakeArea(QStringLiteral("分组框_基本信息区"), QStringLiteral("基本信息"));
    auto* grid = new QGridLayout(basicArea_);

    BuildIdentityRows(grid, QStringLiteral("教师编号"), QStringLiteral("编辑框_教师编号"),
                      QStringLiteral("组合框_教师类别"), false);
    sourceUnitBox_ =
        Place(grid, 4, 0, QStringLiteral("来源单位"), MakeEditBox(QStringLiteral("编辑框_来源单位")));

    // The institution is a row layout and not a single box, so its label and row are added to the
    // grid by hand.
    const InstitutionRow institution = BuildInstitutionRow(QStringLiteral("选择部门"));
    grid->addWidget(institution.label, 4, 2, Qt::AlignRight);
    grid->addLayout(institution.row, 4, 3);

    salaryBox_ =
        Place(grid, 5, 0, QStringLiteral("月薪标准"), MakeEditBox(QStringLiteral("编辑框_月薪标准")));
    lessonFeeBox_ =
        Place(grid, 5, 2, QStringLiteral("课时费标准"), MakeEditBox(QStringLiteral("编辑框_课时费标准")));
    remarksBox_ = Place(grid, 6, 0, QStringLiteral("备注"), MakeEditBox(QStringLiteral("编辑框_备注")), 3);

    BuildPhoto(grid);
}

// Both choices pair a text box with a fixed list. Loading and saving go through the text box, so a
// stored value outside the list is still shown.
void TeacherEditWindow::BuildEducationArea() {
    educationArea_ = MakeArea(QStringLiteral("分组框1"), QStringLiteral("教育背景"));
    auto* grid = new QGridLayout(educationArea_);
    educationBox_ =
        Place(grid, 0, 0, QStringLiteral("当前学历"),
              new ChoiceTextBox(QStringLiteral("编辑框_当前学历"), QStringLiteral("组合框_当前学历"),
                                {QStringLiteral("研究生"), QStringLiteral("本科"), QStringLiteral("大专"),
                                 QStringLiteral("中专")},
                                false));
    degreeBox_ = Place(grid, 0, 2, QStringLiteral("当前学位"),
                       new ChoiceTextBox(QStringLiteral("编辑框_当前学位"), QStringLiteral("组合框_当前学位"),
                                         {QStringLiteral("博士"), QStringLiteral("硕士"),
                                          QStringLiteral("学士"), QStringLiteral("无")},
                                         false));
    majorBox_ = Place(grid, 1, 0, QStringLiteral("毕业专业"), MakeEditBox(QStringLiteral("编辑框_毕业专业")));
    graduateSchoolBox_ =
        Place(grid, 1, 2, QStringLiteral("毕业学校"), MakeEditBox(QStringLiteral("编辑框_毕业学校")));
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void TeacherEditWindow::BuildContactArea() {
    contactArea_ = MakeArea(QStringLiteral("分组框_通联信息区"), QStringLiteral("通信联络信息"));
    auto* grid = new QGridLayout(contactArea_);
    BuildPhoneRows(grid);
    // The address spans columns 1 to 5, the same columns whose odd members share the spare width
    // below.
    addressBox_ =
        Place(grid, 2, 0, QStringLiteral("现居住地"), MakeEditBox(QStringLiteral("编辑框_现居住地")), 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
}

void TeacherEditWindow::LoadIntoEditor() {
    if (!connection_ || !LoadTeacherFields(*connection_, loadedNumber_, loaded_)) {
        // Gone meanwhile: the save finds no row to change and says so.
        loaded_ = TeacherFields();
    }
    const TeacherFields& f = loaded_;
    ShowSharedFields(f, picklists::TeacherCategories());
    sourceUnitBox_->setText(f.sourceUnit);
    salaryBox_->setText(f.salaryText);
    lessonFeeBox_->setText(f.lessonFeeText);
    educationBox_->TextBox()->setText(f.education);
    degreeBox_->TextBox()->setText(f.degree);
    majorBox_->setText(f.major);
    graduateSchoolBox_->setText(f.graduateSchool);
}

void TeacherEditWindow::ClearFields() {
    ClearSharedFields();
    for (QLineEdit* box : {salaryBox_, lessonFeeBox_, educationBox_->TextBox(), degreeBox_->TextBox(),
                           majorBox_, graduateSchoolBox_})
        box->clear();
}

TeacherFields TeacherEditWindow::ReadBoxes() const {
    TeacherFields f;
    ReadSharedFields(f);
    f.sourceUnit = sourceUnitBox_->text();
    f.salaryText = salaryBox_->text();
    f.lessonFeeText = lessonFeeBox_->text();
    f.education = educationBox_->TextBox()->text();
    f.degree = degreeBox_->TextBox()->text();
    f.major = majorBox_->text();
    f.graduateSchool = graduateSchoolBox_->text();
    return f;
}

// SavePerson holds the general course of a save; this call supplies the teacher's input type, the
// function that writes it and the result member that carries the teacher number.
void TeacherEditWindow::Save() {
    SavePerson<TeacherSaveInput>(
        loaded_, ReadBoxes(),
        [](Connection& connection, const TeacherSaveInput& input) { return SaveTeacher(connection, input); },
        &TeacherSaveResult::teacherNumber);
}
