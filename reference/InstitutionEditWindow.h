#pragma once

// One institution node: its texts, its number and its parent, chosen in a tree picker.

#include <QDialog>

#include "EditMode.h"

class Connection;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class InstitutionEditWindow : public QDialog {
    Q_OBJECT

  public:
    // editMode app::EditMode::New starts a new node; app::EditMode::Modify loads the node numbered id.
    InstitutionEditWindow(Connection& connection, app::EditMode editMode, int id, QWidget* parent = nullptr);

  signals:
    // After every successful save; the management window rebuilds its tree.
    void Saved();

  private:
    void LoadNode(int id);
    void ShowViewState();
    void ShowEditState();
    void AddNew();
    void Modify();
    void TogglePicker();
    void PickParent(QTreeWidgetItem* item);
    void Save();

    Connection& connection_;
    app::EditMode editMode_;
    int editedRowId_ = 0;  // ID of the loaded or last saved row
    int nodeId_ = 0;       // its 本ID as stored
    int parentId_ = 0;     // the chosen parent's 本ID, 0 for none

    QLineEdit* parentBox_ = nullptr;
    QPushButton* selectButton_ = nullptr;
    QTreeWidget* picker_ = nullptr;
    QLineEdit* idBox_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* headBox_ = nullptr;
    QLineEdit* phoneBox_ = nullptr;
    QLineEdit* postcodeBox_ = nullptr;
    QLineEdit* faxBox_ = nullptr;
    QLineEdit* addressBox_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* modifyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};
