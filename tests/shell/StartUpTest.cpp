/*
 * Tests how the program picks, creates and opens its database and then brings the user through the
 * settings and login windows. The pure rules and the server path run against FakeServer, an
 * in-memory connector that logs each attempt and statement, while the embedded path runs against
 * real SQLite files in a temporary program directory. Window tests click real widgets. Messages
 * and questions land in the shared responder_, which answers them, so nothing blocks. Tests that
 * run the start-up chain must arm WhenModal first, because the chain blocks in exec() until a
 * window closes. app::state() is shared by the whole process, and init() and cleanup() bracket
 * each data row.
 */
#include <QtTest/qtestspontaneevent.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <QtTest>
#include <functional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "AppState.h"
#include "Authentication.h"
#include "Cipher.h"
#include "CloseGuard.h"
#include "ConnectionHelpWindow.h"
#include "ConnectionSettingsWindow.h"
#include "DatabaseSetup.h"
#include "IniFile.h"
#include "LoginWindow.h"
#include "Messages.h"
#include "Organisation.h"
#include "Paths.h"
#include "Schema.h"
#include "Settings.h"
#include "StartUp.h"
#include "StartUpWindow.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"

namespace {

// A server as the connection logic sees it. Servers in `answering` accept the user "sa" with password
// "pw"; corvandb opens only once it exists. Every attempt and statement is recorded.
class FakeServer : public ServerConnector {
  public:
    // Names are matched exactly, so "PC" and "PC\SQLEXPRESS" are two different servers here. That
    // is what lets a test make just one of the two forms answer.
    QSet<QString> answering{QStringLiteral("PC")};
    // Not only an input: Execute() sets it to true when a CREATE DATABASE piece succeeds, so a
    // later Connect() to corvandb in the same test can work.
    bool databaseExists = true;
    bool refuseDatabase = false;  // corvandb exists but this login may not open it
    // Matched case-sensitively anywhere in the statement. Choose text that occurs in one piece
    // only, since each statement containing it fails.
    QString failingText;          // a statement containing this text fails
    QString password = QStringLiteral("pw");
    QStringList attempts;  // "server/database"
    // Holds statements in the order they were sent, including those that failed or were sent with
    // no connection. Presence here means "was tried", not "succeeded".
    QStringList executed;
    // Runs parallel to executed: entry i holds the bound values of statement i.
    QList<QVariantList> executedValues;
    // Shrinks as Execute() sees matching CREATE TABLE pieces, so after a completion it holds just
    // the tables that are still lacking.
    QStringList missingTables;  // tables corvandb lacks (a creation that failed half-way)

    // The attempt is logged and the old connection dropped before any check, so a refused attempt
    // leaves the fake disconnected even if it was connected before. The parameter hides the field
    // of the same name, hence this->password. master, or any other name than corvandb, opens with
    // the right login alone.
    bool Connect(const QString& server, const QString& database, const QString& user,
                 const QString& password) override {
        attempts.append(server + u'/' + database);
        current_.clear();
        if (!answering.contains(server) || user != u"sa" || password != this->password) return false;
        if (database == u"corvandb" && (!databaseExists || refuseDatabase)) return false;
        current_ = database;
        return true;
    }
    void Disconnect() override { current_.clear(); }
    // The order matters. The statement is recorded first, then the connection and failingText are
    // checked, and only then do the side effects happen. A failing CREATE DATABASE therefore shows
    // up in executed but does not make the database exist.
    StatementResult Execute(const QString& sql, const QVariantList& values) override {
        executed.append(sql);
        executedValues.append(values);
        if (current_.isEmpty()) return {false, 0, {}, QStringLiteral("not connected")};
        if (!failingText.isEmpty() && sql.contains(failingText))
            return {false, 0, {}, QStringLiteral("Incorrect syntax near '%1'").arg(failingText)};
        if (sql.contains(QStringLiteral("CREATE DATABASE"))) databaseExists = true;
        // A table piece of the script makes its table, as the server would.
        if (current_ == u"corvandb") {
            // Tables are made only while corvandb is current. The prefix is 17 characters long, so
            // for "CREATE TABLE dbo.使用单位 (" the text from at + 17 up to the first blank is 使用单位,
            // which then leaves missingTables.
            const int at = sql.indexOf(QStringLiteral("CREATE TABLE dbo."));
            if (at >= 0) missingTables.removeAll(sql.mid(at + 17).section(u' ', 0, 0));
        }
        // Switching needs the database to exist, so a USE sent before a successful creation leaves
        // the connection where it was, although the statement still reports success.
        if (sql.startsWith(QStringLiteral("USE ")) && databaseExists) current_ = QStringLiteral("corvandb");
        return {true, 1, {}, {}};
    }
    // Without a connection the answer is unknown, not "no". The empty optional keeps the two apart
    // for the caller.
    std::optional<bool> DatabaseExists(const QString& name) override {
        if (current_.isEmpty()) return std::nullopt;
        return name == u"corvandb" && databaseExists;
    }
    QString CurrentDatabase() override { return current_; }
    // The list is visible only from inside corvandb. On master or when disconnected it is empty,
    // which here does not mean the database is complete.
    QStringList MissingTables() override { return current_ == u"corvandb" ? missingTables : QStringList(); }

  private:
    // Name of the open database. Empty doubles as "not connected", which Execute(),
    // DatabaseExists() and the tests' checks of CurrentDatabase() rely on.
    QString current_;
};

// What kind of piece a statement was, for compact expectations.
QString Tag(const QString& sql) {
    // Looks anywhere in the text, because the creating piece of kSmallScript starts with a comment
    // line and an IF before the words CREATE DATABASE.
    if (sql.contains(QStringLiteral("CREATE DATABASE"))) return QStringLiteral("create");
    if (sql.startsWith(QStringLiteral("USE "))) return QStringLiteral("use");
    if (sql.contains(QStringLiteral("update 管理员表"))) return QStringLiteral("admin");
    const int at = sql.indexOf(QStringLiteral("CREATE TABLE "));
    // 13 is the length of the searched prefix. The name runs to the next blank and keeps its
    // schema: "CREATE TABLE CATEGORY (GOAL int)" gives "CATEGORY", and "CREATE TABLE dbo.消费记录表 ("
    // gives "dbo.消费记录表".
    if (at >= 0) return sql.mid(at + 13).section(u' ', 0, 0);
    // An unexpected statement shows its first 20 characters, so a failed comparison of tags still
    // tells which one it was.
    return sql.left(20);
}

QStringList Tags(const QStringList& statements) {
    QStringList tags;
    for (const QString& s : statements) tags.append(Tag(s));
    return tags;
}

// Five pieces: create, use and three tables. CATEGORY and GOAL contain the letters GO without
// being separators, one separator is in lower case, and [DataName] is a placeholder that must read
// [corvandb] by the time a statement reaches the server.
const QString kSmallScript = QStringLiteral(
    "-- test script\n"
    "IF DB_ID(N'corvandb') IS NULL CREATE DATABASE [DataName]\n"
    "GO\n"
    "USE [DataName]\n"
    "GO\n"
    "CREATE TABLE CATEGORY (GOAL int)\n"
    "GO\n"
    "CREATE TABLE 管理员表 (用户名称 nvarchar(50), 用户密码 nvarchar(255))\n"
    "go\n"
    "CREATE TABLE 用户权限信息表 (用户编号 nvarchar(10))\n"
    "GO\n");

// Leaves out SQLite's own tables, such as the sqlite_stat1 made by ANALYZE, and sorts by name, so
// the lists of two databases can be compared directly. A failed query gives an empty list.
QStringList TableNames(Connection& connection) {
    QStringList names;
    Recordset rs(connection);
    if (rs.OpenQuery(
            QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite%' "
                           "order by name"))) {
        for (; !rs.AtEnd(); rs.MoveNext()) names.append(rs.ReadText(0));
    }
    return names;
}

// Runs action once the modal window named objectName is up (the start-up chain runs them with exec()).
void WhenModal(const QString& objectName, std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, objectName, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != objectName) return;
        // Stopped before the action runs, because the action may itself spin an event loop, where
        // a live timer would fire again and repeat the clicks.
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// Chooses SQL Server in the settings window, types the three values and presses 连接.
void ConnectToServer(QWidget* window, const QString& server, const QString& user, const QString& password) {
    Find<QRadioButton>(window, "单选框_SQLServer")->click();
    Find<QLineEdit>(window, "编辑框_服务器地址")->setText(server);
    Find<QLineEdit>(window, "编辑框_数据库用户名")->setText(user);
    Find<QLineEdit>(window, "编辑框_数据库密码")->setText(password);
    Find<QPushButton>(window, "按钮_连接")->click();
}

}  // namespace

class StartUpTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls init() and cleanup() around each data row, not just each test function. The
    // tests compare responder_.shown with complete lists, so a row counts on starting with nothing
    // recorded.
    void init() { BeginTestSession(responder_); }
    void cleanup() { EndTestSession(); }

    // ------------------------------------------------------------ pure rules

    void serverNameToggle_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("toggled");
        QTest::newRow("plain name") << "PC"
                                    << "PC\\SQLEXPRESS";
        QTest::newRow("instance cut") << "PC\\SQLEXPRESS"
                                      << "PC";
        QTest::newRow("instance any case") << "pc\\SqlExpress"
                                           << "pc";
        QTest::newRow("address") << "192.168.1.10"
                                 << "192.168.1.10\\SQLEXPRESS";
        QTest::newRow("instance with port") << "PC\\SQLEXPRESS,1433"
                                            << "PC,1433";
        QTest::newRow("port only") << "PC,1433"
                                   << "PC\\SQLEXPRESS,1433";
        // SQLEXPRESS counts only as a complete instance name after a backslash. A host that starts
        // with it, an instance called SQLEXPRESS2 and a host called just SQLEXPRESS all get the
        // suffix added.
        QTest::newRow("SQLEXPRESS inside the host name") << "SQLEXPRESSBOX"
                                                         << "SQLEXPRESSBOX\\SQLEXPRESS";
        QTest::newRow("other instance") << "PC\\SQLEXPRESS2"
                                        << "PC\\SQLEXPRESS2\\SQLEXPRESS";
        QTest::newRow("blank after instance") << "PC\\SQLEXPRESS "
                                              << "PC";
        QTest::newRow("short name") << "SQLEXPRESS"
                                    << "SQLEXPRESS\\SQLEXPRESS";
    }
    void serverNameToggle() {
        QFETCH(QString, server);
        QFETCH(QString, toggled);
        QCOMPARE(ToggleServerName(server), toggled);
        // Toggling twice gives the name back (up to case and trailing blanks).
        QCOMPARE(ToggleServerName(toggled).toLower(), server.trimmed().toLower());
    }

    // A separator is a line holding nothing but GO, in any case and with any blanks around it.
    // Pieces come back without surrounding blank space or line ends, keep their inner line breaks,
    // and are dropped when empty. The last piece needs no GO after it.
    void scriptSplitter_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("two pieces") << "select 1\nGO\nselect 2\n" << QStringList{"select 1", "select 2"};
        QTest::newRow("CATEGORY is a word") << "CREATE TABLE CATEGORY (a int)\nGO\n"
                                            << QStringList{"CREATE TABLE CATEGORY (a int)"};
        QTest::newRow("GO with blanks") << "a\n   GO  \nb" << QStringList{"a", "b"};
        QTest::newRow("lowercase go") << "a\ngo\nb" << QStringList{"a", "b"};
        QTest::newRow("mixed case and tab") << "a\n\tGo\t\nb" << QStringList{"a", "b"};
        // Both GO words in the first line belong to the statement. Only the second line is a
        // separator, so one piece is expected.
        QTest::newRow("GO inside a line") << "select 'GO' as GO\nGO" << QStringList{"select 'GO' as GO"};
        QTest::newRow("GO as part of a word") << "GOTO x\nALGO\nGOx\n" << QStringList{"GOTO x\nALGO\nGOx"};
        QTest::newRow("CRLF") << "a\r\nGO\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("several lines kept") << "a\nb\nGO\nc" << QStringList{"a\nb", "c"};
        QTest::newRow("empty pieces left out") << "GO\n\nGO\n  \nGO" << QStringList{};
        QTest::newRow("no separator") << "select 1" << QStringList{"select 1"};
    }
    void scriptSplitter() {
        QFETCH(QString, script);
        QFETCH(QStringList, pieces);
        QCOMPARE(SplitScriptPieces(script), pieces);
    }

    // Runs the splitter over the real script from the source resources, so an edit to that script
    // that breaks the splitting shows up here.
    void realServerScriptSplitsIntoWholePieces() {
        const QStringList pieces =
            SplitScriptPieces(QString::fromUtf8(ReadBytes(SourceResourceFile("sqldb.db"))));
        // Ensures that the loops below have something to check, and that at(1) exists. An empty or
        // unread script would otherwise pass them without a single comparison.
        QVERIFY(pieces.size() > 20);
        QVERIFY(pieces.first().contains(QStringLiteral("CREATE DATABASE [DataName]")));
        // The creation code needs CREATE DATABASE and USE as separate pieces in this order.
        // endsWith leaves room for comment lines ahead of the USE.
        QVERIFY(pieces.at(1).endsWith(QStringLiteral("USE [DataName]")));
        for (const QString& piece : pieces) {
            for (const QString& line : piece.split(u'\n'))
                QVERIFY2(line.trimmed().compare(QStringLiteral("GO"), Qt::CaseInsensitive) != 0,
                         qPrintable(piece));
            // Every CREATE TABLE piece ends with its closing bracket: nothing was cut in half.
            if (piece.contains(QStringLiteral("CREATE TABLE")))
                QVERIFY2(piece.endsWith(u')'), qPrintable(piece));
        }
    }

    // ------------------------------------------------------------ server creation and connection

    void createDatabaseFromScript_data() {
        QTest::addColumn<QStringList>("answering");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("executed");
        QTest::addColumn<QString>("server");
        const QStringList all{"create", "use", "CATEGORY", "管理员表", "用户权限信息表", "admin"};
        QTest::newRow("creates") << QStringList{"PC"} << false << "" << kSmallScript << true << all << "PC";
        QTest::newRow("master only with the instance name")
            << QStringList{"PC\\SQLEXPRESS"} << false << "" << kSmallScript << true << all
            << "PC\\SQLEXPRESS";
        // The name stays toggled after both attempts fail: PC is tried, then PC\SQLEXPRESS, and
        // the second form remains in the settings.
        QTest::newRow("master unreachable")
            << QStringList{} << false << "" << kSmallScript << false << QStringList{} << "PC\\SQLEXPRESS";
        QTest::newRow("database already there")
            << QStringList{"PC"} << true << "" << kSmallScript << true << QStringList{} << "PC";
        QTest::newRow("create fails: stop") << QStringList{"PC"} << false << "CREATE DATABASE" << kSmallScript
                                            << false << QStringList{"create"} << "PC";
        // While USE has not succeeded the connection is still on master, and the CREATE TABLE
        // pieces would build the tables there. The run must stop after two statements.
        QTest::newRow("USE fails: no table in master") << QStringList{"PC"} << false << "USE" << kSmallScript
                                                       << false << QStringList{"create", "use"} << "PC";
        // Once inside corvandb a failing table no longer stops the run. The later tables and the
        // admin password are still done, but the overall result is a failure.
        QTest::newRow("a table fails: the rest still run, result no")
            << QStringList{"PC"} << false << "CATEGORY" << kSmallScript << false << all << "PC";
        QTest::newRow("script without USE: nothing runs in master")
            << QStringList{"PC"} << false << "" << QString("CREATE TABLE CATEGORY (a int)\nGO\n") << false
            << QStringList{} << "PC";
        QTest::newRow("script missing")
            << QStringList{"PC"} << false << "" << QString() << false << QStringList{} << "PC";
    }
    void createDatabaseFromScript() {
        QFETCH(QStringList, answering);
        QFETCH(bool, exists);
        QFETCH(QString, failing);
        QFETCH(QString, script);
        QFETCH(bool, ok);
        QFETCH(QStringList, executed);
        QFETCH(QString, server);
        TestProgramDirectory dir;
        const QString scriptPath = dir.File("custom.sql");
        // A null script means that no file is written at all, which is how the last row gets its
        // absent script. An empty but non-null text would create an empty file instead.
        if (!script.isNull()) WriteBytes(scriptPath, script.toUtf8());

        FakeServer fake;
        fake.answering = QSet<QString>(answering.begin(), answering.end());
        fake.databaseExists = exists;
        fake.failingText = failing;
        ServerSettings settings{"PC", "sa", "pw"};
        QStringList logged;
        int started = 0;
        // -1 tells "never called" apart from a reported failure, which arrives as 0.
        int finishedOk = -1;
        SetupObserver observer;
        observer.creationStarted = [&] { ++started; };
        observer.creationLog = [&](const QString& entry) { logged.append(entry); };
        observer.creationFinished = [&](bool result) { finishedOk = result; };

        const CreationResult result = CreateDatabaseFromScript(fake, settings, scriptPath, observer);
        QCOMPARE(result.ok, ok);
        QCOMPARE(Tags(fake.executed), executed);
        // settings is passed by reference and carries the toggled name back to the caller.
        QCOMPARE(settings.server, server);
        // The observer gets one start and one finish in each row, even when master cannot be
        // reached or the database already exists. A window opened on the start signal can thus
        // count on the finish signal to close it.
        QCOMPARE(started, 1);
        QCOMPARE(finishedOk, int(ok));
        // The log in the result is the observer's entries joined by a blank line, so what was
        // shown live and what is kept afterwards cannot differ.
        QCOMPARE(result.log, logged.join(QStringLiteral("\n\n")));
        QVERIFY(fake.attempts.first() == u"PC/master");
        for (const QString& sql : fake.executed)
            QVERIFY2(!sql.contains(QStringLiteral("[DataName]")), qPrintable(sql));
        // The first piece shows two things at once: the leading comment line is kept as part of
        // the statement, and the placeholder has been replaced.
        if (!executed.isEmpty()) {
            QCOMPARE(
                fake.executed.at(0),
                QStringLiteral("-- test script\nIF DB_ID(N'corvandb') IS NULL CREATE DATABASE [corvandb]"));
        }
        if (answering.isEmpty()) {
            QCOMPARE(result.message, QStringLiteral("数据库初始连接失败，请检查相关内容输入是否正确！"));
            QCOMPARE(fake.attempts, (QStringList{"PC/master", "PC\\SQLEXPRESS/master"}));
        }
        if (!failing.isEmpty()) {
            // The log names the piece, its result and the server's error.
            QVERIFY(result.log.contains(
                QStringLiteral("执行结果：失败（Incorrect syntax near '%1'）").arg(failing)));
        }
        if (executed.contains(QStringLiteral("admin"))) {
            // The admin password is the last statement and travels as a bound value. Its stored
            // form is checked with VerifyPassword() instead of being compared with the plain
            // password.
            const QVariantList values = fake.executedValues.last();
            QVERIFY(VerifyPassword(values.at(0).toString(), InitialAdminPassword()));
            QVERIFY(result.log.endsWith(QStringLiteral("设置管理员初始密码\n执行结果：成功")));
        }
    }

    void connectWithSettings_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("answering");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("attempts");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("notices");
        // Attempts run in rounds of two, the typed form and then the toggled one. notices counts
        // how often the connecting notice opens: once for the first round, and once more only if a
        // second round on corvandb follows the creation step.
        QTest::newRow("first try") << "PC" << QStringList{"PC"} << true << false << true << "PC"
                                   << QStringList{"PC/corvandb"} << QStringList{} << 1;
        QTest::newRow("only the SQLEXPRESS instance answers")
            << "PC" << QStringList{"PC\\SQLEXPRESS"} << true << false << true << "PC\\SQLEXPRESS"
            << QStringList{"PC/corvandb", "PC\\SQLEXPRESS/corvandb"} << QStringList{} << 1;
        QTest::newRow("only the default instance answers")
            << "PC\\SQLEXPRESS" << QStringList{"PC"} << true << false << true << "PC"
            << QStringList{"PC\\SQLEXPRESS/corvandb", "PC/corvandb"} << QStringList{} << 1;
        // The name toggles as it goes. PC fails on corvandb, PC\SQLEXPRESS fails too and is tried
        // first on master, then PC answers on master. The script runs there and the second round
        // starts with PC, so the settings end on the typed name.
        QTest::newRow("database missing: created, then connected")
            << "PC" << QStringList{"PC"} << false << false << true << "PC"
            << QStringList{"PC/corvandb", "PC\\SQLEXPRESS/corvandb", "PC\\SQLEXPRESS/master", "PC/master",
                           "PC/corvandb"}
            << QStringList{} << 2;
        // Two failed rounds toggle the name twice, so it ends as typed. Two messages come back in
        // order: the reason from the creation step, then the general failure.
        QTest::newRow("server unreachable")
            << "PC" << QStringList{} << false << false << false << "PC"
            << QStringList{"PC/corvandb", "PC\\SQLEXPRESS/corvandb", "PC\\SQLEXPRESS/master", "PC/master"}
            << QStringList{"数据库初始连接失败，请检查相关内容输入是否正确！",
                           "数据库创建失败，请检查相关设置是否正确。"}
            << 1;
        // Master answers and reports that corvandb exists, so nothing is created and a second
        // round is tried. It fails for both forms, which makes three toggles in total and leaves
        // PC\SQLEXPRESS in the settings.
        QTest::newRow("database there but refused")
            << "PC" << QStringList{"PC"} << true << true << false << "PC\\SQLEXPRESS"
            << QStringList{"PC/corvandb", "PC\\SQLEXPRESS/corvandb", "PC\\SQLEXPRESS/master", "PC/master",
                           "PC/corvandb", "PC\\SQLEXPRESS/corvandb"}
            << QStringList{"数据库连接失败，请检查相关设置是否正确。"} << 2;
    }
    void connectWithSettings() {
        QFETCH(QString, typed);
        QFETCH(QStringList, answering);
        QFETCH(bool, exists);
        QFETCH(bool, refuse);
        QFETCH(bool, ok);
        QFETCH(QString, server);
        QFETCH(QStringList, attempts);
        QFETCH(QStringList, messages);
        QFETCH(int, notices);
        TestProgramDirectory dir;
        FakeServer fake;
        fake.answering = QSet<QString>(answering.begin(), answering.end());
        fake.databaseExists = exists;
        fake.refuseDatabase = refuse;
        ServerSettings settings{typed, "sa", "pw"};
        int shown = 0;
        int open = 0;
        SetupObserver observer;
        // Both counters go up together, but only open comes down again. At the end shown is the
        // number of notices and open must be 0, so none is left on the screen.
        observer.connectingStarted = [&] { ++shown, ++open; };
        observer.connectingFinished = [&] { --open; };
        const ConnectResult result = ConnectWithSettings(fake, settings, ServerScriptPath(), observer);
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.messages, messages);
        QCOMPARE(settings.server, server);
        QCOMPARE(fake.attempts, attempts);
        QCOMPARE(open, 0);
        QCOMPARE(shown, notices);
    }

    void incompleteServerDatabaseIsRefused() {
        TestProgramDirectory dir;
        FakeServer fake;
        fake.missingTables = QStringList{"消费记录表", "教师教学记录表"};
        const QString message = QStringLiteral(
            "数据库corvandb不完整，缺少数据表：消费记录表、教师教学记录表。请检查数据库创建日志，或恢复一份完"
            "整的备份！");

        ServerSettings settings{"PC", "sa", "pw"};
        // No confirmation callback is passed, so the gap cannot be offered for completion and the
        // connection is refused with the list of absent tables.
        const ConnectResult connected = ConnectWithSettings(fake, settings, ServerScriptPath());
        QVERIFY(!connected.ok);
        QCOMPARE(connected.messages, QStringList{message});
        QCOMPARE(fake.CurrentDatabase(), QString());  // not left on the half-made database

        // The same database is now met through stored settings at program start. The refusal must
        // carry the same message and lead to the settings window.
        QVERIFY(WriteEncipheredSetting("数据库信息", "服务器地址", "PC"));
        QVERIFY(WriteEncipheredSetting("数据库信息", "数据库用户名", "sa"));
        QVERIFY(WriteEncipheredSetting("数据库信息", "数据库密码", "pw"));
        QVERIFY(WriteSetting("数据库信息", "数据库类型", "sqlserver"));
        Connection connection;
        const StartupDecision decision = PrepareStartup(connection, fake);
        QCOMPARE(int(decision.next), int(StartupWindow::ConnectionSettings));
        QCOMPARE(decision.messages, QStringList{message});

        // Only the table list changes between the two calls, which shows that it alone blocked the
        // login window.
        fake.missingTables.clear();
        QCOMPARE(int(PrepareStartup(connection, fake).next), int(StartupWindow::Login));
    }

    // A database half made by an earlier creation is offered for completion by the guarded script.
    void missingOrIncompleteDatabase_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("removeScript");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("messages");  // "<script>" stands for the script's path
        const QStringList two{"消费记录表", "教师教学记录表"};
        const QString failed = QStringLiteral("数据库连接失败，请检查相关设置是否正确。");
        // The script's path differs per row, because each row has its own program directory. The
        // marker is swapped for the native path in the test body.
        const QString noScript = failed + QStringLiteral("\n缺少数据库创建脚本：<script>");
        QTest::newRow("completed when confirmed")
            << true << two << true << "" << false << true << QStringList{};
        QTest::newRow("declined: refused, nothing run")
            << true << two << false << "" << false << false << QStringList{IncompleteDatabaseMessage(two)};
        // Two tables are lacking and the piece for the second one fails. The first gets made, so
        // the final message must be built from a fresh look at the database and name one table,
        // not two.
        QTest::newRow("a piece fails: the table still missing is named")
            << true << two << true << "CREATE TABLE dbo.教师教学记录表" << false << false
            << QStringList{IncompleteDatabaseMessage({"教师教学记录表"})};
        QTest::newRow("completion without script")
            << true << two << true << "" << true << false << QStringList{noScript};
        QTest::newRow("creation without script")
            << false << QStringList{} << true << "" << true << false << QStringList{noScript};
    }
    void missingOrIncompleteDatabase() {
        QFETCH(bool, exists);
        QFETCH(QStringList, missing);
        QFETCH(bool, confirm);
        QFETCH(QString, failing);
        QFETCH(bool, removeScript);
        QFETCH(bool, ok);
        QFETCH(QStringList, messages);
        TestProgramDirectory dir;
        // The program directory comes with the scripts in place, so a row without one has to
        // remove it. The check on remove() also proves that the file was there.
        if (removeScript) QVERIFY(QFile::remove(ServerScriptPath()));
        for (QString& message : messages)
            message.replace(QStringLiteral("<script>"), QDir::toNativeSeparators(ServerScriptPath()));
        FakeServer fake;
        fake.databaseExists = exists;
        fake.missingTables = missing;
        fake.failingText = failing;
        QStringList asked;
        // Stands in for the yes/no box: it records the question that the user would see and gives
        // the row's answer.
        const CompletionConfirmation confirmation = [&](const QStringList& lacking) {
            asked.append(CompletionQuestion(lacking));
            return confirm;
        };
        ServerSettings settings{"PC", "sa", "pw"};
        const ConnectResult result =
            ConnectWithSettings(fake, settings, ServerScriptPath(), {}, confirmation);
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.messages, messages);
        // The question is asked once and names all lacking tables, even in the row where the
        // script turns out to be gone. A database that does not exist at all is created without
        // asking.
        QCOMPARE(asked, missing.isEmpty() ? QStringList{} : QStringList{CompletionQuestion(missing)});
        if (!asked.isEmpty()) QVERIFY(asked.first().endsWith(QStringLiteral("么？")));
        // executed also holds failed statements, so this tells whether the script was sent, not
        // whether it worked. It uses the table that no row makes fail.
        const bool ran = Tags(fake.executed).contains(QStringLiteral("dbo.消费记录表"));
        QCOMPARE(ran, exists && confirm && !removeScript);
        // Whatever the reason for the refusal, the connector must not be left on an unusable
        // database.
        QCOMPARE(fake.CurrentDatabase(), ok ? QStringLiteral("corvandb") : QString());
    }

    void settingsWindowCompletesAnIncompleteDatabase() {
        TestProgramDirectory dir;
        Connection connection;
        FakeServer fake;
        fake.missingTables = QStringList{"使用单位"};
        ConnectionSettingsWindow window(connection, &fake);
        window.show();
        ConnectToServer(&window, "PC", "sa", "pw");
        // The question is the only text shown, and the responder's default answer lets the
        // completion go ahead, as no confirm handler is set here.
        QCOMPARE(responder_.shown, QStringList{CompletionQuestion({"使用单位"})});
        QCOMPARE(ChainResultOf(window.result()), ChainResult::Connected);
        QVERIFY(fake.missingTables.isEmpty());
        QCOMPARE(ReadDatabaseChoice(), DatabaseChoice::SqlServer);
    }

    void missingTablesOfARealDatabase() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        // The complete database is checked first, so the single name reported after the drop can
        // only come from the drop.
        QVERIFY(MissingTables(*db).isEmpty());
        QVERIFY(db->ExecuteStatement(QStringLiteral("drop table 每周课程安排表")).ok);
        QCOMPARE(MissingTables(*db), QStringList{"每周课程安排表"});
    }

    // ------------------------------------------------------------ embedded database

    void embeddedFirstStartCreatesTheDatabase() {
        TestProgramDirectory dir;
        // Without a settings file there is neither a choice nor a server, and the embedded
        // database is taken without asking.
        QVERIFY(!QFile::exists(SettingsFilePath()));
        Connection connection;
        FakeServer fake;
        int created = 0;
        SetupObserver observer;
        observer.creationStarted = [&] { ++created; };
        const StartupDecision decision = PrepareStartup(connection, fake, observer);
        QCOMPARE(decision.next, StartupWindow::Login);
        QVERIFY(decision.messages.isEmpty());
        QVERIFY(app::state().UseEmbeddedDatabase);
        QCOMPARE(created, 1);
        QVERIFY(fake.attempts.isEmpty());
        QVERIFY(connection.IsOpen());
        // Canonical paths are compared because the temporary directory may be reached through a
        // symbolic link, where two spellings name one file.
        QCOMPARE(QFileInfo(connection.SqliteFile()).canonicalFilePath(),
                 QFileInfo(dir.File("data/corvandb.sqlite")).canonicalFilePath());
        // Creation works under a temporary name in the same folder. Only the final file may
        // remain, with no partial or journal file beside it.
        QCOMPARE(QDir(dir.File("data")).entryList(QDir::Files), QStringList{"corvandb.sqlite"});

        auto reference = CreateTestDatabase();
        QVERIFY(reference);
        // A database made at first start must have the same tables as the reference built by the
        // test helper.
        QCOMPARE(TableNames(connection), TableNames(*reference));
        QVERIFY(AuthenticateUser(connection, "admin", "kvrop").ok);
        QCOMPARE(AuthenticateUser(connection, "admin", "other").message,
                 QStringLiteral("密码不正确，请重新输入！"));

        // The next start opens the same file and creates nothing.
        connection.Disconnect();
        QVERIFY(PrepareStartup(connection, fake, observer).messages.isEmpty());
        // created still being 1 shows that the observer heard of no second creation, although the
        // same observer was passed again.
        QCOMPARE(created, 1);
        QVERIFY(AuthenticateUser(connection, "admin", "kvrop").ok);
        // The settings file, once written, keeps choosing the embedded database.
        QVERIFY(WriteEncipheredSetting("LOGIN", "username", "admin"));
        QCOMPARE(PrepareStartup(connection, fake, observer).next, StartupWindow::Login);
        QVERIFY(app::state().UseEmbeddedDatabase);
    }

    void embeddedFileThatIsNotOursIsRefused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("text file") << QByteArray("these are not the tables you are looking for\n")
                                   << QString() << "内置数据库文件无法打开";
        // The length is given explicitly because the text has a zero byte in it, and a plain C
        // string would end there. 15 characters, the zero, 23 more characters and the closing zero
        // make 40.
        QTest::newRow("damaged header") << QByteArray("SQLite format 3\0garbage garbage garbage", 40)
                                        << QString() << "内置数据库文件无法打开";
        QTest::newRow("another program's database")
            << QByteArray() << QString("create table 订单 (号 int); insert into 订单 values (1);")
            << "不是本程序的数据库";
    }
    void embeddedFileThatIsNotOursIsRefused() {
        QFETCH(QByteArray, content);
        QFETCH(QString, sql);
        QFETCH(QString, message);
        TestProgramDirectory dir;
        const QString path = EmbeddedDatabasePath();
        if (sql.isEmpty()) {
            WriteBytes(path, content);
        } else {
            // SQLite creates an absent database file but not an absent folder, so the folder is
            // made first.
            QDir().mkpath(QFileInfo(path).absolutePath());
            Connection other;
            QVERIFY(other.ConnectSqlite(path));
            QVERIFY(other.ExecuteScript(sql).ok);
            other.Disconnect();
        }
        // Read after the other connection has closed. Refusing a file that belongs to someone else
        // must leave it unchanged byte for byte, which the last check of the test compares.
        const QByteArray before = ReadBytes(path);
        Connection connection;
        FakeServer fake;
        const StartupDecision decision = PrepareStartup(connection, fake);
        QCOMPARE(decision.next, StartupWindow::ConnectionSettings);
        QCOMPARE(decision.messages.size(), 1);
        QVERIFY2(decision.messages.first().contains(message), qPrintable(decision.messages.first()));
        QVERIFY(decision.messages.first().contains(QDir::toNativeSeparators(path)));
        QVERIFY(!connection.IsOpen());
        QCOMPARE(ReadBytes(path), before);
    }

    // The embedded database is checked against the same full list of tables as the server's.
    void incompleteEmbeddedDatabase_data() {
        QTest::addColumn<QString>("sql");  // run on a full database first
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("confirm");  // in the settings window
        QTest::newRow("one table dropped, completed") << "drop table 教师教学记录表"
                                                      << "教师教学记录表" << true;
        QTest::newRow("one table dropped, declined") << "drop table 教师教学记录表"
                                                     << "教师教学记录表" << false;
    }
    void incompleteEmbeddedDatabase() {
        QFETCH(QString, sql);
        QFETCH(QString, missing);
        QFETCH(bool, confirm);
        TestProgramDirectory dir;
        Connection connection;
        QVERIFY(OpenEmbeddedDatabase(connection, EmbeddedDatabasePath(), SqliteScriptPath()).ok);
        QVERIFY(connection.ExecuteStatement(sql).ok);
        // A row of the user's own data, used as a marker. It is read back after the completion to
        // show that only the dropped table was added.
        QVERIFY(connection.ExecuteStatement(QStringLiteral("insert into 使用单位 values ('留下的')")).ok);
        connection.Disconnect();
        FakeServer fake;
        const StartupDecision decision = PrepareStartup(connection, fake);
        // At start-up nobody is asked: an incomplete file is refused with the list of tables, and
        // the connection is closed again. The offer to complete it comes only in the settings
        // window.
        QCOMPARE(decision.next, StartupWindow::ConnectionSettings);
        QCOMPARE(decision.messages, QStringList{IncompleteDatabaseMessage(missing.split(u','))});
        QVERIFY(!connection.IsOpen());

        responder_.confirm = [confirm](const QString&) { return confirm; };
        ConnectionSettingsWindow window(connection, &fake);
        window.show();
        Find<QRadioButton>(&window, "单选框_内置数据库")->click();
        Find<QPushButton>(&window, "按钮_连接")->click();
        // When completion is declined the question is followed by the refusal message. When it is
        // accepted the question stays the only text.
        QStringList expected{CompletionQuestion(missing.split(u','))};
        if (!confirm) expected.append(IncompleteDatabaseMessage(missing.split(u',')));
        QCOMPARE(responder_.shown, expected);
        QCOMPARE(connection.IsOpen(), confirm);
        if (confirm) {
            QCOMPARE(ChainResultOf(window.result()), ChainResult::Connected);
            QVERIFY(MissingTables(connection).isEmpty());
            QCOMPARE(ReadOrganisationName(connection), QStringLiteral("留下的"));  // nothing else touched
        }
    }

    void embeddedWithOnlyTheAccountTablesIsRefused() {
        TestProgramDirectory dir;
        QDir().mkpath(QFileInfo(EmbeddedDatabasePath()).absolutePath());
        {
            Connection other;
            QVERIFY(other.ConnectSqlite(EmbeddedDatabasePath()));
            QVERIFY(
                other
                    .ExecuteScript(QStringLiteral("create table 管理员表 (用户名称 text, 用户密码 text);\n"
                                                  "create table 用户权限信息表 (用户编号 text);"))
                    .ok);
        }
        Connection connection;
        FakeServer fake;
        const StartupDecision decision = PrepareStartup(connection, fake);
        QCOMPARE(decision.next, StartupWindow::ConnectionSettings);
        // Depends on the order of OurTableNames(): the two account tables made above must be its
        // first entries, so that mid(2) is exactly the rest.
        QCOMPARE(decision.messages, QStringList{IncompleteDatabaseMessage(OurTableNames().mid(2))});
    }

    // A settings file that exists but cannot be read is reported, and no embedded database is made.
    void unreadableSettingsFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("choice");
        QTest::newRow("over the size bound, choosing the server") << "large"
                                                                  << "sqlserver";
        // The choice inside an oversized file must not be followed even if it would lead to the
        // embedded database. The file as a whole counts as unreadable.
        QTest::newRow("over the size bound, choosing the embedded one") << "large"
                                                                        << "embedded";
        QTest::newRow("a folder in its place") << "folder"
                                               << "";
    }
    void unreadableSettingsFile() {
        QFETCH(QString, kind);
        QFETCH(QString, choice);
        TestProgramDirectory dir;
        const QString path = SettingsFilePath();
        if (kind == u"large") {
            QVERIFY(WriteEncipheredSetting("数据库信息", "服务器地址", "PC"));
            QVERIFY(WriteSetting("数据库信息", "数据库类型", choice));
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            // The file holds valid settings first and then grows by comment lines of 1003 bytes
            // until it passes the limit, so its size is the only thing that can be objected to. It
            // closes at the end of this block, before the start-up reads it.
            const QByteArray filler = QByteArray("; ") + QByteArray(1000, 'x') + '\n';
            while (file.size() <= MaxIniFileSize) file.write(filler);
        } else {
            // Creates a directory at the settings path itself: something exists there, but it
            // cannot be read as a file.
            QVERIFY(QDir().mkpath(path));
        }
        Connection connection;
        FakeServer fake;
        const StartupDecision decision = PrepareStartup(connection, fake);
        QCOMPARE(decision.next, StartupWindow::ConnectionSettings);
        QCOMPARE(decision.messages, QStringList{UnreadableSettingsMessage(path)});
        QVERIFY(decision.messages.first().contains(QDir::toNativeSeparators(path)));
        // An unreadable file must not be treated like an absent one, which would lead to a new
        // embedded database. Neither database is touched until the user has chosen.
        QVERIFY(!QFile::exists(EmbeddedDatabasePath()));
        QVERIFY(!app::state().UseEmbeddedDatabase);
        QVERIFY(!connection.IsOpen());
        QVERIFY(fake.attempts.isEmpty());
    }

    // Partial files of killed creations are removed at the next start; a running creation keeps its own.
    void staleCreationFilesAreRemoved() {
        TestProgramDirectory dir;
        const QString data = QFileInfo(EmbeddedDatabasePath()).absolutePath();
        QVERIFY(QDir().mkpath(data));
        QProcess finished;
        finished.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
        QVERIFY(finished.waitForStarted());
        // The id has to be taken while the process is known to QProcess, which forgets it once the
        // process has finished. Afterwards the number belongs to a process that is gone.
        const qint64 gone = finished.processId();
        QVERIFY(finished.waitForFinished());
        QVERIFY(!ProcessIsRunning(gone));
        QProcess creation;  // stands for another program still creating the database
        creation.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(creation.waitForStarted());
        // Runs on each way out. A failing QVERIFY returns from the function, and the sleeping
        // process would otherwise be left behind.
        const auto stop = qScopeGuard([&] {
            creation.kill();
            creation.waitForFinished();
        });
        const qint64 running = creation.processId();
        QVERIFY(ProcessIsRunning(running));
        // Asking about process 1 usually fails for lack of rights, not because it is absent.
        // Taking that for "gone" would delete the files of a creation run by another user.
        QVERIFY(ProcessIsRunning(1));  // another user's process counts as running too
        QStringList kept;
        // The empty suffix is the partial database itself, the others are the files SQLite keeps
        // beside it. With four suffixes, 4 files belong to the finished process and must go, and 8
        // belong to the two running ones and must stay.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            WriteBytes(
                QDir(data).filePath(
                    QStringLiteral("corvandb.sqlite.creating-%1%2").arg(gone).arg(QString::fromUtf8(suffix))),
                "x");
            for (const qint64 pid : {running, qint64(1)}) {
                const QString name =
                    QStringLiteral("corvandb.sqlite.creating-%1%2").arg(pid).arg(QString::fromUtf8(suffix));
                WriteBytes(QDir(data).filePath(name), "x");
                kept.append(name);
            }
        }
        // Near misses that the clean-up must leave alone: an ending that is not a process number,
        // another database's name, and a different extension.
        for (const char* other :
             {"corvandb.sqlite.creating-abc", "other.sqlite.creating-77", "corvandb.sqlite.bak"}) {
            WriteBytes(QDir(data).filePath(QString::fromUtf8(other)), "x");
            kept.append(QString::fromUtf8(other));
        }
        kept.sort();
        Connection connection;
        FakeServer fake;
        QVERIFY(PrepareStartup(connection, fake).messages.isEmpty());
        // The start itself creates corvandb.sqlite, so it joins the expected names. It is put
        // first in both lists, and the rest is sorted the same way on both sides, because the
        // directory listing has its own order.
        kept.prepend(QStringLiteral("corvandb.sqlite"));
        QStringList left = QDir(data).entryList(QDir::Files);
        left.removeOne(QStringLiteral("corvandb.sqlite"));
        left.sort();
        left.prepend(QStringLiteral("corvandb.sqlite"));
        QCOMPARE(left, kept);
    }

    // A new database starts with statistics for the planner.
    void newEmbeddedDatabaseIsAnalysed() {
        TestProgramDirectory dir;
        Connection connection;
        QVERIFY(OpenEmbeddedDatabase(connection, EmbeddedDatabasePath(), SqliteScriptPath()).ok);
        Recordset rs(connection);
        // ANALYZE creates the table sqlite_stat1, so its presence shows that the statistics were
        // gathered during creation. A count gives one row in any case, which makes the read below
        // valid.
        QVERIFY(
            rs.OpenQuery(QStringLiteral("select count(*) from sqlite_master where name = 'sqlite_stat1'")));
        QCOMPARE(rs.ReadLong(0), qint64(1));
    }

    void optimiseRunsOnTheEmbeddedDatabase() {
        TestProgramDirectory dir;
        Connection connection;
        QVERIFY(OpenEmbeddedDatabase(connection, EmbeddedDatabasePath(), SqliteScriptPath()).ok);
        QVERIFY(OptimiseDatabase(connection));
        // The connection must still accept writes after the optimisation. Once it is disconnected
        // the call reports failure.
        QVERIFY(connection.ExecuteStatement(QStringLiteral("insert into 使用单位 values ('x')")).ok);
        connection.Disconnect();
        QVERIFY(!OptimiseDatabase(connection));
    }

    void readOnlyDatabaseIsRefused() {
        auto probe = CreateTestDatabase();
        QVERIFY(probe);
        QVERIFY(CanWriteDatabase(*probe));
        QVERIFY(probe->ExecuteStatement("pragma query_only = 1").ok);
        QVERIFY(!CanWriteDatabase(*probe));

#ifdef Q_OS_UNIX
        // A read-only file, opened by someone who really cannot write it.
        TestProgramDirectory dir;
        Connection connection;
        QVERIFY(OpenEmbeddedDatabase(connection, EmbeddedDatabasePath(), SqliteScriptPath()).ok);
        connection.Disconnect();
        // The folders keep their read and search bits for everybody, so a different user can still
        // walk down to the file. Only writing is taken away from that user.
        const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner |
                              QFile::ExeGroup | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(dir.Path(), readable | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(dir.File("data"), readable | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(EmbeddedDatabasePath(),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        bool switched = false;
        // File permissions do not hold root back, so a test run as root would still be able to
        // write. The effective user is changed for the one call that matters, and where that fails
        // the test is skipped.
        if (geteuid() == 0) switched = seteuid(65534) == 0;
        if (geteuid() == 0 && !switched) QSKIP("cannot drop root's rights to make a file read-only");
        const EmbeddedOpenResult result =
            OpenEmbeddedDatabase(connection, EmbeddedDatabasePath(), SqliteScriptPath());
        // Results are only collected here and checked after the rights are back. A QVERIFY failing
        // earlier would return from the function with the wrong user still in effect, and the
        // later tests would run under it.
        const bool stillOpen = connection.IsOpen();
        connection.Disconnect();
        // Going on as the other user would make later tests fail for unrelated reasons, so the
        // whole run is ended.
        if (switched && seteuid(0) != 0) qFatal("cannot return to the original user");
        QFile::setPermissions(EmbeddedDatabasePath(), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(QStringLiteral("只读")), qPrintable(result.message));
        QVERIFY(!stillOpen);
#endif
    }

    void failedCreationLeavesNoFile() {
        TestProgramDirectory dir;
        // The first statement is valid and the second is not, so the creation breaks off after
        // part of the work is done. That is the case in which a half-made file could stay behind.
        WriteBytes(SqliteScriptPath(), "CREATE TABLE 管理员表 (用户名称 text);\nTHIS IS NOT SQL;\n");
        Connection connection;
        QStringList logged;
        // Starts as true, so the check below passes only if the observer was really told of a
        // failure.
        bool finished = true;
        SetupObserver observer;
        observer.creationLog = [&](const QString& entry) { logged.append(entry); };
        observer.creationFinished = [&](bool ok) { finished = ok; };
        const EmbeddedOpenResult result =
            OpenEmbeddedDatabase(connection, EmbeddedDatabasePath(), SqliteScriptPath(), observer);
        QVERIFY(!result.ok);
        QVERIFY(!finished);
        QVERIFY2(result.message.startsWith(QStringLiteral("内置数据库创建失败：")),
                 qPrintable(result.message));
        QVERIFY(logged.join('\n').contains(QStringLiteral("执行结果：失败")));
        QVERIFY(!connection.IsOpen());
        QCOMPARE(QDir(dir.File("data")).entryList(QDir::Files), QStringList{});

        // A script that runs but makes no admin account is no good either.
        WriteBytes(SqliteScriptPath(),
                   "CREATE TABLE 管理员表 (用户名称 text, 用户密码 text);\nCREATE TABLE 用户权限信息表 "
                   "(用户编号 text);\n");
        QVERIFY(!OpenEmbeddedDatabase(connection, EmbeddedDatabasePath(), SqliteScriptPath()).ok);
        QCOMPARE(QDir(dir.File("data")).entryList(QDir::Files), QStringList{});

        // A missing script says so.
        QFile::remove(SqliteScriptPath());
        const EmbeddedOpenResult missing =
            OpenEmbeddedDatabase(connection, EmbeddedDatabasePath(), SqliteScriptPath());
        QVERIFY(missing.message.contains(QDir::toNativeSeparators(SqliteScriptPath())));
        QVERIFY(!QFile::exists(EmbeddedDatabasePath()));
    }

    // ------------------------------------------------------------ start-up with a settings file

    void startupWithSettingsFile_data() {
        // The columns combine the stored choice with a stored server. An explicit choice wins.
        // Without one, a stored server means the server is used, and no server means the embedded
        // database.
        QTest::addColumn<QString>("choice");  // 数据库类型 as stored; "-" for none
        QTest::addColumn<bool>("serverStored");
        QTest::addColumn<bool>("serverAnswers");
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<int>("next");
        const int login = int(StartupWindow::Login), settings = int(StartupWindow::ConnectionSettings);
        QTest::newRow("server chosen, answers") << "sqlserver" << true << true << false << login;
        // When the stored server does not answer, the next step is the settings window. It must
        // not quietly fall back to the embedded database.
        QTest::newRow("server chosen, unreachable") << "sqlserver" << true << false << false << settings;
        QTest::newRow("older file without choice, answers") << "-" << true << true << false << login;
        QTest::newRow("older file without choice, unreachable") << "-" << true << false << false << settings;
        QTest::newRow("no choice and no server: embedded") << "-" << false << false << true << login;
        QTest::newRow("embedded chosen") << "embedded" << true << true << true << login;
    }
    void startupWithSettingsFile() {
        QFETCH(QString, choice);
        QFETCH(bool, serverStored);
        QFETCH(bool, serverAnswers);
        QFETCH(bool, embedded);
        QFETCH(int, next);
        TestProgramDirectory dir;
        // Written in each row so that a settings file exists even where neither a server nor a
        // choice is stored.
        QVERIFY(WriteEncipheredSetting("LOGIN", "username", "zhang"));
        if (serverStored) {
            QVERIFY(WriteEncipheredSetting("数据库信息", "服务器地址", "PC\\SQLEXPRESS"));
            QVERIFY(WriteEncipheredSetting("数据库信息", "数据库用户名", "sa"));
            QVERIFY(WriteEncipheredSetting("数据库信息", "数据库密码", "pw"));
        }
        if (choice != u"-") QVERIFY(WriteSetting("数据库信息", "数据库类型", choice));

        FakeServer fake;
        fake.answering = serverAnswers ? QSet<QString>{"PC\\SQLEXPRESS"} : QSet<QString>{};
        Connection connection;
        int notices = 0;
        bool noticeOpenDuringAttempt = false;
        bool open = false;
        SetupObserver observer;
        observer.connectingStarted = [&] { ++notices, open = true; };
        observer.connectingFinished = [&] {
            // Evaluated at the moment the notice closes: if an attempt is already on record by
            // then, it was made while the notice was open.
            noticeOpenDuringAttempt = !fake.attempts.isEmpty();
            open = false;
        };
        const StartupDecision decision = PrepareStartup(connection, fake, observer);
        QCOMPARE(int(decision.next), next);
        // An unreachable server gives no message here. The settings window that opens next is the
        // only sign of it.
        QVERIFY(decision.messages.isEmpty());
        QCOMPARE(app::state().UseEmbeddedDatabase, embedded);
        QVERIFY(!open);
        if (embedded) {
            // This includes the row where a server is stored and would answer. Choosing the
            // embedded database must keep the program from contacting it at all.
            QVERIFY(fake.attempts.isEmpty());
            QVERIFY(connection.IsOpen());
        } else {
            QCOMPARE(notices, 1);
            QVERIFY(noticeOpenDuringAttempt);
            // Start-up makes exactly one attempt, with the stored name as it is. Trying the
            // toggled form and creating the database belong to ConnectWithSettings(), not to this
            // path.
            QCOMPARE(fake.attempts, QStringList{"PC\\SQLEXPRESS/corvandb"});
            QCOMPARE(app::state().DatabaseServer, QStringLiteral("PC\\SQLEXPRESS"));
            QCOMPARE(app::state().DatabaseUser, QStringLiteral("sa"));
            QCOMPARE(app::state().DatabasePassword, QStringLiteral("pw"));
        }
    }

    void connectDatabaseUsesTheChosenDatabase() {
        TestProgramDirectory dir;
        Connection connection;
        app::state().UseEmbeddedDatabase = true;
        // ConnectDatabase() opens an existing database only. Creating one is left to
        // OpenEmbeddedDatabase(), so a vanished file is reported as a failure and not replaced by
        // an empty one.
        QVERIFY(!ConnectDatabase(connection));  // no file: nothing is made in its place
        QVERIFY(!QFile::exists(EmbeddedDatabasePath()));
        QVERIFY(OpenEmbeddedDatabase(connection, EmbeddedDatabasePath(), SqliteScriptPath()).ok);
        connection.Disconnect();
        QVERIFY(ConnectDatabase(connection));
        QVERIFY(connection.Dialect().IsSqlite());
        app::state().UseEmbeddedDatabase = false;
        // The ending "invalid" is reserved and resolves to no host, so the attempt fails wherever
        // the test runs. The embedded file still exists at this point and must not be used
        // instead.
        app::state().DatabaseServer = "nowhere.invalid";
        QVERIFY(!ConnectDatabase(connection));
    }

    // ------------------------------------------------------------ the connection settings window

    void settingsWindowChecksBoxesInOrder_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "请填写服务器名称或IP地址！";
        QTest::newRow("server empty") << ""
                                      << "sa"
                                      << "pw"
                                      << "请填写服务器名称或IP地址！";
        // Two boxes are empty in this row, yet a single message is expected: the check stops at
        // the first empty box, in the order server, user, password.
        QTest::newRow("user empty") << "PC"
                                    << ""
                                    << ""
                                    << "请填写数据库用户名！";
        QTest::newRow("password empty") << "PC"
                                        << "sa"
                                        << ""
                                        << "请填写数据库密码！";
    }
    void settingsWindowChecksBoxesInOrder() {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        TestProgramDirectory dir;
        Connection connection;
        FakeServer fake;
        ConnectionSettingsWindow window(connection, &fake);
        window.show();
        ConnectToServer(&window, server, user, password);
        QCOMPARE(responder_.shown, QStringList{message});
        // The boxes are checked before anything is sent, so an incomplete form causes no
        // connection attempt.
        QVERIFY(fake.attempts.isEmpty());
        QVERIFY(window.isVisible());
    }

    void settingsWindowConnectsAndStoresEnciphered() {
        TestProgramDirectory dir;
        QVERIFY(WriteEncipheredSetting("数据库信息", "服务器地址", "OLD"));
        Connection connection;
        FakeServer fake;
        // Only the instance form answers while the test types "PC", so the form that connected
        // differs from the typed one and the stored value can be told apart from the input.
        fake.answering = {"PC\\SQLEXPRESS"};
        fake.password = "Secret#42";
        ConnectionSettingsWindow window(connection, &fake);
        window.show();
        // The stored address is deciphered into the box when the window is built, and the shared
        // state receives it as well.
        QCOMPARE(Find<QLineEdit>(&window, "编辑框_服务器地址")->text(), QStringLiteral("OLD"));
        QCOMPARE(app::state().DatabaseServer, QStringLiteral("OLD"));
        QCOMPARE(Find<QLineEdit>(&window, "编辑框_数据库密码")->echoMode(), QLineEdit::Password);
        ConnectToServer(&window, "PC", "sa", "Secret#42");
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(ChainResultOf(window.result()), ChainResult::Connected);
        QVERIFY(!window.isVisible());
        QVERIFY(!app::state().UseEmbeddedDatabase);
        QCOMPARE(app::state().DatabaseServer, QStringLiteral("PC\\SQLEXPRESS"));

        const ServerSettings stored = ReadServerSettings();
        QCOMPARE(stored.server, QStringLiteral("PC\\SQLEXPRESS"));  // the form that connected
        QCOMPARE(stored.user, QStringLiteral("sa"));
        QCOMPARE(stored.password, QStringLiteral("Secret#42"));
        QCOMPARE(ReadDatabaseChoice(), DatabaseChoice::SqlServer);
        const QString ini = QString::fromUtf8(ReadBytes(SettingsFilePath()));
        QVERIFY(ini.contains(QStringLiteral("[数据库信息]")));
        for (const char* key : {"服务器地址", "数据库用户名", "数据库密码"}) {
            // The raw value is read without deciphering. The user name is compared as a whole
            // value, because two letters could turn up by chance somewhere in enciphered text.
            const QString raw = ReadIniValue(SettingsFilePath(), "数据库信息", QString::fromUtf8(key));
            QVERIFY(!raw.isEmpty());
            QVERIFY(raw != u"sa");
        }
        QVERIFY(!ini.contains(QStringLiteral("Secret#42")));
        QVERIFY(!ini.contains(QStringLiteral("PC\\SQLEXPRESS")));
    }

    // Enter in any of the three boxes connects, as 连接 does.
    void settingsWindowConnectsOnEnter_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("server") << "编辑框_服务器地址";
        QTest::newRow("user") << "编辑框_数据库用户名";
        QTest::newRow("password") << "编辑框_数据库密码";
    }
    void settingsWindowConnectsOnEnter() {
        QFETCH(QString, box);
        TestProgramDirectory dir;
        Connection connection;
        FakeServer fake;
        ConnectionSettingsWindow window(connection, &fake);
        window.show();
        Find<QRadioButton>(&window, "单选框_SQLServer")->click();
        Find<QLineEdit>(&window, "编辑框_服务器地址")->setText("PC");
        Find<QLineEdit>(&window, "编辑框_数据库用户名")->setText("sa");
        Find<QLineEdit>(&window, "编辑框_数据库密码")->setText("pw");
        QTest::keyClick(window.findChild<QLineEdit*>(box), Qt::Key_Return);
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(ChainResultOf(window.result()), ChainResult::Connected);
        // Exactly one attempt: Enter must not act twice, once through the box and once through a
        // default button of the dialog.
        QCOMPARE(fake.attempts, QStringList{"PC/corvandb"});
    }

    void settingsWindowReportsFailureAndStaysOpen() {
        TestProgramDirectory dir;
        Connection connection;
        FakeServer fake;
        fake.answering = {};
        ConnectionSettingsWindow window(connection, &fake);
        window.show();
        ConnectToServer(&window, "PC", "sa", "wrong");
        QCOMPARE(responder_.shown, (QStringList{"数据库初始连接失败，请检查相关内容输入是否正确！",
                                                "数据库创建失败，请检查相关设置是否正确。"}));
        QVERIFY(window.isVisible());
        // The server name was toggled during the attempts, but the box still shows what the user
        // typed. Nothing is stored either, since settings are written only for a connection that
        // worked.
        QCOMPARE(Find<QLineEdit>(&window, "编辑框_服务器地址")->text(), QStringLiteral("PC"));
        QVERIFY(!QFile::exists(SettingsFilePath()));
        // The notice windows are gone once the messages are read.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Looks at all top-level windows of the application, so a connecting or creation
            // notice left open would be found even without a pointer to it.
            if (top->isVisible()) QVERIFY2(top == &window, top->metaObject()->className());
        }
    }

    void settingsWindowEmbeddedNeedsNoBoxes() {
        TestProgramDirectory dir;
        Connection connection;
        FakeServer fake;
        // Must be set before the window is built, which takes its preselected option from the
        // shared state.
        app::state().UseEmbeddedDatabase = true;
        ConnectionSettingsWindow window(connection, &fake);
        window.show();
        QVERIFY(Find<QRadioButton>(&window, "单选框_内置数据库")->isChecked());
        QVERIFY(!Find<QLineEdit>(&window, "编辑框_服务器地址")->isEnabled());
        Find<QPushButton>(&window, "按钮_连接")->click();
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(ChainResultOf(window.result()), ChainResult::Connected);
        QVERIFY(connection.IsOpen());
        QVERIFY(QFile::exists(EmbeddedDatabasePath()));
        QCOMPARE(ReadSetting("数据库信息", "数据库类型"), QStringLiteral("embedded"));
        QVERIFY(fake.attempts.isEmpty());
    }

    void settingsWindowHelpToggle() {
        TestProgramDirectory dir;
        Connection connection;
        FakeServer fake;
        ConnectionSettingsWindow window(connection, &fake);
        window.show();
        auto* help = Find<QPushButton>(&window, "按钮_帮助");
        QCOMPARE(help->text(), QStringLiteral("显示帮助"));
        help->click();
        QCOMPARE(help->text(), QStringLiteral("关闭帮助"));
        // A QPointer turns null when its object is deleted. The checks further down use that to
        // see that the help window is really destroyed and not only hidden.
        QPointer<ConnectionHelpWindow> helpWindow = window.findChild<ConnectionHelpWindow*>();
        QVERIFY(helpWindow && helpWindow->isVisible());
        QCOMPARE(helpWindow->size(), QSize(380, 329));
        // The help window sits directly against the right outer edge of the frame. Left plus width
        // is used because QRect::right() is one pixel less.
        QCOMPARE(helpWindow->pos().x(), window.frameGeometry().left() + window.frameGeometry().width());
        const QString text = Find<QPlainTextEdit>(helpWindow, "编辑框1")->toPlainText();
        QCOMPARE(text, QString::fromUtf8(ReadBytes(ConnectionHelpPath())));
        QVERIFY(text.contains(QStringLiteral("SQLEXPRESS")) && text.contains(QStringLiteral("1433")));

        // Connecting with the help open only says so.
        Find<QRadioButton>(&window, "单选框_SQLServer")->click();
        // Only the server box is filled. If the boxes were checked before the open help, the
        // message would be about the user name, so this also fixes the order of the two checks.
        Find<QLineEdit>(&window, "编辑框_服务器地址")->setText("PC");
        Find<QPushButton>(&window, "按钮_连接")->click();
        QCOMPARE(responder_.shown, QStringList{"请先关闭数据库接接帮助说明"});
        QVERIFY(fake.attempts.isEmpty());

        help->click();
        QCOMPARE(help->text(), QStringLiteral("显示帮助"));
        QVERIFY(!helpWindow || !helpWindow->isVisible());
        // Deferred deletions wait for an event loop to take them up, and none is running inside
        // the test function, so they are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!helpWindow);
        // With the help closed, the same click gets as far as the box checks.
        Find<QPushButton>(&window, "按钮_连接")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请填写数据库用户名！"));

        // Closed by its own title bar, the caption follows.
        help->click();
        // The old help window has been deleted by now, so the search by type can only find the new
        // one. Closing it directly bypasses the button, whose caption must change all the same.
        window.findChild<ConnectionHelpWindow*>()->close();
        QCOMPARE(help->text(), QStringLiteral("显示帮助"));

        // Without the help file the box is empty.
        QFile::remove(ConnectionHelpPath());
        QCOMPARE(ReadConnectionHelpText(), QString());
    }

    // ------------------------------------------------------------ close guard and the chain

    void closeGuard_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("altKey");  // Alt+F4 reaches the window, or the window manager takes it
        // Two windows times two ways of closing give four rows, and each of them goes through the
        // refused attempts first.
        for (bool altKey : {true, false}) {
            const char* how = altKey ? "Alt+F4 key" : "Alt+F4 by the window manager";
            QTest::addRow("login window, %s", how) << "LoginWindow"
                                                   << "图形按钮_取消登录"
                                                   << "编辑框_登录密码" << altKey;
            QTest::addRow("connection settings window, %s", how) << "ConnectionSettingsWindow"
                                                                 << "按钮_取消"
                                                                 << "编辑框_数据库用户名" << altKey;
        }
    }
    void closeGuard() {
        QFETCH(QString, window);
        QFETCH(QString, cancel);
        QFETCH(QString, box);
        TestProgramDirectory dir;
        Connection connection;
        // Opened up front because the login window works on this connection. The settings window
        // gets it too.
        QVERIFY(OpenEmbeddedDatabase(connection, EmbeddedDatabasePath(), SqliteScriptPath()).ok);
        FakeServer fake;
        std::unique_ptr<QDialog> dialog;
        if (window == u"LoginWindow") {
            dialog = std::make_unique<LoginWindow>(connection);
        } else {
            dialog = std::make_unique<ConnectionSettingsWindow>(connection, &fake);
        }
        dialog->show();
        QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
        // close() called from the program is refused and returns false, without a question being
        // asked.
        QVERIFY(!dialog->close());
        QVERIFY(dialog->isVisible());
        // A close request from the window system is refused, unless Alt is held: then it is the
        // window manager's Alt+F4, which ends the program (checked below, after the other ways out).
        auto requestClose = [&dialog] {
            QCloseEvent request;
            QSpontaneKeyEvent::setSpontaneous(&request);
            QCoreApplication::instance()->notify(dialog.get(), &request);  // keeps it spontaneous
            QCoreApplication::processEvents();
        };
        // Key events aimed at the window handle pass through Qt's window-system layer, which
        // tracks the held modifiers. This leaves Alt recorded as released for the request that
        // follows.
        QTest::keyRelease(dialog->windowHandle(), Qt::Key_Alt, Qt::NoModifier);  // no key held
        requestClose();
        QVERIFY(dialog->isVisible());
        auto* edit = dialog->findChild<QLineEdit*>(box);
        // Escape normally rejects a QDialog. It is tried from inside a box, where it passes up to
        // the dialog, and on the dialog itself.
        QTest::keyClick(edit, Qt::Key_Escape);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("标签1"))->text().isEmpty());

        responder_.confirm = [](const QString&) { return false; };
        dialog->findChild<QAbstractButton*>(cancel)->click();
        // The list holds this one question, so the refused close requests and Escape keys before
        // it asked nothing. Answering no keeps the window open.
        QCOMPARE(responder_.shown, QStringList{"确定要取消登录么？"});
        QVERIFY(dialog->isVisible());

        QFETCH(bool, altKey);
        if (altKey) {
            // Here the key press itself reaches the window. In the other branch the window sees
            // only a close request while Alt is held down.
            QTest::keyClick(edit, Qt::Key_F4, Qt::AltModifier);
        } else {
            QTest::keyPress(dialog->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
            requestClose();
            // Lets go of Alt again, so that the held modifier does not leak into later tests.
            QTest::keyRelease(dialog->windowHandle(), Qt::Key_Alt, Qt::NoModifier);
        }
        QVERIFY(!dialog->isVisible());
        // Alt+F4 ends the program without the question that the cancel button asks, and no user is
        // logged in afterwards.
        QCOMPARE(ChainResultOf(dialog->result()), ChainResult::EndProgram);
        QVERIFY(app::state().CurrentUserName.isEmpty());
    }

    void chainEmbeddedFirstStartToLogin() {
        TestProgramDirectory dir;
        Connection connection;
        // RunStartup() takes its connection from the shared state, so it must be set before the
        // call.
        app::state().MainConnection = &connection;
        // Armed before RunStartup(), which does not return until the login window has closed.
        WhenModal("LoginWindow", [](QWidget* login) {
            Find<QLineEdit>(login, "编辑框_用户名称")->setText("admin");
            auto* password = Find<QLineEdit>(login, "编辑框_登录密码");
            password->setText("kvrop");
            QTest::keyClick(password, Qt::Key_Return);
        });
        QVERIFY(RunStartup());
        QCOMPARE(app::state().CurrentUserName, QStringLiteral("admin"));
        QCOMPARE(app::state().ImportTableNames, (QStringList{"学生信息表", "教师信息表"}));
        // The state keeps the password in its stored form, so it is checked with VerifyPassword()
        // and not compared with the typed text.
        QVERIFY(VerifyPassword(app::state().CurrentUserPasswordCipher, "kvrop"));
        QVERIFY(connection.IsOpen());
        QVERIFY(responder_.shown.isEmpty());
    }

    // Whichever way the login window is reached, an admin without a password gets the initial one.
    void chainGivesAdminTheInitialPassword_data() {
        QTest::addColumn<int>("firstWindow");
        // The enumeration travels through the data table as an int and is cast back in the test
        // body, so it needs no meta-type registration.
        QTest::newRow("straight to the login window") << int(StartupWindow::Login);
        QTest::newRow("embedded chosen in the settings window") << int(StartupWindow::ConnectionSettings);
    }
    void chainGivesAdminTheInitialPassword() {
        QFETCH(int, firstWindow);
        const auto first = StartupWindow(firstWindow);
        TestProgramDirectory dir;
        Connection connection;
        QVERIFY(OpenEmbeddedDatabase(connection, EmbeddedDatabasePath(), SqliteScriptPath()).ok);
        // Empties the stored password. The chain has to set the initial one before the login below
        // can succeed.
        QVERIFY(connection.ExecuteStatement(QStringLiteral("update 管理员表 set 用户密码 = ''")).ok);
        // On the way through the settings window, opening the database is that window's job, so
        // the chain starts with a closed connection. On the direct way the chain gets it open.
        if (first == StartupWindow::ConnectionSettings) connection.Disconnect();
        FakeServer fake;
        if (first == StartupWindow::ConnectionSettings) {
            WhenModal("ConnectionSettingsWindow", [](QWidget* settings) {
                Find<QRadioButton>(settings, "单选框_内置数据库")->click();
                Find<QPushButton>(settings, "按钮_连接")->click();
            });
        }
        // Both watches may be active together. Each reacts to its own window name, so the settings
        // window is handled first and the login window after it.
        WhenModal("LoginWindow", [](QWidget* login) {
            Find<QLineEdit>(login, "编辑框_用户名称")->setText("admin");
            auto* password = Find<QLineEdit>(login, "编辑框_登录密码");
            password->setText("kvrop");
            QTest::keyClick(password, Qt::Key_Return);
            // A refused login would leave the window up: end the chain instead of waiting.
            if (login->isVisible()) login->findChild<QAbstractButton*>("图形按钮_取消登录")->click();
        });
        QVERIFY(RunStartupChain(connection, first, &fake));
        QCOMPARE(app::state().CurrentUserName, QStringLiteral("admin"));
        // No message also means that the login worked at the first try. The fallback above would
        // have recorded the question asked by the cancel button.
        QVERIFY(responder_.shown.isEmpty());
    }

    void chainEndsWithoutLogin_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Alt+F4 in the login window") << "login-altf4";
        QTest::newRow("cancel confirmed in the login window") << "login-cancel";
        QTest::newRow("Alt+F4 in the settings window") << "settings-altf4";
        QTest::newRow("cancel confirmed in the settings window") << "settings-cancel";
    }
    void chainEndsWithoutLogin() {
        QFETCH(QString, how);
        TestProgramDirectory dir;
        Connection connection;
        auto endIn = [how](QWidget* window) {
            if (how.endsWith(QStringLiteral("altf4"))) {
                // A real key press goes to the widget with the focus and passes up to the window
                // if unused, so it is sent there. The window itself is the target when nothing has
                // the focus.
                QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_F4,
                                Qt::AltModifier);
            } else {
                QAbstractButton* cancel = window->findChild<QAbstractButton*>(
                    how.startsWith(u'l') ? QStringLiteral("图形按钮_取消登录") : QStringLiteral("按钮_取消"));
                cancel->click();
            }
        };
        // The row names start with "login" or "settings", so the first letter tells in which
        // window the chain is to end.
        if (how.startsWith(u'l')) {
            WhenModal("LoginWindow", endIn);
        } else {
            // From the login window to the settings window, and out.
            WhenModal("LoginWindow", [endIn](QWidget* login) {
                login->findChild<QAbstractButton*>(QStringLiteral("图形按钮_数据库设置"))->click();
                // This watch is armed after the click, so the test relies on the click returning
                // before the settings window runs its own loop.
                WhenModal("ConnectionSettingsWindow", endIn);
            });
        }
        // The armed timer cannot fire yet, because no event loop runs until the chain opens its
        // first window.
        QVERIFY(OpenEmbeddedDatabase(connection, EmbeddedDatabasePath(), SqliteScriptPath()).ok);
        QVERIFY(!RunStartupChain(connection, StartupWindow::Login));
        QVERIFY(app::state().CurrentUserName.isEmpty());
        // Cancelling asks exactly one question, which the responder's default answer confirms.
        // Alt+F4 asks nothing, in either window.
        QCOMPARE(responder_.shown,
                 how.endsWith(QStringLiteral("cancel")) ? QStringList{"确定要取消登录么？"} : QStringList{});
    }

    void startupWithoutConnectionEnds() {
        // With no connection set, start-up must report failure and return, before any window is
        // shown that this test could not close.
        app::state().MainConnection = nullptr;
        QVERIFY(!RunStartup());
    }

  private:
    // A member and not a local, because init() hands it to the session and it has to stay alive
    // until cleanup() has run.
    messages::TestResponder responder_;
};

QTEST_MAIN(StartUpTest)
#include "StartUpTest.moc"
