#include "Institutions.h"

#include <QQueue>
#include <QSet>

#include "AppState.h"
#include "Database.h"
#include "Messages.h"

namespace {

InstitutionSaveResult SaveFailure(const QString& message) { return {false, message, 0, 0}; }

QString SaveFailedText() { return QStringLiteral("信息保存失败！"); }

// Rewrites the TreeCode of every descendant of the node (row nodeRowId, number nodeId, path nodeCode),
// following 父ID downwards. False when a statement failed.
bool RewriteDescendantPaths(Connection& connection, int nodeRowId, int nodeId, const QString& nodeCode) {
    // A node whose children are still to be visited: its 本ID, which the children hold as 父ID, and
    // its new path, which theirs extend.
    struct Pending {
        int id;
        QString code;
    };
    // Breadth first, so a parent's path is settled before its children's are built. Starting at
    // node 5 with path 0>2>5, child 7 gets 0>2>5>7 and is queued; its own child 9 then gets
    // 0>2>5>7>9.
    QQueue<Pending> queue;
    queue.enqueue({nodeId, nodeCode});
    // Holds row IDs, not node numbers. The start row is in from the outset: its path is already
    // written by the caller, and a loop leading back to it must not change it.
    QSet<int> visited{nodeRowId};
    Recordset rs(connection);
    while (!queue.isEmpty()) {
        const Pending parent = queue.dequeue();
        if (!rs.OpenQuery(QStringLiteral("select ID, 本ID from 管理机构信息表 where 父ID = ?"),
                          {parent.id})) {
            return false;
        }
        // The children are collected and the recordset closed before the updates start. Entry i of
        // both lists belongs to the same row.
        QList<Pending> children;
        QList<int> rowIds;
        for (; !rs.AtEnd(); rs.MoveNext()) {
            const int rowId = rs.ReadInteger(0);
            if (visited.contains(rowId)) continue;  // a loop in old data
            visited.insert(rowId);
            const int id = rs.ReadInteger(1);
            rowIds.append(rowId);
            children.append({id, InstitutionTreeCode(parent.code, id)});
        }
        rs.CloseRecordset();
        for (qsizetype i = 0; i < children.size(); ++i) {
            const StatementResult result = connection.ExecuteStatement(
                QStringLiteral("update 管理机构信息表 set TreeCode = ? where ID = ?"),
                {children[i].code, rowIds[i]});
            if (!result.ok) return false;
            queue.enqueue(children[i]);
        }
    }
    return true;
}

}  // namespace

int NextInstitutionId(Connection& connection) {
    Recordset rs(connection);
    // Descending order puts the greatest number first, so one row is enough: with 3, 8 and 5
    // stored the result is 9.
    if (!rs.OpenQuery(connection.Dialect().FirstRow(
            QStringLiteral("本ID"), QStringLiteral("from 管理机构信息表 order by 本ID desc")))) {
        return 0;
    }
    const int greatest = rs.ReadInteger(0);
    rs.CloseRecordset();
    return greatest + 1;
}

QString RemoveSpaces(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace()) result.append(c);
    }
    return result;
}

QString InstitutionTreeCode(const QString& parentTreeCode, int id) {
    // "0" and 3 give "0>3"; "0>3" and 12 give "0>3>12". An empty parent path counts as "0".
    return (parentTreeCode.isEmpty() ? QStringLiteral("0") : parentTreeCode) + QStringLiteral(">") +
           QString::number(id);
}

