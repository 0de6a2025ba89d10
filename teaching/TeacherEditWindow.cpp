#include "TeacherEditWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AppState.h"
#include "Messages.h"
#include "PersonPieces.h"
#include "PickList.h"

TeacherEditWindow::TeacherEditWindow(int editMode, const QString& teacherNumber, QWidget* parent)
    : QDialog(parent), connection_(app::state().MainConnection), editMode_(editMode) {
    setObjectName(QStringLiteral("TeacherEditWindow"));
    setWindowTitle(QStringLiteral("教师信息编辑"));

    auto* layout = new QVBoxLayout(this);
    BuildBasicArea();
    BuildEducationArea();
    BuildContactArea();
    layout->addWidget(basicArea_);
    layout->addWidget(educationArea_);
    layout->addWidget(contactArea_);
    BuildButtons();

    FillCodePickList(categoryBox_, connection_, picklists::TeacherCategories());
    // The drop-down tree lies over the dialog under the institution box while it is open.
    institutionTree_ = new QTreeWidget(this);
    institutionTree_->setObjectName(QStringLiteral("树型框1"));
    institutionPicker_ = new InstitutionPicker(institutionBox_, institutionButton_, institutionTree_,
                                               QStringLiteral("选择部门"), connection_);

    connect(photoButton_, &QPushButton::clicked, this, [this] { photoBox_->ChooseFile(this); });
    connect(buttons_.add, &QPushButton::clicked, this, &TeacherEditWindow::AddNew);
    connect(buttons_.modify, &QPushButton::clicked, this, &TeacherEditWindow::Modify);
    connect(buttons_.save, &QPushButton::clicked, this, &TeacherEditWindow::Save);

    if (editMode_ != app::EditModeModify) {
        ShowEditorModeButton(buttons_, true);
        AddNew();
    } else {
        ShowEditorModeButton(buttons_, false);
        loadedNumber_ = teacherNumber;
        LoadTeacherForEditing();
        Modify();
    }
    resize(sizeHint().expandedTo(QSize(780, 0)));
}

void TeacherEditWindow::BuildBasicArea() {
    basicArea_ = new QGroupBox(QStringLiteral("基本信息"));
    basicArea_->setObjectName(QStringLiteral("分组框_基本信息区"));
    auto* grid = new QGridLayout(basicArea_);

    numberBox_ =
        Place(grid, 0, 0, QStringLiteral("教师编号"), MakeEditBox(QStringLiteral("编辑框_教师编号")));
    numberBox_->setReadOnly(true);  // drawn when a new teacher is saved
    numberBox_->setFocusPolicy(Qt::ClickFocus);
    numberBox_->setPlaceholderText(QStringLiteral("保存时自动生成"));
    customNumberBox_ =
        Place(grid, 0, 2, QStringLiteral("自定编号"), MakeEditBox(QStringLiteral("编辑框_自定编号")));
    nameBox_ = Place(grid, 1, 0, QStringLiteral("姓名"), MakeEditBox(QStringLiteral("编辑框_姓名")));
    idNumberBox_ =
        Place(grid, 1, 2, QStringLiteral("身份证号"), MakeEditBox(QStringLiteral("编辑框_身份证号")));
    sexBox_ = Place(grid, 2, 0, QStringLiteral("性别"), new QComboBox);
    sexBox_->setObjectName(QStringLiteral("组合框_性别"));
    sexBox_->addItems({QStringLiteral("男"), QStringLiteral("女")});
    birthBox_ = Place(grid, 2, 2, QStringLiteral("出生日期"),
                      new DateTextBox(QStringLiteral("编辑框_出生日期"), QStringLiteral("日期框_出生日期")));
    ethnicBox_ = Place(grid, 3, 0, QStringLiteral("民族"), new EthnicGroupComboBox);
    ethnicBox_->setObjectName(QStringLiteral("组合框_民族"));
    categoryBox_ = Place(grid, 3, 2, QStringLiteral("类别"), new QComboBox);
    categoryBox_->setObjectName(QStringLiteral("组合框_教师类别"));
    sourceUnitBox_ =
        Place(grid, 4, 0, QStringLiteral("来源单位"), MakeEditBox(QStringLiteral("编辑框_来源单位")));

    auto* institutionRow = new QHBoxLayout;
    institutionBox_ = MakeEditBox(QStringLiteral("编辑框_所属机构"));
    institutionBox_->setReadOnly(true);  // the tree fills it
    institutionButton_ = MakeButton(QStringLiteral("按钮_选择机构"), QStringLiteral("选择部门"));
    institutionRow->addWidget(institutionBox_, 1);
    institutionRow->addWidget(institutionButton_);
    auto* institutionLabel = new QLabel(QStringLiteral("所属机构"));
    institutionLabel->setBuddy(institutionBox_);
    grid->addWidget(institutionLabel, 4, 2, Qt::AlignRight);
    grid->addLayout(institutionRow, 4, 3);

    salaryBox_ =
        Place(grid, 5, 0, QStringLiteral("月薪标准"), MakeEditBox(QStringLiteral("编辑框_月薪标准")));
    lessonFeeBox_ =
        Place(grid, 5, 2, QStringLiteral("课时费标准"), MakeEditBox(QStringLiteral("编辑框_课时费标准")));
    remarksBox_ = Place(grid, 6, 0, QStringLiteral("备注"), MakeEditBox(QStringLiteral("编辑框_备注")), 3);

    photoBox_ = new PhotoBox;
    photoBox_->setObjectName(QStringLiteral("图片框_照片"));
    photoBox_->setFixedSize(120, 150);
    grid->addWidget(photoBox_, 0, 4, 5, 1, Qt::AlignCenter);
    photoButton_ = MakeButton(QStringLiteral("按钮_选择照片"), QStringLiteral("选择照片"));
    grid->addWidget(photoButton_, 5, 4, Qt::AlignCenter);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    new IdNumberFilter(idNumberBox_, birthBox_->TextBox(), sexBox_);
}

