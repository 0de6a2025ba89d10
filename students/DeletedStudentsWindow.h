#pragma once

// 已删除学生: the soft-deleted students, restored or purged. A modeless workspace window of the main
// window.

#include <QWidget>

class DeletedStudentsWindow : public QWidget {
    Q_OBJECT

  public:
    explicit DeletedStudentsWindow(QWidget* mainWindow);
};