// Climbs from the candidate through 父ID until it meets the root, reaches 0 or finds no row. With 7
// under 5 and 5 under 2, root 2 and candidate 7 visit 7, 5, 2 and give true; root 7 and candidate
// 2 visit 2, then 0, and give false.
bool IsInSubtree(Connection& connection, int rootId, int candidateId) {
    Recordset rs(connection);
    QSet<int> seen;
    int current = candidateId;
    while (current != 0) {
        if (current == rootId) return true;
        if (seen.contains(current)) return false;  // a loop above that does not pass the root
        seen.insert(current);
        // A failed query counts as inside, so SaveInstitution refuses the parent.
        if (!rs.OpenQuery(QStringLiteral("select 父ID from 管理机构信息表 where 本ID = ?"), {current}))
            return true;
        const bool found = rs.RecordCount() > 0;
        current = rs.ReadInteger(0);
        rs.CloseRecordset();
        if (!found) return false;
    }
    return false;
}

bool HasChildInstitutions(Connection& connection, int id) {
    Recordset rs(connection);
    if (!rs.OpenQuery(connection.Dialect().FirstRow(QStringLiteral("ID"),
                                                    QStringLiteral("from 管理机构信息表 where 父ID = ?")),
                      {id})) {
        return true;
    }
    const bool found = rs.RecordCount() > 0;
    rs.CloseRecordset();
    return found;
}

QString CheckInstitutionNames(const InstitutionInput& input) {
    if (input.parentName.trimmed().isEmpty()) return QStringLiteral("请设置上级机构！");
    if (RemoveSpaces(input.name).isEmpty()) return QStringLiteral("请填写机构名称！");
    return {};
}

