/*
 * Supplies the teacher table, texts and purge function that turn the common deleted-persons window
 * into the one for teachers. The constructor hands them to the base class, which does all the
 * work.
 */
#include "DeletedTeachersWindow.h"

#include "TeacherRecords.h"

namespace {

DeletedPersonsKind TeacherKind() {
    DeletedPersonsKind kind;
    // The base window keeps this address as long as it lives.
    kind.person = &persons::Teachers();
    kind.objectName = QStringLiteral("DeletedTeachersWindow");
    kind.title = QStringLiteral("已删除教师");
    kind.purgeModeName = QStringLiteral("组合框_删除教师模式");
    kind.restoreNoneText = QStringLiteral("请在表单右侧选择要恢复的教师！");
    kind.restoreQuestion = QStringLiteral("确定要恢复当前所选择的教师么？");
    kind.purgeQuestion = QStringLiteral(
        "【彻底删除】很危险，请确保当前选择的教师都是以后不需要继续在系统中存在的。请再次确认：真的要继续执行"
        "此操作么？？");
    kind.purgeModeQuestion =
        QStringLiteral("请正确选择要彻底删除教师的模式！如要重新选择删除模式，请点【取消】按钮！");
    kind.purgeNoneText = QStringLiteral("请在表单右侧选择要彻底删除的教师！");
    kind.purgeWithQuestion = QStringLiteral(
        "当前选择模式下，会将当前教师以及与之相关的全部财务记录都彻底删除且不可恢复。确定要继续执行么？？");
    kind.purgeKeepQuestion = QStringLiteral(
        "此操作将使被选择的教师被从数据库中彻底删除，同时会清除他与有关记录的连接，并且不可恢复，需要特别谨慎"
        "！"
        "现在确定要继续执行么？？");
    // Called with the connection, ticked keys and chosen mode text, after the last question is
    // confirmed.
    kind.purge = &PurgeTeachers;
    return kind;
}

}  // namespace

DeletedTeachersWindow::DeletedTeachersWindow(QWidget* mainWindow)
    : DeletedPersonsWindow(TeacherKind(), mainWindow) {}
