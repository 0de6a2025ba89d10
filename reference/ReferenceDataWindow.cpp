#include "ReferenceDataWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "Messages.h"

namespace {

const QString kNothingSelected = messages::NothingSelectedText;

QPushButton* AddButton(QHBoxLayout* row, const QString& objectName, const QString& caption) {
    // Enter presses 保存 while a row is edited and nothing otherwise; a focused button is no default.
    auto* button = MakeButton(objectName, caption);
    // The layout is already installed on the button group, so adding the button also makes the
    // group its parent and owner.
    row->addWidget(button);
    return button;
}

}  // namespace

ReferenceDataWindow::ReferenceDataWindow(Connection& connection, ReferenceKind kind, QWidget* parent)
    : QDialog(parent), connection_(connection), member_(Member(kind)) {
    setObjectName(member_.windowName);
    setWindowTitle(member_.title);

    editArea_ = new QGroupBox;
    editArea_->setObjectName(QStringLiteral("分组框_编辑区"));
    auto* editLayout = new QGridLayout(editArea_);
    editLayout->addWidget(new QLabel(member_.codeLabel), 0, 0);
    codeBox_ = AddBox(member_.codeBox);
    // The box spans columns 1 to 5, the same width that the time boxes and their unit labels share
    // further down.
    editLayout->addWidget(codeBox_, 0, 1, 1, 5);
    editLayout->addWidget(new QLabel(member_.nameLabel), 1, 0);
    nameBox_ = AddBox(member_.nameBox);
    editLayout->addWidget(nameBox_, 1, 1, 1, 5);
    for (qsizetype i = 0; i < member_.extraBoxes.size(); ++i) {
        const int line = static_cast<int>(2 + i);
        editLayout->addWidget(new QLabel(member_.extraLabels.value(i)), line, 0);
        extraBoxes_.append(AddBox(member_.extraBoxes[i]));
        editLayout->addWidget(extraBoxes_.last(), line, 1, 1, 5);
    }
    if (member_.timeBoxes) {
        const QStringList names = {QStringLiteral("编辑框_起始时"), QStringLiteral("编辑框_起始分"),
                                   QStringLiteral("编辑框_截止时"), QStringLiteral("编辑框_截止分")};
        const QStringList captions = {QStringLiteral("起始时刻："), QStringLiteral("截止时刻：")};
        for (int line = 0; line < 2; ++line) {
            editLayout->addWidget(new QLabel(captions[line]), 2 + line, 0);
            for (int part = 0; part < 2; ++part) {
                extraBoxes_.append(AddBox(names[line * 2 + part]));
                extraBoxes_.last()->setMaximumWidth(80);
                editLayout->addWidget(extraBoxes_.last(), 2 + line, 1 + part * 2);
                editLayout->addWidget(new QLabel(part == 0 ? QStringLiteral("时") : QStringLiteral("分")),
                                      2 + line, 2 + part * 2);
            }
        }
    }

    // Column 5 takes the spare width, so the narrow time boxes stay next to their units.
    editLayout->setColumnStretch(5, 1);

    auto* buttonGroup = new QGroupBox;
    buttonGroup->setObjectName(QStringLiteral("分组框1"));
    auto* buttonRow = new QHBoxLayout(buttonGroup);
    newButton_ = AddButton(buttonRow, QStringLiteral("按钮_新增"), QStringLiteral("新增"));
    modifyButton_ = AddButton(buttonRow, QStringLiteral("按钮_修改"), QStringLiteral("修改"));
    saveButton_ = AddButton(buttonRow, QStringLiteral("按钮_保存"), QStringLiteral("保存"));
    deleteButton_ = AddButton(buttonRow, QStringLiteral("按钮_删除"), QStringLiteral("删除"));
    // 删除 asks nothing: it is reached by Tab alone, never by a click or a focus handed on.
    deleteButton_->setFocusPolicy(Qt::TabFocus);

    auto* listGroup = new QGroupBox(member_.listCaption);
    listGroup->setObjectName(QStringLiteral("分组框_列表区"));
    grid_ = new ListGrid;
    grid_->setObjectName(QStringLiteral("高级表格1"));
    auto* listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(grid_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editArea_);
    layout->addWidget(buttonGroup);
    layout->addWidget(listGroup, 1);

    connect(newButton_, &QPushButton::clicked, this, &ReferenceDataWindow::AddNew);
    connect(modifyButton_, &QPushButton::clicked, this, &ReferenceDataWindow::Modify);
    connect(saveButton_, &QPushButton::clicked, this, &ReferenceDataWindow::Save);
    connect(deleteButton_, &QPushButton::clicked, this, &ReferenceDataWindow::Delete);
    connect(grid_, &ListGrid::SelectionChanged, this, &ReferenceDataWindow::ShowCurrentRow);

    // The width comes first, because filling the list shares out the grid's width among the
    // fields. The boxes and buttons must all exist by now, as the two calls after it use them.
    FitListWidth();
    ShowReferenceViewState();
    LoadReferenceList();
}

