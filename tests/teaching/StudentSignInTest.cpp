/*
 * Tests signing a student in for a weekly lesson, from the price through the charge row and the
 * balance to the window used with a card scanner. init pins the clock to kNow and seeds a database
 * file in dir_, which a second connection can open too. The first tests call PriceLesson,
 * SignInStudentForLesson and the charge functions directly and compare refusal texts and tables;
 * the later ones send keys to the window and look at focus, labels, list and charges. Refused
 * sign-ins are expected to leave no row behind.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "AppState.h"
#include "Clock.h"
#include "Database.h"
#include "ListGrid.h"
#include "Messages.h"
#include "StudentLedger.h"
#include "StudentLessonSignInWindow.h"
#include "StudentSignIn.h"
#include "TeachingFixture.h"
#include "TestDatabase.h"
#include "TestSession.h"

using namespace fixture;

namespace {

const QString kPlan = QStringLiteral("P202603001");
const QString kLesson = QStringLiteral("P20260300101");
// A Monday, the weekday kLesson is planned for. The time is fixed because charge numbers, the
// window's date and the list all depend on the day.
const QDateTime kNow(QDate(2026, 3, 9), QTime(9, 30, 5));

// A valid sign-in by default: two hours for the first student in the planned slot. Hours are text,
// as typed in the window, because parsing them is part of what is tested.
StudentSignIn Input(const QString& key = QStringLiteral("2026030001"),
                    const QString& slot = QStringLiteral("S01"), QDate date = kNow.date(),
                    const QString& hours = QStringLiteral("2")) {
    return {kLesson, QStringLiteral("学生编号"), key, hours, slot, date, QStringLiteral("admin")};
}

// Shown and active, so that keys go where the focus is.
bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    // Returns false if the window does not become active within Qt's default wait; callers must
    // check it, since focusWidget() tests mean little without an active window.
    return QTest::qWaitForWindowActive(&window);
}

// Stops at the first insert that fails. Student 1 has no discount and a balance of 1000; student 2
// gets 20% off and student 3 gets 15 off, so with a fee of 100 they pay 80 and 85 an hour. These
// two share the custom number K99, which the ambiguous-key refusal needs, and neither has topped
// up. Student 4 is marked deleted.
bool Seed(Connection& db) {
    return SeedReference(db) && AddPlan(db, {kPlan}) && AddLesson(db, kLesson, kPlan, "一", "S01") &&
           AddStudent(db, "2026030001", "王芳", "K01", "110101201001010011") &&
           AddStudent(db, "2026030002", "李雷", "K99", "110101201001010022", "比例", 0.2) &&
           AddStudent(db, "2026030003", "韩梅", "K99", "110101201001010033", "数额", 15) &&
           AddStudent(db, "2026030004", "张三", "K04", "110101201001010044", {}, {}, "已删除") &&
           Run(db, QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值金额) values "
                                  "('C202603010001', '2026030001', 1000)"));
}

}  // namespace

// Keeps one temporary directory for the whole run and recreates the database file in it for each
// test row.
class StudentSignInTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        BeginTestSession(responder_);
        // Must come before any sign-in: chargeWritten expects the number X202603090001, which
        // contains the pinned date.
        SetClockForTests([] { return kNow; });
        QVERIFY(dir_.isValid());
        db_ = CreateTestDatabase(dir_.filePath(QStringLiteral("school.sqlite")));
        QVERIFY(db_);
        app::state().MainConnection = db_.get();
        app::state().CurrentUserName = QStringLiteral("admin");
        QVERIFY(Seed(*db_));
    }
    void cleanup() {
        SetClockForTests(nullptr);
        EndTestSession();
        // The connection is closed before its file is removed, as some platforms refuse to delete
        // an open file. If the file stayed, the next init would meet the rows of this test.
        db_.reset();
        QFile::remove(dir_.filePath(QStringLiteral("school.sqlite")));
    }

    void pricing_data() {
        QTest::addColumn<QVariant>("fee");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("discount");
        QTest::addColumn<int>("hours");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("refusal");
        // A ratio is the share taken off: 100 less 20% is 80 an hour, 160 for two. An amount is
        // taken off per hour: 100 - 15 = 85, then 170.
        QTest::newRow("ratio") << QVariant(100.0) << "比例" << 0.2 << 2 << 80.0 << 160.0 << "";
        QTest::newRow("amount") << QVariant(100.0) << "数额" << 15.0 << 2 << 85.0 << 170.0 << "";
        QTest::newRow("none") << QVariant(100.0) << "" << 0.0 << 1 << 100.0 << 100.0 << "";
        QTest::newRow("rounded first") << QVariant(33.33) << "比例" << 0.15 << 3 << 28.33 << 84.99 << "";
        // A negative amount raises the price: 100 - (-10) = 110.
        QTest::newRow("surcharge") << QVariant(100.0) << "数额" << -10.0 << 1 << 110.0 << 110.0 << "";
        // A price of exactly 0 is a valid charge. The refusal begins below it, as with 100 - 120 =
        // -20 further down.
        QTest::newRow("free") << QVariant(100.0) << "比例" << 1.0 << 2 << 0.0 << 0.0 << "";
        // Half cents round up by the decimal value: 45.5 less 15% is 38.675.
        QTest::newRow("half cent by ratio") << QVariant(45.5) << "比例" << 0.15 << 1 << 38.68 << 38.68 << "";
        // The price per hour is rounded before it is multiplied: 76.475 becomes 76.48, and twice
        // that is 152.96. Multiplying first would give 152.95. Neither 76.475 nor 38.675 has an
        // exact binary form, so rounding the raw double could fall on the wrong side.
        QTest::newRow("half cent in the fee") << QVariant(76.475) << "" << 0.0 << 2 << 76.48 << 152.96 << "";
        QTest::newRow("below zero") << QVariant(100.0) << "数额" << 120.0 << 1 << 0.0 << 0.0
                                    << signintexts::PriceNegative;
        // A null fee is not a fee of 0: it is refused instead of signing the student in for
        // nothing.
        QTest::newRow("no fee") << QVariant() << "" << 0.0 << 1 << 0.0 << 0.0 << signintexts::FeeMissing;
    }
    void pricing() {
        QFETCH(QVariant, fee);
        QFETCH(QString, kind);
        QFETCH(double, discount);
        QFETCH(int, hours);
        QFETCH(double, price);
        QFETCH(double, amount);
        QFETCH(QString, refusal);
        const LessonPrice priced = PriceLesson(fee, kind, discount, hours);
        // Price and amount are expected to be 0 beside a refusal. QCOMPARE allows doubles a
        // relative error of about one in 10^12, so a difference of one cent still fails.
        QCOMPARE(priced.refusal, refusal);
        QCOMPARE(priced.hourPrice, price);
        QCOMPARE(priced.amount, amount);
    }

    // The charge row and the balance; the fee is the plan's, whatever the box shows.
    void chargeWritten() {
        // Moves the fee away from the round default, so the row can be traced to the plan: 2 x
        // 99.9 = 199.8, and 1000 - 199.8 leaves 800.2.
        QVERIFY(Run(*db_, QStringLiteral("update 排课计划表 set 课时学费=99.9")));
        // The blank in front and the line feed behind must be trimmed before the student is looked
        // up.
        const SignInResult result = SignInStudentForLesson(*db_, Input(QStringLiteral(" 2026030001\n")));
        QVERIFY2(result.ok, qPrintable(result.refusal));
        // X, the pinned day, then a four-digit counter starting at 0001.
        QCOMPARE(result.chargeNumber, QStringLiteral("X202603090001"));
        Recordset rs(*db_);
        QVERIFY(rs.OpenQuery(
            QStringLiteral("select 消费人, 消费课程, 消费课时, 课时单价, 上课日期, 上课时段, 消费金额, "
                           "消费事由, 经手人 from 消费记录表")));
        QCOMPARE(rs.ReadText(0), QStringLiteral("2026030001"));
        QCOMPARE(rs.ReadText(1), kPlan);
        QCOMPARE(rs.ReadReal(2), 2.0);
        QCOMPARE(rs.ReadReal(3), 99.9);
        QCOMPARE(rs.ReadDate(4).date(), kNow.date());
        QCOMPARE(rs.ReadText(5), QStringLiteral("S01"));
        QCOMPARE(rs.ReadReal(6), 199.8);
        QCOMPARE(rs.ReadText(7), QStringLiteral("听课消费"));
        QCOMPARE(Value(*db_, QStringLiteral("select 充值余额 from 学生信息表 where 学生编号='2026030001'"))
                     .toDouble(),
                 800.2);
    }

    // What counts as the same lesson: plan, slot written, day and student.
    void duplicates_data() {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same") << "2026030001"
                              << "S01" << 0 << true;
        // The lesson is planned for Monday, yet Tuesday is accepted: the weekday is not enforced,
        // and another day is another lesson.
        QTest::newRow("other day") << "2026030001"
                                   << "S01" << 1 << false;
        // The chosen slot counts, not the planned one, so the same student can be charged for S01
        // and S02 on one day.
        QTest::newRow("other chosen slot") << "2026030001"
                                           << "S02" << 0 << false;
        QTest::newRow("other student") << "2026030002"
                                       << "S01" << 0 << false;
    }
    void duplicates() {
        QFETCH(QString, student);
        QFETCH(QString, slot);
        QFETCH(int, dayOffset);
        QFETCH(bool, refused);
        // The first charge is student 2026030001 in S01 on the pinned day; the data row decides
        // which part of that key the second one changes.
        QVERIFY(SignInStudentForLesson(*db_, Input()).ok);
        const SignInResult second =
            SignInStudentForLesson(*db_, Input(student, slot, kNow.date().addDays(dayOffset)));
        QCOMPARE(second.refusal, refused ? signintexts::StudentSignedIn : QString());
        QCOMPARE(TableRows(*db_, QStringLiteral("消费记录表")), refused ? 1 : 2);
        // The list shows what the test counts.
        Recordset list(*db_);
        QVERIFY(OpenSignedInList(list, {kPlan, slot, kNow.date().addDays(dayOffset)}));
        // The list is asked for the second attempt's slot and day. Another student in the same
        // slot and day makes two entries; a changed slot or day leaves the first charge out, so
        // one; a refused attempt leaves just the first.
        QCOMPARE(list.RecordCount(), refused ? 1 : (slot == "S01" && dayOffset == 0 ? 2 : 1));
    }

    // A second workstation: its charge is seen by this one's test, and the database refuses a second row
    // written past the test.
    void secondConnection() {
        // A separate connection to the same file stands for the other workstation. It is local, so
        // it is closed before cleanup deletes the file.
        Connection other;
        QVERIFY(other.ConnectSqlite(dir_.filePath(QStringLiteral("school.sqlite"))));
        QVERIFY(SignInStudentForLesson(other, Input()).ok);
        QCOMPARE(SignInStudentForLesson(*db_, Input()).refusal, signintexts::StudentSignedIn);
        LessonChargeInput again{
            QStringLiteral("2026030001"), kPlan, 2, 100, kNow.date(), QStringLiteral("S01"), kNow,
            QStringLiteral("admin")};
        // SaveLessonCharge is called without the duplicate test in front, so the refusal comes
        // from the database itself. WriteStudentLessonCharge below has to report the same
        // situation as a student already signed in.
        QVERIFY(!SaveLessonCharge(*db_, again).ok);
        QCOMPARE(WriteStudentLessonCharge(*db_, again).refusal, signintexts::StudentSignedIn);
        QCOMPARE(TableRows(*db_, QStringLiteral("消费记录表")), 1);
        // 1000 less one charge of 2 x 100: the refused attempts have not touched the balance.
        QCOMPARE(Value(*db_, QStringLiteral("select 充值余额 from 学生信息表 where 学生编号='2026030001'"))
                     .toDouble(),
                 800.0);
    }

    // Another workstation's charge committed after this one's test: the index refuses the row, and the
    // sign-in says the student is signed in, not that saving failed.
    void rivalChargeRefusedByTheIndex() {
        // The trigger slips in a rival row with the same student, plan, day and slot just before
        // the real insert, after the duplicate test has found nothing. The when clause keeps it
        // from answering its own insert.
        QVERIFY(Run(*db_,
                    QStringLiteral(
                        "create temp trigger 对手 before insert on 消费记录表 when new.消费记录号 <> 'RIVAL' "
                        "begin insert into 消费记录表 (消费记录号, 消费人, 消费课程, 上课日期, 上课时段) "
                        "values ('RIVAL', new.消费人, new.消费课程, new.上课日期, new.上课时段); end")));
        const SignInResult result = SignInStudentForLesson(*db_, Input());
        QVERIFY(Run(*db_, QStringLiteral("drop trigger 对手")));
        QCOMPARE(result.refusal, signintexts::StudentSignedIn);
        // The rival row was written inside the same transaction as the refused charge, so the
        // rollback removes it as well and none is left.
        QCOMPARE(TableRows(*db_, QStringLiteral("消费记录表")), 0);
    }

    // On SQL Server the duplicate tests read their rows with update locks held to the commit, so a second
    // workstation's test waits; SQLite's write transaction holds the whole file already.
    void duplicateTestsLockOnTheServer() {
        const SqlDialect server(DatabaseKind::SqlServer), sqlite(DatabaseKind::Sqlite);
        // Compares the SQL text alone, so no server is needed. The hint has to follow the table
        // and its alias directly, before the where.
        QVERIFY(LessonChargeCountSql(server).startsWith(
            QStringLiteral("select count(*) from 消费记录表 c with (updlock, holdlock) where ")));
        QVERIFY(TeacherRecordTestSql(server).contains(
            QStringLiteral(" from 教师教学记录表 with (updlock, holdlock) where ")));
        // SQLite does not know these table hints and would reject the statement as a syntax error.
        for (const QString& sql : {LessonChargeCountSql(sqlite), TeacherRecordTestSql(sqlite)})
            QVERIFY2(!sql.contains(QStringLiteral("with (")), qPrintable(sql));
    }

    void refusals_data() {
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("refusal");
        // The early rows carry several errors at once and so fix the order of the checks. Here
        // key, hours and slot are bad too, but the missing lesson is reported first.
        QTest::newRow("lesson gone") << "P20260300199"
                                     << "学生编号"
                                     << ""
                                     << "x"
                                     << "" << signintexts::LessonGone;
        QTest::newRow("no key") << kLesson << "学生编号"
                                << ""
                                << "x"
                                << "" << signintexts::StudentKeyMissing;
        // This is the beginning of real student numbers; a key has to match whole. The hours are
        // bad as well, so the lookup of the student comes before the hours.
        QTest::newRow("nobody") << kLesson << "学生编号"
                                << "20260300"
                                << "x"
                                << "" << signintexts::StudentNotFound;
        QTest::newRow("shared")
            << kLesson << "自定编号"
            << "K99"
            << "1"
            << "S01"
            << QStringLiteral("当前输入的自定编号对应2条记录，不能确定是哪一位！请改用学生编号签到。");
        QTest::newRow("deleted") << kLesson << "身份证号"
                                 << "110101201001010044"
                                 << "1"
                                 << "S01" << signintexts::StudentDeleted;
        // The hours rows leave the slot empty and still get the hours refusal: the slot is checked
        // after the hours.
        QTest::newRow("hours 0") << kLesson << "自定编号"
                                 << "K01"
                                 << "0"
                                 << "" << signintexts::HoursNotPositive;
        QTest::newRow("hours -1") << kLesson << "自定编号"
                                  << "K01"
                                  << "-1"
                                  << "" << signintexts::HoursNotPositive;
        QTest::newRow("hours 1.5") << kLesson << "自定编号"
                                   << "K01"
                                   << "1.5"
                                   << "" << signintexts::HoursNotWhole;
        QTest::newRow("hours abc") << kLesson << "自定编号"
                                   << "K01"
                                   << "abc"
                                   << "" << signintexts::HoursNotPositive;
        // Read as a number this would be 100. It is refused, so hours written with an exponent do
        // not pass as whole, just as 1.5 does not.
        QTest::newRow("hours 1e2") << kLesson << "自定编号"
                                   << "K01"
                                   << "1e2"
                                   << "" << signintexts::HoursNotWhole;
        QTest::newRow("hours 1001") << kLesson << "自定编号"
                                    << "K01"
                                    << "1001"
                                    << "" << signintexts::HoursTooMany;
        QTest::newRow("no slot") << kLesson << "自定编号"
                                 << "K01"
                                 << "1"
                                 << "" << signintexts::StudentSlotMissing;
    }
    void refusals() {
        QFETCH(QString, lesson);
        QFETCH(QString, column);
        QFETCH(QString, key);
        QFETCH(QString, hours);
        QFETCH(QString, slot);
        QFETCH(QString, refusal);
        // Input fills in the standard lesson and key column; the data row then replaces both, so
        // each row controls all the fields it tests.
        StudentSignIn input = Input(key, slot, kNow.date(), hours);
        input.weeklyLessonNumber = lesson;
        input.keyColumn = column;
        QCOMPARE(SignInStudentForLesson(*db_, input).refusal, refusal);
        QCOMPARE(TableRows(*db_, QStringLiteral("消费记录表")), 0);
    }

    // The planned slot deleted from the slot table: refused by name, whichever slot is chosen, and nothing
    // written (a charge under another slot would let the planned one be charged again).
    void plannedSlotGone() {
        // The lesson still names S01 after the slot's own row is gone. S02 still exists, but
        // choosing it does not get round the refusal.
        QVERIFY(Run(*db_, QStringLiteral("delete from 时间段信息表 where 时段号='S01'")));
        for (const QString& slot : {QStringLiteral("S02"), QStringLiteral("S01")})
            QCOMPARE(SignInStudentForLesson(*db_, Input(QStringLiteral("2026030001"), slot)).refusal,
                     QStringLiteral(
                         "本周课安排的上课时段“S01”已在时间段设置中删除，请先修改周课安排的上课时段！"));
        QCOMPARE(TableRows(*db_, QStringLiteral("消费记录表")), 0);
    }

    // A plan without a fee charges nothing; a failed balance recompute keeps nothing and says so.
    void feeMissingAndBalanceFailure() {
        QVERIFY(Run(*db_, QStringLiteral("update 排课计划表 set 课时学费=null")));
        QCOMPARE(SignInStudentForLesson(*db_, Input()).refusal, signintexts::FeeMissing);
        QVERIFY(Run(*db_, QStringLiteral("update 排课计划表 set 课时学费=100")));
        // Fails the update of the balance after the fee and duplicate checks have passed. The
        // charge belongs to the same transaction, so the table is still empty afterwards.
        QVERIFY(Run(*db_, QStringLiteral("create trigger 拒绝余额 before update of 充值余额 on 学生信息表 "
                                         "begin select raise(abort, 'refused'); end")));
        QCOMPARE(SignInStudentForLesson(*db_, Input()).refusal, signintexts::BalanceFailed);
        QCOMPARE(TableRows(*db_, QStringLiteral("消费记录表")), 0);
        QVERIFY(Run(*db_, QStringLiteral("drop trigger 拒绝余额")));
        // Refuses the insert for a reason other than a duplicate. This must be reported as a
        // failed save, whereas a clash with the unique index reads as already signed in.
        QVERIFY(Run(*db_, QStringLiteral("create trigger 拒绝消费 before insert on 消费记录表 "
                                         "begin select raise(abort, 'refused'); end")));
        QCOMPARE(SignInStudentForLesson(*db_, Input()).refusal, signintexts::ChargeSaveFailed);
    }

    // The duplicate test and the signed-in list seek the one-charge-per-lesson index: no scan of the
    // charges, however many there are.
    void queryPlansSeekTheIndex() {
        // The day is given as a half-open range, from the 9th up to but not including the 10th.
        // Comparing the bare column lets the index be used, which wrapping it in a date function
        // would prevent.
        const QVariantList lesson = {kPlan, QStringLiteral("S01"), kNow.date(), kNow.date().addDays(1)};
        // The statements are written out here, not taken from the functions that build them; a
        // change to those queries has to be repeated here for the test to keep its meaning.
        const QList<QPair<QString, QVariantList>> queries = {
            {QStringLiteral("select count(*) from 消费记录表 c where c.消费课程=? and c.上课时段=? and "
                            "c.上课日期>=? and "
                            "c.上课日期<? and c.消费人=?"),
             lesson + QVariantList{QStringLiteral("2026030001")}},
            {QStringLiteral("select c.消费记录号, s.姓名 from 消费记录表 c left join 学生信息表 s on "
                            "s.学生编号=c.消费人 "
                            "where c.消费课程=? and c.上课时段=? and c.上课日期>=? and c.上课日期<? order by "
                            "c.消费记录号"),
             lesson}};
        for (const auto& [sql, values] : queries) {
            Recordset plan(*db_);
            QVERIFY(plan.OpenQuery(QStringLiteral("explain query plan ") + sql, values));
            QStringList steps;
            // Column 3 of SQLite's query plan is the readable step, such as SEARCH or SCAN.
            for (; !plan.AtEnd(); plan.MoveNext()) steps << plan.ReadText(3);
            qInfo("%s", qPrintable(steps.join(QStringLiteral(" | "))));
            // The charge table must come first, found through the index; the last check also rules
            // out a scan of the joined student table.
            QVERIFY(steps.first().startsWith(QStringLiteral("SEARCH c USING")));
            QVERIFY(steps.first().contains(QStringLiteral("UX_消费记录表_课程时段日期学生")));
            QVERIFY(!steps.join(' ').contains(QStringLiteral("SCAN")));
        }
    }

    // End to end offscreen: a scanned key signs in once, the scanner's Enter does not charge again, the
    // list shows the charge, the key is selected for the next scan; balance and plan hours are right.
    void scannedEndToEnd() {
        StudentLessonSignInWindow window(kLesson);
        window.show();
        QCOMPARE(Find<QLineEdit>(window, "编辑框_课时学费")->text(), QStringLiteral("100"));
        QCOMPARE(Find<QLineEdit>(window, "编辑框_签到日期")->text(), QStringLiteral("2026-03-09"));
        Find<QCheckBox>(window, "选择框_是否扫码录入")->setChecked(true);
        auto* key = Find<QLineEdit>(window, "编辑框_学生编号");
        auto* list = Find<ListGrid>(window, "高级表格_已签到学生列表");
        QCOMPARE(list->RowCount(), 1);
        key->setFocus();
        // With scan mode on, the last of the ten characters sends the card by itself, so the
        // Return that follows must not add a charge or raise a message.
        QTest::keyClicks(key, QStringLiteral("2026030001"));
        QTest::keyClick(key, Qt::Key_Return);
        QVERIFY2(responder_.shown.isEmpty(), qPrintable(responder_.Last()));
        QCOMPARE(TableRows(*db_, QStringLiteral("消费记录表")), 1);
        QCOMPARE(list->RowCount(), 2);
        QCOMPARE(list->CellText(1, 2), QStringLiteral("王芳"));
        // The key stays in the box but selected, so the next card overwrites it instead of being
        // appended to it.
        QCOMPARE(key->selectedText(), QStringLiteral("2026030001"));
        QTest::keyClicks(key, QStringLiteral("2026030002"));  // the next card replaces the key
        QCOMPARE(TableRows(*db_, QStringLiteral("消费记录表")), 2);
        QCOMPARE(list->RowCount(), 3);
        QTest::keyClicks(key, QStringLiteral("2026030001"));
        // A card read twice is reported in the label and not in a message box, which would take
        // the scanner's next keys.
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(Find<QLabel>(window, "标签_执行后提示")->text(),
                 QStringLiteral("2026030001：") + signintexts::StudentSignedIn);
        // Another day shows its own list.
        Find<QDateEdit>(window, "日期框_签到日期")->setDate(kNow.date().addDays(1));
        QCOMPARE(list->RowCount(), 1);
        // The window charges one hour here: 1000 - 100 = 900. The second student pays 80 without
        // any top-up and ends at -80, so a lack of balance does not stop a sign-in.
        QCOMPARE(Value(*db_, QStringLiteral("select 充值余额 from 学生信息表 where 学生编号='2026030001'"))
                     .toDouble(),
                 900.0);
        QCOMPARE(Value(*db_, QStringLiteral("select 充值余额 from 学生信息表 where 学生编号='2026030002'"))
                     .toDouble(),
                 -80.0);
        QCOMPARE(Value(*db_, QStringLiteral("select 剩余时数 from 排课计划表")).toDouble(), 20.0);
    }

    // A scanner's cards one after the other: each card leaves its result in the window (no box that the
    // next card would close or type into), and the valid card that follows at once is charged once.
    // Without Enter and without scan mode the card is sent with 确定.
    void everyCardLeavesAResult_data() {
        QTest::addColumn<bool>("scanOn");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("charged");  // charges the first card adds
        QTest::addColumn<QString>("result");
        // The duplicate case relies on the charge the test writes for 2026030001 before opening
        // the window. Student 2026030003 pays 100 - 15 = 85 for one hour.
        const QList<std::tuple<const char*, QString, int, QString>> cards = {
            {"new", QStringLiteral("2026030003"), 1, QStringLiteral("签到成功！韩梅 消费金额 ￥85.00")},
            {"duplicate", QStringLiteral("2026030001"), 0,
             QStringLiteral("2026030001：") + signintexts::StudentSignedIn},
            {"unknown", QStringLiteral("2026039999"), 0,
             QStringLiteral("2026039999：") + signintexts::StudentNotFound},
            {"deleted", QStringLiteral("2026030004"), 0,
             QStringLiteral("2026030004：") + signintexts::StudentDeleted}};
        // Two scan settings, with and without Enter, times four cards: sixteen rows.
        for (const bool scanOn : {true, false})
            for (const bool enter : {true, false})
                for (const auto& [name, card, charged, result] : cards)
                    QTest::addRow("%s %s %s", scanOn ? "scan" : "typed", enter ? "Enter" : "no Enter", name)
                        << scanOn << enter << card << charged << result;
    }
    void everyCardLeavesAResult() {
        QFETCH(bool, scanOn);
        QFETCH(bool, enter);
        QFETCH(QString, card);
        QFETCH(int, charged);
        QFETCH(QString, result);
        QVERIFY(SignInStudentForLesson(*db_, Input(QStringLiteral("2026030001"), QStringLiteral("S01"),
                                                   kNow.date(), QStringLiteral("1")))
                    .ok);
        StudentLessonSignInWindow window(kLesson);
        QVERIFY(ShowActive(window));
        Find<QCheckBox>(window, "选择框_是否扫码录入")->setChecked(scanOn);
        auto* key = Find<QLineEdit>(window, "编辑框_学生编号");
        auto* confirm = Find<QPushButton>(window, "按钮_确定签到");
        auto* outcome = Find<QLabel>(window, "标签_执行后提示");
        key->setFocus();
        // Types into whatever has the focus, as a scanner does, so a card that moved the focus
        // away would spoil the next one. With scan mode on and no Enter, nothing further is done:
        // the characters alone have to send the card.
        const auto read = [&](const QString& text) {
            QTest::keyClicks(window.focusWidget(), text);
            if (enter) {
                QTest::keyClick(window.focusWidget(), Qt::Key_Return);
            } else if (!scanOn) {
                confirm->click();
            }
        };
        const int before = TableRows(*db_, QStringLiteral("消费记录表"));
        read(card);
        read(QStringLiteral("2026030002"));
        QVERIFY2(responder_.shown.isEmpty(), qPrintable(responder_.Last()));
        // One charge exists beforehand. A new first card makes three in all, a refused one two,
        // the last one being the valid card that follows.
        QCOMPARE(TableRows(*db_, QStringLiteral("消费记录表")), before + charged + 1);
        QCOMPARE(
            Value(*db_, QStringLiteral("select count(*) from 消费记录表 where 消费人='2026030002'")).toInt(),
            1);
        auto* earlier = Find<QLabel>(window, "标签_此前签到结果");
        for (QLabel* label : {outcome, earlier}) {
            // Plain text keeps anything that was read from a card from being shown as markup.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(label->isVisible());
        }
        QCOMPARE(outcome->text(), QStringLiteral("签到成功！李雷 消费金额 ￥80.00"));
        // The second card has pushed the first result out of the main label; it is kept as the top
        // line of the earlier results.
        QCOMPARE(earlier->text().split(QLatin1Char('\n')).first(), result);
        QCOMPARE(window.focusWidget(), key);
    }

    // The list scrolls to the sign-in just written, however many came before.
    void newestSignInIsInView() {
        // Numbers run from 2026031000 to 2026031019, padded to two digits so that they keep the
        // ten characters of the seeded ones.
        for (int i = 0; i < 20; ++i)
            QVERIFY(AddStudent(*db_, QStringLiteral("20260310%1").arg(i, 2, 10, QLatin1Char('0')),
                               QStringLiteral("学生%1").arg(i), QStringLiteral("N%1").arg(i),
                               QStringLiteral("1101012010010110%1").arg(i, 2, 10, QLatin1Char('0'))));
        StudentLessonSignInWindow window(kLesson);
        window.show();
        auto* key = Find<QLineEdit>(window, "编辑框_学生编号");
        auto* list = Find<ListGrid>(window, "高级表格_已签到学生列表");
        for (int i = 0; i < 20; ++i) {
            key->setText(QStringLiteral("20260310%1").arg(i, 2, 10, QLatin1Char('0')));
            QTest::keyClick(key, Qt::Key_Return);
            // Charge numbers carry the same date and a padded counter, so the largest text is also
            // the latest charge.
            const QString newest =
                Value(*db_, QStringLiteral("select max(消费记录号) from 消费记录表")).toString();
            // Row 0 is the header, so it can stand for not found.
            int row = 0;
            for (int r = 1; r < list->RowCount(); ++r)
                if (list->CellText(r, 1) == newest) row = r;
            QVERIFY(row > 0);
            // The model has no header row: grid row r is model row r - 1, while the column number
            // is the same. The rectangle is in viewport coordinates and must lie inside
            // completely, so a half-visible row fails.
            const QRect shown = list->visualRect(list->model()->index(row - 1, 1));
            QVERIFY2(list->viewport()->rect().contains(shown), qPrintable(QString::number(i)));
        }
        QCOMPARE(TableRows(*db_, QStringLiteral("消费记录表")), 20);
    }

    // A card read while the focus is in a setting goes to the key box and changes no setting.
    void cardInASettingGoesToTheKeyBox_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("scanOn");
        // Covers the confirm button as well, where a card's Enter might otherwise press the button
        // and send a second time.
        for (const char* setting : {"日期框_签到日期", "编辑框_本次课时数", "组合框_上课时段",
                                    "编辑框_扫码字符数", "组合框1", "按钮_确定签到"})
            for (const bool scanOn : {true, false})
                QTest::addRow("%s %s", setting, scanOn ? "scan" : "typed")
                    << QString::fromUtf8(setting) << scanOn;
    }
    void cardInASettingGoesToTheKeyBox() {
        QFETCH(QString, setting);
        QFETCH(bool, scanOn);
        StudentLessonSignInWindow window(kLesson);
        QVERIFY(ShowActive(window));
        Find<QCheckBox>(window, "选择框_是否扫码录入")->setChecked(scanOn);
        auto* key = Find<QLineEdit>(window, "编辑框_学生编号");
        auto* date = Find<QDateEdit>(window, "日期框_签到日期");
        auto* slot = Find<QComboBox>(window, "组合框_上课时段");
        // The date is recorded as value and as text, because digits typed into a date field can
        // change what it shows before its value changes.
        const auto settings = [&] {
            return QStringList{date->date().toString(Qt::ISODate),
                               date->text(),
                               Find<QLineEdit>(window, "编辑框_本次课时数")->text(),
                               QString::number(slot->currentIndex()),
                               Find<QLineEdit>(window, "编辑框_扫码字符数")->text(),
                               Find<QComboBox>(window, "组合框1")->currentText()};
        };
        const QStringList before = settings();
        window.findChild<QWidget*>(setting)->setFocus();
        // The focus is read once for all ten characters and again for the Return, which therefore
        // goes wherever the card has moved the focus.
        QTest::keyClicks(window.focusWidget(), QStringLiteral("2026030002"));
        QTest::keyClick(window.focusWidget(), Qt::Key_Return);
        QCOMPARE(settings(), before);
        QCOMPARE(window.focusWidget(), key);
        // Looking for the charge on the pinned day shows that the card's digits did not alter the
        // date before the charge was written.
        QCOMPARE(Value(*db_,
                       QStringLiteral("select count(*) from 消费记录表 where 消费人='2026030002' and "
                                      "上课日期>=? and 上课日期<?"),
                       {kNow.date(), kNow.date().addDays(1)})
                     .toInt(),
                 1);
        QCOMPARE(TableRows(*db_, QStringLiteral("消费记录表")), 1);
        QVERIFY(responder_.shown.isEmpty());
    }

    // After the operator changes the slot, the date or the hours, the next card goes to the key box.
    void changedSettingHandsFocusBack_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("keyPressed");
        // An arrow key changes a combo box at once, so no Return is needed before the focus goes
        // back; the hours and the date are finished with Return.
        QTest::newRow("slot by arrow") << QStringLiteral("组合框_上课时段") << QString() << int(Qt::Key_Down);
        QTest::newRow("hours") << QStringLiteral("编辑框_本次课时数") << QStringLiteral("2")
                               << int(Qt::Key_Return);
        QTest::newRow("date") << QStringLiteral("日期框_签到日期") << QString() << int(Qt::Key_Return);
        QTest::newRow("key column") << QStringLiteral("组合框1") << QString() << int(Qt::Key_Down);
    }
    void changedSettingHandsFocusBack() {
        QFETCH(QString, setting);
        QFETCH(QString, typed);
        QFETCH(int, keyPressed);
        StudentLessonSignInWindow window(kLesson);
        QVERIFY(ShowActive(window));
        auto* control = window.findChild<QWidget*>(setting);
        control->setFocus();
        // Changes the date first, so that the Return below ends a real change.
        if (setting == QStringLiteral("日期框_签到日期")) QTest::keyClick(window.focusWidget(), Qt::Key_Up);
        for (const QChar c : typed) {
            // Without the pauses the digit and the Return would follow each other as fast as the
            // characters of a card, and the window must not take them for one.
            QTest::qWait(60);  // typed by hand
            QTest::keyClick(window.focusWidget(), c.toLatin1());
        }
        QTest::qWait(60);
        QTest::keyClick(window.focusWidget(), static_cast<Qt::Key>(keyPressed));
        QCOMPARE(window.focusWidget(), Find<QLineEdit>(window, "编辑框_学生编号"));
    }

  private:
    messages::TestResponder responder_;
    // Declared before db_, so it is destroyed after it: the connection is closed before the
    // directory is removed.
    QTemporaryDir dir_;
    std::unique_ptr<Connection> db_;
};

QTEST_MAIN(StudentSignInTest)
#include "StudentSignInTest.moc"
