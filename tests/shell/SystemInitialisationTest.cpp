/*
 * Runs table initialisation against a freshly built test database, first through
 * InitialisableTables and InitialiseTables directly and then through the window's grid and button.
 * Before every test function a snapshot of row counts is taken, and the tests judge the outcome by
 * comparing later counts with it. Message boxes are answered by a scripted responder, which also
 * records their texts, so no test waits for a user.
 */
#include <QPushButton>
#include <QtTest>

#include "AppState.h"
#include "Authentication.h"
#include "Cipher.h"
#include "Database.h"
#include "ListGrid.h"
#include "Messages.h"
#include "SystemInitialisation.h"
#include "SystemInitialisationWindow.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"

namespace {

// Tables the fixture fills with one or two rows each.
const QStringList kFilled = {"用户权限信息表", "使用单位", "学生类别表", "学生信息表", "教师信息表"};

// Row counts of the filled tables and of 管理员表.
QMap<QString, int> Counts(Connection& c) {
    // Keyed by table name, so two snapshots compare with one QCOMPARE. 管理员表 is included so that
    // such a comparison also notices a change to the administrators.
    QMap<QString, int> counts;
    for (const QString& table : kFilled + QStringList{QStringLiteral("管理员表")})
        counts[table] = TableRows(c, table);
    return counts;
}

}  // namespace

