/*
 * Fills a tree widget from the institution table and reads row keys out of a list grid. The tree
 * is built in passes: the rows are copied into a vector and the record set closed, parent ids are
 * turned into vector indexes, and then the items are hung on one another. Because the links are
 * settled before an item is attached, a child may come before its parent in the query. The key
 * collectors share the grid's numbering, where row 0 is the header.
 */
#include "InstitutionTree.h"

#include <QHash>
#include <QTreeWidget>
#include <QVector>
#include <algorithm>
#include <vector>

#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"

namespace {

struct InstitutionNode {
    int id = 0;
    int parentId = 0;
    QString name;
};

// For each node the index of its parent node, -1 for a top-level node. A node whose 父ID is 0 or names
// no node is top-level; so is every node of a loop of parents, which would otherwise hang nowhere.
QVector<int> ParentIndexes(const QVector<InstitutionNode>& nodes) {
    const int count = static_cast<int>(nodes.size());
    QHash<int, int> firstWithId;
    // Of several rows with the same id the first takes the children; the later ones still get
    // items of their own.
    for (int i = 0; i < count; ++i) {
        if (!firstWithId.contains(nodes[i].id)) firstWithId.insert(nodes[i].id, i);
    }
    QVector<int> parent(nodes.size(), -1);
    for (int i = 0; i < count; ++i) {
        if (nodes[i].parentId != 0) parent[i] = firstWithId.value(nodes[i].parentId, -1);
    }
    enum : quint8 { Unseen, OnPath, Done };
    std::vector<quint8> state(nodes.size(), Unseen);
    QVector<int> path;
    QVector<int> loop;
    // Follows the parents from node i until the top, a finished node or its own path. With parents
    // 0→1, 1→2, 2→1 the path is 0, 1, 2 and the walk returns to 1: nodes 1 and 2 go to the top
    // level, while 0 stays under 1.
    for (int i = 0; i < count; ++i) {
        path.clear();
        int j = i;
        while (j >= 0 && state[j] == Unseen) {
            state[j] = OnPath;
            path.append(j);
            j = parent[j];
        }
        if (j >= 0 && state[j] == OnPath) {
            loop.clear();
            int k = j;
            do {
                loop.append(k);
                k = parent[k];
            } while (k != j);
            for (int member : loop) parent[member] = -1;
        }
        for (int p : path) state[p] = Done;
    }
    return parent;
}

}  // namespace

bool FillInstitutionTree(QTreeWidget* tree, Recordset& recordset, const QString& rootText) {
    tree->clear();
    if (!rootText.isEmpty()) {
        auto* root = new QTreeWidgetItem(QStringList{rootText});
        root->setData(0, Qt::UserRole, 0);
        tree->addTopLevelItem(root);
    }
    if (!recordset.OpenQuery(QStringLiteral("select * from 管理机构信息表 order by TreeCode"))) return false;
    QVector<InstitutionNode> nodes;
    nodes.reserve(recordset.RecordCount());
    for (recordset.MoveFirst(); !recordset.AtEnd(); recordset.MoveNext()) {
        nodes.append({recordset.ReadInteger(QStringLiteral("本ID")),
                      recordset.ReadInteger(QStringLiteral("父ID")),
                      recordset.ReadText(QStringLiteral("机构名称"))});
    }
    recordset.CloseRecordset();

    const QVector<int> parent = ParentIndexes(nodes);
    QVector<QTreeWidgetItem*> items(nodes.size());
    // The items exist before any is attached, so items[parent[i]] is valid even when the parent
    // comes later.
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        items[i] = new QTreeWidgetItem(QStringList{nodes[i].name});
        items[i]->setData(0, Qt::UserRole, nodes[i].id);
    }
    // Siblings keep the query's order.
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (parent[i] < 0)
            tree->addTopLevelItem(items[i]);
        else
            items[parent[i]]->addChild(items[i]);
    }
    return true;
}

QStringList CollectSelectedGridKeys(const ListGrid& grid) {
    QStringList keys;
    // With a header, four data rows and a totals row RowCount is 6, so the last data row is 4.
    const int lastDataRow = grid.RowCount() - (grid.HasTotalsRow() ? 2 : 1);
    for (int row = 1; row <= lastDataRow; ++row) {
        if (grid.IsTicked(row, kTickColumn)) keys.append(grid.CellText(row, kKeyColumn));
    }
    if (keys.isEmpty()) {
        // The fallback is the row the user chose, never one the grid only framed.
        const int chosen = grid.ChosenRow();
        if (chosen >= 1) keys.append(grid.CellText(chosen, kKeyColumn));
    }
    return keys;
}

QStringList CollectCheckedGridKeys(const ListGrid& grid, int checkColumn, int keyColumn, int lastRow) {
    QStringList keys;
    const int lastDataRow = std::min(lastRow, grid.RowCount() - (grid.HasTotalsRow() ? 2 : 1));
    for (int row = 1; row <= lastDataRow; ++row) {
        if (grid.IsTicked(row, checkColumn)) keys.append(grid.CellText(row, keyColumn));
    }
    return keys;
}
