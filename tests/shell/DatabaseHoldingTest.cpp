/*
 * Checks how opening an embedded database behaves when something else is using it, through lock
 * files in a ".holders" directory and through SQLite's own locks. The executable is also its own
 * helper: main looks for the holder arguments first, and in that mode takes a lock and dies
 * instead of running tests. In the normal mode, init makes a new database file for each run and
 * cleanup lets go of the hold that opening it took. The user's answers come from an observer that
 * records the question, so nothing waits for input. The money tests keep a write transaction open
 * on a second connection and compare the messages that come back.
 */
#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>

#include "AppState.h"
#include "Database.h"
#include "DatabaseHolders.h"
#include "DatabaseSetup.h"
#include "Paths.h"
#include "StartUp.h"
#include "StudentLedger.h"
#include "TestDatabase.h"

namespace {

// "--hold <lock file>": takes the lock and ends without releasing it, as a program that was killed.
bool IsHolderCall(int argc, char** argv) { return argc == 3 && qstrcmp(argv[1], "--hold") == 0; }

// The exit code is the only report to the parent test: 1 means the lock was already taken, 0 means
// it was taken here and left behind.
int HoldAndDie(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QLockFile lock(QString::fromLocal8Bit(argv[2]));
    if (!lock.tryLock(0)) return 1;
    // std::_Exit runs no destructors. A normal return would destroy the QLockFile, which unlocks
    // and deletes its file, and no stale lock would be left to test.
    std::_Exit(0);
}

QString SqliteScript() { return SourceResourceFile(QStringLiteral("sqldb.sqlite.sql")); }

// An observer that records the open-anyway questions and gives the answer.
SetupObserver Asking(QStringList* asked, bool answer) {
    SetupObserver observer;
    // The list is captured as a pointer, so it must outlive the observer. The callback runs inside
    // the call that opens the database, while the caller's list is still in scope.
    observer.openAnyway = [asked, answer](const QString& question) {
        asked->append(question);
        return answer;
    };
    return observer;
}

}  // namespace

class DatabaseHoldingTest : public QObject {
    Q_OBJECT