namespace {

// The loaded node's 本ID and path, read inside the save's transaction; false when it went meanwhile.
bool ReadEditedNode(Recordset& rs, int rowId, int* id, QString* treeCode) {
    if (!rs.OpenQuery(QStringLiteral("select 本ID, TreeCode from 管理机构信息表 where ID = ?"), {rowId}))
        return false;
    const bool found = rs.RecordCount() > 0;
    *id = rs.ReadInteger(0);
    *treeCode = rs.ReadText(1);
    rs.CloseRecordset();
    return found;
}

// Empty when no other row holds the number, else the refusal.
QString CheckIdFree(Recordset& rs, int id, int ownRowId) {
    if (!rs.OpenQuery(QStringLiteral("select ID from 管理机构信息表 where 本ID = ? and ID <> ?"),
                      {id, ownRowId}))
        return SaveFailedText();
    const bool taken = rs.RecordCount() > 0;
    rs.CloseRecordset();
    return taken ? QStringLiteral("当前机构ID已被占用，请更换！") : QString();
}

// The parent's path ("0" for a top node), read at saving time; a parent that went or lies inside the
// node's own subtree (movedId, 0 for a new node) is refused.
QString ReadParentPath(Connection& connection, Recordset& rs, int parentId, int movedId, QString* path) {
    *path = QStringLiteral("0");
    if (parentId == 0) return {};
    if (!rs.OpenQuery(QStringLiteral("select TreeCode from 管理机构信息表 where 本ID = ?"), {parentId}))
        return SaveFailedText();
    const bool found = rs.RecordCount() > 0;
    *path = rs.ReadText(0);
    rs.CloseRecordset();
    if (!found) return QStringLiteral("上级机构已不存在，请重新选择！");
    if (movedId != 0 && IsInSubtree(connection, movedId, parentId))
        return QStringLiteral("不能选择当前机构或其下级机构作为上级机构！");
    return {};
}

// Inserts the node and gives its row ID; 0 on failure.
int InsertNode(Connection& connection, Recordset& rs, const QVariantList& values, int id) {
    const StatementResult result = connection.ExecuteStatement(
        QStringLiteral(
            "insert into 管理机构信息表 (本ID, 父ID, 机构名称, 负责人, 联系电话, 传真号码, 邮政编码, "
            "通信地址, TreeCode) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        values);
    if (!result.ok || result.rowsAffected < 1) return 0;
    if (!rs.OpenQuery(QStringLiteral("select ID from 管理机构信息表 where 本ID = ?"), {id})) return 0;
    const int rowId = rs.ReadInteger(0);
    rs.CloseRecordset();
    return rowId;
}

// Updates the node; when its number or path changed, its children's 父ID and its descendants' paths follow.
bool UpdateNode(Connection& connection, const QVariantList& values, int rowId, int oldId, int id,
                const QString& oldTreeCode, const QString& treeCode) {
    const StatementResult result = connection.ExecuteStatement(
        QStringLiteral(
            "update 管理机构信息表 set 本ID = ?, 父ID = ?, 机构名称 = ?, 负责人 = ?, 联系电话 = ?, "
            "传真号码 = ?, 邮政编码 = ?, 通信地址 = ?, TreeCode = ? where ID = ?"),
        values + QVariantList{rowId});
    if (!result.ok || result.rowsAffected < 1) return false;
    if (id != oldId &&
        !connection
             .ExecuteStatement(
                 QStringLiteral("update 管理机构信息表 set 父ID = ? where 父ID = ? and ID <> ?"),
                 {id, oldId, rowId})
             .ok)
        return false;
    return (id == oldId && treeCode == oldTreeCode) ||
           RewriteDescendantPaths(connection, rowId, id, treeCode);
}

}  // namespace

InstitutionSaveResult SaveInstitution(Connection& connection, const InstitutionInput& input) {
    if (const QString refusal = CheckInstitutionNames(input); !refusal.isEmpty()) return SaveFailure(refusal);
    bool isNumber = false;
    const int id = RemoveSpaces(input.idText).toInt(&isNumber);
    if (!isNumber || id <= 0) return SaveFailure(QStringLiteral("机构ID必须是大于0的整数！"));

    const bool isNew = input.editMode == app::EditMode::New;
    Transaction transaction(connection);
    if (!transaction.IsActive()) return SaveFailure(SaveFailedText());
    Recordset rs(connection);
    int oldId = 0;
    QString oldTreeCode;
    QString failure;
    if (!isNew && !ReadEditedNode(rs, input.editedRowId, &oldId, &oldTreeCode))
        return SaveFailure(SaveFailedText());
    if (isNew || id != oldId) failure = CheckIdFree(rs, id, isNew ? -1 : input.editedRowId);
    QString parentTreeCode;
    if (failure.isEmpty())
        failure = ReadParentPath(connection, rs, input.parentId, isNew ? 0 : oldId, &parentTreeCode);
    if (!failure.isEmpty()) return SaveFailure(failure);

    const QString treeCode = InstitutionTreeCode(parentTreeCode, id);
    const QVariantList values = {id,
                                 input.parentId,
                                 RemoveSpaces(input.name),
                                 RemoveSpaces(input.head),
                                 RemoveSpaces(input.phone),
                                 RemoveSpaces(input.fax),
                                 RemoveSpaces(input.postcode),
                                 RemoveSpaces(input.address),
                                 treeCode};
    int rowId = input.editedRowId;
    if (isNew) {
        rowId = InsertNode(connection, rs, values, id);
        if (rowId == 0) return SaveFailure(SaveFailedText());
    } else if (!UpdateNode(connection, values, rowId, oldId, id, oldTreeCode, treeCode)) {
        return SaveFailure(SaveFailedText());
    }
    if (!transaction.Commit()) return SaveFailure(SaveFailedText());
    return {true, QString(), rowId, id};
}

InstitutionDeleteResult DeleteInstitution(Connection& connection, int id) {
    Transaction transaction(connection);
    if (!transaction.IsActive()) return {false, messages::DeleteFailedText};
    // The check runs inside the transaction that also holds the delete.
    if (HasChildInstitutions(connection, id)) {
        return {false, QStringLiteral("当前选中项目存在子项目，删除它之前请选删除其子项目！")};
    }
    const StatementResult result =
        connection.ExecuteStatement(QStringLiteral("delete from 管理机构信息表 where 本ID = ?"), {id});
    // Commit is reached only when the delete succeeded and removed a row.
    if (!result.ok || result.rowsAffected < 1 || !transaction.Commit())
        return {false, messages::DeleteFailedText};
    return {true, QString()};
}
