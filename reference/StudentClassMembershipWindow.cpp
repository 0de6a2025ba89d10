/*
 * Runs the dialog that puts one student into teaching classes of a semester. The base dialog
 * supplies the semester box, the class search and a list of classes to tick; the derived one
 * arranges those controls, loads the student's memberships and handles joining and removing. Ticks
 * and semester are read from the controls when a command runs, so no copy of the choice is kept.
 * The base makes its controls without a parent, and they gain an owner once the derived
 * constructor puts them into its layout.
 */
#include "StudentClassMembershipWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "ClassMembership.h"
#include "ControlMakers.h"
#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PickList.h"
#include "ReferenceDataWindow.h"
#include "TextRoutines.h"

namespace {

// The group starts without a parent and takes over the content through its layout, so the caller
// must place the group in a layout or the pair has no owner.
QGroupBox* GroupAround(const QString& caption, QWidget* content) {
    auto* group = new QGroupBox(caption);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(content);
    return group;
}

}  // namespace

// Fills the semester box here, before the derived constructor loads memberships, because that
// query needs a chosen code. joinButton_ stays unconnected: what joining does is left to the
// derived window.
JoinableClassesWindow::JoinableClassesWindow(Connection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection) {
    semesterCombo_ = new QComboBox;
    semesterCombo_->setObjectName(QStringLiteral("组合框_学期选项"));
    semesterCombo_->setMinimumContentsLength(16);
    FillCodePickList(semesterCombo_, &connection_, picklists::Semesters());

    keywordBox_ = new QLineEdit;
    keywordBox_->setObjectName(QStringLiteral("编辑框_班名检索关键词"));
    searchButton_ = MakeButton(QStringLiteral("按钮_搜索"), QStringLiteral("搜索"));
    refreshButton_ = MakeButton(QStringLiteral("按钮_刷新"), QStringLiteral("刷新"));
    joinButton_ = MakeButton(QStringLiteral("按钮_加入所选教学班"), QStringLiteral("加入所选教学班"));
    classGrid_ = new ListGrid;
    classGrid_->setObjectName(QStringLiteral("高级表格2"));

    connect(searchButton_, &QPushButton::clicked, this, &JoinableClassesWindow::Search);
    connect(keywordBox_, &QLineEdit::returnPressed, this, &JoinableClassesWindow::Search);
    connect(refreshButton_, &QPushButton::clicked, this, &JoinableClassesWindow::Refresh);
}

QLayout* JoinableClassesWindow::SearchRow() {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("班名检索")));
    row->addWidget(keywordBox_, 1);
    row->addWidget(searchButton_);
    row->addWidget(refreshButton_);
    return row;
}

QLayout* JoinableClassesWindow::SemesterRow() {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("学期")));
    row->addWidget(semesterCombo_, 1);
    row->addWidget(joinButton_);
    return row;
}

QGroupBox* JoinableClassesWindow::ClassGroup() {
    return GroupAround(QStringLiteral("可加入的教学班"), classGrid_);
}

// searchActive_ decides between the filtered and the full list, but the keyword is read from the
// box at load time. It is bound as a parameter, so quotes in it cannot end the SQL text. The
// escape clause belongs with the LikeContains pattern; change them together.
void JoinableClassesWindow::LoadJoinableClasses() {
    Recordset rs(connection_);
    bool opened;
    if (searchActive_) {
        opened = rs.OpenQuery(QStringLiteral("select 班号, 班名 from 教学班信息表 where 班名 like ?") +
                                  SqlDialect::LikeEscape() + QStringLiteral(" order by 班名"),
                              {LikeContains(keywordBox_->text())});
    } else {
        opened = rs.OpenQuery(QStringLiteral("select 班号, 班名 from 教学班信息表 order by 班名"));
    }
    if (opened) {
        FillGridFromRecordset(*classGrid_, {}, rs, true);
    } else {
        // A failed query empties the list, so classes from an earlier load cannot be ticked and
        // joined.
        classGrid_->ClearGrid();
    }
    const int widths[] = {40, 40, 100, 160};  // wide enough for an 11-character class number
    for (int column = 0; column < 4; ++column) classGrid_->SetColumnWidth(column, widths[column]);
    classGrid_->SetReadOnlyRange(0, 1, classGrid_->RowCount() - 1, classGrid_->ColumnCount() - 1, true);
}