  private slots:
    // QtTest runs this before each test function and each data row, all on one object. The counter
    // gives db1.sqlite, db2.sqlite and so on within one directory, so a holder directory left by
    // an earlier row belongs to another path.
    void init() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("db%1.sqlite").arg(++counter_));
        QVERIFY(CreateTestDatabase(path_));
    }
    // The hold belongs to the process and not to a Connection, so it has to be released here or
    // the next test would start with it.
    void cleanup() { ReleaseEmbeddedDatabase(); }

    void secondProgramIsAsked_data() {
        QTest::addColumn<bool>("openAnyway");
        QTest::newRow("open it anyway") << true;
        QTest::newRow("quit") << false;
    }
    void secondProgramIsAsked() {
        QFETCH(bool, openAnyway);
        // QLockFile creates the file but not its directory, so without this step tryLock would
        // fail.
        QVERIFY(QDir().mkpath(path_ + QStringLiteral(".holders")));
        // One process plays both programs. The lock carries this process's own number, but
        // computer PC1 and user 张三 make it another holder's.
        QLockFile first(HolderLockPath(path_, QStringLiteral("PC1"), QStringLiteral("张三"),
                                       QCoreApplication::applicationPid()));
        QVERIFY(first.tryLock(0));
        QStringList asked;
        Connection connection;
        const EmbeddedOpenResult result =
            OpenEmbeddedDatabase(connection, path_, SqliteScript(), Asking(&asked, openAnyway));
        // A single other holder must lead to a single question, asked once.
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].startsWith(QStringLiteral("数据库已在另一个程序中打开：计算机 ")),
                 qPrintable(asked[0]));
        QVERIFY2(
            asked[0].contains(QStringLiteral("用户 张三（进程 %1）").arg(QCoreApplication::applicationPid())),
            qPrintable(asked[0]));
        // With the answer true the result is ok, not declined and the connection is open. With
        // false all three turn round, and declined tells a refusal by the user from a failure.
        QCOMPARE(result.ok, openAnyway);
        QCOMPARE(result.declined, !openAnyway);
        QCOMPARE(connection.IsOpen(), openAnyway);
        // Opened anyway, this program holds it too, so that the first one cannot restore beneath it.
        QCOMPARE(HeldEmbeddedDatabase(), openAnyway ? QFileInfo(path_).absoluteFilePath() : QString());
    }

    // At start-up, declining ends the program before any window opens.
    void startUpQuitsWhenDeclined() {
        TestProgramDirectory program;
        app::ResetState();
        QVERIFY(QDir().mkpath(QFileInfo(EmbeddedDatabasePath()).absolutePath()));
        QVERIFY(CreateTestDatabase(EmbeddedDatabasePath()));
        QVERIFY(QDir().mkpath(EmbeddedDatabasePath() + QStringLiteral(".holders")));
        QLockFile first(HolderLockPath(EmbeddedDatabasePath(), QStringLiteral("PC1"), QStringLiteral("张三"),
                                       QCoreApplication::applicationPid()));
        QVERIFY(first.tryLock(0));
        QStringList asked;
        Connection connection;
        ConnectionConnector connector(connection);
        // The answer is false, so the decision must be to quit with an empty message list: the
        // user has already seen the question and needs no error on top.
        const StartupDecision decision = PrepareStartup(connection, connector, Asking(&asked, false));
        QCOMPARE(asked.size(), 1);
        QVERIFY(decision.quit);
        QVERIFY(decision.messages.isEmpty());
        QVERIFY(!connection.IsOpen());
    }

    void aloneIsNotAsked() {
        QStringList asked;
        Connection connection;
        // The observer would answer no, so a question asked by mistake would show twice: in the
        // list and as a failed open.
        QVERIFY(OpenEmbeddedDatabase(connection, path_, SqliteScript(), Asking(&asked, false)).ok);
        QVERIFY(asked.isEmpty());
        QVERIFY(OtherDatabaseHolders(path_).isEmpty());  // its own hold is no other holder
        QCOMPARE(HeldEmbeddedDatabase(), QFileInfo(path_).absoluteFilePath());
    }

    void holderThatDiedDoesNotBlock() {
        QVERIFY(QDir().mkpath(path_ + QStringLiteral(".holders")));
        // The number 999999 is only part of the path. What QLockFile writes into the file is the
        // helper's real process number, which belongs to a dead process by the time the test
        // looks.
        const QString lock =
            HolderLockPath(path_, QSysInfo::machineHostName(), QStringLiteral("王五"), 999999);
        QProcess killed;
        // Starts this same executable again, and main sends it to HoldAndDie because it gets
        // exactly two arguments.
        killed.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), lock});
        QVERIFY(killed.waitForFinished(10000));
        // Exit code 0 proves that the helper got the lock; with 1 the rest of the test would say
        // nothing about a dead holder.
        QCOMPARE(killed.exitCode(), 0);
        QVERIFY(QFileInfo::exists(lock));  // left behind
        // Asking for the holders is what removes the stale file, since nothing else runs between
        // the two checks of its existence.
        QVERIFY(OtherDatabaseHolders(path_).isEmpty());
        QVERIFY(!QFileInfo::exists(lock));  // and cleared
    }

    // Another connection keeping the file locked past the wait is no damage and no read-only file.
    void lockedDatabaseIsBusy_data() {
        QTest::addColumn<QString>("lock");
        // In SQLite's rollback-journal mode an exclusive transaction keeps out readers too, while
        // an immediate one still lets others read and only keeps out writers. The second row
        // therefore covers an open that gets as far as wanting to write.
        QTest::newRow("being written (exclusive)") << "BEGIN EXCLUSIVE";
        QTest::newRow("write pending (reserved)") << "BEGIN IMMEDIATE";
    }
    void lockedDatabaseIsBusy() {
        QFETCH(QString, lock);
        Connection other;
        QVERIFY(other.ConnectSqlite(path_));
        QVERIFY(other.ExecuteStatement(lock).ok);
        Connection connection;
        const EmbeddedOpenResult result = OpenEmbeddedDatabase(connection, path_, SqliteScript());
        QVERIFY(!result.ok);
        QCOMPARE(result.message, EmbeddedBusyMessage(path_));
        QVERIFY(!connection.IsOpen());
        // Once the lock is gone the same Connection object must open the same file, which shows
        // that the failed attempt left both usable.
        QVERIFY(other.ExecuteStatement(QStringLiteral("ROLLBACK")).ok);
        QVERIFY(OpenEmbeddedDatabase(connection, path_, SqliteScript()).ok);
    }

    // A money operation that gave up waiting says that nothing was saved because the database was busy.
    void moneyOperationGivingUpSaysBusy() {
        Connection connection;
        QVERIFY(OpenWithStudent(connection));
        Connection other;
        QVERIFY(other.ConnectSqlite(path_));
        // An immediate transaction takes the write lock at once, without any statement that
        // changes data, so the first connection's saves have to wait and then give up.
        QVERIFY(other.ExecuteStatement(QStringLiteral("BEGIN IMMEDIATE")).ok);
        const TopUpInput input = TopUp();
        const LedgerResult topUp = SaveNewTopUp(connection, input, QStringLiteral("admin"));
        QVERIFY(!topUp.ok);
        QCOMPARE(topUp.message, QStringLiteral("数据保存失败！\n") + BusyNothingSavedText);
        // Settling takes another path to the database than a top-up, and must end in the same
        // text.
        const LedgerResult settle = SettleStudentBalances(connection, {QStringLiteral("2024010001")});
        QVERIFY(!settle.ok);
        QCOMPARE(settle.message, QStringLiteral("数据保存失败！\n") + BusyNothingSavedText);
        QVERIFY(other.ExecuteStatement(QStringLiteral("ROLLBACK")).ok);
        // The very same input succeeds after the rollback, so the attempt that gave up left no
        // record in its way.
        QVERIFY(SaveNewTopUp(connection, input, QStringLiteral("admin")).ok);
    }

    // What the program knows of a failure's cause goes on the money operation's second line.
    void failureCauseIsExplained() {
        Connection connection;
        QVERIFY(OpenWithStudent(connection));
        // The trigger aborts each insert into the top-up table with a chosen text. That makes a
        // save fail with a connection error's wording while the connection itself is sound.
        QVERIFY(connection
                    .ExecuteStatement(
                        QStringLiteral("create trigger 断开 before insert on 充值记录表 "
                                       "begin select raise(abort, 'Communication link failure'); end"))
                    .ok);
        QStringList explainedErrors;
        // The explainer reads LastError when it is called, so the original error must still be
        // there by then and not be overwritten by later clean-up statements.
        SetFailureExplainer([&](Connection& c) {
            explainedErrors.append(c.LastError());
            return QStringLiteral("原因");
        });
        // The explainer is shared by the whole process and refers to a local list. The guard takes
        // it away even when a check returns early, and because it is declared after the list it
        // runs before the list is destroyed.
        const auto reset = qScopeGuard([] { SetFailureExplainer({}); });
        const TopUpInput input = TopUp();
        const LedgerResult topUp = SaveNewTopUp(connection, input, QStringLiteral("admin"));
        QCOMPARE(topUp.message, QStringLiteral("数据保存失败！\n原因"));
        QVERIFY(!explainedErrors.isEmpty());
        QVERIFY2(explainedErrors.first().contains(QStringLiteral("Communication link failure")),
                 qPrintable(explainedErrors.first()));
    }

    void busyAndUniqueTexts_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("unique");
        // The known phrase stands at the start here and behind the driver's prefix in the server
        // row, so the match has to work anywhere in the text. The last row fits neither kind and
        // must give false twice.
        QTest::newRow("sqlite busy") << "database is locked Unable to fetch row" << true << false;
        QTest::newRow("sqlite locked table") << "database table is locked" << true << false;
        QTest::newRow("server lock time-out")
            << "[Microsoft][ODBC Driver 17 for SQL Server][SQL Server]Lock request time out period exceeded."
            << true << false;
        QTest::newRow("sqlite unique") << "UNIQUE constraint failed: 消费记录表.消费记录号" << false << true;
        QTest::newRow("server unique")
            << "Cannot insert duplicate key row in object 'dbo.消费记录表' with unique index 'UX_x'" << false
            << true;
        QTest::newRow("damaged") << "file is not a database" << false << false;
    }
    void busyAndUniqueTexts() {
        QFETCH(QString, error);
        QFETCH(bool, busy);
        QFETCH(bool, unique);
        QCOMPARE(IsBusyError(error), busy);
        QCOMPARE(IsUniqueViolation(error), unique);
    }

  private:
    // The test's database with student 2024010001 in it.
    bool OpenWithStudent(Connection& connection) {
        // The && chain inserts the student only if the connection opened, and one false covers
        // either failure.
        return connection.ConnectSqlite(path_) &&
               connection
                   .ExecuteStatement(QStringLiteral("insert into 学生信息表 (学生编号, 姓名) values (?, ?)"),
                                     {QStringLiteral("2024010001"), QStringLiteral("甲")})
                   .ok;
    }
    // Number and name are those of the student that OpenWithStudent inserts.
    static TopUpInput TopUp() {
        return {QStringLiteral("2024010001"), QStringLiteral("甲"), QStringLiteral("2024-03-05 09:30:00"),
                QStringLiteral("100"), QStringLiteral("学费")};
    }

    QTemporaryDir dir_;
    QString path_;
    int counter_ = 0;
};

// A hand-written main is needed because QtTest would reject "--hold" as an unknown option. The
// holder branch comes before the application object, as HoldAndDie makes its own and a process may
// have just one.
int main(int argc, char** argv) {
    if (IsHolderCall(argc, argv)) return HoldAndDie(argc, argv);
    QCoreApplication application(argc, argv);
    DatabaseHoldingTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "DatabaseHoldingTest.moc"
