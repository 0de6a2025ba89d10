/*
 * Checks backup and restore on real SQLite files in a temporary program folder, and the SQL Server
 * variant through recorded steps without a server. The usual path is to take a backup at a fixed
 * moment, change the data, restore, and compare text snapshots of three tables with those taken
 * earlier. Refusals also have to leave the data, the folder contents and the open connection as
 * they were. Further tests restore while other connections or processes use the same file, and
 * drive the windows with scripted answers in place of dialogs. The executable has a second role:
 * started with the probe arguments, it becomes a writer process that commits beside a restore.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "AppState.h"
#include "BackupRestore.h"
#include "BackupWindow.h"
#include "Database.h"
#include "DatabaseHolders.h"
#include "ListGrid.h"
#include "MainWindow.h"
#include "Messages.h"
#include "Paths.h"
#include "RestoreProbe.h"
#include "RestoreWindow.h"
#include "Schema.h"
#include "StartUp.h"
#include "StudentManagementWindow.h"
#include "TeachingClassManagementWindow.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"
#include "WorkspaceWindow.h"

namespace {

// Fixed moments make the file names predictable. This one becomes 20240305090703 in the backup's
// name, with single digits padded to two, and the next one becomes 20240306173000 in the name of
// the copy kept by a restore.
const QDateTime kBackupMoment(QDate(2024, 3, 5), QTime(9, 7, 3));
const QDateTime kRestoreMoment(QDate(2024, 3, 6), QTime(17, 30, 0));

// The rows the tests change, as one comparable text per table.
QStringList Snapshot(Connection& c) {
    // A table becomes one string, for example 2024030001:O'Neil 李 for the single student that init
    // adds. The rows are sorted by the query, so their physical order, which a restore might
    // alter, plays no part.
    QStringList snapshot;
    for (const QString& sql :
         {QStringLiteral("select 用户编号 || ':' || 用户名称 from 用户权限信息表 order by 1"),
          QStringLiteral("select 学生编号 || ':' || 姓名 from 学生信息表 order by 1"),
          QStringLiteral("select 使用单位 from 使用单位 order by 1")}) {
        Recordset rs(c);
        // A failed query gives a list with one entry, which can never equal a full snapshot of
        // three, and the error text appears in the test output.
        if (!rs.OpenQuery(sql)) return {QStringLiteral("<query failed: %1>").arg(rs.LastError())};
        QStringList rows;
        for (; !rs.AtEnd(); rs.MoveNext()) rows.append(rs.ReadText(0));
        snapshot.append(rows.join(u','));
    }
    return snapshot;
}

// Deletes a user, adds a student and renames the school, so each entry of the snapshot changes and
// a restore has to undo all three kinds of change. The first failing statement ends the chain with
// false.
bool ChangeData(Connection& c) {
    return Run(c, QStringLiteral("delete from 用户权限信息表 where 用户编号 = 'YH001'")) &&
           Run(c,
               QStringLiteral("insert into 学生信息表 (学生编号, 姓名) values ('2024030002', '后来的')")) &&
           Run(c, QStringLiteral("update 使用单位 set 使用单位 = '改名学校'"));
}

// Hidden files are listed too, so a temporary file left behind under a dotted name would also be
// noticed.
QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

// The success message of an embedded restore. It has to name the copy of the replaced database,
// since that is how the user learns where the former data went.
QString KeptMessage(const QString& kept) {
    return QStringLiteral("数据还原恢复成功！\n原数据库的副本保存在：") + QDir::toNativeSeparators(kept);
}

// A backup file of our schema, changed by the statements given.
bool MakeAlteredBackup(const QString& file, const QStringList& statements) {
    // The connection is closed when the function returns, so the file is complete before a restore
    // opens it.
    auto backup = CreateTestDatabase(file);
    if (!backup) return false;
    for (const QString& sql : statements)
        if (!Run(*backup, sql)) return false;
    return true;
}

}  // namespace

// Every test works in a program folder of its own, with data and backups below it, so file
// listings can be compared exactly and nothing outside is touched.
class BackupRestoreTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        app::ResetState();
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // The program directory has to be set before the script path and the database path are
        // asked for, as both are looked up beneath it.
        SetProgramDirectory(dir_->path());
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("data")));
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("backups")));
        // A restore checks the backup against the creation script beside the program.
        QVERIFY(QFile::copy(SourceResourceFile(QStringLiteral("sqldb.sqlite.sql")), SqliteScriptPath()));
        dataDir_ = dir_->filePath(QStringLiteral("data"));
        backupDir_ = dir_->filePath(QStringLiteral("backups"));
        dbPath_ = EmbeddedDatabasePath();
        db_ = CreateTestDatabase(dbPath_);
        QVERIFY(db_);
        QVERIFY(Run(*db_, QStringLiteral(
                              "insert into 用户权限信息表 (用户编号, 用户名称) values ('YH001', '张三')")));
        // The doubled quote is SQL's way of writing one, so the stored name contains a quote that
        // has to survive the backup and the restore.
        QVERIFY(Run(
            *db_,
            QStringLiteral("insert into 学生信息表 (学生编号, 姓名) values ('2024030001', 'O''Neil 李')")));
        QVERIFY(Run(*db_, QStringLiteral("insert into 使用单位 (使用单位) values ('第一学校')")));
        // Taken before any test changes the data; a restored database is compared with this.
        original_ = Snapshot(*db_);
        app::state().MainConnection = db_.get();
        app::state().UseEmbeddedDatabase = true;
        // A new responder drops the chooseFile and confirm handlers of the test before. Those
        // lambdas refer to local variables of that test, which no longer exist.
        responder_ = messages::TestResponder();
        messages::InstallTestResponder(&responder_);
    }
    // The order matters: the session ends while its connection still exists, the connection closes
    // before its file is deleted, and the backup folder gets its write permission back, because
    // the read-only case would otherwise keep its contents from being removed.
    void cleanup() {
        EndTestSession();
        db_.reset();
        SetProgramDirectory(QString());
        QFile::setPermissions(backupDir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dir_.reset();
    }

    void names() {
        QCOMPARE(BackupFileName(kBackupMoment), QStringLiteral("corvandb20240305090703.bak"));
        // The proposed folder has to exist already and to carry no trailing separator. Its exact
        // place depends on the computer, so it is not compared with a fixed path here.
        const QString folder = DefaultBackupFolder();
        QVERIFY(!folder.isEmpty());
        QVERIFY(!folder.endsWith(u'/') && !folder.endsWith(u'\\'));
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    }

#ifdef Q_OS_LINUX
    void proposedFolderExists() {
        // A home without a documents folder gets the home itself; once there is one, that one.
        const QByteArray home = qgetenv("HOME");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        // The variables belong to the whole process, so they are put back even when a check
        // returns early. A null value means that XDG_CONFIG_HOME was not set; it is then removed,
        // as an empty value would not be the same thing.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", home);
            if (config.isNull())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", config);
        });
        const QString fakeHome = dir_->filePath(QStringLiteral("home"));
        // On Linux, Qt reads the user's folder settings from the configuration directory. Pointing
        // it at an empty one keeps the real user's documents folder out of the result.
        QVERIFY(QDir().mkpath(fakeHome + QStringLiteral("/.config")));
        qputenv("HOME", QFile::encodeName(fakeHome));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(fakeHome + QStringLiteral("/.config")));
        QCOMPARE(DefaultBackupFolder(), fakeHome);
        QVERIFY(QDir().mkpath(fakeHome + QStringLiteral("/Documents")));
        QCOMPARE(DefaultBackupFolder(), fakeHome + QStringLiteral("/Documents"));
    }
#endif

    void backupChangeRestoreRoundTrip() {
        const AdminOutcome backup = BackupDatabase(*db_, backupDir_, kBackupMoment);
        const QString file = QDir(backupDir_).filePath(QStringLiteral("corvandb20240305090703.bak"));
        QCOMPARE(backup.messages, QStringList{"数据备份成功！\n" + QDir::toNativeSeparators(file)});
        QVERIFY(backup.ok);
        QVERIFY(QFileInfo::exists(file));

        QVERIFY(ChangeData(*db_));
        const QStringList changed = Snapshot(*db_);
        QVERIFY(changed != original_);

        // An empty text means that the choice is accepted.
        QCOMPARE(CheckRestoreChoice(*db_, file), QString());
        const AdminOutcome restore = RestoreDatabase(*db_, file, kRestoreMoment);
        const QString kept = dbPath_ + QStringLiteral(".before-restore-20240306173000");
        QCOMPARE(restore.messages, QStringList({KeptMessage(kept)}));
        QVERIFY(restore.ok);
        QVERIFY(db_->IsOpen());
        // The connection object and its path stay the same through the restore, so holders of the
        // pointer in the application state can go on using it.
        QCOMPARE(db_->SqliteFile(), dbPath_);
        QCOMPARE(Snapshot(*db_), original_);
        // Shows that the restored database also takes writes, and not just reads.
        QVERIFY(Run(*db_, QStringLiteral("insert into 使用单位 (使用单位) values ('可以写入')")));

        // The database as it was before the restore is kept beside it; no temporary file is left.
        QVERIFY(QFileInfo::exists(kept));
        Connection keptConnection;
        QVERIFY(keptConnection.ConnectSqlite(kept));
        QCOMPARE(Snapshot(keptConnection), changed);
        // Exactly these two files may remain; a journal or a temporary file left behind would make
        // the lists differ.
        QCOMPARE(FilesIn(dataDir_),
                 QStringList({"corvandb.sqlite", "corvandb.sqlite.before-restore-20240306173000"}));
        // The backup file itself is untouched and can serve again.
        QCOMPARE(CheckEmbeddedBackupFile(file), QString());
    }

    void backupRefusals_data() {
        // The reason is just a part of the expected text. The test checks the common first line
        // and the reason separately, so the program may add details such as a path.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty folder") << "empty"
                                      << "请选择备份文件保存目录";
        QTest::newRow("missing folder") << "missing"
                                        << "备份目录不存在";
        QTest::newRow("a file, not a folder") << "file"
                                              << "备份目录不存在";
        QTest::newRow("folder not writable") << "readonly"
                                             << "备份目录不能写入";
        QTest::newRow("backup file exists") << "exists"
                                            << "备份文件已存在";
    }
    void backupRefusals() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString folder = backupDir_;
        // The moment is fixed, so this is exactly the name that the backup will want to use. The
        // exists case places a file there beforehand.
        const QString target = QDir(backupDir_).filePath(BackupFileName(kBackupMoment));
        // Blanks alone count as no folder chosen.
        if (kind == u"empty") folder = QStringLiteral("  ");
        if (kind == u"missing") folder = dir_->filePath(QStringLiteral("nothere"));
        if (kind == u"file") {
            folder = dir_->filePath(QStringLiteral("plain.txt"));
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (kind == u"readonly") {
            QVERIFY(QFile::setPermissions(backupDir_, QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(QDir(backupDir_).filePath(QStringLiteral("probe")));
            // Permission bits do not stop the superuser; a folder of /proc stops everyone.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                folder = QStringLiteral("/proc");
            }
        }
        if (kind == u"exists") {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
        // Read after the setup, so the file planted for the exists case is part of the expected
        // contents.
        const QStringList before = FilesIn(backupDir_);

        const AdminOutcome outcome = BackupDatabase(*db_, folder, kBackupMoment);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.messages.size(), 1);
        QVERIFY2(outcome.messages[0].startsWith(QStringLiteral("数据备份失败！\n")),
                 qPrintable(outcome.messages[0]));
        QVERIFY2(outcome.messages[0].contains(reason), qPrintable(outcome.messages[0]));
        QCOMPARE(FilesIn(backupDir_), before);
        if (kind == u"exists") {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The old contents have to be intact: a backup never overwrites a file that already
            // bears its name.
            QCOMPARE(f.readAll(), QByteArray("keep"));
        }
        // A failed backup must not disturb the database that it was reading from.
        QCOMPARE(Snapshot(*db_), original_);
    }

    void restoreRefusals_data() {
        QTest::addColumn<QString>("kind");
        // Just the start is compared, so a row may stop before details such as paths or the rest
        // of a list.
        QTest::addColumn<QString>("message");  // start of the message
        QTest::newRow("empty path") << "empty"
                                    << "请选择要恢复的备份文件！";
        QTest::newRow("missing file") << "missing"
                                      << "数据还原恢复失败！\n备份文件不存在";
        QTest::newRow("junk file") << "junk"
                                   << "数据还原恢复失败！\n所选文件不是本系统的备份文件";
        QTest::newRow("empty file") << "zero"
                                    << "数据还原恢复失败！\n所选文件不是本系统的备份文件";
        // This is a proper SQLite file, so it passes as a database and has to be refused for its
        // contents.
        QTest::newRow("database without our tables") << "foreign"
                                                     << "数据还原恢复失败！\n所选文件不是本系统的备份文件";
        // Just the first missing table is written out; the list goes on behind it in the real
        // message.
        QTest::newRow("backup holding 3 of the tables")
            << "partial"
            << "数据还原恢复失败！\n所选备份文件不完整，缺少数据表：使用单位、";
        // The opening shared by the refusals of files that hold our tables in a different shape.
        const QString shape = QStringLiteral("数据还原恢复失败！\n所选备份文件与本系统的数据库结构不符：");
        QTest::newRow("every table with one column") << "one column" << shape + "数据表";
        QTest::newRow("a trigger emptying the charges") << "trigger" << shape + "多出触发器：清空消费。";
        QTest::newRow("three student columns missing")
            << "columns" << shape + "数据表学生信息表缺少字段：备用电话、家庭电话、QQ号码。";
        // A view of the same name does not stand in for the table. It is reported twice: the table
        // as missing and the view as surplus.
        QTest::newRow("a view instead of a table")
            << "view" << shape + "缺少数据表：学期信息表；多出视图：学期信息表。";
        QTest::newRow("damaged backup") << "damaged"
                                        << "数据还原恢复失败！\n所选备份文件已损坏";
        QTest::newRow("the current database itself") << "self"
                                                     << "数据还原恢复失败！\n所选文件就是当前";
    }
    void restoreRefusals() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QString file = QDir(backupDir_).filePath(QStringLiteral("x.bak"));
        if (kind == u"empty") file.clear();
        // Opening the file for writing creates it, so the zero case ends there with an empty file.
        // The junk case writes 31 characters 200 times, 6200 bytes of plain text without SQLite's
        // header.
        if (kind == u"junk" || kind == u"zero") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == u"junk") f.write(QByteArray("This is not a database at all. ").repeated(200));
        }
        // The connection closes at the end of this block, before the file is checked.
        if (kind == u"foreign") {
            Connection other;
            QVERIFY(other.ConnectSqlite(file));
            QVERIFY(Run(other, QStringLiteral("create table 别的表 (x int)")));
        }
        if (kind == u"damaged") {
            // The damage is done to a real backup, so the tables and their columns were right
            // before and the damage is the one reason to refuse it.
            QVERIFY(BackupDatabase(*db_, backupDir_, kBackupMoment).ok);
            file = QDir(backupDir_).filePath(BackupFileName(kBackupMoment));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            QVERIFY(size > 8192);
            // Overwrites size / 3 bytes from the middle on and keeps the length. With 120000 bytes
            // that is from 60000 up to 100000, so both the start and the last sixth stay as they
            // were.
            f.seek(size / 2);  // pages in the middle: the header stays readable
            f.write(QByteArray(size / 3, '\x5a'));
        }
        if (kind == u"self") file = dbPath_;
        // The file has a table for every expected name, each with a single column x. Comparing
        // names alone would accept it.
        if (kind == u"one column") {
            Connection other;
            QVERIFY(other.ConnectSqlite(file));
            for (const QString& table : OurTableNames())
                QVERIFY(Run(other, QStringLiteral("create table %1 (x int)").arg(table)));
        }
        // Tables and columns are right in this file, but it brings a trigger that would delete the
        // consumption records at the next recharge. A restore would make it part of the live
        // database.
        if (kind == u"trigger")
            QVERIFY(
                MakeAlteredBackup(file, {QStringLiteral("create trigger 清空消费 after insert on 充值记录表 "
                                                        "begin delete from 消费记录表; end")}));
        if (kind == u"columns")
            QVERIFY(MakeAlteredBackup(file, {QStringLiteral("alter table 学生信息表 drop column 备用电话"),
                                             QStringLiteral("alter table 学生信息表 drop column 家庭电话"),
                                             QStringLiteral("alter table 学生信息表 drop column QQ号码")}));
        if (kind == u"view")
            QVERIFY(MakeAlteredBackup(file, {QStringLiteral("drop table 学期信息表"),
                                             QStringLiteral("create view 学期信息表 as select 1 as 学期编号, "
                                                            "'' as 学期名称")}));
        // Keeps the first two tables of the list and 学生信息表, and drops the others.
        if (kind == u"partial") {
            auto partial = CreateTestDatabase(file);
            QVERIFY(partial);
            for (const QString& table : OurTableNames().mid(2)) {
                if (table != u"学生信息表") QVERIFY(Run(*partial, QStringLiteral("drop table ") + table));
            }
        }
        // The data is changed after the backup files were made. A restore that went ahead by
        // mistake would therefore show up in the snapshot.
        QVERIFY(ChangeData(*db_));
        const QStringList current = Snapshot(*db_);
        int connects = 0;
        // Counts how often the restore asks for a new connection. It would still connect properly,
        // so a wrong call shows as a count and does not stop the test earlier.
        const ConnectStep reconnect = [&](Connection& c) {
            ++connects;
            return ConnectDatabase(c);
        };

        const QString choice = CheckRestoreChoice(*db_, file);
        // The first check is not tested for the live file itself; for that case the refusal by
        // RestoreDatabase below is what counts.
        if (kind != u"self") QVERIFY2(choice.startsWith(message), qPrintable(choice));
        const AdminOutcome outcome = RestoreDatabase(*db_, file, kRestoreMoment, reconnect);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.messages.size(), 1);
        QVERIFY2(outcome.messages[0].startsWith(message), qPrintable(outcome.messages[0]));
        QVERIFY(db_->IsOpen());
        QCOMPARE(Snapshot(*db_), current);
        QCOMPARE(connects, 0);  // refused before the database was touched
        // No copy of the database may have been made either, since the refusal comes before
        // anything is written.
        QCOMPARE(FilesIn(dataDir_), QStringList({"corvandb.sqlite"}));
    }

    void embeddedRestoreWorksOnTheOpenConnection() {
        // Pages are copied into the live file through the program's own connection: nothing reconnects,
        // and a connection that another part of the program holds sees the restored rows at once.
        QVERIFY(BackupDatabase(*db_, backupDir_, kBackupMoment).ok);
        const QString file = QDir(backupDir_).filePath(BackupFileName(kBackupMoment));
        QVERIFY(ChangeData(*db_));
        Connection reader;
        // Opened before the restore and used again after it. If the file were swapped for another
        // one, this connection could still be reading the old one.
        QVERIFY(reader.ConnectSqlite(dbPath_));
        int connects = 0;
        const AdminOutcome outcome = RestoreDatabase(*db_, file, kRestoreMoment, [&](Connection& c) {
            ++connects;
            return ConnectDatabase(c);
        });
        QVERIFY2(outcome.ok, qPrintable(outcome.messages.join(u'|')));
        QCOMPARE(connects, 0);
        QCOMPARE(Snapshot(*db_), original_);
        QCOMPARE(Snapshot(reader), original_);
        // FileIntegrity gives an empty text for a sound file.
        QCOMPARE(FileIntegrity(dbPath_), QString());
    }

    void restoreBesideWriters_data() {
        QTest::addColumn<int>("writers");
        QTest::addColumn<int>("restores");
        QTest::newRow("one writer, one restore") << 1 << 1;
        QTest::newRow("two writers, three restores") << 2 << 3;
    }
    void restoreBesideWriters() {
        // Other connections keep committing while the database is restored under them. Every operation
        // they were told was committed is in the live database or in a kept copy, and both files are sound.
        QFETCH(int, writers);
        QFETCH(int, restores);
        QVERIFY(BackupDatabase(*db_, backupDir_, kBackupMoment).ok);
        const QString file = QDir(backupDir_).filePath(BackupFileName(kBackupMoment));
        // Each entry owns a writer process; they all stay in use across the restores and are
        // stopped one by one at the end.
        std::vector<std::unique_ptr<ProbeWriter>> running;
        for (int w = 0; w < writers; ++w) {
            running.push_back(std::make_unique<ProbeWriter>());
            // The path of this very executable is passed, and main turns the started copy into a
            // writer. The prefixes W0- and W1- keep the rows of the writers apart when they are
            // counted.
            QVERIFY(running.back()->Start(QCoreApplication::applicationFilePath(), dbPath_,
                                          QStringLiteral("W%1-").arg(w)));
        }
        QStringList kept;
        for (int r = 0; r < restores; ++r) {
            // The pause lets the writers commit between two restores, so that a restore has
            // something to meet.
            QTest::qWait(150);
            // The name of a kept copy is exact to the second, so each restore needs a second of
            // its own: three restores give the endings 173000, 173001 and 173002.
            const QDateTime moment = kRestoreMoment.addSecs(r);
            const AdminOutcome outcome = RestoreDatabase(*db_, file, moment);
            QVERIFY2(outcome.ok, qPrintable(outcome.messages.join(u'|')));
            kept.append(dbPath_ + QStringLiteral(".before-restore-") + FileMomentText(moment));
            QCOMPARE(outcome.messages, QStringList{KeptMessage(kept.last())});
        }
        QTest::qWait(150);
        for (auto& writer : running) {
            const int acknowledged = writer->Stop();
            // Without a single acknowledged operation the count of lost ones would be 0 and prove
            // nothing.
            QVERIFY(acknowledged > 0);
            // A restore throws away what was written since the backup, so those rows are found
            // just in the copy it kept. The copies are therefore all searched along with the live
            // database before an operation counts as lost.
            QList<QSet<int>> keptRows;
            for (const QString& copy : kept) keptRows.append(ProbeRows(copy, writer->Prefix()));
            QCOMPARE(LostProbeOperations(keptRows, ProbeRows(dbPath_, writer->Prefix()), acknowledged), 0);
        }
        QCOMPARE(FileIntegrity(dbPath_), QString());
        for (const QString& copy : kept) QCOMPARE(FileIntegrity(copy), QString());
        // The first entry, the users, is left out of the comparison.
        QCOMPARE(Snapshot(*db_).mid(1), original_.mid(1));  // students and school as in the backup
    }

    void restoreRefusedWhileAnotherProgramHoldsTheDatabase() {
        QVERIFY(BackupDatabase(*db_, backupDir_, kBackupMoment).ok);
        const QString file = QDir(backupDir_).filePath(BackupFileName(kBackupMoment));
        QVERIFY(ChangeData(*db_));
        const QStringList changed = Snapshot(*db_);
        // Registers this program as a user of the database, so that the last step can show that a
        // program does not block its own restore.
        QVERIFY(HoldEmbeddedDatabase(dbPath_));
        {
            // A second program on this computer: its lock names it, and its process is running.
            QVERIFY(QDir().mkpath(dbPath_ + QStringLiteral(".holders")));
            // The lock carries another computer and user name but the number of this test process,
            // which is certain to be running. A number without a process could be taken for a
            // leftover of a program that has ended.
            QLockFile other(HolderLockPath(dbPath_, QStringLiteral("PC2"), QStringLiteral("李四"),
                                           QCoreApplication::applicationPid()));
            // The lock is held until the end of the block, where the destructor of QLockFile
            // releases it; a wait of 0 makes the attempt fail at once if it cannot be had.
            QVERIFY(other.tryLock(0));
            QVERIFY(CheckRestoreChoice(*db_, file)
                        .startsWith(QStringLiteral("数据还原恢复失败！\n数据库正在被其他程序使用：")));
            const AdminOutcome outcome = RestoreDatabase(*db_, file, kRestoreMoment);
            QVERIFY(!outcome.ok);
            QCOMPARE(outcome.messages.size(), 1);
            QVERIFY2(outcome.messages[0].startsWith(
                         QStringLiteral("数据还原恢复失败！\n数据库正在被其他程序使用：")),
                     qPrintable(outcome.messages[0]));
            QVERIFY2(outcome.messages[0].contains(
                         QStringLiteral("用户 李四（进程 %1）").arg(QCoreApplication::applicationPid())),
                     qPrintable(outcome.messages[0]));
            QCOMPARE(Snapshot(*db_), changed);
        }
        // Once it has ended, the restore goes ahead; this program's own hold does not count.
        const AdminOutcome outcome = RestoreDatabase(*db_, file, kRestoreMoment);
        QVERIFY2(outcome.ok, qPrintable(outcome.messages.join(u'|')));
        // The hold is given up before cleanup removes the folder in which it is kept.
        ReleaseEmbeddedDatabase();
    }

    void databaseInUseIsNotReplaced() {
        QVERIFY(BackupDatabase(*db_, backupDir_, kBackupMoment).ok);
        const QString file = QDir(backupDir_).filePath(BackupFileName(kBackupMoment));
        QVERIFY(ChangeData(*db_));
        const QStringList changed = Snapshot(*db_);
        {
            // Another connection in the middle of a write: its journal lies beside the file.
            Connection writer;
            QVERIFY(writer.ConnectSqlite(dbPath_));
            QVERIFY(writer.BeginTransaction());
            // The first write of the transaction creates the journal, and BEGIN alone may not have
            // done so. The next check confirms that the situation to be tested really exists.
            QVERIFY(Run(writer, QStringLiteral("insert into 使用单位 (使用单位) values ('未提交')")));
            QVERIFY(QFileInfo::exists(dbPath_ + QStringLiteral("-journal")));
            const AdminOutcome outcome = RestoreDatabase(*db_, file, kRestoreMoment);
            QVERIFY(!outcome.ok);
            QVERIFY2(outcome.messages.value(0).contains(QStringLiteral("正在被使用")),
                     qPrintable(outcome.messages.value(0)));
            QVERIFY(db_->IsOpen());
            // The writer gives up its change before it closes, so the snapshot below has to equal
            // the one taken before the attempt.
            QVERIFY(writer.Rollback());
        }
        QCOMPARE(Snapshot(*db_), changed);
        // Neither the journal nor a copy made by the refused restore may be left.
        QCOMPARE(FilesIn(dataDir_), QStringList({"corvandb.sqlite"}));
    }

    // ------------------------------------------------------------ SQL Server

    void serverBackupStatement_data() {
        // The folder is a path on the server, which may run another system than this program. The
        // separator therefore follows the style of the folder given, and one that is already there
        // is not doubled.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::newRow("windows folder") << "D:\\数据\\o'neil"
                                        << "D:\\数据\\o'neil\\corvandb20240305090703.bak";
        QTest::newRow("trailing separator") << "D:\\备份\\"
                                            << "D:\\备份\\corvandb20240305090703.bak";
        QTest::newRow("linux server") << "/var/opt/mssql/backup"
                                      << "/var/opt/mssql/backup/corvandb20240305090703.bak";
    }
    void serverBackupStatement() {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        const ServerStatement statement = ServerBackupStatement(folder, kBackupMoment);
        // The complete path is the one bound value. A quote in the folder name, as in the first
        // row, then needs no escaping.
        QCOMPARE(statement.values, QVariantList({path}));
        QVERIFY(!statement.sql.contains(folder));  // bound, never pasted
        QVERIFY(statement.sql.contains(QStringLiteral("BACKUP DATABASE corvandb TO DISK = @file")));
        QVERIFY(statement.sql.contains(QStringLiteral("NAME = N'corvandb-完整 数据库 备份'")));
        QVERIFY(statement.sql.contains(QStringLiteral("NOFORMAT, NOINIT")));
    }

    // Another workstation's failed save after a restore on the server says why.
    void replacedDatabaseExplanation_data() {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("restoredSecondsAgo");  // -1: no restore known
        QTest::addColumn<bool>("explained");
        const QString cut =
            QStringLiteral("[Microsoft][ODBC Driver 17 for SQL Server]Communication link failure");
        QTest::newRow("cut after a restore") << true << cut << 30 << true;
        // Restored two hours ago but connected one hour ago: this connection was already made to
        // the restored database, so the restore cannot have cut it.
        QTest::newRow("restore before this connection") << true << cut << 7200 << false;
        QTest::newRow("no restore known") << true << cut << -1 << false;
        // A restore did happen, but this error does not speak of a lost connection, so the restore
        // is not offered as its cause.
        QTest::newRow("another failure")
            << true << QStringLiteral("Violation of PRIMARY KEY constraint") << 30 << false;
        QTest::newRow("embedded database") << false << cut << 30 << false;
    }
    void replacedDatabaseExplanation() {
        QFETCH(bool, server);
        QFETCH(QString, error);
        QFETCH(int, restoredSecondsAgo);
        QFETCH(bool, explained);
        const QDateTime now(QDate(2024, 3, 6), QTime(10, 0));
        // The connection is an hour old. A restore 30 seconds ago falls after it and one 7200
        // seconds ago before it.
        const QDateTime connectedAt = now.addSecs(-3600);
        // The age of the last restore is passed as a function, and an empty optional means that it
        // could not be learned. No explanation is given then.
        const QString text = ReplacedDatabaseExplanation(server, error, connectedAt, now, [&] {
            return restoredSecondsAgo < 0 ? std::nullopt : std::optional<qint64>(restoredSecondsAgo);
        });
        QCOMPARE(text, explained ? backuptexts::DatabaseReplaced : QString());
    }

    void serverRestoreSequence_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("ok");
        // The full order for a restore whose statements run. The later check is kept apart,
        // because it is left out when the restore or the new connection fails.
        const QStringList all = {"connect master", "use master", "offline", "restore", "online", "reconnect"};
        const QStringList checked = all + QStringList{"check"};
        QTest::newRow("all well") << "" << checked << QStringList{"数据还原恢复成功！"} << true;
        // Even when the first step fails, the program has to be connected to its own database
        // again.
        QTest::newRow("master unreachable")
            << "connect master" << QStringList{"connect master", "reconnect"}
            << QStringList{"数据库连接失败，无法继续执行还原恢复操作！"} << false;
        QTest::newRow("use master fails")
            << "use master" << QStringList{"connect master", "use master", "reconnect"}
            << QStringList{"切换数据库失败！"} << false;
        // The restore is not attempted, yet the database is told to come online again, so a
        // half-finished attempt does not leave it offline.
        QTest::newRow("offline fails")
            << "offline" << QStringList{"connect master", "use master", "offline", "online", "reconnect"}
            << QStringList{"数据库离线操作失败！"} << false;
        // A failed restore is still followed by online and reconnect, but there is nothing to
        // check afterwards, so the last step is missing.
        QTest::newRow("restore fails") << "restore" << all << QStringList{"数据还原恢复失败！"} << false;
        // The restored data is still checked and its success told, but the second message makes
        // the outcome as a whole a failure.
        QTest::newRow("online fails")
            << "online" << checked << QStringList{"数据还原恢复成功！", "数据库重新上线操作失败！"} << false;
        // The restored database is checked for the program's tables and columns before success is told.
        QTest::newRow("restored database lacks columns")
            << "check" << checked
            << QStringList{"数据还原恢复失败！\n还原后的数据库与本系统的数据库结构不符：数据表学生信息表缺少字段：QQ号码。"}
            << false;
        // Without a connection the tables cannot be checked, so the first message says that the
        // restore was run and does not claim success.
        QTest::newRow("reconnect fails")
            << "reconnect" << all
            << QStringList{"数据还原已执行，但无法连接还原后的数据库，没有检查其中的数据表。",
                           "无法重新连接数据库，请重新启动程序！"}
            << false;
    }
    void serverRestoreSequence() {
        QFETCH(QString, failing);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, shown);
        QFETCH(bool, ok);
        const QString file = QStringLiteral("D:\\备份\\o'neil.bak");
        QStringList recorded;
        QVariantList restoreValues;
        QString restoreSql;
        ServerRestoreSteps steps;
        steps.connectMaster = [&] {
            recorded.append(QStringLiteral("connect master"));
            return failing != u"connect master";
        };
        steps.reconnectMain = [&] {
            recorded.append(QStringLiteral("reconnect"));
            return failing != u"reconnect";
        };
        steps.checkRestored = [&] {
            recorded.append(QStringLiteral("check"));
            return failing == u"check" ? QStringLiteral("数据表学生信息表缺少字段：QQ号码") : QString();
        };
        steps.execute = [&](const QString& sql, const QVariantList& values) {
            // A statement that matches none of the patterns is recorded with its text, so an
            // unexpected one breaks the comparison and can be read in the output.
            QString step = QStringLiteral("other: ") + sql;
            if (sql == u"use master") step = QStringLiteral("use master");
            if (sql.startsWith(QStringLiteral("ALTER DATABASE corvandb SET OFFLINE WITH ROLLBACK IMMEDIATE")))
                step = QStringLiteral("offline");
            if (sql == u"ALTER DATABASE corvandb SET ONLINE") step = QStringLiteral("online");
            if (sql.contains(
                    QStringLiteral("RESTORE DATABASE corvandb FROM DISK = @file WITH FILE = 1, NOUNLOAD, "
                                   "REPLACE, STATS = 10"))) {
                step = QStringLiteral("restore");
                restoreValues = values;
                restoreSql = sql;
            }
            recorded.append(step);
            StatementResult result;
            // For the row where all goes well the failing name is empty and equals no step, so
            // every statement succeeds.
            result.ok = step != failing;
            return result;
        };
        const AdminOutcome outcome = RunServerRestore(file, steps);
        QCOMPARE(recorded, calls);
        QCOMPARE(outcome.messages, shown);
        QCOMPARE(outcome.ok, ok);
        // In rows that stop earlier no restore statement was issued and there are no values to
        // compare. Otherwise the file path has to be bound and must not appear in the SQL.
        if (calls.contains(QStringLiteral("restore"))) {
            QCOMPARE(restoreValues, QVariantList({file}));
            QVERIFY(!restoreSql.contains(file));
        }
    }

    // ------------------------------------------------------------ windows

    void backupWindow() {
        BackupWindow window;
        auto* folderBox = window.findChild<QLineEdit*>(QStringLiteral("编辑框_备份目录"));
        QVERIFY(folderBox);
        QCOMPARE(folderBox->text(), DefaultBackupFolder());
        QStringList captions;
        QString answer = backupDir_;
        // Takes the place of the folder dialog. It returns whatever answer holds at the time of
        // the click, so the test changes the user's choice by changing that variable.
        responder_.chooseFile = [&](const QString& caption) {
            captions.append(caption);
            return answer;
        };
        auto* choose = window.findChild<QPushButton*>(QStringLiteral("按钮_选择"));
        choose->click();
        QCOMPARE(folderBox->text(), backupDir_);
        answer.clear();  // cancelled: the folder stays
        choose->click();
        QCOMPARE(folderBox->text(), backupDir_);
        QCOMPARE(captions, QStringList({"存放目录", "存放目录"}));

        // Before the first successful backup the restore chooser opens in the default folder.
        QCOMPARE(RestoreChooserFolder(), DefaultBackupFolder());
        window.findChild<QPushButton*>(QStringLiteral("按钮_执行备份"))->click();
        const QStringList files = FilesIn(backupDir_);
        QCOMPARE(files.size(), 1);
        // The window uses the current time, so just the form of the name can be checked: fourteen
        // digits between the prefix and the extension.
        QVERIFY(QRegularExpression(QStringLiteral("^corvandb\\d{14}\\.bak$")).match(files[0]).hasMatch());
        QCOMPARE(CheckEmbeddedBackupFile(QDir(backupDir_).filePath(files[0])), QString());
        // The message names the file written, and the restore chooser will open in its folder.
        QCOMPARE(
            responder_.shown,
            QStringList{"数据备份成功！\n" + QDir::toNativeSeparators(QDir(backupDir_).filePath(files[0]))});
        QCOMPARE(RestoreChooserFolder(), QDir::toNativeSeparators(backupDir_));

        // A missing folder makes this backup fail, while the folder of the earlier successful one
        // has to stay remembered.
        folderBox->setText(dir_->filePath(QStringLiteral("nothere")));
        window.findChild<QPushButton*>(QStringLiteral("按钮_执行备份"))->click();
        QVERIFY(responder_.Last().startsWith(QStringLiteral("数据备份失败！")));
        QCOMPARE(RestoreChooserFolder(),
                 QDir::toNativeSeparators(backupDir_));  // a failed backup is not remembered
        // A remembered folder that is gone no longer steers the chooser.
        QVERIFY(QDir(backupDir_).removeRecursively());
        QCOMPARE(RestoreChooserFolder(), DefaultBackupFolder());
    }

    // Enter in the folder box backs up as 执行备份 does; Enter in the file box restores as 执行恢复 does.
    void enterRunsBackupAndRestore() {
        BackupWindow backup;
        auto* folderBox = backup.findChild<QLineEdit*>(QStringLiteral("编辑框_备份目录"));
        folderBox->setText(backupDir_);
        QTest::keyClick(folderBox, Qt::Key_Return);
        // One key press has to give one backup.
        QCOMPARE(FilesIn(backupDir_).size(), 1);
        QVERIFY(responder_.Last().startsWith(QStringLiteral("数据备份成功！\n")));
        const QString file = QDir(backupDir_).filePath(FilesIn(backupDir_).value(0));

        QVERIFY(ChangeData(*db_));
        RestoreWindow restore;
        auto* fileBox = restore.findChild<QLineEdit*>(QStringLiteral("编辑框_备份文件"));
        fileBox->setText(file);
        responder_.shown.clear();
        QTest::keyClick(fileBox, Qt::Key_Return);
        // The question and the result make two messages. No confirm handler is set here, and the
        // responder then agrees to the question, as the restored data below shows.
        QCOMPARE(responder_.shown.size(), 2);
        QVERIFY(responder_.shown[0].endsWith(QStringLiteral("么？")));  // asked first
        QVERIFY(responder_.shown[1].startsWith(QStringLiteral("数据还原恢复成功！\n")));
        QCOMPARE(Snapshot(*db_), original_);
    }

    // The banner and the status-bar pane show the school of the restored database.
    void restoreReloadsTheOrganisationName() {
        MainWindow mainWindow;
        app::state().MainConnection = db_.get();
        // Fills the labels from the name stored in the database; the call is repeated further down
        // after the data has been changed directly.
        mainWindow.FinishStartUp();
        auto* banner = mainWindow.findChild<QLabel*>(QStringLiteral("透明标签1"));
        auto* pane = mainWindow.findChild<QLabel*>(QStringLiteral("状态条1_使用单位"));
        QCOMPARE(banner->text(), QStringLiteral("第一学校Corvanta"));
        QVERIFY(BackupDatabase(*db_, backupDir_, kBackupMoment).ok);
        QVERIFY(ChangeData(*db_));
        mainWindow.FinishStartUp();  // as a start on the renamed database shows it
        QCOMPARE(pane->text(), QStringLiteral("改名学校"));

        // The main window is the parent, and its labels have to change by the restore alone:
        // FinishStartUp is not called again after it.
        RestoreWindow window(&mainWindow);
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_备份文件"))
            ->setText(QDir(backupDir_).filePath(BackupFileName(kBackupMoment)));
        window.findChild<QPushButton*>(QStringLiteral("按钮_执行恢复"))->click();
        QVERIFY(responder_.Last().startsWith(QStringLiteral("数据还原恢复成功！\n")));
        QCOMPARE(app::state().OrganisationName, QStringLiteral("第一学校"));
        QCOMPARE(banner->text(), QStringLiteral("第一学校Corvanta"));
        QCOMPARE(pane->text(), QStringLiteral("第一学校"));
    }

    // Open workspace windows show the restored rows: the student added after the backup is gone from the
    // student list, and each window stands where it stood.
    void restoreReopensWorkspaceWindows() {
        MainWindow mainWindow;
        app::state().MainConnection = db_.get();
        app::state().CurrentUserName = QStringLiteral("admin");
        mainWindow.FinishStartUp();
        mainWindow.show();
        QVERIFY(BackupDatabase(*db_, backupDir_, kBackupMoment).ok);
        QVERIFY(ChangeData(*db_));
        StudentManagementWindow::Open(&mainWindow);
        TeachingClassManagementWindow::Open(&mainWindow);
        // Looks the window up anew on every call, because the one open before the restore may no
        // longer exist afterwards. A missing window or grid gives an empty list, so the comparison
        // fails without a null pointer being used.
        const auto studentKeys = [&mainWindow] {
            QStringList keys;
            auto* students = workspace::OpenWindowOf<StudentManagementWindow>(&mainWindow);
            auto* grid = students ? students->findChild<ListGrid*>(QStringLiteral("高级表格1")) : nullptr;
            // Rows are read from 1 on; the student number stands in column 2.
            for (int row = 1; grid && row < grid->RowCount(); ++row) keys.append(grid->CellText(row, 2));
            return keys;
        };
        QCOMPARE(studentKeys(), (QStringList{"2024030001", "2024030002"}));
        QWidget* before = workspace::OpenWindowOf<StudentManagementWindow>(&mainWindow);
        // An unusual place and size, so that finding the same geometry after the restore cannot be
        // chance.
        before->setGeometry(40, 50, 900, 600);
        const QRect place = before->geometry();

        RestoreWindow window(&mainWindow);
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_备份文件"))
            ->setText(QDir(backupDir_).filePath(BackupFileName(kBackupMoment)));
        window.findChild<QPushButton*>(QStringLiteral("按钮_执行恢复"))->click();
        // Just the first line is compared, as the second names the kept copy with the current time
        // in it.
        QCOMPARE(responder_.Last().section(u'\n', 0, 0), QStringLiteral("数据还原恢复成功！"));
        QCOMPARE(studentKeys(), QStringList{"2024030001"});
        QCOMPARE(workspace::OpenWorkspaceWindows(&mainWindow).size(), 2);
        QVERIFY(workspace::OpenWindowOf<TeachingClassManagementWindow>(&mainWindow));
        // The window is looked up again here; the pointer taken before the restore is not used any
        // more.
        QCOMPARE(workspace::OpenWindowOf<StudentManagementWindow>(&mainWindow)->geometry(), place);
        // The workspace windows are removed while the main window and the connection they were
        // opened on still exist.
        qDeleteAll(workspace::OpenWorkspaceWindows(&mainWindow));
    }

    void restoreWindow() {
        QVERIFY(BackupDatabase(*db_, backupDir_, kBackupMoment).ok);
        const QString file = QDir(backupDir_).filePath(BackupFileName(kBackupMoment));
        QVERIFY(ChangeData(*db_));
        const QStringList changed = Snapshot(*db_);

        RestoreWindow window;
        auto* label = window.findChild<QLabel*>(QStringLiteral("透明标签1"));
        // The restore window is never shown in this test, so isVisible would be false for the
        // label at any time. isHidden tells whether the label itself has been hidden.
        QVERIFY(label && label->isHidden());
        QCOMPARE(label->text(), QStringLiteral("数据恢复中，请稍候....."));
        auto* fileBox = window.findChild<QLineEdit*>(QStringLiteral("编辑框_备份文件"));
        auto* run = window.findChild<QPushButton*>(QStringLiteral("按钮_执行恢复"));

        run->click();  // nothing chosen yet
        QCOMPARE(responder_.shown, QStringList({"请选择要恢复的备份文件！"}));

        // Cuts the four characters of .bak off the name; the window has to add them again before
        // it fills the box.
        responder_.chooseFile = [&](const QString&) { return file.chopped(4); };  // typed without extension
        window.findChild<QPushButton*>(QStringLiteral("按钮_选择"))->click();
        QCOMPARE(fileBox->text(), file);

        responder_.shown.clear();
        // The user declines: one question may appear, and the data has to stay as changed.
        responder_.confirm = [](const QString&) { return false; };
        run->click();
        QCOMPARE(responder_.shown.size(), 1);
        QVERIFY(responder_.shown[0].endsWith(QStringLiteral("么？")));
        // The question has to be of the kind where cancel is the default button, so that a
        // careless Enter does not replace the database.
        QCOMPARE(responder_.cancelByDefault, responder_.shown);
        QCOMPARE(Snapshot(*db_), changed);

        responder_.shown.clear();
        responder_.confirm = [](const QString&) { return true; };
        // The notice is painted before the restore starts.
        QList<bool> labelShownWhileRestoring;
        // A timer of 0 fires when events are next processed. It can record the label just if the
        // window processes events after showing the notice and before the click returns; otherwise
        // the list stays empty and the comparison below fails.
        QTimer::singleShot(0, &window, [&] { labelShownWhileRestoring.append(!label->isHidden()); });
        run->click();
        QVERIFY(responder_.Last().startsWith(QStringLiteral("数据还原恢复成功！\n")));
        QCOMPARE(labelShownWhileRestoring, QList<bool>({true}));
        // The notice has to disappear again when the restore is over.
        QVERIFY(label->isHidden());
        QVERIFY(db_->IsOpen());
        QCOMPARE(Snapshot(*db_), original_);
    }

  private:
    // Declared first and so destroyed last: the connection below closes before the folder with its
    // file is deleted.
    std::unique_ptr<QTemporaryDir> dir_;
    QString dataDir_;
    QString backupDir_;
    QString dbPath_;
    std::unique_ptr<Connection> db_;
    // The snapshot of the rows that init inserted, to which a restore has to lead back.
    QStringList original_;
    messages::TestResponder responder_;
};

// Written by hand in place of QTEST_MAIN, because the arguments have to be examined before QtTest
// sees them: a writer process must not run the tests, which would start writers of their own.
int main(int argc, char** argv) {
    // The same program serves as the writer beside the restore.
    if (IsProbeWriterCall(argc, argv)) return RunProbeWriter(argc, argv);
    // Reached just by the test run itself, since a writer process has already returned. The
    // application object has to exist before the tests create any window.
    QApplication application(argc, argv);
    BackupRestoreTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "BackupRestoreTest.moc"