void TeacherEditWindow::BuildEducationArea() {
    educationArea_ = new QGroupBox(QStringLiteral("教育背景"));
    educationArea_->setObjectName(QStringLiteral("分组框1"));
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
    contactArea_ = new QGroupBox(QStringLiteral("通信联络信息"));
    contactArea_->setObjectName(QStringLiteral("分组框_通联信息区"));
    auto* grid = new QGridLayout(contactArea_);
    mobileBox_ =
        Place(grid, 0, 0, QStringLiteral("手机号码"), MakeEditBox(QStringLiteral("编辑框_手机号码")));
    secondPhoneBox_ =
        Place(grid, 0, 2, QStringLiteral("备用电话"), MakeEditBox(QStringLiteral("编辑框_备用电话")));
    homePhoneBox_ =
        Place(grid, 0, 4, QStringLiteral("家庭电话"), MakeEditBox(QStringLiteral("编辑框_家庭电话")));
    qqBox_ = Place(grid, 1, 0, QStringLiteral("QQ号码"), MakeEditBox(QStringLiteral("编辑框_QQ号码")));
    weChatBox_ =
        Place(grid, 1, 2, QStringLiteral("微信账号"), MakeEditBox(QStringLiteral("编辑框_微信账号")));
    emailBox_ = Place(grid, 1, 4, QStringLiteral("电子邮箱"), MakeEditBox(QStringLiteral("编辑框_电子邮箱")));
    addressBox_ =
        Place(grid, 2, 0, QStringLiteral("现居住地"), MakeEditBox(QStringLiteral("编辑框_现居住地")), 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
}

void TeacherEditWindow::BuildButtons() {
    buttons_ = MakeEditorButtons();
    static_cast<QVBoxLayout*>(layout())->addWidget(buttons_.area);
}

void TeacherEditWindow::LoadTeacherForEditing() {
    if (!connection_ || !LoadTeacherFields(*connection_, loadedNumber_, loaded_)) {
        // Gone meanwhile: the save finds no row to change and says so.
        loaded_ = TeacherFields();
    }
    const TeacherFields& f = loaded_;
    numberBox_->setText(loadedNumber_);
    customNumberBox_->setText(f.customNumber);
    nameBox_->setText(f.name);
    idNumberBox_->setText(f.idNumber);
    sexBox_->setCurrentIndex(sexBox_->findText(f.sex));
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

void TeacherEditWindow::ShowEditState() {
    ShowEditorState(buttons_, {basicArea_, contactArea_}, true);
    nameBox_->setFocus();
}

void TeacherEditWindow::ShowViewState() {
    institutionPicker_->Close();
    ShowEditorState(buttons_, {basicArea_, contactArea_}, false);
}

void TeacherEditWindow::ClearEditor() {
    for (QLineEdit* box :
         {customNumberBox_, nameBox_, idNumberBox_, salaryBox_, lessonFeeBox_, educationBox_->TextBox(),
          degreeBox_->TextBox(), majorBox_, graduateSchoolBox_, mobileBox_, secondPhoneBox_, homePhoneBox_,
          qqBox_, weChatBox_, emailBox_, addressBox_, remarksBox_})
        box->clear();
    // The next teacher is another person: the previous one's photo does not go with him.
    photoBox_->ClearPhoto();
    numberBox_->clear();
}

void TeacherEditWindow::AddNew() {
    ShowEditState();
    ClearEditor();
}

void TeacherEditWindow::Modify() { ShowEditState(); }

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
    if (!connection_) {
        messages::ShowMessage(messages::SaveFailedText, this);
        return;
    }
    TeacherSaveInput input;
    input.isNew = editMode_ != app::EditModeModify;
    input.loadedNumber = loadedNumber_;
    input.loadedCustomNumber = loaded_.customNumber;
    input.loadedIdNumber = loaded_.idNumber;
    input.fields = ReadBoxes();
    input.photo = photoBox_->Bytes();
    const TeacherSaveResult result = SaveTeacher(*connection_, input);
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        return;
    }
    numberBox_->setText(result.teacherNumber);
    ShowViewState();
}
