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

void TeacherEditWindow::BuildBasicArea() {
    basicArea_ = MakeArea(QStringLiteral("分组框_基本信息区"), QStringLiteral("基本信息"));
    auto* grid = new QGridLayout(basicArea_);

    BuildIdentityRows(grid, QStringLiteral("教师编号"), QStringLiteral("编辑框_教师编号"),
                      QStringLiteral("组合框_教师类别"), false);
    sourceUnitBox_ =
        Place(grid, 4, 0, QStringLiteral("来源单位"), MakeEditBox(QStringLiteral("编辑框_来源单位")));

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
    numberBox_->setText(loadedNumber_);
    customNumberBox_->setText(f.customNumber);
    nameBox_->setText(f.name);
    idNumberBox_->setText(f.idNumber);
    ShowSex(f.sex);
    birthBox_->TextBox()->setText(f.birthText);
    ethnicBox_->setEditText(f.ethnicGroup);
    // A code the list no longer offers stays shown and is saved again as it is.
    ShowPickCode(categoryBox_, connection_, picklists::TeacherCategories(), f.category);
    sourceUnitBox_->setText(f.sourceUnit);
    institutionBox_->setText(f.institution);
    salaryBox_->setText(f.salaryText);
    lessonFeeBox_->setText(f.lessonFeeText);
    remarksBox_->setText(f.remarks);
    educationBox_->TextBox()->setText(f.education);
    degreeBox_->TextBox()->setText(f.degree);
    majorBox_->setText(f.major);
    graduateSchoolBox_->setText(f.graduateSchool);
    mobileBox_->setText(f.mobile);
    secondPhoneBox_->setText(f.secondPhone);
    homePhoneBox_->setText(f.homePhone);
    qqBox_->setText(f.qq);
    weChatBox_->setText(f.weChat);
    emailBox_->setText(f.email);
    addressBox_->setText(f.address);
}

void TeacherEditWindow::ClearFields() {
    for (QLineEdit* box :
         {customNumberBox_, nameBox_, idNumberBox_, salaryBox_, lessonFeeBox_, educationBox_->TextBox(),
          degreeBox_->TextBox(), majorBox_, graduateSchoolBox_, mobileBox_, secondPhoneBox_, homePhoneBox_,
          qqBox_, weChatBox_, emailBox_, addressBox_, remarksBox_})
        box->clear();
}

TeacherFields TeacherEditWindow::ReadBoxes() const {
    TeacherFields f;
    f.customNumber = customNumberBox_->text();
    f.name = nameBox_->text();
    f.idNumber = idNumberBox_->text();
    f.sex = sexBox_->currentText();
    f.birthText = birthBox_->TextBox()->text();
    f.ethnicGroup = ethnicBox_->currentText();
    f.category = CurrentPickCode(categoryBox_);
    f.sourceUnit = sourceUnitBox_->text();
    f.institution = institutionBox_->text();
    f.salaryText = salaryBox_->text();
    f.lessonFeeText = lessonFeeBox_->text();
    f.remarks = remarksBox_->text();
    f.education = educationBox_->TextBox()->text();
    f.degree = degreeBox_->TextBox()->text();
    f.major = majorBox_->text();
    f.graduateSchool = graduateSchoolBox_->text();
    f.mobile = mobileBox_->text();
    f.secondPhone = secondPhoneBox_->text();
    f.homePhone = homePhoneBox_->text();
    f.qq = qqBox_->text();
    f.weChat = weChatBox_->text();
    f.email = emailBox_->text();
    f.address = addressBox_->text();
    return f;
}

void TeacherEditWindow::Save() {
    SavePerson<TeacherSaveInput>(
        loaded_, ReadBoxes(),
        [](Connection& connection, const TeacherSaveInput& input) { return SaveTeacher(connection, input); },
        &TeacherSaveResult::teacherNumber);
}
