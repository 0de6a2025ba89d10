/*
 * Exercises the tree of institutions at two levels: the functions that save, delete and test
 * membership directly on the database, and the management and edit windows on top of them. A test
 * opens its own database, fills it through AddNode or SeedChain, acts, and mostly compares the
 * table as the text lines built by Rows, so an unwanted change to a neighbouring node shows up as
 * well. The windows are driven through controls looked up by object name. The messages they show
 * land in responder_, which also answers their questions and is handed over in init before a test
 * body runs.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include "AppState.h"
#include "Database.h"
#include "InstitutionEditWindow.h"
#include "InstitutionManagementWindow.h"
#include "Institutions.h"
#include "Messages.h"
#include "TestDatabase.h"
#include "TestSession.h"

namespace {

// "本ID>父ID:TreeCode" of every row, ordered by 本ID.
QStringList Rows(Connection& db) {
    // A path starts with 0 and ends with the node's own number, so node 3 below 2 below 1 gives
    // "3>2:0>1>2>3". The fixed order makes the list independent of insertion order; a node
    // renumbered from 2 to 20 therefore moves to the end of the list.
    Recordset rs(db);
    rs.OpenQuery("select 本ID, 父ID, TreeCode from 管理机构信息表 order by 本ID");
    QStringList rows;
    for (; !rs.AtEnd(); rs.MoveNext()) {
        rows.append(
            QStringLiteral("%1>%2:%3").arg(rs.ReadInteger(0)).arg(rs.ReadInteger(1)).arg(rs.ReadText(2)));
    }
    return rows;
}

// Translates an institution number (本ID) into the key of its row (ID). A modify needs the key
// because the same save may change the number. The number has to be stored already.
int RowIdOf(Connection& db, int id) {
    Recordset rs(db);
    rs.OpenQuery("select ID from 管理机构信息表 where 本ID = ?", {id});
    return rs.ReadInteger(0);
}

// A node with its parent, saved through SaveInstitution.
bool AddNode(Connection& db, int id, int parentId, const QString& name = {}) {
    // Goes through the real save, so the path is worked out by the code under test and not written
    // by hand. That makes the parent's presence a precondition, except for parent 0, the top.
    InstitutionInput input;
    input.editMode = app::EditMode::New;
    // The save wants some parent text but does not match it against the parent's stored name; the
    // link comes from parentId alone. That is why one fixed word serves for any parent.
    input.parentName = parentId == 0 ? QStringLiteral("无") : QStringLiteral("上级");
    input.parentId = parentId;
    input.idText = QString::number(id);
    // The default name carries the number, for example 机构10, and editWindow relies on this when it
    // reads the parent box.
    input.name = name.isEmpty() ? QStringLiteral("机构%1").arg(id) : name;
    const InstitutionSaveResult result = SaveInstitution(db, input);
    // Callers see only a bool, so the reason for a refusal is logged here.
    if (!result.ok) qWarning("%s", qPrintable(result.message));
    return result.ok;
}

// 1 > 2 > 3 > 4, and 10 beside 1.
bool SeedChain(Connection& db) {
    // Parents come before their children because a save under an unknown parent is refused; &&
    // stops at the first failure.
    return AddNode(db, 1, 0) && AddNode(db, 2, 1) && AddNode(db, 3, 2) && AddNode(db, 4, 3) &&
           AddNode(db, 10, 0);
}

// Describes a change of node id to number newId under newParent. It reads the row key at once, so
// it must be called while the node still exists, even when the save is meant to happen after a
// delete.
InstitutionInput ModifyInput(Connection& db, int id, int newId, int newParent) {
    InstitutionInput input;
    input.editMode = app::EditMode::Modify;
    input.editedRowId = RowIdOf(db, id);
    input.parentName = QStringLiteral("上级");
    input.parentId = newParent;
    input.idText = QString::number(newId);
    // Repeats the default name from AddNode, so the modify changes nothing but number and parent.
    input.name = QStringLiteral("机构%1").arg(id);
    return input;
}

// Searches all levels of the tree for the number kept in the user data of column 0 and returns
// null when it is not there, which the tests use as an existence check. Number 0 finds the
// picker's 无 row.
QTreeWidgetItem* ItemOf(QTreeWidget* tree, int id) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == id) return *it;
    }
    return nullptr;
}

}  // namespace

// QtTest runs the private slots as tests and feeds a slot from the slot of the same name ending in
// _data. init and cleanup surround every data row, not just every slot.
class InstitutionTest : public QObject {
    Q_OBJECT

    messages::TestResponder responder_;

  private slots:
    void init() { BeginTestSession(responder_); }
    void cleanup() { EndTestSession(); }

    // The next number is one above the greatest, and 1 for an empty table. Adding 7 before 3 tells
    // this apart from other ways of counting: the last row plus one would give 4, the row count
    // plus one 3.
    void nextInstitutionId() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QCOMPARE(NextInstitutionId(*db), 1);
        QVERIFY(AddNode(*db, 7, 0));
        QVERIFY(AddNode(*db, 3, 7));
        QCOMPARE(NextInstitutionId(*db), 8);
    }

    // Each refusal ends the save with its message; the checks run in this order and write nothing.
    void saveChecksInOrder_data() {
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<int>("parentId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("idText");
        QTest::addColumn<QString>("message");
        // This row is wrong in three ways, with no parent text, no name and a number that is none.
        // Only the message of the first check may appear, which is what proves the order.
        QTest::newRow("parent first") << "" << 0 << ""
                                      << "x"
                                      << "请设置上级机构！";
        // The name consists of an ordinary and a full-width blank; both are dropped, so it counts
        // as empty.
        QTest::newRow("then the name") << "无" << 0 << " 　"
                                       << "x"
                                       << "请填写机构名称！";
        QTest::newRow("then a number") << "无" << 0 << "分校"
                                       << "x5"
                                       << "机构ID必须是大于0的整数！";
        QTest::newRow("zero is no number") << "无" << 0 << "分校"
                                           << "0"
                                           << "机构ID必须是大于0的整数！";
        // Number 1 belongs to the node stored beforehand, which is also the valid parent here, so
        // nothing but the taken number can cause the refusal.
        QTest::newRow("then a free number") << "总校" << 1 << "分校"
                                            << "1"
                                            << "当前机构ID已被占用，请更换！";
        // Number 2 is free, so the check reaches the parent. A parent text is present, but no row
        // has number 99.
        QTest::newRow("then a parent that is there") << "旧校" << 99 << "分校"
                                                     << "2"
                                                     << "上级机构已不存在，请重新选择！";
    }
    void saveChecksInOrder() {
        QFETCH(QString, parentName);
        QFETCH(int, parentId);
        QFETCH(QString, name);
        QFETCH(QString, idText);
        QFETCH(QString, message);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(AddNode(*db, 1, 0));
        InstitutionInput input;
        input.parentName = parentName;
        input.parentId = parentId;
        input.name = name;
        input.idText = idText;
        const InstitutionSaveResult result = SaveInstitution(*db, input);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        // The node added beforehand must be the sole row, as a refused save may not leave anything
        // behind.
        QCOMPARE(Rows(*db), QStringList{"1>0:0>1"});
    }

    void savePaths_data() {
        QTest::addColumn<int>("parentId");
        QTest::addColumn<QString>("idText");
        QTest::addColumn<QString>("expected");
        // A path is the parent's path plus the node's own number. At the top the parent part is
        // just 0, giving 0>3; below node 1 it is 0>1, giving 0>1>8.
        QTest::newRow("top node") << 0 << "3"
                                  << "3>0:0>3";
        QTest::newRow("child of 1") << 1 << "8"
                                    << "8>1:0>1>8";
        // The blanks around 6 are removed before the number is read. Parent 5 has the path 0>1>5,
        // so the new one is 0>1>5>6.
        QTest::newRow("grandchild, blanks in the number") << 5 << " 6 "
                                                          << "6>5:0>1>5>6";
    }
    void savePaths() {
        QFETCH(int, parentId);
        QFETCH(QString, idText);
        QFETCH(QString, expected);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(AddNode(*db, 1, 0));
        QVERIFY(AddNode(*db, 5, 1));
        // editMode keeps its default here, with which the save inserts a new row.
        InstitutionInput input;
        input.parentName = "上级";
        input.parentId = parentId;
        input.idText = idText;
        // Blanks are removed inside the texts too, not only at their ends, and the full-width
        // blank counts as one. This name is stored as 第一分校.
        input.name = " 第 一　分校 ";
        input.head = "张 三";
        input.phone = "0 10";
        input.fax = "0 20";
        input.postcode = "100 000";
        input.address = "北京 路 1 号";
        const InstitutionSaveResult result = SaveInstitution(*db, input);
        QVERIFY2(result.ok, qPrintable(result.message));
        QVERIFY(Rows(*db).contains(expected));
        // Reading the row back by result.rowId also shows that the save reports the key of the row
        // it has just written.
        Recordset rs(*db);
        QVERIFY(
            rs.OpenQuery("select 机构名称, 负责人, 联系电话, 传真号码, 邮政编码, 通信地址 from "
                         "管理机构信息表 where ID = ?",
                         {result.rowId}));
        QCOMPARE(rs.ReadText(0), QStringLiteral("第一分校"));
        QCOMPARE(rs.ReadText(1), QStringLiteral("张三"));
        QCOMPARE(rs.ReadText(2), QStringLiteral("010"));
        QCOMPARE(rs.ReadText(3), QStringLiteral("020"));
        QCOMPARE(rs.ReadText(4), QStringLiteral("100000"));
        QCOMPARE(rs.ReadText(5), QStringLiteral("北京路1号"));
    }

    // Renumbering or moving a node takes its whole subtree along; a cycle is refused.
    void subtreeMoves_data() {
        QTest::addColumn<int>("node");
        QTest::addColumn<int>("newId");
        QTest::addColumn<int>("newParent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("rows");
        const QStringList untouched = {"1>0:0>1", "2>1:0>1>2", "3>2:0>1>2>3", "4>3:0>1>2>3>4", "10>0:0>10"};
        // The node's own number does not count as taken when it is kept.
        QTest::newRow("same number, same parent") << 2 << 2 << 1 << "" << untouched;
        // Node 2 becomes 20. Its child 3 gets parent number 20, while 4 keeps parent 3 and changes
        // only in its path, from 0>1>2>3>4 to 0>1>20>3>4.
        QTest::newRow("renumbered") << 2 << 20 << 1 << ""
                                    << QStringList{"1>0:0>1", "3>20:0>1>20>3", "4>3:0>1>20>3>4", "10>0:0>10",
                                                   "20>1:0>1>20"};
        // The path prefix 0>1>2 becomes 0>10>2 for the node and everything below it; the parent
        // numbers of 3 and 4 stay as they are.
        QTest::newRow("moved") << 2 << 2 << 10 << ""
                               << QStringList{"1>0:0>1", "2>10:0>10>2", "3>2:0>10>2>3", "4>3:0>10>2>3>4",
                                              "10>0:0>10"};
        // Both changes in one save: the prefix 0>1>2 shrinks to 0>7, and child 3 has to follow to
        // parent number 7.
        QTest::newRow("moved to the top, renumbered")
            << 2 << 7 << 0 << ""
            << QStringList{"1>0:0>1", "3>7:0>7>3", "4>3:0>7>3>4", "7>0:0>7", "10>0:0>10"};
        // Node 4 has the path 0>1>2>3>4, which contains 1. Hanging 1 below it would close a ring
        // without any way to the top.
        QTest::newRow("the root under a grandchild")
            << 1 << 1 << 4 << "不能选择当前机构或其下级机构作为上级机构！" << untouched;
        QTest::newRow("under itself")
            << 3 << 3 << 3 << "不能选择当前机构或其下级机构作为上级机构！" << untouched;
        QTest::newRow("renumbered onto a taken number")
            << 3 << 10 << 2 << "当前机构ID已被占用，请更换！" << untouched;
    }
    void subtreeMoves() {
        QFETCH(int, node);
        QFETCH(int, newId);
        QFETCH(int, newParent);
        QFETCH(QString, message);
        QFETCH(QStringList, rows);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(SeedChain(*db));
        const InstitutionSaveResult result = SaveInstitution(*db, ModifyInput(*db, node, newId, newParent));
        // An empty expected message stands for success, so a successful save must leave its
        // message empty as well.
        QCOMPARE(result.ok, message.isEmpty());
        QCOMPARE(result.message, message);
        QCOMPARE(Rows(*db), rows);
    }

    // A descendant that cannot be rewritten leaves the whole move undone.
    void subtreeMoveIsAllOrNothing() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(SeedChain(*db));
        const QStringList before = Rows(*db);
        // The trigger refuses the change of the deepest node, whose path must change when 2 moves.
        // In SQLite, raise(abort) undoes just the failing statement, so changes already made to
        // other rows disappear only if the save rolls back its whole transaction.
        QVERIFY(db->ExecuteStatement("create trigger refuse_4 before update of TreeCode on 管理机构信息表 "
                                     "when old.本ID = 4 begin select raise(abort, 'refused'); end")
                    .ok);
        const InstitutionSaveResult result = SaveInstitution(*db, ModifyInput(*db, 2, 2, 10));
        QVERIFY(!result.ok);
        QCOMPARE(result.message, QStringLiteral("信息保存失败！"));
        QCOMPARE(Rows(*db), before);
    }

    void modifyOfDeletedNodeFails() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(AddNode(*db, 1, 0));
        // Built before the delete, because the row key is looked up here. The save then meets a
        // key that no longer has a row; it must report failure and must not insert the node anew.
        const InstitutionInput input = ModifyInput(*db, 1, 1, 0);
        QVERIFY(db->ExecuteStatement("delete from 管理机构信息表").ok);
        const InstitutionSaveResult result = SaveInstitution(*db, input);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, QStringLiteral("信息保存失败！"));
        QVERIFY(Rows(*db).isEmpty());
    }

    void subtreeMembership_data() {
        QTest::addColumn<int>("root");
        QTest::addColumn<int>("candidate");
        QTest::addColumn<bool>("inside");
        // A node belongs to its own subtree, which is what also stops it from becoming its own
        // parent.
        QTest::newRow("itself") << 2 << 2 << true;
        QTest::newRow("grandchild") << 2 << 4 << true;
        QTest::newRow("parent") << 2 << 1 << false;
        QTest::newRow("other branch") << 2 << 10 << false;
        QTest::newRow("missing node") << 2 << 99 << false;
    }
    void subtreeMembership() {
        QFETCH(int, root);
        QFETCH(int, candidate);
        QFETCH(bool, inside);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(SeedChain(*db));
        QCOMPARE(IsInSubtree(*db, root, candidate), inside);
    }

    void deleteRefusedWhileChildrenExist() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(SeedChain(*db));
        // Node 3 still has child 4, so the leaf has to go first. Deleting 3 a second time finds no
        // row, and that is a failure with its own message, not a silent success.
        InstitutionDeleteResult result = DeleteInstitution(*db, 3);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, QStringLiteral("当前选中项目存在子项目，删除它之前请选删除其子项目！"));
        QVERIFY(DeleteInstitution(*db, 4).ok);
        QVERIFY(DeleteInstitution(*db, 3).ok);
        result = DeleteInstitution(*db, 3);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, QStringLiteral("删除失败！"));
        QCOMPARE(Rows(*db), (QStringList{"1>0:0>1", "2>1:0>1>2", "10>0:0>10"}));
    }

    // The management window: details of the chosen node, delete with its refusals and question.
    void managementWindow() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(SeedChain(*db));
        // AddNode stores no address, so one is set here for the details box to show further down.
        QVERIFY(db->ExecuteStatement("update 管理机构信息表 set 通信地址 = '北京路1号' where 本ID = 4").ok);
        InstitutionManagementWindow window(*db);
        auto* tree = window.findChild<QTreeWidget*>("树型框1");
        auto* remove = window.findChild<QPushButton*>("按钮_删除");
        QVERIFY(tree && remove);
        QCOMPARE(tree->topLevelItemCount(), 2);

        // No node has been chosen yet, so the click must end in a request to choose one.
        remove->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请选中要删除的项目"));

        tree->setCurrentItem(ItemOf(tree, 3));
        QCOMPARE(window.SelectedInstitutionId(), 3);
        remove->click();
        QCOMPARE(responder_.Last(), QStringLiteral("当前选中项目存在子项目，删除它之前请选删除其子项目！"));

        // A child added on another workstation is seen even though the tree does not show it yet.
        tree->setCurrentItem(ItemOf(tree, 10));
        QVERIFY(db->ExecuteStatement(
                      "insert into 管理机构信息表 (本ID, 父ID, 机构名称, TreeCode) values (11, 10, "
                      "'新', '0>10>11')")
                    .ok);
        remove->click();
        QCOMPARE(responder_.Last(), QStringLiteral("当前选中项目存在子项目，删除它之前请选删除其子项目！"));

        tree->setCurrentItem(ItemOf(tree, 4));
        QCOMPARE(window.findChild<QLineEdit*>("编辑框_通讯地址")->text(), QStringLiteral("北京路1号"));
        // The question is answered with no first, and the node must stay; the same click with yes
        // then removes it.
        responder_.confirm = [](const QString&) { return false; };
        remove->click();
        QCOMPARE(responder_.Last(), QStringLiteral("确定要删除当前选中的机构么？"));
        QVERIFY(ItemOf(tree, 4));
        responder_.confirm = [](const QString&) { return true; };
        remove->click();
        QVERIFY(!ItemOf(tree, 4));
        // Node 11 was written behind the window's back, so its appearance shows that the delete
        // reloaded the tree from the database. Five rows remain: 1, 2, 3, 10 and 11.
        QVERIFY(ItemOf(tree, 11));
        QCOMPARE(Rows(*db).size(), 5);

        // Clicked, 删除 keeps no focus, and no button answers Enter in the tree.
        window.show();
        // Focus and key presses are only meaningful in an active window, so the test waits for
        // that before going on.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        tree->setCurrentItem(ItemOf(tree, 11));
        // A simulated mouse click can move the focus like a user's click, which click() does not
        // do. The question is still answered with yes.
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(!ItemOf(tree, 11));
        QVERIFY(window.focusWidget() != remove);
        for (QPushButton* button : window.findChildren<QPushButton*>())
            QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName()));
        // With 11 gone, node 10 is a leaf and could be deleted. A key that reached 删除 would
        // therefore bring up another message and remove a row, and both counts would notice.
        tree->setCurrentItem(ItemOf(tree, 10));
        const qsizetype shown = responder_.shown.size();
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
            QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, key);
        QCOMPARE(responder_.shown.size(), shown);
        QCOMPARE(Rows(*db).size(), 4);
    }

    // The editor: a new node through the picker, then a modify whose picker refuses the node's own subtree.
    void editWindow() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(SeedChain(*db));
        int saved = 0;
        {
            InstitutionEditWindow editor(*db, app::EditMode::New, 0);
            connect(&editor, &InstitutionEditWindow::Saved, [&saved] { ++saved; });
            auto* picker = editor.findChild<QTreeWidget*>("树型框1");
            auto* select = editor.findChild<QPushButton*>("按钮_选择");
            auto* save = editor.findChild<QPushButton*>("按钮_保存");
            // The proposed number is one above the greatest, 10.
            QCOMPARE(editor.findChild<QLineEdit*>("编辑框_机构ID")->text(), QStringLiteral("11"));
            QVERIFY(editor.findChild<QPushButton*>("按钮_新增")->isHidden() == false);
            // One button opens and closes the picker, and its caption tells which comes next. The
            // added first row 无, with number 0, is the way to choose the top level.
            select->click();
            QCOMPARE(select->text(), QStringLiteral("关闭"));
            QCOMPARE(picker->topLevelItem(0)->text(0), QStringLiteral("无"));
            // Emitting the signal stands in for a real double click. A valid choice fills the
            // parent box and closes the picker.
            emit picker->itemDoubleClicked(ItemOf(picker, 10), 0);
            QVERIFY(picker->isHidden());
            QCOMPARE(editor.findChild<QLineEdit*>("编辑框_上级机构")->text(), QStringLiteral("机构10"));
            select->click();
            save->click();  // the names are checked before the open picker
            QCOMPARE(responder_.Last(), QStringLiteral("请填写机构名称！"));
            editor.findChild<QLineEdit*>("编辑框_机构名称")->setText("二 分校");
            save->click();
            QCOMPARE(responder_.Last(), QStringLiteral("请先关闭树形选择框！"));
            // Closes the picker without a choice, so parent 10 remains and the save can go
            // through. The two messages counted below are the earlier refusals; success shows
            // none.
            select->click();
            save->click();
            QCOMPARE(responder_.shown.size(), 2);
            QCOMPARE(saved, 1);
            QVERIFY(!save->isEnabled());
            QVERIFY(Rows(*db).contains("11>10:0>10>11"));
        }
        {
            InstitutionEditWindow editor(*db, app::EditMode::Modify, 2);
            auto* picker = editor.findChild<QTreeWidget*>("树型框1");
            auto* parentBox = editor.findChild<QLineEdit*>("编辑框_上级机构");
            QVERIFY(editor.findChild<QPushButton*>("按钮_新增")->isHidden());
            QCOMPARE(parentBox->text(), QStringLiteral("机构1"));
            editor.findChild<QPushButton*>("按钮_选择")->click();
            // Node 4 lies below the edited node 2. The choice is refused, the picker stays open
            // for another try, and the parent box keeps its text.
            emit picker->itemDoubleClicked(ItemOf(picker, 4), 0);
            QCOMPARE(responder_.Last(), QStringLiteral("不能选择当前机构或其下级机构作为上级机构！"));
            QVERIFY(!picker->isHidden());
            QCOMPARE(parentBox->text(), QStringLiteral("机构1"));
            emit picker->itemDoubleClicked(ItemOf(picker, 0), 0);
            QCOMPARE(parentBox->text(), QStringLiteral("无"));
            editor.findChild<QPushButton*>("按钮_保存")->click();
            // With 无 as parent, 2 moves to the top and the 1 drops out of the paths below it:
            // 0>1>2>3>4 becomes 0>2>3>4.
            QVERIFY(Rows(*db).contains("4>3:0>2>3>4"));
        }
    }
};

// Supplies main with a QApplication, which the widgets need. The moc include has to follow because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(InstitutionTest)
#include "InstitutionTest.moc"