// QtTest runs the private slots as tests, calling init() and cleanup() around each one and again
// for each row of a _data function. No test sees rows that another has deleted.
class SystemInitialisationTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        app::ResetState();
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        adminHash_ = HashPassword(QStringLiteral("kvrop"));
        QVERIFY(Run(*db_, QStringLiteral("update 管理员表 set 用户密码 = ? where 用户名称 = 'admin'"),
                    {adminHash_}));
        QVERIFY(Run(
            *db_, QStringLiteral("insert into 用户权限信息表 (用户编号, 用户名称) values ('YH001', '张三'), "
                                 "('YH002', '李四')")));
        QVERIFY(Run(*db_, QStringLiteral("insert into 使用单位 (使用单位) values ('第一学校')")));
        QVERIFY(Run(*db_,
                    QStringLiteral("insert into 学生类别表 (学生类别号, 学生类别名) values ('01', '小学')")));
        QVERIFY(Run(*db_,
                    QStringLiteral("insert into 学生信息表 (学生编号, 姓名) values ('2024030001', '王五')")));
        QVERIFY(Run(
            *db_, QStringLiteral("insert into 教师信息表 (教师编号, 姓名) values ('J202403001', '赵老师')")));
        // Taken after the last insert, so it describes the state every test starts from. The loop
        // below insists on rows in each filled table, because a count of 0 after initialisation
        // would prove nothing for a table that began empty.
        before_ = Counts(*db_);
        for (const QString& table : kFilled) QVERIFY2(before_[table] > 0, qPrintable(table));
        // A raw pointer: db_ keeps ownership, so the connection must stay alive while the
        // application state is in use. cleanup() therefore ends the session before it resets db_.
        app::state().MainConnection = db_.get();
        // Replaced each time so that texts and answers from an earlier test do not carry over.
        responder_ = messages::TestResponder();
        messages::InstallTestResponder(&responder_);
    }
    void cleanup() {
        EndTestSession();
        db_.reset();
    }

    void listsEveryTableButTheAdministrators() {
        bool ok = false;
        const QStringList tables = InitialisableTables(*db_, &ok);
        QVERIFY(ok);
        // Depends on the schema: a table added to or dropped from it changes this number, and also
        // the 22 grid rows expected in the window test.
        QCOMPARE(tables.size(), 21);
        QVERIFY(!tables.contains(QStringLiteral("管理员表")));
        for (const QString& table : tables)
            QVERIFY2(!table.startsWith(QStringLiteral("sqlite_")), qPrintable(table));
        for (const QString& table : kFilled) QVERIFY(tables.contains(table));
        QVERIFY(tables.contains(QStringLiteral("教师教学记录表")));
    }

    void emptiesOnlyTheTickedTables_data() {
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("users only") << QStringList{"用户权限信息表"};
        QTest::newRow("three") << QStringList{"学生信息表", "使用单位", "学生类别表"};
        QTest::newRow("all filled") << kFilled;
    }
    void emptiesOnlyTheTickedTables() {
        QFETCH(QStringList, ticked);
        const InitialisationResult result = InitialiseTables(*db_, ticked);
        // Checked before the ok flag, because a failing QCOMPARE prints the actual message while
        // QVERIFY would only report false.
        QCOMPARE(result.message, QStringLiteral("初始化操作完成！"));
        QVERIFY(result.ok);
        const QMap<QString, int> after = Counts(*db_);
        // With "users only", 用户权限信息表 must drop to 0 and the other four tables must keep their
        // earlier counts.
        for (const QString& table : kFilled)
            QCOMPARE(after[table], ticked.contains(table) ? 0 : before_[table]);
        // The administrator keeps his account and password.
        QCOMPARE(after[QStringLiteral("管理员表")], 1);
        Recordset rs(*db_);
        QVERIFY(rs.OpenQuery(QStringLiteral("select 用户密码 from 管理员表 where 用户名称 = 'admin'")));
        QVERIFY(VerifyPassword(rs.ReadText(0), QStringLiteral("kvrop")));
        QVERIFY(AuthenticateUser(*db_, QStringLiteral("admin"), QStringLiteral("kvrop")).ok);
    }

    // Two tables come before the refusing one, so unchanged counts show that deletions already
    // made were undone. In SQLite raise(abort) backs out only the current statement and leaves the
    // transaction open, so the rollback has to come from InitialiseTables. The trigger fires per
    // deleted row and thus needs the student that init() inserted.
    void failureRollsEverythingBack() {
        // The third of four tables refuses to be emptied.
        QVERIFY(Run(*db_, QStringLiteral("create trigger 不可清空 before delete on 学生信息表 "
                                         "begin select raise(abort, 'refused'); end")));
        const QStringList ticked = {"用户权限信息表", "使用单位", "学生信息表", "教师信息表"};
        const InitialisationResult result = InitialiseTables(*db_, ticked);
        QVERIFY(!result.ok);
        QCOMPARE(result.failedTable, QStringLiteral("学生信息表"));
        QCOMPARE(result.message,
                 QStringLiteral("初始化失败：数据表 学生信息表 无法清空，所有数据已恢复原状！"));
        QCOMPARE(Counts(*db_), before_);
        QVERIFY(!db_->InTransaction());
        // The connection is usable afterwards.
        QVERIFY(Run(*db_, QStringLiteral("insert into 使用单位 (使用单位) values ('又一所')")));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing ticked") << QStringList() << "请选择要初始化的数据表！";
        // A permitted table stands before the refused one, so the count comparison shows that it
        // was not emptied either.
        QTest::newRow("the administrators")
            << QStringList{"用户权限信息表", "管理员表"}
            << "初始化失败：数据库中没有可初始化的数据表 管理员表，数据没有改变！";
        QTest::newRow("an engine table")
            << QStringList{"sqlite_sequence"}
            << "初始化失败：数据库中没有可初始化的数据表 sqlite_sequence，数据没有改变！";
        // The double quote would end a quoted SQL identifier. The whole text must come back as one
        // unknown name, with 教师信息表 still holding its rows.
        QTest::newRow("a name that is not a table")
            << QStringList{"使用单位", "学生信息表\"; drop table 教师信息表; --"}
            << "初始化失败：数据库中没有可初始化的数据表 学生信息表\"; drop table 教师信息表; "
               "--，数据没有改变！";
    }
    void refusals() {
        QFETCH(QStringList, ticked);
        QFETCH(QString, message);
        const InitialisationResult result = InitialiseTables(*db_, ticked);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        QCOMPARE(Counts(*db_), before_);
    }

    // The other database has a table of a permitted name with one row in it, so a matching name
    // alone must not be enough to have it emptied.
    void refusesAnotherDatabase() {
        Connection other;
        QVERIFY(other.ConnectSqlite(QStringLiteral(":memory:")));
        QVERIFY(Run(other, QStringLiteral("create table 使用单位 (使用单位 text)")));
        QVERIFY(Run(other, QStringLiteral("insert into 使用单位 values ('别人的')")));
        QVERIFY(!IsOurDatabase(other));
        QVERIFY(IsOurDatabase(*db_));
        const InitialisationResult result = InitialiseTables(other, {QStringLiteral("使用单位")});
        QCOMPARE(result.message, QStringLiteral("当前连接的不是本系统的数据库，不能执行初始化操作！"));
        QCOMPARE(TableRows(other, QStringLiteral("使用单位")), 1);
    }

    void windowEmptiesTheTickedRows() {
        SystemInitialisationWindow window;
        auto* grid = window.findChild<ListGrid*>(QStringLiteral("高级表格1"));
        QVERIFY(grid);
        QCOMPARE(grid->RowCount(), 22);  // header and 21 tables
        QCOMPARE(grid->CellText(0, 0), QStringLiteral("选择"));
        QCOMPARE(grid->CellText(0, 1), QStringLiteral("序号"));
        QCOMPARE(grid->CellText(0, 2), QStringLiteral("数据表"));
        QCOMPARE(grid->ColumnWidth(2), 400);
        QStringList listed;
        // Row 0 is the header, so tables start at row 1. Only the tick column may be edited.
        for (int row = 1; row < grid->RowCount(); ++row) {
            listed.append(grid->CellText(row, 2));
            QVERIFY(!grid->IsReadOnly(row, 0));
            QVERIFY(grid->IsReadOnly(row, 1));
            QVERIFY(grid->IsReadOnly(row, 2));
        }
        QCOMPARE(listed, InitialisableTables(*db_));

        auto* run = window.findChild<QPushButton*>(QStringLiteral("按钮_执行初始化"));
        // click() runs directly connected slots before it returns, so the recorded messages can be
        // read straight away.
        run->click();
        QCOMPARE(responder_.shown, QStringList({"请选择要初始化的数据表！"}));

        // Tick two rows the way a click does.
        ListGridModel* model = grid->GridModel();
        // Grid rows count the header but model rows do not: a table at index 4 of the list is grid
        // row 5 and model row 4.
        const QList<int> rows = {int(listed.indexOf(QStringLiteral("学生信息表"))) + 1,
                                 int(listed.indexOf(QStringLiteral("用户权限信息表"))) + 1};
        for (int row : rows)
            QVERIFY(model->setData(model->index(row - 1, 0), Qt::Checked, Qt::CheckStateRole));

        responder_.shown.clear();
        // Declining must leave every count as it was. The ticks remain, so the next click asks
        // about the same two tables.
        responder_.confirm = [](const QString&) { return false; };
        run->click();
        QCOMPARE(
            responder_.shown,
            QStringList({"初始化后数据库中原有的信息将被全部清除，现在确定要初始化所选的全部数据表么？"}));
        // The question must also be recorded as one whose default answer is cancel.
        QCOMPARE(responder_.cancelByDefault, responder_.shown);
        QCOMPARE(Counts(*db_), before_);

        responder_.shown.clear();
        responder_.confirm = [](const QString&) { return true; };
        run->click();
        QCOMPARE(responder_.Last(), QStringLiteral("初始化操作完成！"));
        QMap<QString, int> expected = before_;
        expected[QStringLiteral("学生信息表")] = 0;
        expected[QStringLiteral("用户权限信息表")] = 0;
        QCOMPARE(Counts(*db_), expected);
        for (int row : rows) QVERIFY(grid->IsTicked(row, 0));  // the ticks stay
    }

  private:
    std::unique_ptr<Connection> db_;
    QString adminHash_;
    QMap<QString, int> before_;
    // Installed by address in init(), so it has to be a member that outlives the test body.
    messages::TestResponder responder_;
};

// Provides the application object that widgets need. The .moc file is included because a Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(SystemInitialisationTest)
#include "SystemInitialisationTest.moc"
