/*
 * Checks the password change and the organisation name twice over: through the functions that do
 * the work and through the windows that call them. Before a test runs, a new database is built,
 * filled with known accounts and published as the main connection, and a responder takes the place
 * of message boxes so that their texts can be compared. Password tests first call the login
 * helper, which copies an account's name and stored hash into the application state, where the
 * change looks for them. Failure cases compare the stored rows and the application state before
 * and after, since a refused or failed change must leave both as they were.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "AppState.h"
#include "BackupRestore.h"
#include "Cipher.h"
#include "Database.h"
#include "Messages.h"
#include "Organisation.h"
#include "OrganisationSettingsWindow.h"
#include "PasswordChange.h"
#include "PasswordChangeWindow.h"
#include "TestDatabase.h"
#include "TestSession.h"

namespace {

// The tests compare these texts whole, so a change of wording or punctuation in the program has to
// be made here too.
const QString kLocked = QStringLiteral("请输入原密码解锁后再输入新密码！");
const QString kEmptyNew = QStringLiteral("新密码不能为空，请输入字母或数字作为新密码！");
const QString kMismatch = QStringLiteral("两次输入的密码不一致，请重新输入！");
const QString kChanged = QStringLiteral("密码修改成功，请牢记新密码！");
const QString kChangeFailed = QStringLiteral("密码修改失败！");
const QString kSaveFailed = QStringLiteral("数据保存失败！");

// The stored password of an account: 管理员表 by name, 用户权限信息表 by 用户编号.
QString StoredPassword(Connection& db, const QString& table, const QString& key) {
    Recordset records(db);
    const QString sql = table == QStringLiteral("管理员表")
                            ? QStringLiteral("select 用户密码 from 管理员表 where 用户名称 = ?")
                            : QStringLiteral("select 用户密码 from 用户权限信息表 where 用户编号 = ?");
    // A row that is missing, a query that fails and a key that matches twice all give the same
    // marker. It starts with '<', which LogIn tests for, so a mistyped key in a test row stops
    // there instead of passing for a password.
    if (!records.OpenQuery(sql, {key}) || records.RecordCount() != 1) return QStringLiteral("<missing>");
    return records.ReadText(0);
}

int OrganisationRowCount(Connection& db) {
    Recordset records(db);
    // A failed query gives -1 and an empty table 0, so a test that expects no rows cannot pass
    // because the table could not be read.
    if (!records.OpenQuery(QStringLiteral("select count(*) from 使用单位"))) return -1;
    return records.ReadInteger(0);
}

}  // namespace

// QtTest runs init before and cleanup after each test function, and again for each row of its
// _data function, so no row sees the changes made by another.
class AdminDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        BeginTestSession(responder_);
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        // The state holds a bare pointer while db_ stays the owner. A test that points it at
        // another connection has to put it back before that connection is destroyed.
        app::state().MainConnection = db_.get();
        // admin, two ordinary users and a user whose name differs from admin only in case.
        QVERIFY(
            db_->ExecuteStatement(QStringLiteral("update 管理员表 set 用户密码 = ? where 用户名称 = 'admin'"),
                                  {HashPassword(QStringLiteral("kvrop"))})
                .ok);
        // The users get different passwords (old1, old2, old3), so a check can tell whose password
        // was accepted and whose row was changed.
        const QString insertUser =
            QStringLiteral("insert into 用户权限信息表 (用户编号, 用户名称, 用户密码) values (?, ?, ?)");
        QVERIFY(db_->ExecuteStatement(insertUser, {QStringLiteral("YH001"), QStringLiteral("clerk"),
                                                   HashPassword(QStringLiteral("old1"))})
                    .ok);
        QVERIFY(db_->ExecuteStatement(insertUser, {QStringLiteral("YH002"), QStringLiteral("cashier"),
                                                   HashPassword(QStringLiteral("old2"))})
                    .ok);
        QVERIFY(db_->ExecuteStatement(insertUser, {QStringLiteral("YH003"), QStringLiteral("Admin"),
                                                   HashPassword(QStringLiteral("old3"))})
                    .ok);
    }
    // The session ends while the connection still exists, because the application state was given
    // a bare pointer to it.
    void cleanup() {
        EndTestSession();
        db_.reset();
    }

    // --- password change

    void passwordRefusals_data() {
        // The flag goes straight into ChangeCurrentUserPassword in place of the window's lock, so
        // these rows need no old password.
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::newRow("locked") << false << "new1"
                                << "new1" << kLocked;
        // Two refusals apply here, locked and empty. The lock has to be reported, which fixes the
        // order of the checks.
        QTest::newRow("locked before empty") << false << ""
                                             << "" << kLocked;
        QTest::newRow("empty new") << true << ""
                                   << "" << kEmptyNew;
        // The two texts also differ, yet the empty new password is what the user is told about:
        // that check comes before the comparison.
        QTest::newRow("empty new, confirmation typed") << true << ""
                                                       << "new1" << kEmptyNew;
        QTest::newRow("mismatch") << true << "new1"
                                  << "new2" << kMismatch;
        // The confirmation has to match letter for letter, so Secret and secret count as
        // different.
        QTest::newRow("mismatch in case") << true << "Secret"
                                          << "secret" << kMismatch;
    }

    void passwordRefusals() {
        QFETCH(bool, unlocked);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        LogIn(QStringLiteral("clerk"), QStringLiteral("YH001"));
        // LogIn copied this hash from the row of YH001, so one value serves to show afterwards
        // that neither the row nor the copy in the state has changed.
        const QString before = app::state().CurrentUserPasswordCipher;
        const PasswordChangeResult result =
            ChangeCurrentUserPassword(*db_, unlocked, newPassword, confirmation);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        QCOMPARE(StoredPassword(*db_, QStringLiteral("用户权限信息表"), QStringLiteral("YH001")), before);
        QCOMPARE(app::state().CurrentUserPasswordCipher, before);
    }

    // OldPasswordMatches is given just the typed text and compares it with the hash that LogIn put
    // into the state. The password of another user and the right one in capitals are both refused.
    void oldPasswordUnlocks() {
        LogIn(QStringLiteral("clerk"), QStringLiteral("YH001"));
        QVERIFY(OldPasswordMatches(QStringLiteral("old1")));
        QVERIFY(!OldPasswordMatches(QStringLiteral("old2")));
        QVERIFY(!OldPasswordMatches(QStringLiteral("OLD1")));
        QVERIFY(!OldPasswordMatches(QString()));
        // With no stored hash at all, an empty box must still not unlock; otherwise two empty
        // values would count as a match.
        app::state().CurrentUserPasswordCipher.clear();
        QVERIFY(!OldPasswordMatches(QString()));
    }

    void passwordChangeHitsOnlyTheAccountsRow_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("setup");
        QTest::newRow("admin") << "admin"
                               << "管理员表"
                               << "admin"
                               << "kvrop" << QString();
        QTest::newRow("ordinary user") << "clerk"
                                       << "用户权限信息表"
                                       << "YH001"
                                       << "old1" << QString();
        // The name differs from admin just by its capital letter. If the table were chosen without
        // regard to case, the change would land in 管理员表, and the comparison of the other passwords
        // would show it.
        QTest::newRow("Admin is an ordinary user") << "Admin"
                                                   << "用户权限信息表"
                                                   << "YH003"
                                                   << "old3" << QString();
        // A later row that the name also matches (as a collation blind to case or trailing blanks
        // makes it) keeps its password: the change goes by the key of the row the login checked.
        QTest::newRow("name matched twice")
            << "clerk"
            << "用户权限信息表"
            << "YH001"
            << "old1"
            << "insert into 用户权限信息表 (用户编号, 用户名称, 用户密码) values ('YH009', 'clerk', 'x')";
    }

    void passwordChangeHitsOnlyTheAccountsRow() {
        QFETCH(QString, user);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, oldPassword);
        QFETCH(QString, setup);
        // The extra row is added before the login, so the name is already ambiguous when the
        // account is taken up. It also belongs to the list of other passwords read below.
        if (!setup.isEmpty()) QVERIFY(db_->ExecuteStatement(setup).ok);
        LogIn(user, key);
        // For admin the key is the user name and for the others the user number. The helper
        // compares it with the first column of both tables, so just the account's own row is left
        // out.
        const QStringList othersBefore = AllStoredPasswordsExcept(key);

        PasswordChangeResult result =
            ChangeCurrentUserPassword(*db_, true, QStringLiteral("新密码1"), QStringLiteral("新密码1"));
        QVERIFY(result.ok);
        QCOMPARE(result.message, kChanged);
        const QString stored = StoredPassword(*db_, table, key);
        // The stored value is tested with VerifyPassword, since it is a hash and not the typed
        // text. The next check makes sure that the typed text does not appear inside it either.
        QVERIFY(VerifyPassword(stored, QStringLiteral("新密码1")));
        QVERIFY(!stored.contains(QStringLiteral("新密码1")));
        // The copy in the state has to follow the row. If it kept the old hash, the next change in
        // the same session would still be unlocked by the old password.
        QCOMPARE(app::state().CurrentUserPasswordCipher, stored);
        QCOMPARE(AllStoredPasswordsExcept(key), othersBefore);

        // The next change must be unlocked with the new password.
        QVERIFY(!OldPasswordMatches(oldPassword));
        QVERIFY(OldPasswordMatches(QStringLiteral("新密码1")));
        // A second change without a new login shows that the first one left the state fit for
        // further changes.
        result = ChangeCurrentUserPassword(*db_, true, QStringLiteral("third"), QStringLiteral("third"));
        QVERIFY(result.ok);
        QVERIFY(VerifyPassword(StoredPassword(*db_, table, key), QStringLiteral("third")));
        QVERIFY(OldPasswordMatches(QStringLiteral("third")));
    }

    // The setups run after the login, so the state describes an account that the database no
    // longer holds in that form: its row is deleted, its name is changed, or the table itself is
    // gone.
    void passwordChangeFailsWithoutExactlyOneRow_data() {
        QTest::addColumn<QString>("setup");
        QTest::newRow("row vanished") << "delete from 用户权限信息表 where 用户编号 = 'YH001'";
        // Row YH001 still exists with the same password, but its name is now Clerk while the state
        // says clerk. The name is compared with its case, so no row is left to change.
        QTest::newRow("name now in other case")
            << "update 用户权限信息表 set 用户名称 = 'Clerk' where 用户编号 = 'YH001'";
        QTest::newRow("table gone") << "drop table 用户权限信息表";
    }

    void passwordChangeFailsWithoutExactlyOneRow() {
        QFETCH(QString, setup);
        LogIn(QStringLiteral("clerk"), QStringLiteral("YH001"));
        const QString before = app::state().CurrentUserPasswordCipher;
        QVERIFY(db_->ExecuteStatement(setup).ok);
        // The empty key equals no stored name or number, so no password is left out. With the
        // table dropped, its query fails and adds nothing, and the comparison then covers the
        // administrators alone.
        const QStringList storedBefore = AllStoredPasswordsExcept({});

        const PasswordChangeResult result =
            ChangeCurrentUserPassword(*db_, true, QStringLiteral("new1"), QStringLiteral("new1"));
        QVERIFY(!result.ok);
        QCOMPARE(result.message, kChangeFailed);
        QCOMPARE(app::state().CurrentUserPasswordCipher, before);
        QCOMPARE(AllStoredPasswordsExcept({}), storedBefore);  // rolled back
        // A transaction left open would take in whatever the program writes next on this shared
        // connection.
        QVERIFY(!db_->InTransaction());
    }

    // Follows one window through its states: locked, still locked after a wrong password,
    // unlocked, still unlocked after a mismatch, then changed and locked again.
    void passwordWindowLocksAndUnlocks() {
        LogIn(QStringLiteral("clerk"), QStringLiteral("YH001"));
        PasswordChangeWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("密码修改"));
        QCOMPARE(window.size(), QSize(380, 240));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The controls are found by object name, so renaming one in the window makes findChild
        // return null, which the check below catches before the pointers are used.
        auto* oldBox = window.findChild<QLineEdit*>(QStringLiteral("编辑框_输入原密码"));
        auto* newBox = window.findChild<QLineEdit*>(QStringLiteral("编辑框_输入新密码"));
        auto* confirmBox = window.findChild<QLineEdit*>(QStringLiteral("编辑框_确认新密码"));
        auto* change = window.findChild<QPushButton*>(QStringLiteral("按钮_确定修改"));
        QVERIFY(oldBox && newBox && confirmBox && change);
        for (QLineEdit* box : {oldBox, newBox, confirmBox}) QCOMPARE(box->echoMode(), QLineEdit::Password);
        // The colour is read from the window's own palette and not written as a constant, because
        // it depends on the style in use. A locked box has to blend into the window background, an
        // unlocked one has to be white.
        const QColor windowColour = window.palette().color(QPalette::Window);
        // A failed QCOMPARE returns from the lambda alone: the test is marked as failed, but the
        // steps after the call still run.
        auto checkLocked = [&](bool locked) {
            for (QLineEdit* box : {newBox, confirmBox}) {
                QCOMPARE(box->isEnabled(), !locked);
                QCOMPARE(box->palette().color(QPalette::Base), locked ? windowColour : QColor(Qt::white));
            }
        };
        checkLocked(true);

        change->click();
        QCOMPARE(responder_.Last(), kLocked);

        oldBox->setText(QStringLiteral("wrong"));
        QTest::keyClick(oldBox, Qt::Key_Return);
        // The whole list is compared, which shows that the wrong password gave one message and
        // that Enter did not press the change button as well.
        QCOMPARE(responder_.shown, (QStringList{kLocked, QStringLiteral("你输入的原密码不正确！")}));
        checkLocked(true);

        oldBox->setText(QStringLiteral("old1"));
        QTest::keyClick(oldBox, Qt::Key_Return);
        // Had Enter also pressed 确定修改, the new-password box, empty at this point, would have
        // brought a third message.
        QCOMPARE(responder_.shown.size(), 2);  // Enter unlocks and presses nothing
        checkLocked(false);

        newBox->setText(QStringLiteral("n1"));
        confirmBox->setText(QStringLiteral("n2"));
        change->click();
        QCOMPARE(responder_.Last(), kMismatch);
        // A mismatch keeps the window unlocked, so the user corrects the confirmation without
        // typing the old password again.
        checkLocked(false);

        confirmBox->setText(QStringLiteral("n1"));
        change->click();
        QCOMPARE(responder_.Last(), kChanged);
        // After a change the window is locked again and its boxes are empty, but it stays open.
        // Another change has to start with the password just set.
        checkLocked(true);
        for (QLineEdit* box : {oldBox, newBox, confirmBox}) QVERIFY(box->text().isEmpty());
        QVERIFY(window.isVisible());
        QVERIFY(
            VerifyPassword(StoredPassword(*db_, QStringLiteral("用户权限信息表"), QStringLiteral("YH001")),
                           QStringLiteral("n1")));

        // The old password no longer unlocks.
        oldBox->setText(QStringLiteral("old1"));
        QTest::keyClick(oldBox, Qt::Key_Return);
        QCOMPARE(responder_.Last(), QStringLiteral("你输入的原密码不正确！"));
        checkLocked(true);
    }

    // Enter in a new-password box does what 确定修改 does; a change leaves no password on screen.
    void passwordEnterInANewBox_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::newRow("new password box") << "编辑框_输入新密码"
                                          << "n1" << kChanged;
        QTest::newRow("confirmation box") << "编辑框_确认新密码"
                                          << "n1" << kChanged;
        QTest::newRow("confirmation differs") << "编辑框_确认新密码"
                                              << "n2" << kMismatch;
    }
    void passwordEnterInANewBox() {
        QFETCH(QString, box);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        LogIn(QStringLiteral("clerk"), QStringLiteral("YH001"));
        PasswordChangeWindow window;
        window.show();
        auto* oldBox = window.findChild<QLineEdit*>(QStringLiteral("编辑框_输入原密码"));
        auto* newBox = window.findChild<QLineEdit*>(QStringLiteral("编辑框_输入新密码"));
        auto* confirmBox = window.findChild<QLineEdit*>(QStringLiteral("编辑框_确认新密码"));
        oldBox->setText(QStringLiteral("old1"));
        QTest::keyClick(oldBox, Qt::Key_Return);
        // The steps below mean something just with an unlocked window; a locked one would answer
        // Enter with the lock message.
        QVERIFY(window.IsUnlocked());
        newBox->setText(QStringLiteral("n1"));
        confirmBox->setText(confirmation);
        QTest::keyClick(window.findChild<QLineEdit*>(box), Qt::Key_Return);
        // Exactly one message may appear. Two would mean that Enter was handled by the box and by
        // a button as well.
        QCOMPARE(responder_.shown, QStringList{message});
        // The expected outcome follows from the message. For kChanged, n1 is stored, the window is
        // locked and the boxes are empty; for kMismatch, the old password stays, the window
        // remains unlocked and the boxes keep their text.
        const bool changed = message == kChanged;
        QCOMPARE(
            VerifyPassword(StoredPassword(*db_, QStringLiteral("用户权限信息表"), QStringLiteral("YH001")),
                           QStringLiteral("n1")),
            changed);
        QCOMPARE(window.IsUnlocked(), !changed);
        for (QLineEdit* each : {oldBox, newBox, confirmBox})
            QCOMPARE(each->text().isEmpty(), changed);  // a refusal keeps what was typed
    }

    // --- organisation name

    void organisationNameLoads() {
        // An empty table gives an empty name and not a failure.
        QCOMPARE(ReadOrganisationName(*db_), QString());
        // LoadOrganisationName also writes the name into the state, and an empty result has to
        // replace the old value too, or the name of an earlier database would stay in use.
        app::state().OrganisationName = QStringLiteral("stale");
        QCOMPARE(LoadOrganisationName(*db_), QString());
        QCOMPARE(app::state().OrganisationName, QString());
        QVERIFY(db_->ExecuteStatement(QStringLiteral("insert into 使用单位 (使用单位) values (?)"),
                                      {QStringLiteral("阳光培训学校")})
                    .ok);
        QCOMPARE(LoadOrganisationName(*db_), QStringLiteral("阳光培训学校"));
        QCOMPARE(app::state().OrganisationName, QStringLiteral("阳光培训学校"));
    }

    void organisationRefusals_data() {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "阳光"
                               << ""
                               << "请填写单位名称！";
        // The text is both empty and unchanged; the message about the empty name has to win.
        QTest::newRow("empty into empty") << ""
                                          << ""
                                          << "请填写单位名称！";
        QTest::newRow("unchanged") << "阳光"
                                   << "阳光"
                                   << "当前内容未曾修改过，不必保存！";
    }

    void organisationRefusals() {
        QFETCH(QString, loaded);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // This value is neither the loaded name nor the new text in the rows above, so any write
        // to the state by a refused save would show.
        app::state().OrganisationName = QStringLiteral("before");
        const OrganisationSaveResult result = SaveOrganisationName(*db_, loaded, text);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        // The table starts empty, so a count of 0 shows that the refused name was not inserted.
        QCOMPARE(OrganisationRowCount(*db_), 0);
        QCOMPARE(app::state().OrganisationName, QStringLiteral("before"));
    }

    // Any window's shared failure message names the cause as well: the organisation name saved while
    // another program holds the database says that it was busy; saved again once free, it says nothing.
    void windowFailureNamesTheCause() {
        // The database has to be a file here, because a second connection must open the same data
        // in order to block it.
        QTemporaryDir dir;
        auto file = CreateTestDatabase(dir.filePath(QStringLiteral("held.sqlite")));
        QVERIFY(file);
        app::state().MainConnection = file.get();
        InstallReplacedDatabaseExplainer();
        // The explainer and the failure cause are set through free functions and would outlive
        // this test. The guard removes them on an early return from a failed check as well, so
        // that later tests see the plain message.
        const auto reset = qScopeGuard([] {
            messages::SetFailureCause({});
            SetFailureExplainer({});
        });
        Connection other;
        QVERIFY(other.ConnectSqlite(dir.filePath(QStringLiteral("held.sqlite"))));
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing anything. The
        // window's save then finds the database busy until the ROLLBACK below.
        QVERIFY(other.ExecuteStatement(QStringLiteral("BEGIN IMMEDIATE")).ok);
        OrganisationSettingsWindow window;
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_使用单位"))
            ->setText(QStringLiteral("阳光培训学校"));
        auto* save = window.findChild<QPushButton*>(QStringLiteral("按钮_确定"));
        save->click();
        QCOMPARE(responder_.Last(), QStringLiteral("数据保存失败！\n") + BusyNothingSavedText);
        QVERIFY(other.ExecuteStatement(QStringLiteral("ROLLBACK")).ok);
        responder_.shown.clear();
        save->click();
        // A save that succeeds shows no message. The same window and text are used again, so a
        // failed attempt must not count as the saved state.
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(ReadOrganisationName(*file), QStringLiteral("阳光培训学校"));
        // The file connection ends with this function, so the state is pointed back at the
        // connection that init made.
        app::state().MainConnection = db_.get();
    }

    void organisationWindowSaves() {
        OrganisationSettingsWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("使用单位设置"));
        QCOMPARE(window.size(), QSize(617, 148));
        auto* box = window.findChild<QLineEdit*>(QStringLiteral("编辑框_使用单位"));
        auto* save = window.findChild<QPushButton*>(QStringLiteral("按钮_确定"));
        QVERIFY(box && save);
        QCOMPARE(box->text(), QString());

        // Into the empty table: its only row is added.
        box->setText(QStringLiteral("阳光培训学校"));
        save->click();
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(OrganisationRowCount(*db_), 1);
        QCOMPARE(ReadOrganisationName(*db_), QStringLiteral("阳光培训学校"));
        QCOMPARE(app::state().OrganisationName, QStringLiteral("阳光培训学校"));

        // The window compares with the name it opened with, so the same text saves again; Enter in the
        // box saves as 确定 does, once.
        save->click();
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(OrganisationRowCount(*db_), 1);
        box->setText(QStringLiteral("回车学校"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(ReadOrganisationName(*db_), QStringLiteral("回车学校"));
        // In a Qt dialog Enter also presses a default or auto-default button, which would save a
        // second time after the box has handled the key.
        QVERIFY(!save->isDefault() && !save->autoDefault());

        box->setText(QStringLiteral("星光艺术学校"));
        save->click();
        QVERIFY(responder_.shown.isEmpty());
        // The count stays at 1 after several saves: the existing row is changed and no further row
        // is added.
        QCOMPARE(OrganisationRowCount(*db_), 1);
        QCOMPARE(ReadOrganisationName(*db_), QStringLiteral("星光艺术学校"));

        // A window opened now starts from the stored name and refuses it unchanged.
        OrganisationSettingsWindow second;
        auto* secondBox = second.findChild<QLineEdit*>(QStringLiteral("编辑框_使用单位"));
        QCOMPARE(secondBox->text(), QStringLiteral("星光艺术学校"));
        second.findChild<QPushButton*>(QStringLiteral("按钮_确定"))->click();
        QCOMPARE(responder_.shown, QStringList{QStringLiteral("当前内容未曾修改过，不必保存！")});
        // This window was opened with a name, so an empty box counts as a change, but it is
        // refused for being empty.
        secondBox->clear();
        second.findChild<QPushButton*>(QStringLiteral("按钮_确定"))->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请填写单位名称！"));
    }

    // The program keeps one row; where a table holds more, only the first one is the name.
    void organisationSaveChangesOnlyTheFirstRow_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("empty table: one row added") << QStringList{} << QStringList{"新名称"};
        QTest::newRow("one row") << QStringList{"阳光培训学校"} << QStringList{"新名称"};
        QTest::newRow("three rows") << QStringList{"阳光培训学校", "分校", "旧名"}
                                    << QStringList{"新名称", "分校", "旧名"};
        // An empty first row is still the row that holds the name. It gets the new text, and the
        // row after it is not used in its place.
        QTest::newRow("first row empty") << QStringList{"", "分校"} << QStringList{"新名称", "分校"};
    }
    void organisationSaveChangesOnlyTheFirstRow() {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, after);
        for (const QString& row : rows)
            QVERIFY(db_->ExecuteStatement(QStringLiteral("insert into 使用单位 (使用单位) values (?)"), {row})
                        .ok);
        OrganisationSettingsWindow window;
        auto* box = window.findChild<QLineEdit*>(QStringLiteral("编辑框_使用单位"));
        // For an empty list value(0) gives an empty string, so the same check also covers the
        // window opened on an empty table.
        QCOMPARE(box->text(), rows.value(0));
        box->setText(QStringLiteral("新名称"));
        window.findChild<QPushButton*>(QStringLiteral("按钮_确定"))->click();
        QVERIFY(responder_.shown.isEmpty());
        QStringList stored;
        Recordset records(*db_);
        // The rows were inserted one after another, so rowid order is the order of the test data
        // and shows which row was changed.
        QVERIFY(records.OpenQuery(QStringLiteral("select 使用单位 from 使用单位 order by rowid")));
        for (; !records.AtEnd(); records.MoveNext()) stored.append(records.ReadText(0));
        QCOMPARE(stored, after);
        QCOMPARE(ReadOrganisationName(*db_), QStringLiteral("新名称"));
    }

    void organisationSaveFailure_data() {
        // Both setups rely on the table being empty. The save then has to insert its row, which is
        // what the trigger refuses; it would not fire on an update.
        QTest::addColumn<QString>("breakage");
        QTest::newRow("table gone") << "drop table 使用单位";
        // A write that is refused by the database itself.
        QTest::newRow("write refused")
            << "create trigger 拒绝 before insert on 使用单位 begin select raise(abort, 'refused'); end";
    }

    void organisationSaveFailure() {
        QFETCH(QString, breakage);
        app::state().OrganisationName = QStringLiteral("阳光培训学校");
        OrganisationSettingsWindow window;
        // The table is broken after the window has opened, so the name loads normally and the save
        // is what meets the failure.
        QVERIFY(db_->ExecuteStatement(breakage).ok);
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_使用单位"))->setText(QStringLiteral("新名称"));
        window.findChild<QPushButton*>(QStringLiteral("按钮_确定"))->click();
        // No explainer is installed in this test, so the message stands alone, without the second
        // line that windowFailureNamesTheCause expects.
        QCOMPARE(responder_.shown, QStringList{kSaveFailed});
        QCOMPARE(app::state().OrganisationName, QStringLiteral("阳光培训学校"));
        QVERIFY(!db_->InTransaction());
    }

  private:
    // Stands in for a login by setting the state alone; no password is checked. The key just picks
    // the row to read and is not kept, so the code under test has to find the account's row from
    // the name and the hash.
    void LogIn(const QString& user, const QString& key) {
        app::state().CurrentUserName = user;
        app::state().CurrentUserPasswordCipher = StoredPassword(
            *db_,
            user == QStringLiteral("admin") ? QStringLiteral("管理员表") : QStringLiteral("用户权限信息表"),
            key);
        QVERIFY(!app::state().CurrentUserPasswordCipher.startsWith(QLatin1Char('<')));
    }

    // Every stored password but the one of the given key, in a fixed order.
    QStringList AllStoredPasswordsExcept(const QString& key) {
        // Administrators are known by name and ordinary users by number, so the key is compared
        // with a different column in the two tables. A failed query adds nothing, which lets the
        // helper be used after a table has been dropped.
        QStringList stored;
        Recordset records(*db_);
        if (records.OpenQuery(QStringLiteral("select 用户名称, 用户密码 from 管理员表"))) {
            for (records.MoveFirst(); !records.AtEnd(); records.MoveNext()) {
                if (records.ReadText(0) != key) stored << records.ReadText(1);
            }
        }
        if (records.OpenQuery(
                QStringLiteral("select 用户编号, 用户密码 from 用户权限信息表 order by 用户编号"))) {
            for (records.MoveFirst(); !records.AtEnd(); records.MoveNext()) {
                if (records.ReadText(0) != key) stored << records.ReadText(1);
            }
        }
        return stored;
    }

    // Records the messages shown during a test in the order in which they appear; tests clear the
    // list where they want to count anew.
    messages::TestResponder responder_;
    std::unique_ptr<Connection> db_;
};

// QTEST_MAIN supplies the main function. The moc file is included below because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(AdminDialogsTest)
#include "AdminDialogsTest.moc"