void ReferenceDataWindow::FitListWidth() {
    // The filler gives each field the grid's width / field count, and the list then sets the index
    // and code columns to 40 and 100: the grid must be wide enough for that share to hold them, with
    // the frame and a scroll bar, or the last column lies behind the scroll bar.
    constexpr int kDesignedWidth = 560;
    constexpr int kDesignedHeight = 480;
    constexpr int kFixedColumns = 40 + 100;
    const int fields = static_cast<int>(2 + member_.extraColumns.size());
    const int reserve =
        2 * grid_->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
    // Index and code take 140, and the other fields - 1 columns keep a share of width / fields
    // each. That fits with the reserve when one share holds 140 + reserve. For a time slot with 4
    // fields and a reserve of 20, 640 are needed: three shares of 160, plus 140 and 20.
    const int needed = fields * (kFixedColumns + reserve);
    // The layout has to run after the resize, or grid_->width() would not yet show the new size.
    auto layOut = [this](int width) {
        resize(width, kDesignedHeight);
        LayOutBeforeShown(this);
    };
    layOut(kDesignedWidth);
    // The window grows by what the grid lacks, since the margins around the grid stay the same. A
    // grid of 520 in the 560 window that needs 640 leads to a window of 680.
    if (grid_->width() < needed) layOut(kDesignedWidth + needed - grid_->width());
}

QLineEdit* ReferenceDataWindow::AddBox(const QString& objectName) {
    auto* box = new QLineEdit;
    box->setObjectName(objectName);
    return box;
}

void ReferenceDataWindow::LoadReferenceList() {
    Recordset rs(connection_);
    if (rs.OpenQuery(ReferenceListQuery(member_))) {
        FillGridFromRecordset(*grid_, {}, rs, false);
    } else {
        // A failed query empties the list, so rows from an earlier load do not pass for current
        // ones.
        grid_->ClearGrid();
    }
    // Set after filling, because the filler assigns its own widths.
    grid_->SetColumnWidth(0, 40);
    grid_->SetColumnWidth(1, 100);
    // Row 0 is the heading, so data begins at row 1. After each load the first data row becomes
    // current and fills the boxes.
    if (grid_->RowCount() > 1) {
        grid_->SetCurrentCell(1, 1);
        ShowCurrentRow();
    } else {
        ClearBoxes();  // nothing left to show
    }
}

void ReferenceDataWindow::ShowReferenceViewState() {
    // The list and 新增 are enabled before the focus is moved, because a disabled widget does not
    // accept it.
    grid_->setEnabled(true);
    newButton_->setEnabled(true);
    modifyButton_->setEnabled(true);
    // The focus leaves the edit area and 保存 for the list (新增 when it is empty) before they are
    // disabled; handed on by itself it would land on 删除, and the next key would delete a row.
    if (editArea_->isAncestorOf(focusWidget()) || focusWidget() == saveButton_)
        (grid_->RowCount() > 1 ? static_cast<QWidget*>(grid_) : newButton_)->setFocus();
    editArea_->setEnabled(false);
    deleteButton_->setEnabled(true);
    // With no default button left, Enter cannot start a save outside the edit state.
    saveButton_->setDefault(false);
    saveButton_->setEnabled(false);
}

void ReferenceDataWindow::ShowReferenceEditState() {
    editArea_->setEnabled(true);
    // The code is the row's key: typed for a new row, fixed while the row is modified.
    SetReadOnlyBox(codeBox_, editMode_ != app::EditMode::New);
    newButton_->setEnabled(false);
    modifyButton_->setEnabled(false);
    deleteButton_->setEnabled(false);
    saveButton_->setEnabled(true);
    saveButton_->setDefault(true);
    grid_->setEnabled(false);
}

void ReferenceDataWindow::ShowCurrentRow() {
    const int row = grid_->CurrentRow();
    // Row 0 is the heading and a lower number means no row; the boxes then keep their texts.
    if (row < 1) return;
    codeBox_->setText(grid_->CellText(row, 1));
    nameBox_->setText(grid_->CellText(row, 2));
    if (member_.timeBoxes) {
        for (int time = 0; time < 2; ++time) {
            // Grid columns 3 and 4 hold the start and end times. "8:30" in column 4 fills boxes 2
            // and 3 with "8" and "30".
            const QStringList parts = SplitTimeText(grid_->CellText(row, 3 + time));
            extraBoxes_[time * 2]->setText(parts[0]);
            extraBoxes_[time * 2 + 1]->setText(parts[1]);
        }
    } else {
        for (qsizetype i = 0; i < extraBoxes_.size(); ++i) {
            extraBoxes_[i]->setText(grid_->CellText(row, static_cast<int>(3 + i)));
        }
    }
}

