#pragma once

// The list-and-edit window of the seven code tables; one class, shaped by the member's description.

#include <QDialog>

#include "ReferenceData.h"

class Connection;
class ListGrid;
class QGroupBox;
class QLineEdit;
class QPushButton;

class ReferenceDataWindow : public QDialog {
    Q_OBJECT

  public:
    ReferenceDataWindow(Connection& connection, ReferenceKind kind, QWidget* parent = nullptr);

    void LoadReferenceList();

  private:
    // Sizes the window so that the list's columns fit it.
    void FitListWidth();
    void ShowReferenceViewState();
    void ShowReferenceEditState();
    void ShowCurrentRow();
    void ClearBoxes();
    QLineEdit* AddBox(const QString& objectName);
    ReferenceRow TypedRow() const;

    void AddNew();
    void Modify();
    void Save();
    void Delete();

    Connection& connection_;
    const ReferenceMember& member_;
    app::EditMode editMode_ = app::EditMode::Modify;

    QGroupBox* editArea_ = nullptr;
    QLineEdit* codeBox_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    QList<QLineEdit*> extraBoxes_;  // classroom: location; time slot: start h, start m, end h, end m
    QPushButton* newButton_ = nullptr;
    QPushButton* modifyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    ListGrid* grid_ = nullptr;
};

// Lays out a window that has not been shown, parents before children, so that lists filled before it
// is shown size their columns to the grids' real widths.
void LayOutBeforeShown(QWidget* window);

// Opens the member's window modally on the main connection.
void OpenReferenceDataWindow(ReferenceKind kind, QWidget* parent);

void OpenStudentCategoryManagementWindow(QWidget* parent);
void OpenTeacherCategoryManagementWindow(QWidget* parent);
void OpenSemesterManagementWindow(QWidget* parent);
void OpenTimeSlotManagementWindow(QWidget* parent);
void OpenCourseManagementWindow(QWidget* parent);
void OpenClassroomManagementWindow(QWidget* parent);
void OpenTeachingTypeManagementWindow(QWidget* parent);
