/*
 * Tests how students are joined to classes for a semester, first through the plain functions and
 * then through the two windows that call them. Most tests build a fresh database, fill it with
 * Seed and AddMemberships, act, and compare the table's rows in the order they were written.
 * Messages and questions go to responder_, which records them in shown and answers questions
 * through its confirm callback, so the window tests can check both what was said and what was
 * saved. Widgets are looked up by object name, which makes those names part of what the tests
 * depend on.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "AppState.h"
#include "BatchClassAssignmentWindow.h"
#include "ClassMembership.h"
#include "Database.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PickList.h"
#include "StudentClassMembershipWindow.h"
#include "TestDatabase.h"
#include "TestSession.h"

namespace {

// Semesters X001 and X002, classes B1 "一对一张三", B2 "英语 50%", B3 "数学", students S1..S4.
bool Seed(Connection& db) {
    // The names are picked for the tests: 英语 50% holds a LIKE wildcard for the keyword search, and
    // sorting by name gives B1, B3, B2, which differs from the order by number.
    const QStringList statements = {
        "insert into 学期信息表 (学期编号, 学期名称) values ('X001', '2024春'), ('X002', '2024秋')",
        "insert into 教学班信息表 (班号, 班名) values ('B1', '一对一张三'), ('B2', '英语 50%'), ('B3', "
        "'数学')",
        "insert into 学生信息表 (学生编号, 姓名, 身份证号) values ('S1', '张三', '110101200001010011'), "
        "('S2', '李四', ''), ('S3', '王五', ''), ('S4', '赵六', '')",
    };
    for (const QString& sql : statements) {
        if (!db.ExecuteStatement(sql).ok) return false;
    }
    return true;
}

// Each entry must have three parts between slashes, semester/class/student, because the parts are
// read by index. The rows go in directly, without JoinStudentsToClasses, so they can stand for
// memberships that existed before the call under test.
bool AddMemberships(Connection& db, const QStringList& triples) {
    for (const QString& triple : triples) {
        const QStringList parts = triple.split('/');
        if (!db.ExecuteStatement("insert into 学生与班级关系表 (所属学期, 教学班, 学生号) values (?, ?, ?)",
                                 {parts[0], parts[1], parts[2]})
                 .ok) {
            return false;
        }
    }
    return true;
}

// "semester/class/student" of every membership, in the order written.
QStringList Memberships(Connection& db) {
    Recordset rs(db);
    rs.OpenQuery("select 所属学期, 教学班, 学生号 from 学生与班级关系表 order by 生班ID");
    QStringList rows;
    for (; !rs.AtEnd(); rs.MoveNext())
        rows.append(rs.ReadText(0) + '/' + rs.ReadText(1) + '/' + rs.ReadText(2));
    return rows;
}

// Row 0 is the header, so the data starts at row 1. Column 2 holds the class number and column 0
// the tick. Rows not named keep the tick they had, and a number that isn't listed is passed over
// silently.
void TickClasses(ListGrid* grid, const QStringList& classes) {
    for (int row = 1; row < grid->RowCount(); ++row) {
        if (classes.contains(grid->CellText(row, 2))) grid->SetCell(row, 0, CellKindCheck, true);
    }
}

QStringList ListedClasses(const ListGrid* grid) {
    QStringList classes;
    for (int row = 1; row < grid->RowCount(); ++row) classes.append(grid->CellText(row, 2));
    return classes;
}

}  // namespace

class ClassMembershipTest : public QObject {
    Q_OBJECT

    messages::TestResponder responder_;

  private slots:
    void init() { BeginTestSession(responder_); }
    void cleanup() { EndTestSession(); }

    void semesterCode_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("code");
        // The code is the text before the first star, so X001*春*夏 still gives X001. Text without a
        // star gives an empty code, even when it looks like one.
        QTest::newRow("entry") << "X001*2024春"
                               << "X001";
        QTest::newRow("first star") << "X001*春*夏"
                                    << "X001";
        QTest::newRow("typed without star") << "X001"
                                            << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void semesterCode() {
        QFETCH(QString, entry);
        QFETCH(QString, code);
        QCOMPARE(PickEntryCode(entry), code);
    }

    // The higher semester number comes first. The windows open on that first entry, which is why
    // their tests expect memberships in X002 unless they seed others.
    void semesterEntriesNewestFirst() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(Seed(*db));
        QList<CodePickEntry> entries;
        QVERIFY(CodePickEntries(*db, picklists::Semesters(), entries));
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].text, QStringLiteral("X002*2024秋"));
        QCOMPARE(entries[0].code, QStringLiteral("X002"));
        QCOMPARE(entries[1].text, QStringLiteral("X001*2024春"));
    }

    void joinCounts_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("semester");
        QTest::addColumn<QStringList>("students");
        QTest::addColumn<QStringList>("classes");
        // The three numbers add up to students times classes, since each pair ends in exactly one
        // of them. With S1 and S2 against B1 and B2, and two pairs seeded, that is 2 added and 2
        // already there.
        QTest::addColumn<QList<int>>("counts");  // added, already there, failed
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("joined");
        QTest::addColumn<QStringList>("failedClasses");
        // The rows pin the nesting: for each student in the given order, the classes in the given
        // order. S3 therefore gets B2 and B1 before S1 gets anything.
        QTest::newRow("3 students x 2 classes, students first")
            << QStringList{} << "X001" << QStringList{"S3", "S1", "S2"} << QStringList{"B2", "B1"}
            << QList<int>{6, 0, 0}
            << QStringList{"X001/B2/S3", "X001/B1/S3", "X001/B2/S1", "X001/B1/S1", "X001/B2/S2", "X001/B1/S2"}
            << QStringList{"B2", "B1"} << QStringList{};
        QTest::newRow("pairs already there are skipped")
            << QStringList{"X001/B1/S1", "X001/B2/S2"} << "X001" << QStringList{"S1", "S2"}
            << QStringList{"B1", "B2"} << QList<int>{2, 2, 0}
            << QStringList{"X001/B1/S1", "X001/B2/S2", "X001/B2/S1", "X001/B1/S2"} << QStringList{"B1", "B2"}
            << QStringList{};
        QTest::newRow("another semester is another membership")
            << QStringList{"X001/B1/S1"} << "X002" << QStringList{"S1"} << QStringList{"B1"}
            << QList<int>{1, 0, 0} << QStringList{"X001/B1/S1", "X002/B1/S1"} << QStringList{"B1"}
            << QStringList{};
        // The second S1 finds the row that the first one wrote moments earlier in the same call,
        // so it counts as already there and not as a failure.
        QTest::newRow("the same student twice")
            << QStringList{} << "X001" << QStringList{"S1", "S1"} << QStringList{"B3"} << QList<int>{1, 1, 0}
            << QStringList{"X001/B3/S1"} << QStringList{"B3"} << QStringList{};
        // B9 isn't in the class table. That pair fails by itself and the B3 pair is still written,
        // unlike a statement error, which undoes the whole call.
        QTest::newRow("a class deleted meanwhile")
            << QStringList{} << "X001" << QStringList{"S1"} << QStringList{"B9", "B3"} << QList<int>{1, 0, 1}
            << QStringList{"X001/B3/S1"} << QStringList{"B3"} << QStringList{"B9"};
        // B3 is in both lists here: S2 got in and S9 didn't. The two lists are not opposites, so a
        // caller can't take a class in joinedClasses as joined by every student.
        QTest::newRow("a student purged meanwhile")
            << QStringList{} << "X001" << QStringList{"S9", "S2"} << QStringList{"B3"} << QList<int>{1, 0, 1}
            << QStringList{"X001/B3/S2"} << QStringList{"B3"} << QStringList{"B3"};
        // Every pair fails when the semester is unknown, and the class is named once in
        // failedClasses although two pairs failed.
        QTest::newRow("a semester deleted meanwhile")
            << QStringList{} << "X009" << QStringList{"S1", "S2"} << QStringList{"B3"} << QList<int>{0, 0, 2}
            << QStringList{} << QStringList{} << QStringList{"B3"};
        QTest::newRow("no semester code")
            << QStringList{} << "" << QStringList{"S1"} << QStringList{"B3"} << QList<int>{0, 0, 1}
            << QStringList{} << QStringList{} << QStringList{"B3"};
        QTest::newRow("no students") << QStringList{} << "X001" << QStringList{} << QStringList{"B3"}
                                     << QList<int>{0, 0, 0} << QStringList{} << QStringList{}
                                     << QStringList{};
    }
    void joinCounts() {
        QFETCH(QStringList, existing);
        QFETCH(QString, semester);
        QFETCH(QStringList, students);
        QFETCH(QStringList, classes);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, rows);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(Seed(*db));
        QVERIFY(AddMemberships(*db, existing));
        const JoinResult result = JoinStudentsToClasses(*db, semester, students, classes);
        QCOMPARE((QList<int>{result.added, result.alreadyThere, result.failed}), counts);
        QCOMPARE(Memberships(*db), rows);
        QFETCH(QStringList, joined);
        QFETCH(QStringList, failedClasses);
        QCOMPARE(result.joinedClasses, joined);
        QCOMPARE(result.failedClasses, failedClasses);

        // Idempotent: a second run adds nothing and finds everything written the first time.
        const JoinResult again = JoinStudentsToClasses(*db, semester, students, classes);
        QCOMPARE(again.added, 0);
        // What was added the first time is now found. For the same student twice, the first run
        // gives 1 added and 1 already there, and the second gives 0 and 2. Failed pairs fail again
        // in the same number.
        QCOMPARE(again.alreadyThere, counts[0] + counts[1]);
        QCOMPARE(again.failed, counts[2]);
        QCOMPARE(Memberships(*db), rows);
    }

    // The counts rest on the rows each insert reports; the ODBC route reports them too.
    void joinThroughOdbc() {
        QTemporaryDir dir;
        const QString file = dir.filePath("join.sqlite");
        {
            // The inner block ends the first connection's life before the ODBC one opens the same
            // file, so the second connection reads what was really written to disk. An in-memory
            // database could not be shared this way.
            auto db = CreateTestDatabase(file);
            QVERIFY(db);
            QVERIFY(Seed(*db));
            QVERIFY(AddMemberships(*db, {"X001/B1/S1"}));
        }
        Connection odbc;
        QVERIFY2(odbc.ConnectString(QStringLiteral("DRIVER={SQLite3};Database=%1;").arg(file),
                                    DatabaseKind::Sqlite),
                 qPrintable(odbc.LastError()));
        // S1 with B1 is already there, S2 with B1 is new, and both pairs with the unknown B9 fail,
        // which gives 1, 1 and 2.
        const JoinResult result = JoinStudentsToClasses(odbc, "X001", {"S1", "S2"}, {"B1", "B9"});
        QCOMPARE((QList<int>{result.added, result.alreadyThere, result.failed}), (QList<int>{1, 1, 2}));
        QCOMPARE(Memberships(odbc), (QStringList{"X001/B1/S1", "X001/B1/S2"}));
    }

    // A statement that fails rolls the whole batch back.
    void joinIsAllOrNothing() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(Seed(*db));
        QVERIFY(AddMemberships(*db, {"X001/B1/S1"}));
        // In SQLite, raise(abort) undoes only the statement it stops. S2's row, inserted just
        // before, goes away only because the join rolls back its own batch.
        QVERIFY(db->ExecuteStatement("create trigger refuse_s3 before insert on 学生与班级关系表 "
                                     "when new.学生号 = 'S3' begin select raise(abort, 'refused'); end")
                    .ok);
        const JoinResult result = JoinStudentsToClasses(*db, "X001", {"S1", "S2", "S3", "S4"}, {"B1"});
        QCOMPARE(result.added, 0);
        QCOMPARE(result.alreadyThere, 1);
        // S2, S3 and S4 all count as failed: S2 was undone, S3 was refused, and S4 is not written
        // either. S1 keeps its place under already there, because its row was in the table before
        // the call.
        QCOMPARE(result.failed, 3);
        QCOMPARE(Memberships(*db), QStringList{"X001/B1/S1"});
        QCOMPARE(JoinSummaryText(result), QStringLiteral("新加入 0 条，已存在 1 条，失败 3 条。"));
        QVERIFY(result.joinedClasses.isEmpty());
        QCOMPARE(result.failedClasses, QStringList{"B1"});
    }

    void removeMembership() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(Seed(*db));
        QVERIFY(AddMemberships(*db, {"X001/B1/S1", "X001/B2/S1"}));
        Recordset rs(*db);
        QVERIFY(rs.OpenQuery("select 生班ID from 学生与班级关系表 where 教学班 = 'B1'"));
        const int id = rs.ReadInteger(0);
        QVERIFY(RemoveClassMembership(*db, id));
        // The second call finds no row with that id and must report false, so success means that a
        // row was really deleted.
        QVERIFY(!RemoveClassMembership(*db, id));
        QCOMPARE(Memberships(*db), QStringList{"X001/B2/S1"});
    }

    void studentWindow() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(Seed(*db));
        QVERIFY(AddMemberships(*db, {"X001/B3/S1"}));
        StudentClassMembershipWindow window(*db, "S1");
        QCOMPARE(window.windowTitle(), QStringLiteral("所属教学班管理"));
        QCOMPARE(window.findChild<QLineEdit*>("编辑框_姓名")->text(), QStringLiteral("张三"));
        QCOMPARE(window.findChild<QLineEdit*>("编辑框_身份证号")->text(),
                 QStringLiteral("110101200001010011"));
        auto* semester = window.findChild<QComboBox*>("组合框_学期选项");
        auto* classes = window.findChild<ListGrid*>("高级表格2");
        auto* members = window.findChild<ListGrid*>("高级表格1");
        auto* join = window.findChild<QPushButton*>("按钮_加入所选教学班");
        auto* remove = window.findChild<QPushButton*>("按钮_删除所选记录");
        auto* keyword = window.findChild<QLineEdit*>("编辑框_班名检索关键词");
        QCOMPARE(semester->currentText(), QStringLiteral("X002*2024秋"));
        QCOMPARE(ListedClasses(classes), (QStringList{"B1", "B3", "B2"}));  // by 班名
        QCOMPARE(classes->ColumnCount(), 4);
        // A row count of 1 is the header alone. S1's only membership is in X001 while the window
        // opens on X002, so the first click on join has to complain about missing ticks and not
        // about existing memberships.
        QCOMPARE(members->RowCount(), 1);  // nothing in 2024秋 yet

        join->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请选择要加入的教学班！"));
        TickClasses(classes, {"B1", "B3"});
        join->click();
        QCOMPARE(responder_.shown.size(), 1);
        QCOMPARE(Memberships(*db), (QStringList{"X001/B3/S1", "X002/B1/S1", "X002/B3/S1"}));
        // The header and the two X002 rows make three. The X001 membership stays in the table but
        // isn't listed.
        QCOMPARE(members->RowCount(), 3);
        QCOMPARE(members->CellText(1, 2), QStringLiteral("一对一张三"));
        // The ticks must have survived the previous join. Had they been cleared, this click would
        // bring the message asking for a class, and the number of messages would no longer be 1.
        join->click();  // already there: nothing added, nothing said
        QCOMPARE(responder_.shown.size(), 1);
        QCOMPARE(Memberships(*db).size(), 3);

        // Making the header row current counts as having nothing selected, so the delete button
        // asks for a choice before it asks for confirmation.
        members->SetCurrentCell(0, 0);
        remove->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请选择要删除的数据！"));
        // Row 2 is the X002/B3 membership, the second one under the header. Declining must leave
        // all three rows, and accepting must take away just this one.
        members->SetCurrentCell(2, 1);
        responder_.confirm = [](const QString&) { return false; };
        remove->click();
        QCOMPARE(responder_.Last(), QStringLiteral("确定要删除当前选择的数据么？"));
        QCOMPARE(Memberships(*db).size(), 3);
        responder_.confirm = [](const QString&) { return true; };
        remove->click();
        QCOMPARE(Memberships(*db), (QStringList{"X001/B3/S1", "X002/B1/S1"}));
        QCOMPARE(members->RowCount(), 2);

        // The keyword's wildcards match themselves.
        window.findChild<QPushButton*>("按钮_搜索")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("请输入班名关键词！"));
        keyword->setText("一对");
        window.findChild<QPushButton*>("按钮_搜索")->click();
        QCOMPARE(ListedClasses(classes), QStringList{"B1"});
        keyword->setText("0%");
        window.findChild<QPushButton*>("按钮_搜索")->click();
        QCOMPARE(ListedClasses(classes), QStringList{"B2"});
        window.findChild<QPushButton*>("按钮_刷新")->click();
        QCOMPARE(ListedClasses(classes).size(), 3);
    }

    void batchWindow() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(Seed(*db));
        QVERIFY(AddMemberships(*db, {"X002/B1/S2"}));
        BatchClassAssignmentWindow window(*db, {"S1", "S2", "S3"});
        QCOMPARE(window.windowTitle(), QStringLiteral("批量教学班调整"));
        auto* classes = window.findChild<ListGrid*>("高级表格2");
        auto* join = window.findChild<QPushButton*>("按钮_加入所选教学班");
        // Three students and two ticked classes make six pairs. S2 is already in B1, so the
        // summary has to read 5 new and 1 already there.
        TickClasses(classes, {"B1", "B3"});

        responder_.confirm = [](const QString&) { return false; };
        join->click();
        QCOMPARE(responder_.Last(),
                 QStringLiteral("确定要将当前所选择的全部学生都加入到当前选择的教学班么？"));
        // After a declined question the button stays usable for another try. After a finished join
        // it is disabled, as checked below.
        QVERIFY(join->isEnabled());
        QCOMPARE(Memberships(*db).size(), 1);

        responder_.confirm = [](const QString&) { return true; };
        join->click();
        QCOMPARE(responder_.Last(),
                 QStringLiteral("批量加入教学班处理完成！\n新加入 5 条，已存在 1 条，失败 0 条。"));
        QVERIFY(!join->isEnabled());
        // The seeded S2 row comes first because it was written first. The new rows follow student
        // by student, with B1 before B3 as in the list, and S2 adds only B3.
        QCOMPARE(Memberships(*db), (QStringList{"X002/B1/S2", "X002/B1/S1", "X002/B3/S1", "X002/B3/S2",
                                                "X002/B1/S3", "X002/B3/S3"}));
    }

    // A join that wrote nothing says so; one student's join names the classes joined and those not.
    void joinFailureMessages_data() {
        // The number of students picks the window: exactly one opens the student window, more open
        // the batch window. A batch case with a single student can't be written in this table.
        QTest::addColumn<QStringList>("students");  // one: the student window; more: the batch window
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("meanwhile");  // run after the window opened
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("rows");
        const QString refuseS3 =
            "create trigger refuse_s3 before insert on 学生与班级关系表 "
            "when new.学生号 = 'S3' begin select raise(abort, 'refused'); end";
        // The class is deleted after the list was filled, so its tick still stands. The message
        // must name 数学 even though its row is gone, which means the name has to come from
        // something read before the deletion.
        QTest::newRow("student: one class gone")
            << QStringList{"S1"} << QStringList{"B1", "B3"} << "delete from 教学班信息表 where 班号 = 'B3'"
            << "部分教学班未能加入！\n已加入：一对一张三（B1）\n未能加入：数学（B3）"
            << QStringList{"X002/B1/S1"};
        QTest::newRow("student: every class gone")
            << QStringList{"S1"} << QStringList{"B1", "B3"} << "delete from 教学班信息表"
            << "数据保存失败！\n未能加入：一对一张三（B1）、数学（B3）" << QStringList{};
        QTest::newRow("student: all joined says nothing") << QStringList{"S1"} << QStringList{"B1"} << ""
                                                          << "" << QStringList{"X002/B1/S1"};
        // S1's two pairs could have been written, but the trigger stops S3 and the batch is rolled
        // back. All four pairs are reported as failed, and the heading says that the join failed,
        // not that it finished.
        QTest::newRow("batch: rolled back")
            << QStringList{"S1", "S3"} << QStringList{"B1", "B3"} << refuseS3
            << "批量加入教学班失败！\n新加入 0 条，已存在 0 条，失败 4 条。" << QStringList{};
        QTest::newRow("batch: every student gone")
            << QStringList{"S1", "S2"} << QStringList{"B1"} << "delete from 学生信息表"
            << "批量加入教学班失败！\n新加入 0 条，已存在 0 条，失败 2 条。" << QStringList{};
        // One written pair is enough for the heading that says the work is finished. The failure
        // shows only in the count.
        QTest::newRow("batch: some written")
            << QStringList{"S1", "S2"} << QStringList{"B1"} << "delete from 学生信息表 where 学生编号 = 'S2'"
            << "批量加入教学班处理完成！\n新加入 1 条，已存在 0 条，失败 1 条。" << QStringList{"X002/B1/S1"};
    }
    void joinFailureMessages() {
        QFETCH(QStringList, students);
        QFETCH(QStringList, ticked);
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        QFETCH(QStringList, rows);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(Seed(*db));
        std::unique_ptr<QDialog> window;
        if (students.size() == 1)
            window = std::make_unique<StudentClassMembershipWindow>(*db, students[0]);
        else
            window = std::make_unique<BatchClassAssignmentWindow>(*db, students);
        TickClasses(window->findChild<ListGrid*>("高级表格2"), ticked);
        if (!meanwhile.isEmpty()) QVERIFY(db->ExecuteStatement(meanwhile).ok);
        // Clearing comes after the window is built and the table changed, so that only messages
        // caused by the click are compared. An empty expected message then means that nothing at
        // all was shown.
        responder_.shown.clear();
        window->findChild<QPushButton*>("按钮_加入所选教学班")->click();
        if (students.size() > 1) responder_.shown.removeFirst();  // the batch's question
        QCOMPARE(responder_.shown, message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(Memberships(*db), rows);
    }

    // Enter in the keyword box searches; 删除已加入的教学班, clicked, keeps no focus for the next key.
    void studentWindowKeys() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(Seed(*db));
        QVERIFY(AddMemberships(*db, {"X002/B1/S1", "X002/B3/S1"}));
        StudentClassMembershipWindow window(*db, "S1");
        window.show();
        // Keyboard focus depends on an active window, so the test waits for activation before it
        // types or asks for focusWidget.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* keyword = window.findChild<QLineEdit*>("编辑框_班名检索关键词");
        QTest::keyClicks(keyword, "50%");
        QTest::keyClick(keyword, Qt::Key_Return);
        QCOMPARE(ListedClasses(window.findChild<ListGrid*>("高级表格2")), QStringList{"B2"});

        auto* remove = window.findChild<QPushButton*>("按钮_删除所选记录");
        window.findChild<ListGrid*>("高级表格1")->SetCurrentCell(1, 1);
        // A simulated mouse press goes through Qt's normal event handling, where a click can move
        // the focus to the button. Calling click() would skip that and prove nothing about focus.
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(Memberships(*db), QStringList{"X002/B3/S1"});
        QVERIFY(window.focusWidget() != remove);
        // A row is made current again so that a stray key would have something to delete. If Space
        // or Return reached the button, a new question would be recorded and the count would grow.
        window.findChild<ListGrid*>("高级表格1")->SetCurrentCell(1, 1);
        const qsizetype asked = responder_.shown.size();
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
            QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, key);
        QCOMPARE(responder_.shown.size(), asked);
        QCOMPARE(Memberships(*db), QStringList{"X002/B3/S1"});
    }

    // Both windows' lists hold their columns beside the scroll bar of a long list.
    void listsFitTheWindows() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(Seed(*db));
        // Starting at 10 keeps every number two digits long, so all thirty names have the same
        // width. Each class also gets a membership for S1, because the student window's member
        // list must be long enough to scroll as well.
        for (int i = 10; i < 40; ++i) {
            const QString number = QStringLiteral("B20260500%1").arg(i);
            QVERIFY(db->ExecuteStatement("insert into 教学班信息表 (班号, 班名) values (?, ?)",
                                         {number, QStringLiteral("初二数学提高班%1").arg(i)})
                        .ok);
            QVERIFY(AddMemberships(*db, {"X002/" + number + "/S1"}));
        }
        StudentClassMembershipWindow student(*db, "S1");
        BatchClassAssignmentWindow batch(*db, {"S1"});
        for (QDialog* window : {static_cast<QDialog*>(&student), static_cast<QDialog*>(&batch)}) {
            window->show();
            // Scroll bar visibility and ranges are settled by layout, so the window has to be on
            // screen before they are read.
            QVERIFY(QTest::qWaitForWindowExposed(window));
            for (ListGrid* grid : window->findChildren<ListGrid*>()) {
                QVERIFY2(grid->verticalScrollBar()->isVisible(), qPrintable(grid->objectName()));
                // A maximum of 0 means there is nothing to scroll sideways: the columns fit even
                // with the vertical scroll bar taking its share of the width.
                QVERIFY2(grid->horizontalScrollBar()->maximum() == 0, qPrintable(grid->objectName()));
            }
        }
    }

    void batchWindowWithoutSemesters() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(db->ExecuteStatement("insert into 教学班信息表 (班号, 班名) values ('B1', '数学')").ok);
        BatchClassAssignmentWindow window(*db, {"S1"});
        QCOMPARE(window.findChild<QComboBox*>("组合框_学期选项")->count(), 0);
        TickClasses(window.findChild<ListGrid*>("高级表格2"), {"B1"});
        window.findChild<QPushButton*>("按钮_加入所选教学班")->click();
        // Comparing the whole list shows that the semester check comes before the confirmation
        // question. Otherwise that question would be recorded too.
        QCOMPARE(responder_.shown, QStringList{"请正确选择学期！"});
        QVERIFY(Memberships(*db).isEmpty());
    }
};

QTEST_MAIN(ClassMembershipTest)
#include "ClassMembershipTest.moc"