void ReferenceDataWindow::ClearBoxes() {
    codeBox_->clear();
    nameBox_->clear();
    for (QLineEdit* box : extraBoxes_) box->clear();
}

// The counterpart of ShowCurrentRow: extras come out in the order of the descriptor's
// extraColumns. Boxes holding 8, 30, 9 and 15 give "8:30" and "9:15".
ReferenceRow ReferenceDataWindow::TypedRow() const {
    ReferenceRow row{codeBox_->text(), nameBox_->text(), {}};
    if (member_.timeBoxes) {
        row.extras = {JoinTimeText(extraBoxes_[0]->text(), extraBoxes_[1]->text()),
                      JoinTimeText(extraBoxes_[2]->text(), extraBoxes_[3]->text())};
    } else {
        for (const QLineEdit* box : extraBoxes_) row.extras.append(box->text());
    }
    return row;
}

void ReferenceDataWindow::AddNew() {
    editMode_ = app::EditMode::New;
    app::state().EditMode = editMode_;
    ShowReferenceEditState();
    codeBox_->setText(NextReferenceCode(connection_, member_.kind));
    nameBox_->clear();
    // The time slot keeps the times shown before; the classroom's location starts empty.
    if (!member_.timeBoxes) {
        for (QLineEdit* box : extraBoxes_) box->clear();
    }
    nameBox_->setFocus();
}

void ReferenceDataWindow::Modify() {
    // The boxes follow the current row; a row the grid only framed is no choice.
    if (grid_->ChosenRow() < 1 || codeBox_->text().isEmpty()) {
        messages::ShowMessage(kNothingSelected, this);
        return;
    }
    editMode_ = app::EditMode::Modify;
    app::state().EditMode = editMode_;
    ShowReferenceEditState();
    nameBox_->setFocus();
}

void ReferenceDataWindow::Save() {
    const ReferenceWriteResult result = SaveReferenceRow(connection_, member_.kind, editMode_, TypedRow());
    // On failure the edit state and the typed texts stay, so the entry can be corrected and saved
    // again.
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        return;
    }
    // The list is reloaded first, because the view state looks at its row count to decide whether
    // the focus goes to the list or to 新增.
    LoadReferenceList();
    ShowReferenceViewState();
}

void ReferenceDataWindow::Delete() {
    // The boxes follow the current row; a row the grid only framed is no choice.
    if (grid_->ChosenRow() < 1 || codeBox_->text().isEmpty()) {
        messages::ShowMessage(kNothingSelected, this);
        return;
    }
    const ReferenceWriteResult result = DeleteReferenceRow(connection_, member_.kind, codeBox_->text());
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        return;
    }
    LoadReferenceList();
}

void LayOutBeforeShown(QWidget* window) {
    // Hidden, a window lays itself out only when asked; depth first, every parent comes before its children.
    const QList<QWidget*> widgets = QList<QWidget*>{window} + window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // A child's contentsRect is right only after its parent's layout has placed it, hence the
        // order. Widgets without a layout have nothing to arrange.
        if (widget->layout()) widget->layout()->setGeometry(widget->contentsRect());
    }
}

void OpenReferenceDataWindow(ReferenceKind kind, QWidget* parent) {
    Connection* connection = app::state().MainConnection;
    // Without a main connection no window appears and no message is shown.
    if (!connection) return;
    ReferenceDataWindow window(*connection, kind, parent);
    // exec returns once the dialog is closed, so the window can live on the stack.
    window.exec();
}

// This opener and the six after it differ only in the kind they pass on.
void OpenStudentCategoryManagementWindow(QWidget* parent) {
    OpenReferenceDataWindow(ReferenceKind::StudentCategory, parent);
}
void OpenTeacherCategoryManagementWindow(QWidget* parent) {
    OpenReferenceDataWindow(ReferenceKind::TeacherCategory, parent);
}
void OpenSemesterManagementWindow(QWidget* parent) {
    OpenReferenceDataWindow(ReferenceKind::Semester, parent);
}
void OpenTimeSlotManagementWindow(QWidget* parent) {
    OpenReferenceDataWindow(ReferenceKind::TimeSlot, parent);
}
void OpenCourseManagementWindow(QWidget* parent) { OpenReferenceDataWindow(ReferenceKind::Course, parent); }
void OpenClassroomManagementWindow(QWidget* parent) {
    OpenReferenceDataWindow(ReferenceKind::Classroom, parent);
}
void OpenTeachingTypeManagementWindow(QWidget* parent) {
    OpenReferenceDataWindow(ReferenceKind::TeachingType, parent);
}
