#pragma once

// 已删除学生: the soft-deleted students, restored or purged with or without their ledgers.

#include "DeletedPersonsWindow.h"
#include "WorkspaceWindow.h"

class DeletedStudentsWindow : public DeletedPersonsWindow {
    Q_OBJECT

  public:
    explicit DeletedStudentsWindow(QWidget* mainWindow);

    // Shows a new window, or brings forward the one already open over this main window.
    static void Open(QWidget* mainWindow) {
        workspace::ShowWorkspaceWindow<DeletedStudentsWindow>(mainWindow);
    }

    void LoadDeletedStudents() { LoadDeletedPersons(); }
    void RestoreDeletedStudents() { RestoreDeletedPersons(); }
    void PurgeDeletedStudents() { PurgeDeletedPersons(); }
};
