#pragma once

// Joins every ticked student of the student window to the ticked classes in one semester, once per opening.

#include <QStringList>

#include "StudentClassMembershipWindow.h"

class BatchClassAssignmentWindow : public JoinableClassesWindow {
    Q_OBJECT

  public:
    // studentKeys: the 学生编号 of the ticked student rows, in grid order.
    BatchClassAssignmentWindow(Connection& connection, const QStringList& studentKeys,
                               QWidget* parent = nullptr);

  private:
    void JoinAll();

    QStringList studentKeys_;
};

// Opens the window modally on the main connection for those students.
void OpenBatchClassAssignmentWindow(const QStringList& studentKeys, QWidget* parent);
