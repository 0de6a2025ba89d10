#pragma once

// The institution tree with the details of the chosen node; adds, modifies and deletes nodes.

#include <QDialog>

#include "EditMode.h"

class Connection;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class InstitutionManagementWindow : public QDialog {
    Q_OBJECT

  public:
    explicit InstitutionManagementWindow(Connection& connection, QWidget* parent = nullptr);

    // Rebuilds the tree from the table, keeping the chosen node chosen when it is still there.
    void RefreshInstitutionTree();
    int SelectedInstitutionId() const { return selectedId_; }

  private:
    void ShowSelectedNode();
    void OpenEditor(app::EditMode editMode, int id);
    void AddNode();
    void ModifyNode();
    void DeleteNode();

    Connection& connection_;
    int selectedId_ = 0;
    QTreeWidget* tree_ = nullptr;
    QList<QLineEdit*> details_;  // name, head, phone, fax, postcode, address
};

// Opens the window modally on the main connection.
void OpenInstitutionManagementWindow(QWidget* parent);
