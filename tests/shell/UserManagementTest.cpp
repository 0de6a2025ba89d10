/*
 * Runs Qt Test cases against user administration on two levels: first the functions that take a
 * Connection, such as SaveUser and DeleteUser, then the list window and the editor window built
 * over the same table. Before each test row, init creates a database, publishes it in app::state()
 * and installs a responder that answers message boxes, so no case depends on rows left by another.
 * The windows are given no connection, which is why the published pointer must be set before one
 * is constructed. Starting rows are written with plain SQL, and results are mostly read back from
 * the table, so a window or result that merely claims success does not pass.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "AppState.h"
#include "Cipher.h"
#include "Database.h"
#include "Messages.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"
#include "UserAdministration.h"
#include "UserEditWindow.h"
#include "UserManagementWindow.h"

namespace {

// "number|name" entries become rows of 用户权限信息表 (no rights, a placeholder hash).
bool InsertUsers(Connection& c, const QStringList& users) {
    // Stops at the first insert that fails and leaves the earlier rows in place, so callers wrap
    // the call in QVERIFY. The position is 财务 for all rows, and the list texts expected further
    // down rely on that.
    for (const QString& user : users) {
        const QStringList parts = user.split(u'|');
        // An entry without a bar still gets a name of its own: "YH003" is stored as 用户YH003, while
        // "YH001|张三" is stored as 张三.
        const QString name = parts.size() > 1 ? parts[1] : QStringLiteral("用户") + parts[0];
        if (!c.ExecuteStatement(
                  QStringLiteral("insert into 用户权限信息表 (用户编号, 用户名称, 用户密码, 用户职位) "
                                 "values (?, ?, 'x', '财务')"),
                  {parts[0], name})
                 .ok)
            return false;
    }
    return true;
}

// Reads one column of one user past the functions under test. The column name is pasted into the
// SQL because a placeholder can stand only for a value; the number is bound. The two bracketed
// markers keep a failed query and a missing row apart from a column that is merely empty.
QString StoredText(Connection& c, const QString& column, const QString& number) {
    Recordset rs(c);
    if (!rs.OpenQuery(QStringLiteral("select %1 from 用户权限信息表 where 用户编号 = ?").arg(column),
                      {number}))
        return QStringLiteral("<query failed>");
    return rs.RecordCount() ? rs.ReadText(0) : QStringLiteral("<no row>");
}

// Sorted as text, so a comparison does not depend on the order in which ListUsers returns the
// rows. Expected lists must be written in that order too, in which YH1000 would come before YH999.
QStringList AllNumbers(Connection& c) {
    QStringList numbers;
    for (const UserListEntry& e : ListUsers(c)) numbers.append(e.number);
    numbers.sort();
    return numbers;
}

// The position 校长 differs on purpose from the 财务 that InsertUsers writes: reading the position
// back therefore tells whether a save reached the row. The rights are left as UserInput creates
// them.
UserInput Input(const QString& number, const QString& name, const QString& password) {
    UserInput input;
    input.number = number;
    input.name = name;
    input.password = password;
    input.position = QStringLiteral("校长");
    return input;
}

}  // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills the table for the slot
// without that ending, and init and cleanup run around each row of it, not just once per function.
class UserManagementTest : public QObject {
    Q_OBJECT

  private slots:
    // The state is reset before the connection goes in, so the pointer is written to a fresh
    // state. If no database could be created, QVERIFY leaves init at once and nothing after it
    // dereferences db_.
    void init() {
        app::ResetState();
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        app::state().MainConnection = db_.get();
        // Assigning a new responder drops the messages and the confirm answer of the previous
        // case. It is installed by address, so it has to be a member that outlives the windows of
        // a test, not a local variable here.
        responder_ = messages::TestResponder();
        messages::InstallTestResponder(&responder_);
    }
    // The session ends while the connection still exists. app::state() was given a raw pointer,
    // which does not keep the object alive, so the reset comes last.
    void cleanup() {
        EndTestSession();
        db_.reset();
    }

    void nextUserNumber_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty table") << QStringList() << "YH001";
        // The highest number decides, not the last one inserted and not the first gap: YH001 is
        // free here, yet the result is YH008.
        QTest::newRow("after YH007") << QStringList{"YH003", "YH007", "YH005"} << "YH008";
        // Only YH004 counts. The others fail by a leading zero in a longer number, too few digits,
        // a letter among the digits or another prefix. Had YH0099 counted, the result would be
        // YH100 instead of YH005.
        QTest::newRow("stray keys ignored")
            << QStringList{"YH004", "YH0099", "YH9", "YHX12", "ZZ999", "YH01a"} << "YH005";
        QTest::newRow("only stray keys") << QStringList{"YH77", "admin1"} << "YH001";
        // Three digits are a minimum width, not a limit: after 999 the number grows to four digits
        // instead of wrapping or failing.
        QTest::newRow("sequence full") << QStringList{"YH999"} << "YH1000";
        // The keys must be compared as numbers. As text, YH999 sorts after YH1000, and the
        // proposal would be YH1000 again, which is already taken.
        QTest::newRow("after YH1000") << QStringList{"YH999", "YH1000", "YH0999"} << "YH1001";
        // A leading zero is fine in a three-digit key, so YH012 leads to YH013, but YH00999 has
        // five digits and starts with zero, so it is passed over.
        QTest::newRow("longer keys with a leading zero ignored")
            << QStringList{"YH012", "YH00999"} << "YH013";
    }
    void nextUserNumber() {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QVERIFY(InsertUsers(*db_, existing));
        QCOMPARE(NextUserNumber(*db_), expected);
    }

    // In New mode the key comes from the number column and nothing is selected. In Modify mode the
    // selected column is the key and the number stays empty. An expected message means the save
    // must be refused with exactly that text.
    void saveValidation_data() {
        QTest::addColumn<app::EditMode>("mode");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");  // empty: saved

        const app::EditMode add = app::EditMode::New;
        const app::EditMode modify = app::EditMode::Modify;
        // Present: YH001 张三, YH002 李四, YH004 O'Brien 王 (stored before names were checked at all).
        QTest::newRow("add") << add << ""
                             << "YH003"
                             << "王五"
                             << "pw"
                             << "";
        // Apostrophes and the SQL comment sign must arrive in the table as plain text. The test
        // body reads the name back and compares it character by character.
        QTest::newRow("add name with apostrophe and blanks") << add << ""
                                                             << "YH003"
                                                             << "O'Brien 王 ' --"
                                                             << "p w"
                                                             << "";
        QTest::newRow("add name with apostrophe") << add << ""
                                                  << "YH003"
                                                  << "O'Brien"
                                                  << "pw"
                                                  << "";
        QTest::newRow("add name with full-width blank") << add << ""
                                                        << "YH003"
                                                        << "王\u3000五"
                                                        << "pw"
                                                        << "";
        // Percent, underscore and brackets are pattern characters in SQL. In a name they must
        // neither match other users nor be changed on the way in.
        QTest::newRow("add name with symbols") << add << ""
                                               << "YH003"
                                               << "王五-%_[x]"
                                               << "p w'"
                                               << "";
        QTest::newRow("add empty name") << add << ""
                                        << "YH003"
                                        << ""
                                        << "pw"
                                        << "用户名称必须填写！";
        // A name made only of blanks is refused like an empty one, although blanks inside or at
        // the end of a name are accepted and kept.
        QTest::newRow("add blank name") << add << ""
                                        << "YH003"
                                        << "   "
                                        << "pw"
                                        << "用户名称必须填写！";
        QTest::newRow("add admin") << add << ""
                                   << "YH003"
                                   << "admin"
                                   << "pw"
                                   << "admin是系统保留名称，不可再使用！";
        // The reserved name is compared with regard to case, so Admin is an ordinary name.
        QTest::newRow("add Admin (other case)") << add << ""
                                                << "YH003"
                                                << "Admin"
                                                << "pw"
                                                << "";
        QTest::newRow("add taken name") << add << ""
                                        << "YH003"
                                        << "张三"
                                        << "pw"
                                        << "当前用户名称在系统中已经存在，请更换用户名称！";
        // The trailing blank makes this a different name from 张三. Because the stored name must
        // equal the typed one, the blank may not be trimmed away either.
        QTest::newRow("add name differing in blanks") << add << ""
                                                      << "YH003"
                                                      << "张三 "
                                                      << "pw"
                                                      << "";
        QTest::newRow("add name of the stored user with a blank")
            << add << ""
            << "YH003"
            << "O'Brien 王"
            << "pw"
            << "当前用户名称在系统中已经存在，请更换用户名称！";
        // The duplicate check has to leave out the row being modified; otherwise a user could not
        // be saved without changing the name. The empty password is accepted here because in
        // Modify mode it means no change.
        QTest::newRow("modify stored user with a blank, own name kept") << modify << "YH004"
                                                                        << ""
                                                                        << "O'Brien 王"
                                                                        << ""
                                                                        << "";
        // This row and the ones below test the edges of the number rule: two digits are refused,
        // four and eight are accepted, nine are refused, and the prefix must be in capitals.
        QTest::newRow("add short number") << add << ""
                                          << "YH03"
                                          << "王五"
                                          << "pw"
                                          << "用户编号必须由YH和3至8位数字组成，例如YH001！";
        QTest::newRow("add lower-case prefix") << add << ""
                                               << "yh003"
                                               << "王五"
                                               << "pw"
                                               << "用户编号必须由YH和3至8位数字组成，例如YH001！";
        QTest::newRow("add four digits") << add << ""
                                         << "YH1000"
                                         << "王五"
                                         << "pw"
                                         << "";
        QTest::newRow("add eight digits") << add << ""
                                          << "YH12345678"
                                          << "王五"
                                          << "pw"
                                          << "";
        QTest::newRow("add nine digits") << add << ""
                                         << "YH123456789"
                                         << "王五"
                                         << "pw"
                                         << "用户编号必须由YH和3至8位数字组成，例如YH001！";
        QTest::newRow("add letter among digits") << add << ""
                                                 << "YH0a3"
                                                 << "王五"
                                                 << "pw"
                                                 << "用户编号必须由YH和3至8位数字组成，例如YH001！";
        QTest::newRow("add taken number") << add << ""
                                          << "YH002"
                                          << "王五"
                                          << "pw"
                                          << "当前用户编号在系统中已经存在，请更换用户编号！";
        // The number need not be the next in sequence: with YH004 as the highest, YH050 is
        // accepted.
        QTest::newRow("add chosen free number") << add << ""
                                                << "YH050"
                                                << "王五"
                                                << "pw"
                                                << "";
        QTest::newRow("add without password") << add << ""
                                              << "YH003"
                                              << "王五"
                                              << ""
                                              << "请设置用户密码！";
        QTest::newRow("modify keeps own name") << modify << "YH001"
                                               << ""
                                               << "张三"
                                               << ""
                                               << "";
        QTest::newRow("modify rename") << modify << "YH001"
                                       << ""
                                       << "张老三"
                                       << ""
                                       << "";
        QTest::newRow("modify rename to taken name") << modify << "YH001"
                                                     << ""
                                                     << "李四"
                                                     << ""
                                                     << "当前用户名称在系统中已经存在，请更换用户名称！";
        QTest::newRow("modify rename to admin") << modify << "YH001"
                                                << ""
                                                << "admin"
                                                << ""
                                                << "admin是系统保留名称，不可再使用！";
        QTest::newRow("modify nothing selected") << modify << ""
                                                 << ""
                                                 << "张三"
                                                 << ""
                                                 << "当前没有数据被选择，不能执行此操作！";
        // The input itself is valid, but no row has the key YH009. A save that changes no row must
        // be reported as a failure, not as success.
        QTest::newRow("modify vanished user") << modify << "YH009"
                                              << ""
                                              << "赵六"
                                              << ""
                                              << "数据保存失败！";
    }
    void saveValidation() {
        QFETCH(app::EditMode, mode);
        QFETCH(QString, selected);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QVERIFY(InsertUsers(*db_, {"YH001|张三", "YH002|李四", "YH004|O'Brien 王"}));

        // All rows go through the same call. The flag and the message must agree: ok is true
        // exactly when the message is empty.
        const UserResult result = SaveUser(*db_, mode, selected, Input(number, name, password));
        QCOMPARE(result.message, message);
        QCOMPARE(result.ok, message.isEmpty());

        // A new user is found under the typed number, a modified one under the selected key, since
        // Modify rows leave the number empty.
        const QString key = mode == app::EditMode::New ? number : selected;
        const QList<UserListEntry> users = ListUsers(*db_);
        if (result.ok) {
            QCOMPARE(StoredText(*db_, QStringLiteral("用户名称"), key), name);  // round-trips as typed
            QCOMPARE(StoredText(*db_, QStringLiteral("用户职位"), key), QStringLiteral("校长"));
            // Three users were inserted above, so a successful New makes four, while Modify must
            // not add a row.
            QCOMPARE(users.size(), mode == app::EditMode::New ? 4 : 3);
        } else {
            // A refusal changes nothing.
            QCOMPARE(users.size(), 3);
            // YH001 is the row that the refused renames aim at. A partial write would show here as
            // a changed name, or as 校长 in place of 财务.
            QCOMPARE(StoredText(*db_, QStringLiteral("用户名称"), QStringLiteral("YH001")),
                     QStringLiteral("张三"));
            QCOMPARE(StoredText(*db_, QStringLiteral("用户职位"), QStringLiteral("YH001")),
                     QStringLiteral("财务"));
        }
    }

    // One row per right, named after its column. The value passed on is the index that links
    // RightColumnNames with RightFlag, so both must keep the same order.
    void eachRightGoesIntoItsColumn_data() {
        QTest::addColumn<int>("right");
        for (int i = 0; i < RightColumnNames().size(); ++i)
            QTest::newRow(RightColumnNames()[i].toUtf8().constData()) << i;
    }
    void eachRightGoesIntoItsColumn() {
        QFETCH(int, right);
        const QStringList& columns = RightColumnNames();
        // Fixes the number of rights, so adding or dropping a column makes this test fail until it
        // is looked at again.
        QCOMPARE(columns.size(), 12);
        UserInput input = Input(QStringLiteral("YH001"), QStringLiteral("张三"), QStringLiteral("pw"));
        // Exactly one right is switched on, so exactly one column may hold 1. Two columns swapped
        // in the save would show up at once.
        RightFlag(input.rights, right) = true;
        QVERIFY(SaveUser(*db_, app::EditMode::New, {}, input).ok);
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(StoredText(*db_, columns[i], QStringLiteral("YH001")), i == right ? "1" : "0");
        // The columns were read directly before LoadUser is checked. Checking only a save followed
        // by a load would let the same mix-up in both directions cancel itself out.
        QCOMPARE(RightFlag(LoadUser(*db_, QStringLiteral("YH001")).rights, right), true);

        // A modify writes the new set: this right off, the one after it on.
        UserInput changed = input;
        RightFlag(changed.rights, right) = false;
        // The remainder keeps the index in range: with 12 columns, right 4 switches on 5, and
        // right 11 switches on 0.
        RightFlag(changed.rights, (right + 1) % columns.size()) = true;
        // An empty password keeps the stored one, so this second save concerns the rights alone.
        changed.password.clear();
        QVERIFY(SaveUser(*db_, app::EditMode::Modify, QStringLiteral("YH001"), changed).ok);
        const UserDetails loaded = LoadUser(*db_, QStringLiteral("YH001"));
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(RightFlag(loaded.rights, i), i == (right + 1) % columns.size());
    }

    // The sample password mixes Chinese characters, an apostrophe and a blank, so an error in
    // encoding or quoting would make the later verification fail.
    void passwordIsStoredAsHash() {
        const QString password = QStringLiteral("秘密'pw 1");
        QVERIFY(SaveUser(*db_, app::EditMode::New, {}, Input("YH001", "张三", password)).ok);
        const QString stored = StoredText(*db_, QStringLiteral("用户密码"), QStringLiteral("YH001"));
        QVERIFY(stored != password);
        // Being different from the password is not enough: the plain text must not appear anywhere
        // inside the stored value either.
        QVERIFY(!stored.contains(password));
        QVERIFY(VerifyPassword(stored, password));
        QVERIFY(!VerifyPassword(stored, QStringLiteral("wrong")));

        // Empty on modify keeps it; a new one replaces it.
        QVERIFY(SaveUser(*db_, app::EditMode::Modify, "YH001", Input({}, "张三", {})).ok);
        // Compares the stored text itself instead of verifying the password again, which shows
        // that the column was left untouched and not merely filled with another value that also
        // matches.
        QCOMPARE(StoredText(*db_, QStringLiteral("用户密码"), QStringLiteral("YH001")), stored);
        QVERIFY(SaveUser(*db_, app::EditMode::Modify, "YH001", Input({}, "张三", "new")).ok);
        const QString replaced = StoredText(*db_, QStringLiteral("用户密码"), QStringLiteral("YH001"));
        QVERIFY(VerifyPassword(replaced, QStringLiteral("new")));
        // The old password must stop working once a new one is saved.
        QVERIFY(!VerifyPassword(replaced, password));
    }

    void deleteRemovesExactlyTheChosenUser_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("middle") << "YH002"
                                << "" << QStringList{"YH001", "YH003"};
        // Deleting a key that has no row is reported as a failure and leaves the three users as
        // they were.
        QTest::newRow("missing") << "YH009"
                                 << "删除失败！" << QStringList{"YH001", "YH002", "YH003"};
        QTest::newRow("nothing chosen")
            << ""
            << "当前没有数据被选择，不能执行此操作！" << QStringList{"YH001", "YH002", "YH003"};
    }
    void deleteRemovesExactlyTheChosenUser() {
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        QFETCH(QStringList, left);
        // Same name twice: the key decides, not the name.
        QVERIFY(InsertUsers(*db_, {"YH001|张三", "YH002|张三", "YH003|李四"}));
        const UserResult result = DeleteUser(*db_, chosen);
        QCOMPARE(result.message, message);
        QCOMPARE(result.ok, message.isEmpty());
        // The remaining keys are checked even when the delete was refused, so a wrong deletion
        // cannot hide behind a correct message.
        QCOMPARE(AllNumbers(*db_), left);
    }

    // ------------------------------------------------------------ windows

    void managementListKeepsKeysAndShowsRights() {
        // The name contains the same dash and brackets that the list uses to put its text
        // together. The key could not be cut reliably out of YH001-张-三(甲)(财务), so the item has to
        // carry it separately under Qt::UserRole.
        QVERIFY(InsertUsers(*db_, {"YH001|张-三(甲)", "YH002|李四"}));
        // Each user gets a different single right. Changing the selection must therefore clear one
        // box and tick another, which reveals boxes left over from the previous user.
        QVERIFY(db_->ExecuteStatement(
                       QStringLiteral("update 用户权限信息表 set 学生管理 = 1 where 用户编号 = 'YH001'"))
                    .ok);
        QVERIFY(db_->ExecuteStatement(
                       QStringLiteral("update 用户权限信息表 set 财务数据管理 = 1 where 用户编号 = 'YH002'"))
                    .ok);
        UserManagementWindow window;
        auto* list = Find<QListWidget>(&window, "列表框1");
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("YH001-张-三(甲)(财务)"));
        QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), QStringLiteral("YH001"));
        // The last user is selected with his rights.
        QCOMPARE(window.SelectedKey(), QStringLiteral("YH002"));
        QVERIFY(Find<QCheckBox>(&window, "选择框_财务数据管理")->isChecked());
        QVERIFY(!Find<QCheckBox>(&window, "选择框_学生管理")->isChecked());
        list->setCurrentRow(0);
        // Selecting a row also writes the key to the shared application state, not only to the
        // window.
        QCOMPARE(app::state().SelectedUserNumber, QStringLiteral("YH001"));
        QVERIFY(Find<QCheckBox>(&window, "选择框_学生管理")->isChecked());
        QVERIFY(!Find<QCheckBox>(&window, "选择框_财务数据管理")->isChecked());

        // Delete asks, then removes the selected user only.
        responder_.confirm = [](const QString&) { return false; };
        // The first answer is no: the question must appear, and both users must still be there.
        // Only then is the answer changed to yes and the same button pressed again.
        Find<QPushButton>(&window, "按钮_删除")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("确定要删除当前选中的用户么？"));
        QCOMPARE(AllNumbers(*db_), QStringList({"YH001", "YH002"}));
        responder_.confirm = [](const QString&) { return true; };
        Find<QPushButton>(&window, "按钮_删除")->click();
        QCOMPARE(AllNumbers(*db_), QStringList({"YH002"}));
        QCOMPARE(list->count(), 1);
        // After the delete the list is filled again and the remaining user is selected, so the
        // window does not keep the key of a user who is gone.
        QCOMPARE(window.SelectedKey(), QStringLiteral("YH002"));
    }

    void managementRefusesWithoutSelection() {
        UserManagementWindow window;  // no users
        for (const char* button : {"按钮_修改", "按钮_删除"}) {
            // Cleared for each button, so the comparison below covers one click. Confirm questions
            // are recorded in the same list, so a single entry also proves that 删除 refuses before
            // it asks.
            responder_.shown.clear();
            Find<QPushButton>(&window, button)->click();
            QCOMPARE(responder_.shown, QStringList({"当前没有数据被选择，不能执行此操作！"}));
        }
        for (QCheckBox* box : window.findChildren<QCheckBox*>()) QVERIFY(!box->isChecked());
    }

    void addThroughWindows() {
        QVERIFY(InsertUsers(*db_, {"YH007|李四"}));
        UserManagementWindow window;
        bool editorSeen = false;
        QStringList listBehind;
        // Set up before the click because 添加 opens a modal editor and the click does not return
        // until that is closed. The timer fires inside the editor's event loop, and the locals
        // captured by reference are still alive then.
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<UserEditWindow*>(QApplication::activeModalWidget());
            if (!editor) return;
            // Stays false when no editor was found. The check after the click then fails, instead
            // of the test passing without having run any of the steps in here.
            editorSeen = true;
            // A failed QVERIFY or QCOMPARE returns from this lambda early. Without the guard the
            // editor would stay open, the click would never return and the test run would hang.
            const auto closer = qScopeGuard([editor] { editor->reject(); });
            auto* number = Find<QLineEdit>(editor, "编辑框_用户编号");
            QCOMPARE(number->text(), QStringLiteral("YH008"));
            QVERIFY(Find<QLineEdit>(editor, "编辑框_用户密码")->text().isEmpty());
            QVERIFY(!Find<QPushButton>(editor, "按钮_修改")->isVisible());
            QVERIFY(!Find<QPushButton>(editor, "按钮_新增")->isEnabled());
            Find<QLineEdit>(editor, "编辑框_用户名称")->setText(QStringLiteral("王五-%_"));
            auto* save = Find<QPushButton>(editor, "按钮_保存");
            save->click();  // no password yet
            QCOMPARE(responder_.Last(), QStringLiteral("请设置用户密码！"));
            // A refused save stays in the edit state, so the missing password can be filled in and
            // the save repeated.
            QVERIFY(save->isEnabled());
            Find<QLineEdit>(editor, "编辑框_用户密码")->setText(QStringLiteral("pw"));
            Find<QComboBox>(editor, "组合框_用户职位")->setCurrentIndex(2);  // 财务
            Find<QCheckBox>(editor, "选择框_教师管理")->setChecked(true);
            save->click();
            // After a successful save the editor is in its view state: 保存 is off, 新增 is on again
            // and the typed password is gone from its box.
            QVERIFY(!save->isEnabled());
            QVERIFY(Find<QPushButton>(editor, "按钮_新增")->isEnabled());
            QVERIFY(Find<QLineEdit>(editor, "编辑框_用户密码")->text().isEmpty());
            // The list is read while the editor is still open, which proves that it is refreshed
            // by the save and not only when the editor closes.
            auto* list = Find<QListWidget>(&window, "列表框1");
            for (int i = 0; i < list->count(); ++i) listBehind.append(list->item(i)->text());
        });
        Find<QPushButton>(&window, "按钮_添加")->click();
        QVERIFY(editorSeen);
        QCOMPARE(listBehind, QStringList({"YH007-李四(财务)", "YH008-王五-%_(财务)"}));
        // The selection has moved from YH007 to the new user, and the right ticked in the editor
        // is shown for that user.
        QCOMPARE(window.SelectedKey(), QStringLiteral("YH008"));
        QVERIFY(Find<QCheckBox>(&window, "选择框_教师管理")->isChecked());
        QVERIFY(VerifyPassword(StoredText(*db_, QStringLiteral("用户密码"), QStringLiteral("YH008")), "pw"));
        QCOMPARE(StoredText(*db_, QStringLiteral("用户名称"), QStringLiteral("YH008")),
                 QStringLiteral("王五-%_"));
    }

    // Enter in a box of the editor saves as 保存 does, and only in the edit state.
    void editorSavesOnEnter_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("name") << "编辑框_用户名称";
        QTest::newRow("password") << "编辑框_用户密码";
        // The position has to accept Enter through its line edit; addThroughWindows chooses it
        // through the combo box instead.
        QTest::newRow("position") << "编辑框_用户职位";
    }
    void editorSavesOnEnter() {
        QFETCH(QString, box);
        UserEditWindow editor(app::EditMode::New, QString());
        int saves = 0;
        // Counting the signal shows more than the table would: an Enter handled by both the box
        // and a default button would give two.
        connect(&editor, &UserEditWindow::UserSaved, [&] { ++saves; });
        editor.show();
        Find<QLineEdit>(&editor, "编辑框_用户名称")->setText(QStringLiteral("王五"));
        Find<QLineEdit>(&editor, "编辑框_用户密码")->setText(QStringLiteral("pw"));
        auto* typed = editor.findChild<QLineEdit*>(box);
        QVERIFY(typed);
        QTest::keyClick(typed, Qt::Key_Return);
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(saves, 1);
        // The table was empty, so the editor proposed YH001 by itself; the test never types a
        // number.
        QCOMPARE(AllNumbers(*db_), QStringList{"YH001"});
        QVERIFY(!Find<QPushButton>(&editor, "按钮_保存")->isEnabled());
        QTest::keyClick(typed, Qt::Key_Return);  // view state: nothing to save
        QCOMPARE(saves, 1);
    }

    // A save or a click on 删除 never leaves the keyboard on 删除: a following Enter or Space deletes
    // nothing.
    void deleteNeverTakesTheKeyboard() {
        QVERIFY(InsertUsers(*db_, {"YH001|张三", "YH002|李四"}));
        UserManagementWindow window;
        window.show();
        window.activateWindow();
        // The keyboard focus belongs to the active window. Without this wait
        // QApplication::focusWidget() could still be null, and the focus check after the click
        // would pass for no reason.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* remove = Find<QPushButton>(&window, "按钮_删除");
        // In a dialog, a default or auto-default button is pressed by Enter even when the focus is
        // elsewhere, so keeping the focus away from 删除 is not enough by itself.
        QVERIFY(!remove->isDefault() && !remove->autoDefault());
        QVERIFY(!(remove->focusPolicy() & Qt::ClickFocus));

        responder_.confirm = [](const QString&) { return false; };
        // A simulated mouse press is needed here, because QPushButton::click() does not go through
        // the mouse handling that moves the focus.
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(responder_.shown, QStringList{"确定要删除当前选中的用户么？"});
        QVERIFY(QApplication::focusWidget() != remove);

        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<UserEditWindow*>(QApplication::activeModalWidget());
            if (!editor) return;
            Find<QLineEdit>(editor, "编辑框_用户名称")->setText(QStringLiteral("王五"));
            Find<QLineEdit>(editor, "编辑框_用户密码")->setText(QStringLiteral("pw"));
            Find<QPushButton>(editor, "按钮_保存")->click();
            editor->reject();
        });
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_添加"), Qt::LeftButton);
        QCOMPARE(AllNumbers(*db_), QStringList({"YH001", "YH002", "YH003"}));
        window.activateWindow();  // the window manager's part once the editor is gone
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        // The focus must be on the list itself, not just on something other than 删除, since the
        // keys below are sent to this widget.
        QCOMPARE(focus, Find<QListWidget>(&window, "列表框1"));

        // Earlier messages are cleared and the answer becomes yes, so a key that did reach 删除
        // would leave a question in the responder and really remove a user.
        responder_.shown.clear();
        responder_.confirm = [](const QString&) { return true; };
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(focus, key);
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(AllNumbers(*db_), QStringList({"YH001", "YH002", "YH003"}));
    }

    void modifyInEditor() {
        QVERIFY(InsertUsers(*db_, {"YH001|张三", "YH002|李四"}));
        // The hash is remembered so that it can be compared after a save with an empty password
        // box.
        const QString hash = HashPassword(QStringLiteral("old"));
        QVERIFY(
            db_->ExecuteStatement(QStringLiteral("update 用户权限信息表 set 用户密码 = ?, 课时复核管理 = 1 "
                                                 "where 用户编号 = 'YH001'"),
                                  {hash})
                .ok);
        int saves = 0;
        // The row must be complete by now: the checks that follow expect its values in the boxes
        // directly after construction.
        UserEditWindow editor(app::EditMode::Modify, QStringLiteral("YH001"));
        connect(&editor, &UserEditWindow::UserSaved, [&] { ++saves; });
        // The editor has not been shown yet, so isVisible() would be false for any button.
        // isVisibleTo() tells whether this one would appear together with the editor.
        QVERIFY(!Find<QPushButton>(&editor, "按钮_新增")->isVisibleTo(&editor));
        QCOMPARE(Find<QLineEdit>(&editor, "编辑框_用户编号")->text(), QStringLiteral("YH001"));
        QVERIFY(!Find<QLineEdit>(&editor, "编辑框_用户编号")->isEnabled());
        QCOMPARE(Find<QLineEdit>(&editor, "编辑框_用户名称")->text(), QStringLiteral("张三"));
        QCOMPARE(Find<QLineEdit>(&editor, "编辑框_用户职位")->text(), QStringLiteral("财务"));
        QVERIFY(Find<QLineEdit>(&editor, "编辑框_用户密码")->text().isEmpty());
        QVERIFY(Find<QCheckBox>(&editor, "选择框_课时复核管理")->isChecked());
        // 保存 stands in the middle of its group.
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        auto* save = Find<QPushButton>(&editor, "按钮_保存");
        // The geometry is relative to the parent, and the layout is settled only once the window
        // is exposed. One pixel of tolerance covers integer rounding: a width of 301 gives a
        // middle of 150.
        QVERIFY(qAbs(save->geometry().center().x() - save->parentWidget()->width() / 2) <= 1);

        Find<QLineEdit>(&editor, "编辑框_用户名称")->setText(QStringLiteral("李四"));
        Find<QPushButton>(&editor, "按钮_保存")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("当前用户名称在系统中已经存在，请更换用户名称！"));
        // A refused save must not send UserSaved, which would announce a change that never
        // happened.
        QCOMPARE(saves, 0);

        Find<QLineEdit>(&editor, "编辑框_用户名称")->setText(QStringLiteral("张老三"));
        Find<QLineEdit>(&editor, "编辑框_用户职位")->setText(QStringLiteral("教务"));
        Find<QCheckBox>(&editor, "选择框_课时复核管理")->setChecked(false);
        Find<QPushButton>(&editor, "按钮_保存")->click();
        QCOMPARE(saves, 1);
        QCOMPARE(StoredText(*db_, QStringLiteral("用户名称"), QStringLiteral("YH001")),
                 QStringLiteral("张老三"));
        QCOMPARE(StoredText(*db_, QStringLiteral("用户职位"), QStringLiteral("YH001")),
                 QStringLiteral("教务"));
        QCOMPARE(StoredText(*db_, QStringLiteral("课时复核管理"), QStringLiteral("YH001")),
                 QStringLiteral("0"));
        // The password box was left empty, so the hash must be the very text stored at the start.
        // The check after it makes sure that the save did not spill over to the other user.
        QCOMPARE(StoredText(*db_, QStringLiteral("用户密码"), QStringLiteral("YH001")), hash);
        QCOMPARE(StoredText(*db_, QStringLiteral("用户名称"), QStringLiteral("YH002")),
                 QStringLiteral("李四"));
        QVERIFY(Find<QPushButton>(&editor, "按钮_修改")->isEnabled());
        QVERIFY(!Find<QLineEdit>(&editor, "编辑框_用户名称")->isEnabled());
    }

  private:
    // Owns the connection; app::state() only borrows it between init and cleanup.
    std::unique_ptr<Connection> db_;
    messages::TestResponder responder_;
};

// Generates main() with the application object that widgets need. The moc file is included after
// it because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(UserManagementTest)
#include "UserManagementTest.moc"
