/*
 * Deletes a teacher's registered lessons one at a time, on top of the list window it derives from.
 * The base makes the header, grid and layout; the constructor slips a button row in between and
 * then loads the list. The load hands its query to FillList as a function, and a successful delete
 * runs it again so that the total follows.
 */
#include "TeacherLessonRecordsWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "ControlMakers.h"
#include "ListGrid.h"
#include "Messages.h"
#include "TeacherRecords.h"

TeacherLessonRecordsWindow::TeacherLessonRecordsWindow(const QString& teacherNumber, QWidget* parent)
    : TeacherRecordListWindow(teacherNumber, QStringLiteral("上课签到历史记录"), parent) {
    setObjectName(QStringLiteral("TeacherLessonRecordsWindow"));
    setWindowTitle(QStringLiteral("教师课堂教学记录"));
    deleteButton_ = MakeButton(QStringLiteral("按钮_删除记录"), QStringLiteral("删除记录"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(deleteButton_);
    row->addStretch(1);
    // Index 1 puts the button between the base's header row at 0 and its list box.
    Layout()->insertLayout(1, row);
    connect(deleteButton_, &QPushButton::clicked, this, &TeacherLessonRecordsWindow::DeleteLessonRecord);
    LoadTeacherLessonRecords();
}

void TeacherLessonRecordsWindow::LoadTeacherLessonRecords() {
    FillList([this](Recordset& rs) { return OpenTeacherLessonRecords(rs, TeacherNumber()); },
             {QStringLiteral("教学时数")}, {40, 130, 150, 70, 90, 90, 80, 170});
}

QString TeacherLessonRecordsWindow::SelectedLessonRecordNumber() const { return Grid()->ChosenText(1); }

void TeacherLessonRecordsWindow::DeleteLessonRecord() {
    const QString record = SelectedLessonRecordNumber();
    if (record.isEmpty()) {
        messages::ShowMessage(QStringLiteral("没有记录被选择"), this);
        return;
    }
    if (!messages::Confirm(QStringLiteral("确定要删除当前选择的 记录么？"), this)) return;
    Connection* connection = app::state().MainConnection;
    // A missing connection becomes an ordinary failed result, so both failures leave through the
    // one message below and the list stays as it was.
    const TeachingResult result = connection ? DeleteTeacherLessonRecord(*connection, record)
                                             : TeachingResult{false, messages::DeleteFailedText};
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        return;
    }
    LoadTeacherLessonRecords();
}
