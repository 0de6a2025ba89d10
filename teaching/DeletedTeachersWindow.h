#pragma once

// 已删除教师: the soft-deleted teachers, restored or purged with or without their teaching records.

#include "DeletedPersonsWindow.h"
#include "WorkspaceWindow.h"

class DeletedTeachersWindow : public DeletedPersonsWindow {
    Q_OBJECT

  public:
    explicit DeletedTeachersWindow(QWidget* mainWindow);

    // Shows a new window, or brings forward the one already open over this main window.
    static void Open(QWidget* mainWindow) {
        workspace::ShowWorkspaceWindow<DeletedTeachersWindow>(mainWindow);
    }
};
