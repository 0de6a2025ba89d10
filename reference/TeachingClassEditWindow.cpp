/*
 * Edits one teaching class in a modal dialog that swaps between an editing state and a greyed view
 * state. The edit mode is fixed at construction and picks which of two buttons is visible: one
 * starts another new class, the other reopens the same class. Both lead back to editing, and a
 * successful save leads to the view state.
 */
#include "TeachingClassEditWindow.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "Messages.h"
#include "TeachingClasses.h"

namespace {

// Looked up again at each use and possibly null, so callers test it first.
Connection* MainConnection() { return app::state().MainConnection; }

}  // namespace

// The buttons exist and are connected before the mode branch, because both branches end in
// SetEditState, which touches the three buttons and the area.
TeachingClassEditWindow::TeachingClassEditWindow(app::EditMode editMode, const QString& classNumber,
                                                 QWidget* parent)
    : QDialog(parent), editMode_(editMode) {
    setObjectName(QStringLiteral("TeachingClassEditWindow"));
    setWindowTitle(QStringLiteral("教学班编辑"));

    editArea_ = new QGroupBox(this);
    editArea_->setObjectName(QStringLiteral("分组框_编辑区"));
    // The view state greys the area; the palette keeps the boxes readable.
    editArea_->setAutoFillBackground(true);
    auto makeBox = [this](const QString& name) {
        auto* box = new QLineEdit(editArea_);
        box->setObjectName(name);
        box->setMinimumWidth(260);
        return box;
    };
    number_ = makeBox(QStringLiteral("编辑框_班号"));
    name_ = makeBox(QStringLiteral("编辑框_班名"));
    remarks_ = makeBox(QStringLiteral("编辑框_备注"));
    auto* fields = new QFormLayout(editArea_);
    fields->addRow(QStringLiteral("班号"), number_);
    fields->addRow(QStringLiteral("班名"), name_);
    fields->addRow(QStringLiteral("备注"), remarks_);

    newButton_ = MakeButton(QStringLiteral("按钮_新增"), QStringLiteral("新增"), this);
    modifyButton_ = MakeButton(QStringLiteral("按钮_修改"), QStringLiteral("修改"), this);
    saveButton_ = MakeButton(QStringLiteral("按钮_保存"), QStringLiteral("保存"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(newButton_);
    buttons->addWidget(modifyButton_);
    buttons->addWidget(saveButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editArea_);
    layout->addLayout(buttons);

    connect(newButton_, &QPushButton::clicked, this, &TeachingClassEditWindow::StartNewClass);
    connect(modifyButton_, &QPushButton::clicked, this, [this] { SetEditState(true); });
    connect(saveButton_, &QPushButton::clicked, this, &TeachingClassEditWindow::Save);

    const bool adding = editMode_ == app::EditMode::New;
    newButton_->setVisible(adding);
    modifyButton_->setVisible(!adding);
    // A modification saves the class it was opened for.
    SetReadOnlyBox(number_, !adding);
    if (adding) {
        StartNewClass();
    } else {
        TeachingClassRow row;
        if (MainConnection()) ReadTeachingClass(*MainConnection(), classNumber, row);
        number_->setText(classNumber);
        name_->setText(row.name);
        remarks_->setText(row.remarks);
        SetEditState(true);
    }
}

void TeachingClassEditWindow::Open(QWidget* parent, app::EditMode editMode, const QString& classNumber) {
    app::state().EditMode = editMode;
    TeachingClassEditWindow window(editMode, classNumber, parent);
    window.exec();
}

// Runs at opening in New mode and again after a save, so several classes can be entered in a row.
// The proposed number comes from the database, or is empty without a connection, and can be
// overtyped in New mode.
void TeachingClassEditWindow::StartNewClass() {
    number_->clear();
    name_->clear();
    remarks_->clear();
    number_->setText(MainConnection() ? NextTeachingClassNumber(*MainConnection()) : QString());
    SetEditState(true);
}

// Saving is enabled while editing, the new and modify buttons otherwise. The normal colour comes
// from the dialog's own palette, since the area's palette may still hold the grey set last time.
void TeachingClassEditWindow::SetEditState(bool editing) {
    editArea_->setEnabled(editing);
    QPalette palette = editArea_->palette();
    palette.setColor(QPalette::Window,
                     editing ? this->palette().color(QPalette::Window) : QColor(192, 192, 192));
    editArea_->setPalette(palette);
    newButton_->setEnabled(!editing);
    modifyButton_->setEnabled(!editing);
    saveButton_->setEnabled(editing);
    saveButton_->setDefault(editing);  // Enter in a box saves while editing
}

// Only the number is trimmed; name and remarks go as typed. The message is shown for success and
// failure alike, and a failure keeps the editing state so that the input can be corrected.
void TeachingClassEditWindow::Save() {
    Connection* connection = MainConnection();
    if (!connection) return;
    const TeachingResult result = SaveTeachingClass(
        *connection, editMode_, {number_->text().trimmed(), name_->text(), remarks_->text()});
    messages::ShowMessage(result.message, this);
    if (result.ok) SetEditState(false);
}
