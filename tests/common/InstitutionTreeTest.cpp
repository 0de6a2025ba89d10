/*
 * Checks how institution rows become a tree and how record keys are collected from a filled grid.
 * Each test starts with reset application state and a new database, and puts its rows into
 * 管理机构信息表. FillInstitutionTree then reads them through a Recordset into a QTreeWidget, which
 * Describe turns into one line of text, so that a whole tree is compared at once. The key tests
 * load the same table into a ListGrid with FillGridFromRecordset, tick some rows and compare the
 * collected keys.
 */
#include <QTreeWidget>
#include <QtTest>

#include "AppState.h"
#include "Database.h"
#include "GridFiller.h"
#include "InstitutionTree.h"
#include "ListGrid.h"
#include "TestDatabase.h"

namespace {

// One institution row: 本ID, 父ID, 机构名称, TreeCode.
struct Institution {
    int id;
    int parentId;
    QString name;
    QString treeCode;
};

// "name(value)[children]" for every item, top-level items joined by ";".
QString Describe(const QTreeWidgetItem* item) {
    // The value is what the tree item carries under Qt::UserRole, expected to be the 本ID. An item
    // with nothing stored there also prints 0, as the root item does.
    QString text = QStringLiteral("%1(%2)").arg(item->text(0)).arg(item->data(0, Qt::UserRole).toInt());
    if (item->childCount() == 0) return text;
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i) children.append(Describe(item->child(i)));
    return text + QLatin1Char('[') + children.join(u',') + QLatin1Char(']');
}

// Two trees give the same text only if names, values, nesting and order agree; 学校(1)[教务处(2)];分校(9)
// is a school with one office, followed by a second top-level item.
QString Describe(const QTreeWidget& tree) {
    QStringList top;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) top.append(Describe(tree.topLevelItem(i)));
    return top.join(u';');
}

}  // namespace

// Lets the row list travel through addColumn and QFETCH. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace and before the first use of the type.
Q_DECLARE_METATYPE(QList<Institution>)

class InstitutionTreeTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<Connection> db_;

    void AddInstitutions(const QList<Institution>& rows) {
        for (const Institution& row : rows) {
            QVERIFY(
                db_->ExecuteStatement(
                       QStringLiteral(
                           "insert into 管理机构信息表 (本ID, 父ID, 机构名称, TreeCode) values (?, ?, ?, ?)"),
                       {row.id, row.parentId, row.name, row.treeCode})
                    .ok);
        }
    }

  private slots:
    void init() {
        // Application state is global and outlives the database, so it is reset first to keep one
        // test from influencing the next.
        app::ResetState();
        db_ = CreateTestDatabase();
        QVERIFY(db_);
    }
    void cleanup() { db_.reset(); }

    void fillInstitutionTree_data() {
        QTest::addColumn<QList<Institution>>("rows");
        QTest::addColumn<QString>("rootText");
        QTest::addColumn<QString>("tree");
        // 教务处 and 财务处 share the parent 1 and appear in the order of their tree codes, 0>1>2 before
        // 0>1>3, not in the order of their names. 一班 has the id 5 but still comes before 财务处, as
        // it hangs below 教务处.
        const QList<Institution> school = {{1, 0, "学校", "0>1"},
                                           {2, 1, "教务处", "0>1>2"},
                                           {5, 2, "一班", "0>1>2>5"},
                                           {3, 1, "财务处", "0>1>3"},
                                           {9, 0, "分校", "0>9"}};
        // The root text becomes a separate first item with value 0. It is a sibling of the
        // institutions, not their parent; an empty text leaves it out.
        QTest::newRow("tree code order, root item first")
            << school << "所有"
            << "所有(0);学校(1)[教务处(2)[一班(5)],财务处(3)];分校(9)";
        QTest::newRow("no root item") << school << ""
                                      << "学校(1)[教务处(2)[一班(5)],财务处(3)];分校(9)";
        // Tree codes that sort children before their parents (a moved node keeps its old path).
        QTest::newRow("children before parents")
            << QList<Institution>{{1, 0, "学校", "0>9"}, {2, 1, "教务处", "0>1>2"}, {5, 2, "一班", "0>0>5"}}
            << ""
            << "学校(1)[教务处(2)[一班(5)]]";
        // Parent 77 does not exist, so 孤儿 moves to the top instead of being lost, and its own
        // child stays below it.
        QTest::newRow("missing parent goes to the top")
            << QList<Institution>{{1, 0, "学校", "0>1"},
                                  {4, 77, "孤儿", "0>77>4"},
                                  {6, 4, "孤儿的下级", "0>77>4>6"}}
            << "所有"
            << "所有(0);学校(1);孤儿(4)[孤儿的下级(6)]";
        // 甲 and 乙 name each other as parent and 自己 names itself; all three must end up at the top.
        // 丙 only points into the loop without being part of it, so it stays under 乙.
        QTest::newRow("loop of parents ends at the top") << QList<Institution>{{10, 11, "甲", "0>a"},
                                                                               {11, 10, "乙", "0>b"},
                                                                               {12, 11, "丙", "0>c"},
                                                                               {13, 13, "自己", "0>d"}}
                                                         << ""
                                                         << "甲(10);乙(11)[丙(12)];自己(13)";
        QTest::newRow("empty table") << QList<Institution>{} << "所有"
                                     << "所有(0)";
    }
    void fillInstitutionTree() {
        QFETCH(QList<Institution>, rows);
        QFETCH(QString, rootText);
        QFETCH(QString, tree);
        AddInstitutions(rows);
        QTreeWidget widget;
        // An item from an earlier fill, which must be gone afterwards.
        widget.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("旧项目")}));
        Recordset recordset(*db_);
        QVERIFY(FillInstitutionTree(&widget, recordset, rootText));
        QCOMPARE(Describe(widget), tree);
        QVERIFY(!recordset.IsOpen());
    }

    void failedQueryLeavesRootItemOnly() {
        // Without the table the query cannot open. The function then returns false, but the root
        // item is still there.
        QVERIFY(db_->ExecuteStatement(QStringLiteral("drop table 管理机构信息表")).ok);
        QTreeWidget widget;
        Recordset recordset(*db_);
        QVERIFY(!FillInstitutionTree(&widget, recordset, QStringLiteral("所有")));
        QCOMPARE(Describe(widget), QStringLiteral("所有(0)"));
    }

    void collectKeys_data() {
        QTest::addColumn<bool>("withTotals");
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<int>("lastRow");  // -1: RowCount - 1, as every caller passes
        // selected is the result of CollectSelectedGridKeys, which falls back to the current row
        // when nothing is ticked. checked is that of CollectCheckedGridKeys, which takes ticked
        // rows only.
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("checked");
        // Rows 1..5 hold the keys K1..K5; with totals, row 6 is the totals row.
        QTest::newRow("nothing ticked, row 3 current")
            << false << QList<int>{} << 3 << -1 << QStringList{"K3"} << QStringList{};
        // The ticks are set in the order 4, 2, but the keys come back from top to bottom. The
        // current row 1 is ignored once something is ticked.
        QTest::newRow("ticked rows in grid order")
            << false << QList<int>{4, 2} << 1 << -1 << QStringList{"K2", "K4"} << QStringList{"K2", "K4"};
        // Row 0 is the header, so there is no current record to fall back to.
        QTest::newRow("nothing ticked, nothing current")
            << false << QList<int>{} << 0 << -1 << QStringList{} << QStringList{};
        // Row 6 holds the totals. Being current does not make it a record, so no key is returned.
        QTest::newRow("totals row current")
            << true << QList<int>{} << 6 << -1 << QStringList{} << QStringList{};
        QTest::newRow("last record current with totals")
            << true << QList<int>{} << 5 << -1 << QStringList{"K5"} << QStringList{};
        QTest::newRow("ticked totals row is not a record")
            << true << QList<int>{6, 1} << 2 << -1 << QStringList{"K1"} << QStringList{"K1"};
        // A last row of 3 cuts off the tick in row 5 for the checked keys, while the selected keys
        // take no limit and still include K5.
        QTest::newRow("last row limits the checked collection")
            << false << QList<int>{1, 3, 5} << 0 << 3 << QStringList{"K1", "K3", "K5"}
            << QStringList{"K1", "K3"};
    }
    void collectKeys() {
        QFETCH(bool, withTotals);
        QFETCH(QList<int>, ticked);
        QFETCH(int, currentRow);
        QFETCH(int, lastRow);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, checked);
        AddInstitutions({{1, 0, "K1", "0>1"},
                         {2, 0, "K2", "0>2"},
                         {3, 0, "K3", "0>3"},
                         {4, 0, "K4", "0>4"},
                         {5, 0, "K5", "0>5"}});
        ListGrid grid;
        Recordset recordset(*db_);
        QVERIFY(
            recordset.OpenQuery(QStringLiteral("select 机构名称, 本ID from 管理机构信息表 order by 本ID")));
        // The query names 机构名称 first so that K1 to K5 land in the first field column, where the
        // keys are read. Summing 本ID serves only to make the filler add a totals row.
        FillGridFromRecordset(grid, withTotals ? QStringList{"本ID"} : QStringList{}, recordset, true);
        // The header and five records, plus the totals row when asked for.
        QCOMPARE(grid.RowCount(), withTotals ? 7 : 6);
        // Select-all style writes reach every row, the totals row included.
        for (int row : ticked) grid.SetCell(row, 0, CellKindCheck, true);
        grid.SetCurrentCell(currentRow, 2);

        QCOMPARE(CollectSelectedGridKeys(grid), selected);
        // A negative lastRow in the data stands for the last grid row, which can only be worked
        // out once the grid is filled.
        QCOMPARE(CollectCheckedGridKeys(grid, kTickColumn, kKeyColumn,
                                        lastRow < 0 ? grid.RowCount() - 1 : lastRow),
                 checked);
    }
};

QTEST_MAIN(InstitutionTreeTest)
#include "InstitutionTreeTest.moc"
