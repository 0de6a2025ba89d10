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
    struct Pending {
        int id;
        QString code;
    };
    QQueue<Pending> queue;
    queue.enqueue({nodeId, nodeCode});
    QSet<int> visited{nodeRowId};
    Recordset rs(connection);
    while (!queue.isEmpty()) {
        const Pending parent = queue.dequeue();
        if (!rs.OpenQuery(QStringLiteral("select ID, 本ID from 管理机构信息表 where 父ID = ?"),
                          {parent.id})) {
            return false;
        }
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
    return (parentTreeCode.isEmpty() ? QStringLiteral("0") : parentTreeCode) + QStringLiteral(">") +
           QString::number(id);
}

bool IsInSubtree(Connection& connection, int rootId, int candidateId) {
    Recordset rs(connection);
    QSet<int> seen;
    int current = candidateId;
    while (current != 0) {
        if (current == rootId) return true;
        if (seen.contains(current)) return false;  // a loop above that does not pass the root
        seen.insert(current);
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

InstitutionSaveResult SaveInstitution(Connection& connection, const InstitutionInput& input) {
    if (const QString refusal = CheckInstitutionNames(input); !refusal.isEmpty()) return SaveFailure(refusal);
    const QString name = RemoveSpaces(input.name);
    bool isNumber = false;
    const int id = RemoveSpaces(input.idText).toInt(&isNumber);
    if (!isNumber || id <= 0) return SaveFailure(QStringLiteral("机构ID必须是大于0的整数！"));

    const bool isNew = input.editMode == app::EditModeNew;
    Transaction transaction(connection);
    if (!transaction.IsActive()) return SaveFailure(SaveFailedText());
    Recordset rs(connection);

    int oldId = 0;
    QString oldTreeCode;
    if (!isNew) {
        if (!rs.OpenQuery(QStringLiteral("select 本ID, TreeCode from 管理机构信息表 where ID = ?"),
                          {input.editedRowId})) {
            return SaveFailure(SaveFailedText());
        }
        const bool found = rs.RecordCount() > 0;
        oldId = rs.ReadInteger(0);
        oldTreeCode = rs.ReadText(1);
        rs.CloseRecordset();
        if (!found) return SaveFailure(SaveFailedText());  // deleted meanwhile
    }

    if (isNew || id != oldId) {
        if (!rs.OpenQuery(QStringLiteral("select ID from 管理机构信息表 where 本ID = ? and ID <> ?"),
                          {id, isNew ? -1 : input.editedRowId})) {
            return SaveFailure(SaveFailedText());
        }
        const bool taken = rs.RecordCount() > 0;
        rs.CloseRecordset();
        if (taken) return SaveFailure(QStringLiteral("当前机构ID已被占用，请更换！"));
    }

    QString parentTreeCode = QStringLiteral("0");
    if (input.parentId != 0) {
        if (!rs.OpenQuery(QStringLiteral("select TreeCode from 管理机构信息表 where 本ID = ?"),
                          {input.parentId})) {
            return SaveFailure(SaveFailedText());
        }
        const bool found = rs.RecordCount() > 0;
        parentTreeCode = rs.ReadText(0);
        rs.CloseRecordset();
        if (!found) return SaveFailure(QStringLiteral("上级机构已不存在，请重新选择！"));
        if (!isNew && IsInSubtree(connection, oldId, input.parentId)) {
            return SaveFailure(QStringLiteral("不能选择当前机构或其下级机构作为上级机构！"));
        }
    }

    const QString treeCode = InstitutionTreeCode(parentTreeCode, id);
    const QVariantList values = {id,
                                 input.parentId,
                                 name,
                                 RemoveSpaces(input.head),
                                 RemoveSpaces(input.phone),
                                 RemoveSpaces(input.fax),
                                 RemoveSpaces(input.postcode),
                                 RemoveSpaces(input.address),
                                 treeCode};
    int rowId = input.editedRowId;
    if (isNew) {
        const StatementResult result = connection.ExecuteStatement(
            QStringLiteral(
                "insert into 管理机构信息表 (本ID, 父ID, 机构名称, 负责人, 联系电话, 传真号码, 邮政编码, "
                "通信地址, TreeCode) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
        if (!result.ok || result.rowsAffected < 1) return SaveFailure(SaveFailedText());
        if (!rs.OpenQuery(QStringLiteral("select ID from 管理机构信息表 where 本ID = ?"), {id})) {
            return SaveFailure(SaveFailedText());
        }
        rowId = rs.ReadInteger(0);
        rs.CloseRecordset();
    } else {
        const StatementResult result = connection.ExecuteStatement(
            QStringLiteral(
                "update 管理机构信息表 set 本ID = ?, 父ID = ?, 机构名称 = ?, 负责人 = ?, 联系电话 = ?, "
                "传真号码 = ?, 邮政编码 = ?, 通信地址 = ?, TreeCode = ? where ID = ?"),
            values + QVariantList{input.editedRowId});
        if (!result.ok || result.rowsAffected < 1) return SaveFailure(SaveFailedText());
        if (id != oldId) {
            const StatementResult children = connection.ExecuteStatement(
                QStringLiteral("update 管理机构信息表 set 父ID = ? where 父ID = ? and ID <> ?"),
                {id, oldId, input.editedRowId});
            if (!children.ok) return SaveFailure(SaveFailedText());
        }
        if ((id != oldId || treeCode != oldTreeCode) &&
            !RewriteDescendantPaths(connection, input.editedRowId, id, treeCode)) {
            return SaveFailure(SaveFailedText());
        }
    }
    if (!transaction.Commit()) return SaveFailure(SaveFailedText());
    return {true, QString(), rowId, id};
}

InstitutionDeleteResult DeleteInstitution(Connection& connection, int id) {
    Transaction transaction(connection);
    if (!transaction.IsActive()) return {false, messages::DeleteFailedText};
    if (HasChildInstitutions(connection, id)) {
        return {false, QStringLiteral("当前选中项目存在子项目，删除它之前请选删除其子项目！")};
    }
    const StatementResult result =
        connection.ExecuteStatement(QStringLiteral("delete from 管理机构信息表 where 本ID = ?"), {id});
    if (!result.ok || result.rowsAffected < 1 || !transaction.Commit())
        return {false, messages::DeleteFailedText};
    return {true, QString()};
}
