/*
 * Tests restoring and purging students marked as deleted, first through the record functions and
 * then through the window that offers both. Each test fills a new database using the helpers at
 * the top, runs the operation and compares row counts, deletion marks, grid contents and the texts
 * gathered by responder_. Failures are provoked with SQLite triggers that abort a chosen
 * statement, which shows what is rolled back and what still goes through.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "AppState.h"
#include "Database.h"
#include "DeletedStudentsWindow.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PersonRecords.h"
#include "StudentRecords.h"
#include "StudentTestSupport.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"

namespace {

// The trigger fires once per deleted top-up row, so it stops the purge of a student who has a
// top-up and leaves one without top-ups alone. Its name t is needed later to drop it.
const QString kFailTopUpDelete =
    QStringLiteral("create trigger t before delete on 充值记录表 begin select raise(abort,'x'); end");

// The identity number is built from the student number: 2024030002 gives 20240300020000000X. It is
// thus different for each student, which the search by identity number relies on. The sex is
// fixed, and deleted may be a null QVariant for a student who was never marked.
void AddStudent(Connection& db, const QString& number, const QString& name, const QVariant& deleted) {
    Run(db, "insert into 学生信息表 (学生编号, 姓名, 身份证号, 性别, 删除状态) values (?, ?, ?, '男', ?)",
        {number, name, number + "0000000X", deleted});
}

// A student with one row in each of the five tables that point to him.
void AddStudentWithLedgers(Connection& db, const QString& number, const QString& name) {
    AddStudent(db, number, name, QStringLiteral("已删除"));
    // The record numbers are the student number with a letter in front, such as C2024030001, so
    // students added with different numbers do not collide.
    Run(db, "insert into 充值记录表 (充值流水号, 充值人, 充值金额) values (?, ?, 100)",
        {"C" + number, number});
    Run(db, "insert into 消费记录表 (消费记录号, 消费人, 消费金额) values (?, ?, 30)",
        {"X" + number, number});
    Run(db, "insert into 学生非课程消费记录表 (消费记录号, 消费人, 消费金额) values (?, ?, 5)",
        {"F" + number, number});
    Run(db, "insert into 学生与班级关系表 (所属学期, 教学班, 学生号) values ('S1', 'B1', ?)", {number});
    // This row names the top-up and not the student. Footprint() therefore looks for "C" and the
    // number in this table.
    Run(db, "insert into 财务明细表 (收入, 对应流水号) values (100, ?)", {"C" + number});
}

// Table and column are put into the SQL text because a bound parameter can stand for a value only.
// A query that cannot be opened gives -1, which no expected count matches.
int Count(Connection& db, const QString& table, const QString& column, const QString& value) {
    Recordset rs(db);
    if (!rs.OpenQuery(QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, column), {value}))
        return -1;
    return rs.ReadInteger(0);
}

// "学生 充值 消费 商品 班级 财务" counts of one student.
QString Footprint(Connection& db, const QString& number) {
    // For a student from AddStudentWithLedgers() this starts as "1 1 1 1 1 1". After a purge with
    // ledgers it is "0 0 0 1 1 1": student, top-up and charge are gone, the other three rows stay.
    // The first character alone tells whether the student is still there.
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(Count(db, "学生信息表", "学生编号", number))
        .arg(Count(db, "充值记录表", "充值人", number))
        .arg(Count(db, "消费记录表", "消费人", number))
        .arg(Count(db, "学生非课程消费记录表", "消费人", number))
        .arg(Count(db, "学生与班级关系表", "学生号", number))
        .arg(Count(db, "财务明细表", "对应流水号", "C" + number));
}

// A null mark comes back as an invalid QVariant and a stored text as a string, so the tests can
// tell the two apart.
QVariant DeletedState(Connection& db, const QString& number) {
    Recordset rs(db);
    rs.OpenQuery("select 删除状态 from 学生信息表 where 学生编号 = ?", {number});
    return rs.IsNull(0) ? QVariant() : QVariant(rs.ReadText(0));
}

// Starts at row 1 to pass over the header. Column 2 holds the student number; column 0 has the
// tick boxes.
QStringList GridKeys(const ListGrid& grid) {
    QStringList keys;
    for (int row = 1; row < grid.RowCount(); ++row) keys.append(grid.CellText(row, 2));
    return keys;
}

// The question texts have to match the window's character for character: they are compared with
// what was shown, and one test also uses them to decide where to answer Cancel.
const QString kFirstQuestion = QStringLiteral(
    "【彻底删除】很危险，请确保当前选择的学生都是以后不需要继续在系统中存在的。请再次确认：真的要继续执行此操"
    "作么？？");
const QString kModeQuestion =
    QStringLiteral("请正确选择要彻底删除学生的模式！如要重新选择删除模式，请点【取消】按钮！");
// The third question depends on the mode: this one comes when the ledgers are deleted too, the
// next one when they are kept.
const QString kFullModeQuestion = QStringLiteral(
    "当前选择模式下，会将当前学生以及与之相关的全部财务记录都彻底删除且不可恢复。确定要继续执行么？？");
const QString kKeepModeQuestion = QStringLiteral(
    "此操作将使被选择的学生被从数据库中彻底删除，同时会清除他与此前已有的财务记录的连接，并且不可恢复，需要特"
    "别谨慎！"
    "现在确定要继续执行么？？");

}  // namespace

// Tests at two levels: the slots up to the divider call the record functions directly, those after
// it click through the window. Both work on the connection in db_.
class DeletedStudentsTest : public QObject {
    Q_OBJECT

    messages::TestResponder responder_;
    std::unique_ptr<Connection> db_;

  private slots:
    // Runs before each test and each data row, so rows and triggers left by one test do not reach
    // the next. The program state gets a plain pointer; db_ stays the owner.
    void init() {
        BeginTestSession(responder_);
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        app::state().MainConnection = db_.get();
    }
    // The session is ended while the database it was working with still exists.
    void cleanup() {
        EndTestSession();
        db_.reset();
    }

    // Each mode deletes its rows with the student and leaves the rest; purchases, memberships and the
    // journal always stay.
    void purgeModes_data() {
        // The column "left" is a Footprint() text. The last row shows that an unknown mode text
        // deletes no ledgers, the same result as the keep mode.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("left");
        QTest::newRow("keep ledgers") << PurgeKeepLedgersMode << "0 1 1 1 1 1";
        QTest::newRow("with ledgers") << PurgeWithLedgersMode << "0 0 0 1 1 1";
        QTest::newRow("any other text") << "别的"
                                        << "0 1 1 1 1 1";
    }
    void purgeModes() {
        QFETCH(QString, mode);
        QFETCH(QString, left);
        AddStudentWithLedgers(*db_, "2024030001", "甲");
        AddStudentWithLedgers(*db_, "2024030002", "乙");
        const PersonsOutcome outcome =
            PurgePersons(*db_, persons::Students(), {"2024030001"}, StudentPurgeDependents(mode));
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.done, QStringList{"2024030001"});
        QCOMPARE(Footprint(*db_, "2024030001"), left);
        // The second student has the same kinds of rows, so this shows that the deletes are
        // limited to the number passed in.
        QCOMPARE(Footprint(*db_, "2024030002"), QString("1 1 1 1 1 1"));
    }

    // A purge that fails half-way keeps all of that student; the next student is purged all the same, and
    // the failure is told. A student no longer marked 已删除 loses nothing.
    void purgeFailureKeepsThatStudent() {
        // Three students for three results. The first has a top-up and runs into the trigger. The
        // second has none, so the trigger does not fire for him. The third loses his mark below
        // and is refused.
        AddStudentWithLedgers(*db_, "2024030001", "甲");
        AddStudent(*db_, "2024030002", "乙", QStringLiteral("已删除"));
        AddStudentWithLedgers(*db_, "2024030003", "丙");
        Run(*db_, "update 学生信息表 set 删除状态 = '' where 学生编号 = '2024030003'");
        Run(*db_, kFailTopUpDelete);
        const PersonsOutcome outcome =
            PurgePersons(*db_, persons::Students(), {"2024030001", "2024030002", "2024030003"},
                         StudentPurgeDependents(PurgeWithLedgersMode));
        QVERIFY(!outcome.ok);
        // A student whose delete was tried and broke off is listed in failed; one who did not
        // qualify is listed in notDone. One of either must not keep the rest from being purged.
        QCOMPARE(outcome.failed, QStringList{"2024030001"});
        QCOMPARE(outcome.done, QStringList{"2024030002"});
        QCOMPARE(outcome.notDone, QStringList{"2024030003"});
        // Nothing of the failed student may be missing, including his charge and his own row: his
        // deletes succeed together or not at all.
        QCOMPARE(Footprint(*db_, "2024030001"), QString("1 1 1 1 1 1"));
        QCOMPARE(DeletedState(*db_, "2024030001"), QVariant("已删除"));
        QCOMPARE(Footprint(*db_, "2024030002").left(1), QString("0"));
        QCOMPARE(Footprint(*db_, "2024030003"), QString("1 1 1 1 1 1"));
        // The message has to name both students who remain, the failed one and the one who was not
        // marked.
        QVERIFY(outcome.message.contains("2024030001"));
        QVERIFY(outcome.message.contains("2024030003"));
    }

    // Restore writes the empty text, all ticked students at once: a failure restores none of them.
    void restore() {
        AddStudent(*db_, "2024030001", "甲", QStringLiteral("已删除"));
        AddStudent(*db_, "2024030002", "乙", QStringLiteral("已删除"));
        PersonsOutcome outcome = RestorePersons(*db_, persons::Students(), {"2024030001", "2024030002"});
        QVERIFY(outcome.ok);
        QCOMPARE(DeletedState(*db_, "2024030001"), QVariant(QString("")));
        QCOMPARE(DeletedState(*db_, "2024030002"), QVariant(QString("")));

        AddStudent(*db_, "2024030003", "丙", QStringLiteral("已删除"));
        AddStudent(*db_, "2024030004", "丁", QStringLiteral("已删除"));
        // Fires for the second student only, so the first update of the batch goes through before
        // the failure. That is what makes the check below meaningful: the first student must be
        // marked again.
        Run(*db_,
            "create trigger t before update on 学生信息表 when new.学生编号 = '2024030004' "
            "begin select raise(abort,'x'); end");
        outcome = RestorePersons(*db_, persons::Students(), {"2024030003", "2024030004"});
        QVERIFY(!outcome.ok);
        QVERIFY(!outcome.message.isEmpty());
        QCOMPARE(DeletedState(*db_, "2024030003"), QVariant("已删除"));
        QCOMPARE(DeletedState(*db_, "2024030004"), QVariant("已删除"));
    }

    // The deleted list shows marked rows only; its keyword is matched literally in the chosen field.
    void deletedListSearch_data() {
        // Field 0 searches the name, 1 the identity number and 2 the sex.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("keys");
        // As a LIKE wildcard, the percent sign would also let in "满50元"; taken literally it leaves
        // the one marked name that contains "50%".
        QTest::newRow("percent is literal") << 0 << "50%" << QStringList{"2024030001"};
        // As a wildcard, the underscore would stand for any character and "axb" would be found
        // too.
        QTest::newRow("underscore is literal") << 0 << "a_b" << QStringList{"2024030003"};
        QTest::newRow("bracket is literal") << 0 << "[x" << QStringList{"2024030004"};
        QTest::newRow("identity number") << 1 << "20240300020000" << QStringList{"2024030002"};
        // All marked students are male, so this lists the five of them; 2024030005 and 2024030006
        // are missing because they are not marked.
        QTest::newRow("sex") << 2 << "男"
                             << QStringList{"2024030001", "2024030002", "2024030003", "2024030004",
                                            "2024030007"};
    }
    void deletedListSearch() {
        QFETCH(int, field);
        QFETCH(QString, keyword);
        QFETCH(QStringList, keys);
        AddStudent(*db_, "2024030001", "五折50%", QStringLiteral("已删除"));
        AddStudent(*db_, "2024030002", "满50元", QStringLiteral("已删除"));
        AddStudent(*db_, "2024030003", "a_b", QStringLiteral("已删除"));
        AddStudent(*db_, "2024030004", "[x]", QStringLiteral("已删除"));
        // This name contains "50%" and the next one "[x", but neither student is marked as
        // deleted. They would turn up in the results if the search forgot that condition.
        AddStudent(*db_, "2024030005", "axb 50%", QVariant());
        AddStudent(*db_, "2024030006", "[x", QStringLiteral(""));
        AddStudent(*db_, "2024030007", "axb", QStringLiteral("已删除"));
        Recordset rs(*db_);
        QVERIFY(OpenDeletedPersons(rs, persons::Students(), {true, field, keyword}));
        QStringList found;
        for (; !rs.AtEnd(); rs.MoveNext()) found.append(rs.ReadText(0));
        QCOMPARE(found, keys);
        // There is no field 3, and the call has to report that by returning false.
        QVERIFY(!OpenDeletedPersons(rs, persons::Students(), {true, 3, keyword}));
    }

    // ---------------------------------------------------------------- the window

    // Restore acts on the ticked rows only and reloads the list; the current row alone is refused.
    void windowRestoresTickedRows() {
        AddStudent(*db_, "2024030001", "甲", QStringLiteral("已删除"));
        AddStudent(*db_, "2024030002", "乙", QStringLiteral("已删除"));
        AddStudent(*db_, "2024030003", "丙", QVariant());
        DeletedStudentsWindow window(nullptr);
        auto* grid = Find<ListGrid>(&window, "高级表格1");
        // The constructor has already filled the list; the window need not be shown. The third
        // student is not marked and so does not appear.
        QCOMPARE(GridKeys(*grid), (QStringList{"2024030001", "2024030002"}));
        QCOMPARE(grid->CellText(0, 0), QString("选择"));

        // Makes row 2 current without ticking it. The restore must answer with the notice and
        // leave the student marked.
        grid->SetCurrentCell(2, 2);
        QTest::mouseClick(Find<QPushButton>(&window, "超级按钮_恢复数据"), Qt::LeftButton);
        QCOMPARE(responder_.shown, QStringList{"请在表单右侧选择要恢复的学生！"});
        QCOMPARE(DeletedState(*db_, "2024030002"), QVariant("已删除"));

        responder_.shown.clear();
        // Ticks the row by writing true into its check cell in column 0.
        grid->SetCell(2, 0, CellKindCheck, true);
        QTest::mouseClick(Find<QPushButton>(&window, "超级按钮_恢复数据"), Qt::LeftButton);
        QCOMPARE(responder_.shown, QStringList{"确定要恢复当前所选择的学生么？"});
        // cancelByDefault gathers the questions that have Cancel as their default button. The
        // purge questions are expected there, this one is not.
        QVERIFY(responder_.cancelByDefault.isEmpty());  // a restore loses nothing
        QCOMPARE(DeletedState(*db_, "2024030002"), QVariant(QString("")));
        QCOMPARE(DeletedState(*db_, "2024030001"), QVariant("已删除"));
        // The restored student has left the list, which shows that the grid was loaded again after
        // the command.
        QCOMPARE(GridKeys(*grid), QStringList{"2024030001"});
    }

    // The purge asks its questions in order; with the failure injected, the failing student keeps
    // everything, the others go, and the message tells which one failed instead of "删除完毕！！".
    void windowPurgeWithFailure() {
        AddStudentWithLedgers(*db_, "2024030001", "甲");
        AddStudent(*db_, "2024030002", "乙", QStringLiteral("已删除"));
        Run(*db_, kFailTopUpDelete);
        DeletedStudentsWindow window(nullptr);
        // Index 1 is the mode that deletes the ledgers as well, as the third question below
        // confirms.
        Find<QComboBox>(&window, "组合框_删除学生模式")->setCurrentIndex(1);
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_执行全选"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(&window, "超级按钮_彻底删除"), Qt::LeftButton);
        // Three questions and one closing message.
        QCOMPARE(responder_.shown.size(), 4);
        QCOMPARE(responder_.shown.mid(0, 3), (QStringList{kFirstQuestion, kModeQuestion, kFullModeQuestion}));
        QCOMPARE(responder_.cancelByDefault, responder_.shown.mid(0, 3));
        QVERIFY(responder_.Last() != "删除完毕！！");
        QVERIFY(responder_.Last().contains("2024030001"));
        QCOMPARE(Footprint(*db_, "2024030001"), QString("1 1 1 1 1 1"));
        QCOMPARE(Footprint(*db_, "2024030002").left(1), QString("0"));
        // The list was reloaded even though part of the purge failed: the purged student is gone
        // and the failed one can be tried again.
        QCOMPARE(GridKeys(*Find<ListGrid>(&window, "高级表格1")), QStringList{"2024030001"});

        // Without the failure the same purge ends with the success message.
        Run(*db_, "drop trigger t");
        responder_.shown.clear();
        // Ticks again, since the list was reloaded after the first purge. The mode was not touched
        // and still deletes the ledgers, hence the zeros for top-up and charge below.
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_执行全选"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(&window, "超级按钮_彻底删除"), Qt::LeftButton);
        QCOMPARE(responder_.Last(), QString("删除完毕！！"));
        QCOMPARE(Footprint(*db_, "2024030001"), QString("0 0 0 1 1 1"));
    }

    // Nothing ticked: both general questions first, then the notice. A Cancel at any question deletes
    // nothing.
    void windowPurgeRefusals_data() {
        // The column cancelAt names the question that is answered with Cancel, and shown lists the
        // texts expected up to that point.
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("cancelAt");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("nothing ticked")
            << false << ""
            << QStringList{kFirstQuestion, kModeQuestion, "请在表单右侧选择要彻底删除的学生！"};
        QTest::newRow("cancel first") << true << kFirstQuestion << QStringList{kFirstQuestion};
        QTest::newRow("cancel mode") << true << kModeQuestion << QStringList{kFirstQuestion, kModeQuestion};
        // The keep question is the last one here because the test leaves the mode box alone, so
        // the window starts in the keep mode.
        QTest::newRow("cancel last") << true << kKeepModeQuestion
                                     << QStringList{kFirstQuestion, kModeQuestion, kKeepModeQuestion};
    }
    void windowPurgeRefusals() {
        QFETCH(bool, tick);
        QFETCH(QString, cancelAt);
        QFETCH(QStringList, shown);
        AddStudentWithLedgers(*db_, "2024030001", "甲");
        // The text is captured by value because responder_ is a member and keeps the function
        // after this test's local variables are gone.
        responder_.confirm = [cancelAt](const QString& text) { return text != cancelAt; };
        DeletedStudentsWindow window(nullptr);
        if (tick) QTest::mouseClick(Find<QPushButton>(&window, "按钮_执行全选"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(&window, "超级按钮_彻底删除"), Qt::LeftButton);
        // Comparing the whole list shows that nothing more is asked or told once a question was
        // cancelled.
        QCOMPARE(responder_.shown, shown);
        QCOMPARE(Footprint(*db_, "2024030001"), QString("1 1 1 1 1 1"));
    }

    // The keyword filter holds across a restore until 刷新; a resize lays out without reloading.
    void windowKeywordAndResize() {
        AddStudent(*db_, "2024030001", "张一", QStringLiteral("已删除"));
        AddStudent(*db_, "2024030002", "张二", QStringLiteral("已删除"));
        AddStudent(*db_, "2024030003", "李三", QStringLiteral("已删除"));
        DeletedStudentsWindow window(nullptr);
        window.show();
        auto* grid = Find<ListGrid>(&window, "高级表格1");
        // A search without a keyword is refused with a notice.
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_关键词查询"), Qt::LeftButton);
        QCOMPARE(responder_.Last(), QString("请填写关键词！"));
        Find<QLineEdit>(&window, "编辑框_关键词")->setText("张");
        // The Return key in the keyword box starts the search just as the button does. Two of the
        // three names contain the keyword.
        QTest::keyClick(Find<QLineEdit>(&window, "编辑框_关键词"), Qt::Key_Return);
        QCOMPARE(GridKeys(*grid), (QStringList{"2024030001", "2024030002"}));

        grid->SetCell(1, 0, CellKindCheck, true);
        window.resize(window.width() + 80, window.height() + 60);
        // A reload would have dropped the tick set before the resize, so a tick still in place
        // means the rows were left alone.
        QVERIFY(grid->IsTicked(1, 0));
        // The grid follows the new size: it is kept 8 pixels narrower than the group box around
        // it.
        QCOMPARE(grid->width(), Find<QWidget>(&window, "分组框3")->width() - 8);

        QTest::mouseClick(Find<QPushButton>(&window, "超级按钮_恢复数据"), Qt::LeftButton);
        // The ticked 2024030001 is restored and gone. 2024030003 is still marked but stays hidden,
        // so the reload has kept the keyword.
        QCOMPARE(GridKeys(*grid), QStringList{"2024030002"});
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_清除查询状态"), Qt::LeftButton);
        // With the keyword cleared both remaining marked students are listed; the restored one
        // does not come back.
        QCOMPARE(GridKeys(*grid), (QStringList{"2024030002", "2024030003"}));
    }
};

// Provides main() with the application object the window tests need. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(DeletedStudentsTest)
#include "DeletedStudentsTest.moc"
