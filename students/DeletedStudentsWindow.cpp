/*
 * Sets up the deleted-persons window for students. StudentKind gathers the person description, the
 * window's texts and the purge step into one value, and the constructor hands it to
 * DeletedPersonsWindow, whose load, restore and purge do the work.
 */
#include "DeletedStudentsWindow.h"

#include "StudentRecords.h"

namespace {

DeletedPersonsKind StudentKind() {
    DeletedPersonsKind kind;
    kind.person = &persons::Students();
    kind.objectName = QStringLiteral("DeletedStudentsWindow");
    kind.title = QStringLiteral("已删除学生");
    kind.purgeModeName = QStringLiteral("组合框_删除学生模式");
    kind.restoreNoneText = QStringLiteral("请在表单右侧选择要恢复的学生！");
    kind.restoreQuestion = QStringLiteral("确定要恢复当前所选择的学生么？");
    kind.purgeQuestion = QStringLiteral(
        "【彻底删除】很危险，请确保当前选择的学生都是以后不需要继续在系统中存在的。请再次确认：真的要继续执行"
        "此操作么？？");
    kind.purgeModeQuestion =
        QStringLiteral("请正确选择要彻底删除学生的模式！如要重新选择删除模式，请点【取消】按钮！");
    kind.purgeNoneText = QStringLiteral("请在表单右侧选择要彻底删除的学生！");
    kind.purgeWithQuestion = QStringLiteral(
        "当前选择模式下，会将当前学生以及与之相关的全部财务记录都彻底删除且不可恢复。确定要继续执行么？？");
    kind.purgeKeepQuestion = QStringLiteral(
        "此操作将使被选择的学生被从数据库中彻底删除，同时会清除他与此前已有的财务记录的连接，并且不可恢复，需"
        "要特别谨慎！"
        "现在确定要继续执行么？？");
    // The mode text decides, through StudentPurgeDependents, what is purged along with the
    // students. The lambda captures nothing, so it stays valid after this function has returned.
    kind.purge = [](Connection& connection, const QStringList& keys, const QString& mode) {
        return PurgePersons(connection, persons::Students(), keys, StudentPurgeDependents(mode));
    };
    return kind;
}

}  // namespace

DeletedStudentsWindow::DeletedStudentsWindow(QWidget* mainWindow)
    : DeletedPersonsWindow(StudentKind(), mainWindow) {}