// Takes the code out of the entry's displayed text, so it depends on the text format
// FillCodePickList writes.
QString JoinableClassesWindow::ChosenSemesterCode() const {
    return PickEntryCode(semesterCombo_->currentText());
}

// Row 0 is the heading, so data starts at 1. Ticks count for rows now in the grid; a class that a
// search has filtered out is not returned.
QStringList JoinableClassesWindow::TickedClassNumbers() const {
    QStringList classes;
    for (int row = 1; row < classGrid_->RowCount(); ++row) {
        if (classGrid_->IsTicked(row, kTickColumn)) classes.append(classGrid_->CellText(row, kKeyColumn));
    }
    return classes;
}

QMap<QString, QString> JoinableClassesWindow::TickedClassNames() const {
    QMap<QString, QString> names;
    for (int row = 1; row < classGrid_->RowCount(); ++row) {
        if (classGrid_->IsTicked(row, kTickColumn))
            names.insert(classGrid_->CellText(row, kKeyColumn), classGrid_->CellText(row, kKeyColumn + 1));
    }
    return names;
}

// Checks the semester first and stops at the first refusal. On false the outputs may be partly
// filled, for example a semester with an empty class list, so callers must not use them.
bool JoinableClassesWindow::ReadJoinChoice(QString& semester, QStringList& classes) {
    semester = ChosenSemesterCode();
    if (semester.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请正确选择学期！"), this);
        return false;
    }
    classes = TickedClassNumbers();
    if (classes.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请选择要加入的教学班！"), this);
        return false;
    }
    return true;
}

void JoinableClassesWindow::Search() {
    if (keywordBox_->text().isEmpty()) {
        messages::ShowMessage(QStringLiteral("请输入班名关键词！"), this);
        return;
    }
    searchActive_ = true;
    LoadJoinableClasses();
}

void JoinableClassesWindow::Refresh() {
    searchActive_ = false;
    LoadJoinableClasses();
}

StudentClassMembershipWindow::StudentClassMembershipWindow(Connection& connection,
                                                           const QString& studentNumber, QWidget* parent)
    : JoinableClassesWindow(connection, parent) {
    setObjectName(QStringLiteral("StudentClassMembershipWindow"));
    setWindowTitle(QStringLiteral("所属教学班管理"));
    resize(800, 480);  // both lists' columns beside their scroll bars

    auto* studentRow = new QHBoxLayout;
    const QStringList names = {"编辑框_学生编号", "编辑框_姓名", "编辑框_身份证号"};
    const QStringList labels = {"学生编号", "姓名", "身份证号"};
    QList<QLineEdit*> boxes;
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* box = new QLineEdit;
        box->setObjectName(names[i]);
        SetReadOnlyBox(box);  // the window works on the student it was opened for
        studentRow->addWidget(new QLabel(labels[i]));
        studentRow->addWidget(box, i == 2 ? 2 : 1);
        boxes.append(box);
    }
    numberBox_ = boxes[0];
    nameBox_ = boxes[1];
    identityBox_ = boxes[2];

    auto* removeButton =
        MakeButton(QStringLiteral("按钮_删除所选记录"), QStringLiteral("删除已加入的教学班"));
    removeButton->setFocusPolicy(Qt::TabFocus);  // a click leaves it without the focus for the next key
    auto* commandRow = SemesterRow();
    commandRow->addWidget(removeButton);

    membershipGrid_ = new ListGrid;
    membershipGrid_->setObjectName(QStringLiteral("高级表格1"));
    auto* lists = new QHBoxLayout;
    lists->addWidget(ClassGroup(), 1);
    lists->addWidget(GroupAround(QStringLiteral("当前学生已加入的教学班"), membershipGrid_), 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(studentRow);
    layout->addLayout(commandRow);
    layout->addLayout(SearchRow());
    layout->addLayout(lists, 1);

    connect(joinButton_, &QPushButton::clicked, this, &StudentClassMembershipWindow::JoinChosenClasses);
    connect(removeButton, &QPushButton::clicked, this, &StudentClassMembershipWindow::RemoveChosenMembership);

    // Later queries and joins take the student number from this box, so it is set before the
    // memberships load and stays filled even when the student's row is not read.
    numberBox_->setText(studentNumber);
    Recordset rs(connection_);
    if (rs.OpenQuery(QStringLiteral("select 姓名, 身份证号 from 学生信息表 where 学生编号 = ?"),
                     {studentNumber})) {
        nameBox_->setText(rs.ReadText(0));
        identityBox_->setText(rs.ReadText(1));
        rs.CloseRecordset();
    }
    LayOutBeforeShown(this);
    LoadJoinableClasses();
    LoadStudentClassMemberships();
}

