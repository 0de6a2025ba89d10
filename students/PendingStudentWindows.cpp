/*
 * Constructs two captioned windows: a dialog, and a widget that Qt::Window keeps top-level
 * although it has a parent.
 */
#include "DeletedStudentsWindow.h"
#include "StudentEditWindow.h"

StudentEditWindow::StudentEditWindow(int, const QString&, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("学生信息编辑"));
}

DeletedStudentsWindow::DeletedStudentsWindow(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window) {
    setWindowTitle(QStringLiteral("已删除学生"));
}
