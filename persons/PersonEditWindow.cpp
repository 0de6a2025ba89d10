/*
 * Builds the boxes that the person editors share and moves the dialog between its edit and view
 * states. A derived editor first calls the Build functions, which create the boxes and keep them
 * in members, and then FinishBuilding, which wires those boxes together and enters the starting
 * state. From there AddNew, Modify and ShowSaved switch the state, while loading, clearing and
 * saving go through the derived class's overrides.
 */
#include "PersonEditWindow.h"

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

// The connection may be null here; SavePerson tests it before use. Loading or clearing cannot
// start in this constructor, because virtual calls made here would not reach the derived editor;
// that waits for FinishBuilding.
PersonEditWindow::PersonEditWindow(app::EditMode editMode, const QString& objectName, const QString& title,
                                   QWidget* parent)
    : QDialog(parent), connection_(app::state().MainConnection), editMode_(editMode) {
    setObjectName(objectName);
    setWindowTitle(title);
    new QVBoxLayout(this);
}

void PersonEditWindow::BuildIdentityRows(QGridLayout* grid, const QString& numberLabel,
                                         const QString& numberName, const QString& categoryName,
                                         bool birthBeforeSex) {
    numberBox_ = Place(grid, 0, 0, numberLabel, MakeEditBox(numberName));
    numberBox_->setReadOnly(true);  // drawn when a new person is saved
    // Tab passes over the box, yet a click still focuses it, so the number can be selected and
    // copied.
    numberBox_->setFocusPolicy(Qt::ClickFocus);
    numberBox_->setPlaceholderText(QStringLiteral("保存时自动生成"));
    customNumberBox_ =
        Place(grid, 0, 2, QStringLiteral("自定编号"), MakeEditBox(QStringLiteral("编辑框_自定编号")));
    nameBox_ = Place(grid, 1, 0, QStringLiteral("姓名"), MakeEditBox(QStringLiteral("编辑框_姓名")));
    idNumberBox_ =
        Place(grid, 1, 2, QStringLiteral("身份证号"), MakeEditBox(QStringLiteral("编辑框_身份证号")));
    const auto placeSex = [&](int column) {
        sexBox_ = Place(grid, 2, column, QStringLiteral("性别"), new QComboBox);
        sexBox_->setObjectName(QStringLiteral("组合框_性别"));
        sexBox_->addItems({QStringLiteral("男"), QStringLiteral("女")});
    };
    const auto placeBirth = [&](int column) {
        birthBox_ =
            Place(grid, 2, column, QStringLiteral("出生日期"),
                  new DateTextBox(QStringLiteral("编辑框_出生日期"), QStringLiteral("日期框_出生日期")));
    };
    // The two are created in column order, left to right, because Qt's default tab order follows
    // the order of creation.
    if (birthBeforeSex) {
        placeBirth(0);
        placeSex(2);
    } else {
        placeSex(0);
        placeBirth(2);
    }
    ethnicBox_ = Place(grid, 3, 0, QStringLiteral("民族"), new EthnicGroupComboBox);
    ethnicBox_->setObjectName(QStringLiteral("组合框_民族"));
    categoryBox_ = Place(grid, 3, 2, QStringLiteral("类别"), new QComboBox);
    categoryBox_->setObjectName(categoryName);
}

