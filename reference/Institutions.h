#pragma once

// The institution tree (管理机构信息表): node numbers, TreeCode paths, saving a node with its subtree,
// and deleting a leaf.

#include <QString>

#include "EditMode.h"

class Connection;

// The greatest 本ID + 1 (1 for an empty table); 0 when the query failed.
int NextInstitutionId(Connection& connection);

// Every space (blanks, ideographic spaces, tabs) removed: how the node's texts are stored.
QString RemoveSpaces(const QString& text);

// The path of a node: the parent's path, ">" and the node's number; "0" stands for no parent.
QString InstitutionTreeCode(const QString& parentTreeCode, int id);

// What the editor holds when 保存 is pressed.
struct InstitutionInput {
    app::EditMode editMode = app::EditMode::New;
    int editedRowId = 0;  // ID of the loaded row (modify)
    QString parentName;   // 编辑框_上级机构
    int parentId = 0;     // the picked parent's 本ID, 0 for none
    QString idText;       // 编辑框_机构ID
    QString name;
    QString head;
    QString phone;
    QString fax;
    QString postcode;
    QString address;
};

struct InstitutionSaveResult {
    bool ok = false;
    QString message;  // what to show when not ok
    int rowId = 0;    // ID of the saved row
    int id = 0;       // its 本ID
};

// The first two checks of a save: the parent name, then the node name. The message of the first that
// fails, empty when both hold (the editor checks its open picker after these).
QString CheckInstitutionNames(const InstitutionInput& input);

// Checks in this order, each ending the save with its message: the parent name, the node name, the
// number (a whole number above 0), the number taken by another row, the parent (it
// must exist and lie outside the node's own subtree). A new node is inserted; a modified node is updated
// and, when its number or parent changed, its children's 父ID and all its descendants' TreeCode follow,
// in the same transaction. The parent's path is read at saving time.
InstitutionSaveResult SaveInstitution(Connection& connection, const InstitutionInput& input);

// True when candidateId is rootId itself or one of its descendants (following 父ID upwards).
bool IsInSubtree(Connection& connection, int rootId, int candidateId);

// True when a row has the node as its parent (or the query failed).
bool HasChildInstitutions(Connection& connection, int id);

struct InstitutionDeleteResult {
    bool ok = false;
    QString message;
};

// Deletes the node with that 本ID; refused while the database holds children of it.
InstitutionDeleteResult DeleteInstitution(Connection& connection, int id);
