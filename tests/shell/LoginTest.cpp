/*
 * Checks logging in, first through the authentication functions alone and then through the login
 * window. Each test starts with an administrator row and four ordinary users whose names and
 * passwords are chosen to be confused with each other, such as Admin beside admin.
 * AuthenticateUser only returns a result; ApplyLogin carries a good one into the application state
 * and remembers the name in the settings file, so the tests look at both places afterwards. Tests
 * that touch the settings work in a program directory of their own. Messages are recorded by a
 * responder and compared as text, and cleanup resets the state so that no login reaches the next
 * test.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "AppState.h"
#include "Authentication.h"
#include "Cipher.h"
#include "CloseGuard.h"
#include "IniFile.h"
#include "LoginWindow.h"
#include "Messages.h"
#include "Paths.h"
#include "Settings.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"

namespace {

// Inserts an ordinary user; rights[i] sets the i-th right column.
void AddUser(Connection& db, const QString& number, const QString& name, const QString& password,
             const QVector<bool>& rights = {}) {
    QStringList columns{"用户编号", "用户名称", "用户密码", "用户职位"};
    static QHash<QString, QString> hashes;  // hashing is slow on purpose; the fixture reuses them
    // The cache lasts for the whole run and is keyed by the plain password, so users with the same
    // password share one stored hash. Twelve users with "x" cost a single hashing.
    if (!hashes.contains(password)) hashes.insert(password, HashPassword(password));
    QVariantList values{number, name, hashes.value(password), QStringLiteral("教务")};
    // The list may be shorter than twelve or empty. Columns beyond its end are not named in the
    // insert and get what the table gives them by default.
    for (int i = 0; i < rights.size(); ++i) {
        columns.append(RightColumnNames().at(i));
        values.append(rights.at(i));
    }
    // One mark for each column: four for a user without rights, ten for one with six. Column names
    // go into the text because SQL cannot bind them, while the values are bound.
    const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(", ");
    const StatementResult r = db.ExecuteStatement(
        QStringLiteral("insert into 用户权限信息表 (%1) values (%2)").arg(columns.join(", "), marks), values);
    // Inside a helper a failed check returns from the helper only. The test is marked as failed
    // but its remaining lines still run.
    QVERIFY2(r.ok, qPrintable(r.error));
}

// Stores the text exactly as given, without hashing, so that a test can also put something there
// that is no valid hash.
void SetAdminPassword(Connection& db, const QString& stored) {
    QVERIFY(db.ExecuteStatement("update 管理员表 set 用户密码 = ? where 用户名称 = 'admin'", {stored}).ok);
}

}  // namespace

class LoginTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        BeginTestSession(responder_);
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        SetAdminPassword(*db_, HashPassword("adminpw"));
        // The six flags fill the first six right columns in order, which gives this user system
        // settings, backup and student management.
        AddUser(*db_, "YH001", "zhang", "pw1", {true, false, true, false, false, true});
        AddUser(*db_, "YH002", "Admin", "upper");
        AddUser(*db_, "YH003", "admin", "userpw", QVector<bool>(12, true));  // never consulted
        AddUser(*db_, "YH004", "李老师", "密码");
    }
    void cleanup() {
        EndTestSession();
        db_.reset();
        // The state is global, so a user name or right left by a login would otherwise be seen by
        // the next test.
        app::ResetState();
    }

    void loginTable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // An empty message stands for success, and the test derives the expected ok from it.
        const QString ok;
        const QString wrong = "密码不正确，请重新输入！";
        const QString unknown = "你输入的用户不存在，请重新输入！";
        QTest::newRow("admin") << "admin"
                               << "adminpw" << ok;
        // The password differs by one trailing blank, so it must not be trimmed before it is
        // checked.
        QTest::newRow("admin, wrong password") << "admin"
                                               << "adminpw " << wrong;
        QTest::newRow("admin with the password of the user row named admin") << "admin"
                                                                             << "userpw" << wrong;
        QTest::newRow("Admin is an ordinary user") << "Admin"
                                                   << "upper" << ok;
        // Taken together with the row before, this shows that the letter case of the name decides
        // which account is asked, and that the two passwords are not interchangeable.
        QTest::newRow("Admin with the administrator's password") << "Admin"
                                                                 << "adminpw" << wrong;
        QTest::newRow("ADMIN is nobody") << "ADMIN"
                                         << "adminpw" << unknown;
        QTest::newRow("user") << "zhang"
                              << "pw1" << ok;
        QTest::newRow("user, password in other case") << "zhang"
                                                      << "PW1" << wrong;
        QTest::newRow("user name in other case") << "Zhang"
                                                 << "pw1" << unknown;
        QTest::newRow("user name with a blank") << "zhang "
                                                << "pw1" << unknown;
        QTest::newRow("Chinese name and password") << "李老师"
                                                   << "密码" << ok;
        QTest::newRow("unknown user") << "wang"
                                      << "pw1" << unknown;
        QTest::newRow("name empty") << ""
                                    << "pw1"
                                    << "请输入用户名称！";
        // With both boxes empty only the complaint about the name is expected, which fixes the
        // order of the two checks.
        QTest::newRow("both empty: the name first") << ""
                                                    << ""
                                                    << "请输入用户名称！";
        QTest::newRow("password empty") << "zhang"
                                        << ""
                                        << "请输入用户密码！";
        QTest::newRow("admin, password empty") << "admin"
                                               << ""
                                               << "请输入用户密码！";
    }
    void loginTable() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        const LoginResult result = AuthenticateUser(*db_, name, password);
        QCOMPARE(result.message, message);
        QCOMPARE(result.ok, message.isEmpty());
        if (result.ok) {
            QCOMPARE(result.userName, name);
            // The hash is verified against the password and not compared as text, which holds
            // whatever the hash of that password looks like.
            QVERIFY(VerifyPassword(result.storedHash, password));
        } else {
            // A refused login must not hand out the name, or a caller that skips ok could take it
            // for a user who is logged in.
            QVERIFY(result.userName.isEmpty());
        }
        if (name == u"admin") {
            // The administrator holds no flags: the user row named admin with every right is not read.
            for (int i = 0; i < 12; ++i) QVERIFY(!RightFlag(result.rights, i));
        }
    }

    void rightsLoadedInColumnOrder() {
        // One user per right column, holding that right alone.
        for (int i = 0; i < 12; ++i) {
            QVector<bool> rights(12, false);
            rights[i] = true;
            // The number is padded to two digits, so i = 3 gives user YH103 with the name only3,
            // and the last one is YH111.
            AddUser(*db_, QStringLiteral("YH1%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("only%1").arg(i),
                    "x", rights);
        }
        for (int i = 0; i < 12; ++i) {
            const LoginResult result = AuthenticateUser(*db_, QStringLiteral("only%1").arg(i), "x");
            QVERIFY(result.ok);
            // Comparing all twelve flags for each of the twelve users catches a swapped pair of
            // columns, which a user with every right would hide.
            for (int j = 0; j < 12; ++j) QCOMPARE(RightFlag(result.rights, j), i == j);
        }
        // The loop above reads flags by index only. This part ties the indexes to the named
        // members, through a user whose rights are known.
        const LoginResult zhang = AuthenticateUser(*db_, "zhang", "pw1");
        QVERIFY(zhang.rights.HasSystemSettingsRight && zhang.rights.HasBackupRight &&
                zhang.rights.HasStudentManagementRight);
        QVERIFY(!zhang.rights.HasUserManagementRight && !zhang.rights.HasFinanceRight);
    }

    void adminNeverInitialisedIsRefused() {
        // None of the three stored values is a usable hash. The second equals the password that is
        // tried, so a plain text match must not count as a login.
        for (const QString& stored : {QString(), QString("kvrop"), QString("not a hash")}) {
            SetAdminPassword(*db_, stored);
            QCOMPARE(AuthenticateUser(*db_, "admin", "kvrop").message,
                     QStringLiteral("密码不正确，请重新输入！"));
        }
        // Even without any administrator row the answer is that the password is wrong, not that
        // the user is unknown.
        QVERIFY(db_->ExecuteStatement("delete from 管理员表").ok);
        QCOMPARE(AuthenticateUser(*db_, "admin", "kvrop").message,
                 QStringLiteral("密码不正确，请重新输入！"));
    }

    void caseInsensitiveCollationCannotWidenTheMatch() {
        // A server column collated without regard to case returns "Admin" for "ADMIN"; only the
        // exact name may log in.
        auto db = CreateTestDatabase();
        QVERIFY(db);
        // Builds the user table again with a name column that ignores case. SQLite's nocase treats
        // A to Z and a to z as equal, so a query for "ADMIN" finds the row "Admin" and the exact
        // comparison has to come from the program.
        QVERIFY(db->ExecuteScript(
                      "drop table 用户权限信息表;\n"
                      "create table 用户权限信息表 (用户编号 nvarchar(10) primary key, 用户名称 "
                      "nvarchar(50) collate nocase, 用户密码 nvarchar(255), 用户职位 nvarchar(50), "
                      "系统设置 bit, 用户管理 bit, 数据备份 bit, 数据恢复 bit, 系统初始化 bit, 学生管理 bit, "
                      "教师管理 bit, 教学班管理 bit, 授课计划管理 bit, 课堂签到管理 bit, 课时复核管理 bit, "
                      "财务数据管理 bit);\n")
                    .ok);
        AddUser(*db, "YH001", "Admin", "upper");
        AddUser(*db, "YH002", "ZHANG", "one");
        // Number and password differ from the row before, but the names are equal to the
        // collation, so looking up either name finds both rows.
        AddUser(*db, "YH003", "zhang", "two");
        QCOMPARE(AuthenticateUser(*db, "ADMIN", "upper").message,
                 QStringLiteral("你输入的用户不存在，请重新输入！"));
        QVERIFY(AuthenticateUser(*db, "Admin", "upper").ok);
        // Of two rows the collation cannot tell apart, each name finds its own.
        QVERIFY(AuthenticateUser(*db, "zhang", "two").ok);
        QVERIFY(AuthenticateUser(*db, "ZHANG", "one").ok);
        // The password of the row ZHANG must not open the account zhang: the exact name picks the
        // row first, and only that row's hash is checked.
        QCOMPARE(AuthenticateUser(*db, "zhang", "one").message, QStringLiteral("密码不正确，请重新输入！"));
    }

    void unreadableDatabaseSaysSo() {
        // This connection was never opened. The failed read has to be told apart from an unknown
        // user, which would send the reader looking for a typing mistake.
        Connection closed;
        QCOMPARE(AuthenticateUser(closed, "zhang", "pw1").message,
                 QStringLiteral("读取用户信息失败，请检查数据库连接！"));
    }

    void loginNamesAdminFirst() {
        // The second "admin" is the ordinary user's row. The list shows names as stored and does
        // not merge duplicates, although that row cannot be logged into under this name.
        QCOMPARE(LoginNames(*db_), (QStringList{"admin", "zhang", "Admin", "admin", "李老师"}));
    }

    void lastNameRememberedEnciphered() {
        TestProgramDirectory dir;
        app::state().UserRights.HasFinanceRight = true;  // left from nothing: a login replaces all flags
        const LoginResult result = AuthenticateUser(*db_, "李老师", "密码");
        QVERIFY(ApplyLogin(result));
        QCOMPARE(app::state().CurrentUserName, QStringLiteral("李老师"));
        // What the state keeps is the stored hash, not the password that was typed.
        QCOMPARE(app::state().CurrentUserPasswordCipher, result.storedHash);
        QVERIFY(!app::state().UserRights.HasFinanceRight);
        QCOMPARE(LastLoginName(), QStringLiteral("李老师"));
        // Reads the entry without deciphering it. LastLoginName alone would also give the right
        // name if it had been saved as plain text.
        const QString raw = ReadIniValue(SettingsFilePath(), "LOGIN", "username");
        QVERIFY(!raw.isEmpty());
        QCOMPARE(Decipher(raw, CipherKeyText()), QStringLiteral("李老师"));
        QFile file(SettingsFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!QString::fromUtf8(file.readAll()).contains(QStringLiteral("李老师")));
    }

    // ------------------------------------------------------------ the window

    void windowLooksAsDescribed() {
        TestProgramDirectory dir;
        // Written before the window is made, because the name is expected in the box without any
        // further call.
        QVERIFY(WriteEncipheredSetting("LOGIN", "username", "zhang"));
        LoginWindow window(*db_);
        QCOMPARE(window.size(), QSize(600, 400));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));

        auto* combo = Find<QComboBox>(&window, "组合框_用户名称");
        auto* name = Find<QLineEdit>(&window, "编辑框_用户名称");
        auto* password = Find<QLineEdit>(&window, "编辑框_登录密码");
        QVERIFY(combo && name && password);
        QCOMPARE(combo->count(), 5);
        QCOMPARE(combo->itemText(0), QStringLiteral("admin"));
        // The edit box lies on top of the combo box with the same corner. It is 16 pixels
        // narrower, which leaves the right end of the combo box free for opening the list.
        QCOMPARE(name->geometry().topLeft(), combo->geometry().topLeft());
        QCOMPARE(combo->width(), name->width() + 16);
        QCOMPARE(name->text(), QStringLiteral("zhang"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(password->text(), InitialLoginPasswordText());
        for (const char* button : {"图形按钮_登录", "图形按钮_取消登录", "图形按钮_数据库设置"}) {
            auto* b = Find<QAbstractButton>(&window, button);
            QVERIFY(b && !b->icon().isNull());
        }
        QVERIFY(Find<QLabel>(&window, "标签1"));

        // The outline follows the picture: the white corners are see-through, the panel is not.
        const QRegion outline = window.mask();
        // An empty mask would mean a plain rectangle. The first two points lie 2 or 3 pixels
        // inside opposite corners of the 600 by 400 window and must be cut away.
        QVERIFY(!outline.isEmpty());
        QVERIFY(!outline.contains(QPoint(2, 2)));
        QVERIFY(!outline.contains(QPoint(597, 397)));
        QVERIFY(!outline.contains(QPoint(560, 20)));  // above the panel, beside the badge
        QVERIFY(outline.contains(QPoint(131, 20)));   // the badge rises above the panel
        QVERIFY(outline.contains(QPoint(300, 200)));
        QVERIFY(outline.contains(name->geometry().center()));

        // Choosing a name copies it into the box.
        emit combo->textActivated(QStringLiteral("Admin"));
        QCOMPARE(name->text(), QStringLiteral("Admin"));
    }

    void enterInPasswordBoxLogsIn() {
        TestProgramDirectory dir;
        LoginWindow window(*db_);
        window.show();
        Find<QLineEdit>(&window, "编辑框_用户名称")->setText("zhang");
        auto* password = Find<QLineEdit>(&window, "编辑框_登录密码");
        // The wrong password comes first, in the same window, so the later success also shows that
        // a refusal leaves the window usable.
        password->setText("wrong");
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(responder_.shown, QStringList{"密码不正确，请重新输入！"});
        QVERIFY(window.isVisible());
        // A refused login must change neither the state nor the remembered name.
        QVERIFY(app::state().CurrentUserName.isEmpty());
        QVERIFY(LastLoginName().isEmpty());

        password->setText("pw1");
        // The keypad's Enter has a key code of its own, so the two attempts cover both keys.
        QTest::keyClick(password, Qt::Key_Enter);
        // Still the one message from the first attempt: a successful login shows none.
        QCOMPARE(responder_.shown.size(), 1);
        QVERIFY(!window.isVisible());
        // The window closes with a result code, from which the caller learns which step of the
        // start comes next.
        QCOMPARE(ChainResultOf(window.result()), ChainResult::LoggedIn);
        QCOMPARE(app::state().CurrentUserName, QStringLiteral("zhang"));
        QVERIFY(VerifyPassword(app::state().CurrentUserPasswordCipher, "pw1"));
        QVERIFY(app::state().UserRights.HasStudentManagementRight);
        QVERIFY(!app::state().UserRights.HasUserManagementRight);
        QCOMPARE(LastLoginName(), QStringLiteral("zhang"));

        // The next window shows the name.
        LoginWindow next(*db_);
        QCOMPARE(Find<QLineEdit>(&next, "编辑框_用户名称")->text(), QStringLiteral("zhang"));
    }

    void loginButtonAndAdmin() {
        TestProgramDirectory dir;
        LoginWindow window(*db_);
        window.show();
        Find<QLineEdit>(&window, "编辑框_用户名称")->setText("admin");
        Find<QLineEdit>(&window, "编辑框_登录密码")->setText("adminpw");
        Find<QAbstractButton>(&window, "图形按钮_登录")->click();
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(ChainResultOf(window.result()), ChainResult::LoggedIn);
        QCOMPARE(app::state().CurrentUserName, QStringLiteral("admin"));
        // The administrator's flags stay false in the state too, so code that asks for a right
        // must know this user by other means.
        for (int i = 0; i < 12; ++i) QVERIFY(!RightFlag(app::state().UserRights, i));
    }

    void buttonsFinishTheWindow_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        // The expected values are passed as int because the window's result is a plain int,
        // compared directly below.
        QTest::newRow("cancel confirmed") << "图形按钮_取消登录" << int(ChainResult::EndProgram);
        QTest::newRow("database settings") << "图形按钮_数据库设置" << int(ChainResult::OpenSettings);
    }
    void buttonsFinishTheWindow() {
        QFETCH(QString, button);
        QFETCH(int, result);
        TestProgramDirectory dir;
        LoginWindow window(*db_);
        window.show();
        // Sets a value that neither row expects, so a click that hides the window without giving a
        // result cannot pass by chance.
        window.setResult(-1);
        window.findChild<QAbstractButton*>(button)->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), result);
        // Both ways out leave the window without a login, so no user name may be set.
        QVERIFY(app::state().CurrentUserName.isEmpty());
    }

  private:
    messages::TestResponder responder_;
    // Made anew in init for each test; the login windows take it by reference, so they must be
    // gone before cleanup resets it.
    std::unique_ptr<Connection> db_;
};

// The window tests need the QApplication that this macro sets up before it runs the class.
QTEST_MAIN(LoginTest)
#include "LoginTest.moc"