void PersonEditWindow::BuildPhoto(QGridLayout* grid) {
    photoBox_ = new PhotoBox;
    photoBox_->setObjectName(QStringLiteral("图片框_照片"));
    photoBox_->setFixedSize(120, 150);
    // The photo spans rows 0 to 4 and the button takes row 5, so the identity rows 0 to 3 are not
    // stretched to the photo's height.
    grid->addWidget(photoBox_, 0, 4, 5, 1, Qt::AlignCenter);
    photoButton_ = MakeButton(QStringLiteral("按钮_选择照片"), QStringLiteral("选择照片"));
    grid->addWidget(photoButton_, 5, 4, Qt::AlignCenter);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void PersonEditWindow::BuildPhoneRows(QGridLayout* grid) {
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
}

// Nothing is placed here: the returned label and row have no place in the dialog until the editor
// adds them to its own layout.
PersonEditWindow::InstitutionRow PersonEditWindow::BuildInstitutionRow(const QString& buttonCaption) {
    InstitutionRow built;
    built.row = new QHBoxLayout;
    institutionBox_ = MakeEditBox(QStringLiteral("编辑框_所属机构"));
    SetReadOnlyBox(institutionBox_);  // the tree fills it
    institutionButton_ = MakeButton(QStringLiteral("按钮_选择机构"), buttonCaption);
    built.row->addWidget(institutionBox_, 1);
    built.row->addWidget(institutionButton_);
    built.label = new QLabel(QStringLiteral("所属机构"));
    built.label->setBuddy(institutionBox_);
    return built;
}

// The identity rows, photo and institution row must exist by now, as their pointers are used
// unchecked, and so must whatever the editor's own load or clear touches. personNumber counts only
// in the mode Modify.
void PersonEditWindow::FinishBuilding(const QString& institutionCaption, const QString& personNumber) {
    new IdNumberFilter(idNumberBox_, birthBox_->TextBox(), sexBox_);
    buttons_ = MakeEditorButtons();
    // The cast holds because the constructor installed a QVBoxLayout. The button row lands below
    // everything the editor has added so far.
    static_cast<QVBoxLayout*>(layout())->addWidget(buttons_.area);

    // The drop-down tree lies over the dialog under the institution box while it is open.
    institutionTree_ = new QTreeWidget(this);
    institutionTree_->setObjectName(QStringLiteral("树型框1"));
    institutionPicker_ = new InstitutionPicker(institutionBox_, institutionButton_, institutionTree_,
                                               institutionCaption, connection_);

    connect(photoButton_, &QPushButton::clicked, this, [this] { photoBox_->ChooseFile(this); });
    connect(buttons_.add, &QPushButton::clicked, this, &PersonEditWindow::AddNew);
    connect(buttons_.modify, &QPushButton::clicked, this, &PersonEditWindow::Modify);
    connect(buttons_.save, &QPushButton::clicked, this, [this] { Save(); });

    // Every mode except Modify starts with an empty person. For Modify the number has to be set
    // before LoadIntoEditor, which finds its record by it.
    if (editMode_ != app::EditMode::Modify) {
        ShowEditorModeButton(buttons_, true);
        AddNew();
    } else {
        ShowEditorModeButton(buttons_, false);
        loadedNumber_ = personNumber;
        LoadIntoEditor();
        Modify();
    }
    // Width is at least 780 and height follows the hint: a hint of 700 x 540 gives 780 x 540.
    resize(sizeHint().expandedTo(QSize(780, 0)));
}

// An empty sex finds no entry, so index -1 leaves the box blank. An unknown "M" is appended after
// the two fixed entries and selected at index 2.
void PersonEditWindow::ShowSex(const QString& sex) {
    int index = sexBox_->findText(sex);
    if (index < 0 && !sex.isEmpty()) {
        sexBox_->addItem(sex);
        index = sexBox_->count() - 1;
    }
    sexBox_->setCurrentIndex(index);
}

// Sex, birth date, ethnic group and category are left alone here. The address and remarks boxes
// come from the derived editor and must be set before this runs.
void PersonEditWindow::ClearSharedFields() {
    for (QLineEdit* box : {customNumberBox_, nameBox_, idNumberBox_, mobileBox_, secondPhoneBox_,
                           homePhoneBox_, qqBox_, weChatBox_, emailBox_, addressBox_, remarksBox_})
        box->clear();
}

void PersonEditWindow::ShowSaveRefused(const QString& message) { messages::ShowMessage(message, this); }

void PersonEditWindow::ShowSaved(const QString& personNumber) {
    numberBox_->setText(personNumber);
    ShowViewState();
}

void PersonEditWindow::ShowEditState() {
    ShowEditorState(buttons_, {basicArea_, contactArea_}, true);
    nameBox_->setFocus();
}

// The tree is a child of the dialog and not of either area, so it has to be closed separately.
void PersonEditWindow::ShowViewState() {
    institutionPicker_->Close();
    ShowEditorState(buttons_, {basicArea_, contactArea_}, false);
}

void PersonEditWindow::AddNew() {
    ShowEditState();
    ClearFields();
    // The next person is another one: the previous one's photo does not go with them.
    photoBox_->ClearPhoto();
    // ClearSharedFields leaves the number out, so the previous person's number would otherwise
    // stay on show.
    numberBox_->clear();
}

void PersonEditWindow::Modify() { ShowEditState(); }