// The left join keeps a membership whose class row no longer exists; it shows with an empty name
// and can still be removed by its record id.
void StudentClassMembershipWindow::LoadStudentClassMemberships() {
    Recordset rs(connection_);
    if (rs.OpenQuery(
            QStringLiteral(
                "select 学生与班级关系表.生班ID as 记录ID, 教学班信息表.班名 as 教学班 "
                "from 学生与班级关系表 left join 教学班信息表 on 教学班信息表.班号 = 学生与班级关系表.教学班 "
                "where 学生与班级关系表.所属学期 = ? and 学生与班级关系表.学生号 = ? "
                "order by 学生与班级关系表.生班ID"),
            {ChosenSemesterCode(), numberBox_->text()})) {
        FillGridFromRecordset(*membershipGrid_, {}, rs, false);
    } else {
        membershipGrid_->ClearGrid();
    }
    membershipGrid_->SetColumnWidth(0, 40);
    membershipGrid_->SetColumnWidth(1, 60);
}

void StudentClassMembershipWindow::JoinChosenClasses() {
    QString semester;
    QStringList classes;
    if (!ReadJoinChoice(semester, classes)) return;
    const JoinResult result = JoinStudentsToClasses(connection_, semester, {numberBox_->text()}, classes);
    // A join does not reload the class list, so the ticks still stand and supply the names for the
    // failure text.
    const QString failure = StudentJoinFailureText(result, TickedClassNames());
    // Reloads whatever the result and before the message, so the list behind it shows what the
    // database holds.
    LoadStudentClassMemberships();
    if (!failure.isEmpty()) messages::ShowMessage(failure, this);
}

void StudentClassMembershipWindow::RemoveChosenMembership() {
    const int row = membershipGrid_->ChosenRow();
    if (row < 1) {
        messages::ShowMessage(QStringLiteral("请选择要删除的数据！"), this);
        return;
    }
    if (!messages::Confirm(QStringLiteral("确定要删除当前选择的数据么？"), this)) return;
    // Column 1 holds 记录ID, the first selected field, because this grid is filled without a tick
    // column. Changing the select order or adding that column would pass a wrong id here.
    if (!RemoveClassMembership(connection_, membershipGrid_->CellText(row, 1).toInt())) {
        messages::ShowMessage(messages::DeleteFailedText, this);
        return;
    }
    LoadStudentClassMemberships();
}

// Without a main connection nothing opens. The window lives on the stack and exec returns after it
// closes, so its connection reference is used during this call alone.
void OpenStudentClassMembershipWindow(const QString& studentNumber, QWidget* parent) {
    Connection* connection = app::state().MainConnection;
    if (!connection) return;
    StudentClassMembershipWindow window(*connection, studentNumber, parent);
    window.exec();
}
