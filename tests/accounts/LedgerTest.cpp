/*
 * Exercises the money side of student accounts: top-ups, lesson charges and purchases, the journal
 * that records top-ups, and the balance stored on each student. Before a test runs, the clock is
 * pinned to one moment and a new database with two students is opened, so drawn numbers and stored
 * times can be written out as literals. The builders below supply valid input, and a test changes
 * the part it is about. Tests save, modify or delete through the ledger functions, then read the
 * tables back with SQL. Where an operation must be refused, a snapshot of the ledger taken before
 * it has to equal the one taken after.
 */
#include <QtTest>
#include <cmath>

#include "AppState.h"
#include "Clock.h"
#include "Database.h"
#include "LedgerFixture.h"
#include "LedgerInput.h"
#include "LedgerNumbers.h"
#include "StudentLedger.h"
#include "SystemInitialisation.h"
#include "TestDatabase.h"
#include "TestHelpers.h"

namespace {

// The date is baked into the expected numbers (…20240305…), so changing it breaks them. The time
// differs from the 9:07:03 that TopUp() enters, which lets a test tell an entered moment from the
// clock's.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 30, 0));

// Reads the stored column and computes nothing, so it shows what the last recompute wrote. A null
// comes back as 0.0 here; a test that must tell the two apart has to read the QVariant itself.
double Balance(Connection& c, const QString& student) {
    return Value(c, QStringLiteral("select 充值余额 from 学生信息表 where 学生编号=?"), {student}).toDouble();
}

// Amount and moment are text, as a user would type them, because parsing them is part of what is
// tested. The default moment has one-digit hour, minute and second, so an ordinary save also
// covers that loose form.
TopUpInput TopUp(const QString& amount, const QString& reason = QStringLiteral("学费"),
                 const QString& moment = QStringLiteral("2024-03-05 9:7:3")) {
    return {QStringLiteral("2024030001"), QStringLiteral("王芳"), moment, amount, reason};
}

// The caller must keep the figures consistent, since a purchase whose amount is not total less
// discount is refused: 3 at 2.5 gives total 7.5, and with discount 1 the amount is 6.5.
PurchaseInput Purchase(const QString& quantity, const QString& price, const QString& total,
                       const QString& discount, const QString& amount, const QString& goods = "练习册") {
    return {QStringLiteral("2024030001"),
            QStringLiteral("XQ002"),
            QDate(2024, 3, 5),
            goods,
            quantity,
            price,
            total,
            discount,
            amount,
            QStringLiteral("购书"),
            QStringLiteral("李会计")};
}

// Shared by the Charge() calls of one test and set back to 0 by init(), so the first charge of a
// test is in slot SD01 whatever ran before it.
int chargedLessons = 0;

// The price is per lesson hour and hours defaults to 2, so Charge(10) costs 20. A call uses up a
// slot number even if the charge is then refused.
LessonChargeInput Charge(double price, int hours = 2, const QString& student = QStringLiteral("2024030001")) {
    // Each charge a lesson of its own: one student is charged once per plan, slot and day.
    return {student,
            QStringLiteral("P202403001"),
            hours,
            price,
            QDate(2024, 3, 5),
            QStringLiteral("SD%1").arg(++chargedLessons, 2, 10, QLatin1Char('0')),
            kNow,
            QStringLiteral("李会计")};
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot named with _data fills the table
// for its namesake. init() and cleanup() run around every row of such a table, so rows cannot
// influence each other. The _data slots run before init(), so they must not touch db_.
class LedgerTest : public QObject {
    Q_OBJECT

  private slots:
    // The clock and the application state are process-wide, so they are set again for each test.
    // MainConnection gets a borrowed pointer while db_ keeps ownership, which is why it is set
    // only once the database exists.
    void init() {
        app::ResetState();
        chargedLessons = 0;
        SetClockForTests([] { return kNow; });
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        // The second student is there to show that work on the first leaves other balances alone,
        // and that a record cannot be deleted under the wrong student.
        QVERIFY(Run(*db_, QStringLiteral(
                              "insert into 学生信息表 (学生编号, 姓名, 身份证号) values "
                              "('2024030001', '王芳', '110101201001011234'), ('2024030002', '李雷', '')")));
        app::state().MainConnection = db_.get();
    }
    // MainConnection is cleared before db_ is destroyed, so the global pointer never refers to a
    // closed database. The clock override goes too, since it would outlive the test.
    void cleanup() {
        SetClockForTests(nullptr);
        app::ResetState();
        app::state().MainConnection = nullptr;
        db_.reset();
    }

    // ---- numbers ----

    void drawsTheDailyNumber_data() {
        // The ledger letter selects both the table the keys go into and the draw function called.
        // A row expects the number that follows the highest valid one of the pinned day, or an
        // empty string.
        QTest::addColumn<QString>("ledger");  // C, X or F
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("journal");  // 对应流水号 of journal entries without a top-up
        QTest::addColumn<QString>("expected");     // "" when the draw is refused
        const QStringList none;
        QTest::newRow("C empty table") << "C" << none << none << "C202403050001";
        // The higher key is inserted first: the result follows the largest number, 0041, not the
        // latest row, 0007.
        QTest::newRow("C today's prefix")
            << "C" << QStringList{"C202403050041", "C202403050007"} << none << "C202403050042";
        // Without the restriction to today's prefix, yesterday's 9999 would make the day look
        // full.
        QTest::newRow("C yesterday's higher keys")
            << "C" << QStringList{"C202403049999", "C202403040500"} << none << "C202403050001";
        // Tomorrow's key sorts above today's, so taking the largest key of the whole table would
        // miss 0003.
        QTest::newRow("C a key dated tomorrow")
            << "C" << QStringList{"C202403060007", "C202403050003"} << none << "C202403050004";
        QTest::newRow("C tomorrow only") << "C" << QStringList{"C202403060007"} << none << "C202403050001";
        // Only 0002 has the right form: prefix, date and exactly four digits. The others have
        // letters for digits, a trailing character, a fifth digit or a lower-case prefix. Were the
        // lower-case one counted, the result would be 0051.
        QTest::newRow("C stray forms") << "C"
                                       << QStringList{"C20240305ABCD", "C202403050009x", "C2024030500012",
                                                      "C202403050002", "c202403050050"}
                                       << none << "C202403050003";
        // Top-up numbers are drawn above both the top-up table and the journal: the larger of 0003
        // and 0005, plus one. Otherwise a new top-up could share a number with a journal entry
        // whose top-up was deleted.
        QTest::newRow("C a deleted top-up's journal number")
            << "C" << QStringList{"C202403050003"} << QStringList{"C202403050005"} << "C202403050006";
        QTest::newRow("C journal alone") << "C" << none << QStringList{"C202403050009"} << "C202403050010";
        QTest::newRow("C day full") << "C" << QStringList{"C202403059999"} << none << "";
        QTest::newRow("C day full in the journal") << "C" << none << QStringList{"C202403059999"} << "";
        QTest::newRow("X today's prefix")
            << "X" << QStringList{"X202403050041", "X202403060090"} << none << "X202403050042";
        QTest::newRow("X yesterday's higher keys")
            << "X" << QStringList{"X202403049999"} << none << "X202403050001";
        // Lesson charges ignore the journal: an X number found there does not push the sequence
        // on, unlike the C rows above.
        QTest::newRow("X other letters do not count")
            << "X" << none << QStringList{"X202403050005"} << "X202403050001";
        QTest::newRow("X day full") << "X" << QStringList{"X202403059999"} << none << "";
        // F20240305004 has three digits after the date, so it is not a daily number and does not
        // count.
        QTest::newRow("F today's prefix")
            << "F" << QStringList{"F202403050041", "F20240305004"} << none << "F202403050042";
        // The five-digit key sorts above 0001 as text, yet the draw has to look past it and
        // continue from 0001.
        QTest::newRow("F stray on top")
            << "F" << QStringList{"F2024030500099", "F202403050001"} << none << "F202403050002";
        QTest::newRow("F day full") << "F" << QStringList{"F202403059999"} << none << "";
    }
    void drawsTheDailyNumber() {
        QFETCH(QString, ledger);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, journal);
        QFETCH(QString, expected);
        // Only the key matters for a draw, so the rows carry a placeholder student and no amount.
        const QString insert = ledger == u"C" ? "insert into 充值记录表 (充值流水号, 充值人) values (?, 'S')"
                               : ledger == u"X"
                                   ? "insert into 消费记录表 (消费记录号, 消费人) values (?, 'S')"
                                   : "insert into 学生非课程消费记录表 (消费记录号, 消费人) values (?, 'S')";
        for (const QString& key : keys) QVERIFY(Run(*db_, insert, {key}));
        for (const QString& key : journal)
            QVERIFY(
                Run(*db_, QStringLiteral("insert into 财务明细表 (对应流水号, 收入) values (?, 1)"), {key}));
        // A draw returns a number or a message, never both. The message of a refused draw has to
        // name the limit, 9999.
        const DrawnNumber drawn = ledger == u"C"   ? DrawTopUpNumber(*db_)
                                  : ledger == u"X" ? DrawLessonChargeNumber(*db_)
                                                   : DrawPurchaseNumber(*db_);
        QCOMPARE(drawn.number, expected);
        if (expected.isEmpty()) {
            QVERIFY(drawn.message.contains(QStringLiteral("9999")));
        } else {
            QVERIFY(drawn.message.isEmpty());
        }
        // The Next… functions give the bare number. They agree with the draw made just before,
        // which shows that drawing reserves nothing: a number is taken only once a row with it is
        // stored.
        const QString next = ledger == u"C"   ? NextTopUpNumber(*db_)
                             : ledger == u"X" ? NextLessonChargeNumber(*db_)
                                              : NextPurchaseNumber(*db_);
        QCOMPARE(next, expected);
    }

    // The full sequence comes from a row of the other student, since numbers are shared by all
    // students. The refusal must reach the caller as the specific message about the daily limit
    // and not as the general save failure.
    void aFullDayRefusesTheWriteWithItsMessage() {
        QVERIFY(Run(*db_, QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值金额) values "
                                         "('C202403059999', '2024030002', 5)")));
        const QString before = LedgerSnapshot(*db_);
        const LedgerResult result = SaveNewTopUp(*db_, TopUp("100"), QStringLiteral("admin"));
        QVERIFY(!result.ok);
        QCOMPARE(result.message, QStringLiteral("今天的充值记录已满9999条，不能再新增，请明天再录入！"));
        QCOMPARE(LedgerSnapshot(*db_), before);
        // The next day starts again.
        SetClockForTests([] { return kNow.addDays(1); });
        // The input still says 2024-03-05, but the number carries 20240306: it follows the clock,
        // not the moment entered for the top-up.
        QCOMPARE(SaveNewTopUp(*db_, TopUp("100"), QStringLiteral("admin")).number,
                 QStringLiteral("C202403060001"));
    }

    void aNumberTakenMeanwhileIsDrawnAgain() {
        // Another workstation committed C…0001 after this one drew it.
        QVERIFY(Run(*db_, QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值金额) values "
                                         "('C202403050001', '2024030002', 7)")));
        // Counts how often a number is asked for, which is how the test sees whether a retry
        // happened.
        int draws = 0;
        // Simulates the race without a second connection: the first draw hands out a number that
        // is already stored, and later draws look at the database as usual.
        const auto staleFirst = [&draws](Connection& c) {
            return ++draws == 1 ? DrawnNumber{QStringLiteral("C202403050001"), {}} : DrawTopUpNumber(c);
        };
        // The journal row is written first on purpose. With the stale 0001 it succeeds, then the
        // top-up insert hits the existing key and the callback returns false. By then there is
        // something to undo, so the test can see that the retry starts from a rolled-back
        // transaction before it draws 0002.
        const LedgerResult result = ledger_internal::InsertWithFreshNumber(
            *db_, staleFirst, TopUpNumberColumns().first(), [this](const QString& number) {
                return db_->ExecuteStatement(
                              QStringLiteral("insert into 财务明细表 (对应流水号, 收入) values (?, 1)"),
                              {number})
                           .ok &&
                       db_->ExecuteStatement(
                              QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值金额) "
                                             "values (?, '2024030001', 9)"),
                              {number})
                           .ok;
            });
        QVERIFY(result.ok);
        QCOMPARE(draws, 2);
        QCOMPARE(result.number, QStringLiteral("C202403050002"));
        // The first attempt's journal row went with its rollback; the other workstation's row is untouched.
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from 财务明细表")), 1);
        QCOMPARE(
            Count(*db_, QStringLiteral("select count(*) from 财务明细表 where 对应流水号='C202403050002'")),
            1);
        QCOMPARE(
            Value(*db_, QStringLiteral("select 充值金额 from 充值记录表 where 充值流水号='C202403050001'"))
                .toInt(),
            7);

        // A failure that is no collision is not retried.
        draws = 0;
        const auto counted = [&draws](Connection& c) {
            ++draws;
            return DrawTopUpNumber(c);
        };
        // The callback returns the same plain false as in a collision, so InsertWithFreshNumber
        // has to find out for itself whether the number was taken. Here it is free, so one draw is
        // made and the general failure message comes back.
        const LedgerResult failed = ledger_internal::InsertWithFreshNumber(
            *db_, counted, TopUpNumberColumns().first(), [](const QString&) { return false; });
        QVERIFY(!failed.ok);
        QCOMPARE(failed.message, QStringLiteral("数据保存失败！"));
        QCOMPARE(draws, 1);
    }

    // ---- balance ----

    void recomputesTheBalance() {
        // A wrong starting value for both students shows that the recompute replaces the stored
        // balance instead of adjusting it, and later that the second student's 999 survives.
        QVERIFY(Run(*db_, QStringLiteral("update 学生信息表 set 充值余额=999")));
        QVERIFY(RecomputeStudentBalance(*db_, QStringLiteral("2024030001")));
        // Read as a QVariant because a student with no ledger rows must get a stored 0, not a
        // null. Balance() would report 0.0 for both.
        const QVariant none =
            Value(*db_, QStringLiteral("select 充值余额 from 学生信息表 where 学生编号='2024030001'"));
        QVERIFY(!none.isNull());
        QCOMPARE(none.toDouble(), 0.0);

        // Only purchases: negative.
        QVERIFY(
            Run(*db_, QStringLiteral("insert into 学生非课程消费记录表 (消费记录号, 消费人, 消费金额) values "
                                     "('F1', '2024030001', 12.3), ('F2', '2024030001', 0.2)")));
        QVERIFY(RecomputeStudentBalance(QStringLiteral("2024030001")));  // on MainConnection
        QCOMPARE(Balance(*db_, QStringLiteral("2024030001")), -12.5);
        // The other student is not touched.
        QCOMPARE(Balance(*db_, QStringLiteral("2024030002")), 999.0);
        // A number without a student changes nothing and is no failure.
        QVERIFY(RecomputeStudentBalance(*db_, QStringLiteral("1999010001")));
    }

    // A running sum of doubles gathers binary error. The test keeps its own total in whole cents,
    // which is exact, and compares the stored balance against that.
    void balanceIsExactToTheCentOverThousandsOfRows() {
        // Amounts whose binary sums drift: 0.1, 0.07, 0.29, 19.99 …
        const QList<qint64> topUpCents = {10, 29, 1999, 33, 7};
        const QList<qint64> chargeCents = {7, 13, 101};
        // Ends at 1,166,194 cents. The top-ups are 600 rounds of 2078, or 1,246,800. The charges
        // are 666 rounds of 121 plus 7 and 13, or 80,606. The stored balance is therefore
        // 11661.94.
        qint64 expected = 0;
        // One transaction for all 5000 rows spares a commit per row. It is committed before the
        // recompute, so that works on settled data.
        Transaction seeding(*db_);
        for (int i = 0; i < 3000; ++i) {
            const qint64 cents = topUpCents[i % topUpCents.size()];
            expected += cents;
            // Keys such as C0 are not daily numbers and need not be: the balance goes by student,
            // and the key only has to be unique.
            QVERIFY(db_->ExecuteStatement(
                           QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值金额) values "
                                          "(?, '2024030001', ?)"),
                           {QStringLiteral("C%1").arg(i), cents / 100.0})
                        .ok);
        }
        for (int i = 0; i < 2000; ++i) {
            const qint64 cents = chargeCents[i % chargeCents.size()];
            expected -= cents;
            QVERIFY(db_->ExecuteStatement(
                           QStringLiteral("insert into 消费记录表 (消费记录号, 消费人, 消费金额) values "
                                          "(?, '2024030001', ?)"),
                           {QStringLiteral("X%1").arg(i), cents / 100.0})
                        .ok);
        }
        QVERIFY(seeding.Commit());
        QVERIFY(RecomputeStudentBalance(*db_, QStringLiteral("2024030001")));
        const double stored = Balance(*db_, QStringLiteral("2024030001"));
        // Rounding hides an error of up to half a cent, so this line proves the right cent and the
        // tighter check after it proves there is no residue.
        QCOMPARE(qRound64(stored * 100), expected);
        // Stored rounded: no binary tail beyond the cents.
        QVERIFY(std::fabs(stored * 100 - double(expected)) < 1e-6);
        QCOMPARE(FormatMoneyTextOf(stored), FormatMoneyTextOf(expected / 100.0));
    }

    void settlesSeveralStudentsAndInitialisationRecomputesEveryone() {
        QVERIFY(Run(*db_, QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值金额) values "
                                         "('C1', '2024030001', 100), ('C2', '2024030002', 50)")));
        QVERIFY(Run(*db_, QStringLiteral("insert into 消费记录表 (消费记录号, 消费人, 消费金额) values "
                                         "('X1', '2024030001', 30)")));
        // One call settles a list of students, each from their own rows: 100 less 30 is 70 for the
        // first, and the second keeps 50.
        QVERIFY(SettleStudentBalances(*db_, {QStringLiteral("2024030001"), QStringLiteral("2024030002")}).ok);
        QCOMPARE(Balance(*db_, QStringLiteral("2024030001")), 70.0);
        QCOMPARE(Balance(*db_, QStringLiteral("2024030002")), 50.0);

        // Emptying the top-ups: the balances follow in the same transaction.
        const InitialisationResult emptied = InitialiseTables(*db_, {QStringLiteral("充值记录表")});
        QVERIFY2(emptied.ok, qPrintable(emptied.message));
        // Only the charge of 30 is left for the first student. The second has no ledger rows any
        // more and still drops from 50 to 0, so the recompute covers students who no longer appear
        // in a ledger.
        QCOMPARE(Balance(*db_, QStringLiteral("2024030001")), -30.0);
        QCOMPARE(Balance(*db_, QStringLiteral("2024030002")), 0.0);

        // When the recompute fails, the emptied table comes back too.
        QVERIFY(Run(*db_, QStringLiteral("create trigger 余额只读 before update on 学生信息表 "
                                         "begin select raise(abort, 'refused'); end")));
        const InitialisationResult refused = InitialiseTables(*db_, {QStringLiteral("消费记录表")});
        QVERIFY(!refused.ok);
        QCOMPARE(refused.message,
                 QStringLiteral("初始化失败：学生充值余额无法重新结算，所有数据已恢复原状！"));
        // The trigger stays in place for the next call as well, so its success shows that emptying
        // 使用单位 does not update the student table at all.
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from 消费记录表")), 1);
        // A table that is no ledger does not need the recompute.
        QVERIFY(InitialiseTables(*db_, {QStringLiteral("使用单位")}).ok);
    }

    // ---- top-ups ----

    void topUpWritesItsRowJournalAndBalance() {
        // The reason contains an apostrophe and blanks, which would break or change if the text
        // were pasted into the SQL instead of bound.
        const LedgerResult saved =
            SaveNewTopUp(*db_, TopUp("100.50", QStringLiteral("王老师's 班 学费")), QStringLiteral("李会计"));
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QCOMPARE(saved.number, QStringLiteral("C202403050001"));
        Recordset row(*db_);
        QVERIFY(row.OpenQuery(
            QStringLiteral("select 充值人, 充值时间, 充值金额, 充值事由, 经手人 from 充值记录表 "
                           "where 充值流水号='C202403050001'")));
        QCOMPARE(row.RecordCount(), 1);
        QCOMPARE(row.ReadText(0), QStringLiteral("2024030001"));
        QCOMPARE(row.ReadDate(1), QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
        QCOMPARE(row.ReadReal(2), 100.5);
        QCOMPARE(row.ReadText(3), QStringLiteral("王老师's 班 学费"));
        QCOMPARE(row.ReadText(4), QStringLiteral("李会计"));
        Recordset journal(*db_);
        QVERIFY(
            journal.OpenQuery(QStringLiteral("select 发生时间, 收入, 对方信息, 经手人 from 财务明细表 where "
                                             "对应流水号='C202403050001'")));
        QCOMPARE(journal.RecordCount(), 1);
        QCOMPARE(journal.ReadDate(0), QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
        QCOMPARE(journal.ReadReal(1), 100.5);
        // The journal identifies the payer by the student number directly followed by the name,
        // with no separator.
        QCOMPARE(journal.ReadText(2), QStringLiteral("2024030001王芳"));
        QCOMPARE(journal.ReadText(3), QStringLiteral("李会计"));
        QCOMPARE(Balance(*db_, QStringLiteral("2024030001")), 100.5);
        // The choices offered for a reason come from the stored top-ups, so a reason typed once
        // can be picked afterwards.
        QCOMPARE(TopUpReasonChoices(*db_), QStringList{QStringLiteral("王老师's 班 学费")});

        // Modify: time, amount and reason; the journal's time and income; 对方信息 and 经手人 stay.
        TopUpInput changed = TopUp("80", QStringLiteral("资料费"), QStringLiteral("2024-03-04 08:00:00"));
        // A name that differs from the stored one proves that a modify does not rewrite 对方信息: the
        // journal must still say 王芳.
        changed.studentName = QStringLiteral("别的名字");
        const LedgerResult modified = ModifyTopUp(*db_, saved.number, changed);
        QVERIFY2(modified.ok, qPrintable(modified.message));
        const TopUpRow stored = ReadTopUp(*db_, saved.number);
        QCOMPARE(stored.amount, 80.0);
        QCOMPARE(stored.reason, QStringLiteral("资料费"));
        QCOMPARE(stored.moment, QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
        QCOMPARE(stored.handler, QStringLiteral("李会计"));
        // There is no condition on the number here, so a count of 1 shows that the modify changed
        // the existing journal entry and did not add a second.
        QVERIFY(journal.OpenQuery(QStringLiteral("select 发生时间, 收入, 对方信息, 经手人 from 财务明细表")));
        QCOMPARE(journal.RecordCount(), 1);
        QCOMPARE(journal.ReadDate(0), QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
        QCOMPARE(journal.ReadReal(1), 80.0);
        QCOMPARE(journal.ReadText(2), QStringLiteral("2024030001王芳"));
        QCOMPARE(journal.ReadText(3), QStringLiteral("李会计"));
        // The new amount replaces the old: 80, not 180.5.
        QCOMPARE(Balance(*db_, QStringLiteral("2024030001")), 80.0);

        // Delete: the journal entry stays, and its number is never drawn again.
        QVERIFY(!DeleteTopUp(*db_, saved.number, QStringLiteral("2024030002")).ok);  // not that student's
        QVERIFY(DeleteTopUp(*db_, saved.number, QStringLiteral("2024030001")).ok);
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from 充值记录表")), 0);
        QCOMPARE(
            Count(*db_, QStringLiteral("select count(*) from 财务明细表 where 对应流水号=?"), {saved.number}),
            1);
        // The journal still holds an income of 80, yet the balance is 0: balances are summed from
        // the top-up table, not from the journal.
        QCOMPARE(Balance(*db_, QStringLiteral("2024030001")), 0.0);
        // The top-up table is empty now, so 0002 can only come from the journal entry that was
        // kept.
        QCOMPARE(NextTopUpNumber(*db_), QStringLiteral("C202403050002"));

        // A modify or delete of a top-up that is gone fails with a message and changes nothing.
        const QString before = LedgerSnapshot(*db_);
        // The two operations report a missing record differently: a modify says that the record is
        // gone, while a delete gives its general failure text.
        QCOMPARE(ModifyTopUp(*db_, saved.number, TopUp("5")).message,
                 QStringLiteral("该充值记录已不存在（可能已被删除），修改没有保存！"));
        QCOMPARE(DeleteTopUp(*db_, saved.number, QStringLiteral("2024030001")).message,
                 QStringLiteral("删除失败！"));
        QCOMPARE(LedgerSnapshot(*db_), before);
    }

    // A refusal reports only the first problem found, so several rows also fix the order of the
    // checks. Where more than one thing is wrong, the expected message belongs to the check that
    // must come first.
    void topUpRefusesBadInput_data() {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("message");
        const QString s = "2024030001";
        const QString t = "2024-03-05 9:7:3";
        const QString notPositive = "充值金额必须大于0！！";
        QTest::newRow("abc") << s << "abc"
                             << "学费" << t << notPositive;
        QTest::newRow("-5") << s << "-5"
                            << "学费" << t << notPositive;
        // Both negative and too precise: the sign is reported, not the three decimals.
        QTest::newRow("-5.125") << s << "-5.125"
                                << "学费" << t << notPositive;
        QTest::newRow("0") << s << "0"
                           << "学费" << t << notPositive;
        QTest::newRow("empty") << s << ""
                               << "学费" << t << notPositive;
        // Exponent notation is read as a number, so this fails on size and not as unreadable text.
        QTest::newRow("1e9") << s << "1e9"
                             << "学费" << t << "充值金额不能超过￥99,999,999.99！";
        QTest::newRow("12.345") << s << "12.345"
                                << "学费" << t << "充值金额最多只能有两位小数！";
        // The reason is empty too, but the amount is checked before it.
        QTest::newRow("amount before reason") << s << "0"
                                              << "" << t << notPositive;
        // Two blanks count as no reason: the text is judged without surrounding blanks.
        QTest::newRow("reason empty") << s << "10"
                                      << "  " << t << "请填写充值事由！";
        QTest::newRow("no moment")
            << s << "10"
            << "学费"
            << "2024-13-01 25:61:00"
            << "充值时间不是有效的时间，请按“年-月-日 时:分:秒”填写，如 2024-03-05 9:30:00！";
        QTest::newRow("moment text")
            << s << "10"
            << "学费"
            << "昨天下午"
            << "充值时间不是有效的时间，请按“年-月-日 时:分:秒”填写，如 2024-03-05 9:30:00！";
        QTest::newRow("full-width amount") << s << "１２．３４５"
                                           << "学费" << t << "充值金额最多只能有两位小数！";
        // Differs from 1.00 by so little that a comparison with a tolerance would let it pass. The
        // digits themselves decide.
        QTest::newRow("tenth decimal") << s << "1.0000000001"
                                       << "学费" << t << "充值金额最多只能有两位小数！";
        QTest::newRow("nan") << s << "nan"
                             << "学费" << t << notPositive;
        // One second before the earliest accepted moment, so the row sits right on the limit.
        QTest::newRow("before 1753") << s << "10"
                                     << "学费"
                                     << "1752-12-31 23:59:59"
                                     << "充值时间不能早于1753年1月1日！";
        // Amount, reason and moment are valid in this row, so the refusal comes from looking the
        // student up. The message repeats the number as entered, even when it is empty.
        QTest::newRow("no such student") << "2099010001"
                                         << "10"
                                         << "学费" << t << "没有编号为“2099010001”的学生，数据没有保存！";
        QTest::newRow("no student") << ""
                                    << "10"
                                    << "学费" << t << "没有编号为“”的学生，数据没有保存！";
    }
    void topUpRefusesBadInput() {
        QFETCH(QString, student);
        QFETCH(QString, amount);
        QFETCH(QString, reason);
        QFETCH(QString, moment);
        QFETCH(QString, message);
        // The snapshot shows that a refused save leaves no top-up, no journal entry and no changed
        // balance.
        const QString before = LedgerSnapshot(*db_);
        TopUpInput input = TopUp(amount, reason, moment);
        input.studentNumber = student;
        const LedgerResult result = SaveNewTopUp(*db_, input, QStringLiteral("admin"));
        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        QCOMPARE(LedgerSnapshot(*db_), before);
    }

    // The check result travels as an int, so the enum needs no metatype registration. The amount
    // is compared only in rows that expect Ok; the 0.0 in the others is filler.
    void readsAmountsAndMoments_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("check");
        QTest::addColumn<double>("amount");
        QTest::newRow("100.50") << "100.50" << int(AmountCheck::Ok) << 100.5;
        QTest::newRow("0.29") << "0.29" << int(AmountCheck::Ok) << 0.29;
        QTest::newRow("blanks") << " 12 " << int(AmountCheck::Ok) << 12.0;
        // With the next row this marks the upper limit: 99999999.99 is accepted and one cent more
        // is too large.
        QTest::newRow("largest") << "99999999.99" << int(AmountCheck::Ok) << 99999999.99;
        QTest::newRow("above") << "100000000" << int(AmountCheck::TooLarge) << 0.0;
        // The floating-point parser knows inf and nan as words, but they are no amounts. They
        // count as unreadable, not as too large.
        QTest::newRow("inf") << "inf" << int(AmountCheck::NotANumber) << 0.0;
        QTest::newRow("-inf") << "-inf" << int(AmountCheck::NotANumber) << 0.0;
        QTest::newRow("nan") << "nan" << int(AmountCheck::NotANumber) << 0.0;
        QTest::newRow("0.001") << "0.001" << int(AmountCheck::TooManyDecimals) << 0.0;
        QTest::newRow("tenth decimal") << "1.0000000001" << int(AmountCheck::TooManyDecimals) << 0.0;
        // Decimals are counted on the value written out, 0.001, not on the characters typed. By
        // the same rule 1.25e2 is 125 and has none.
        QTest::newRow("1e-3") << "1e-3" << int(AmountCheck::TooManyDecimals) << 0.0;
        // Zeros at the end do not count as decimals, so seven digits after the point are fine when
        // only two of them matter.
        QTest::newRow("trailing zeros") << "12.3400000" << int(AmountCheck::Ok) << 12.34;
        QTest::newRow("exponent") << "1.25e2" << int(AmountCheck::Ok) << 125.0;
        QTest::newRow("full-width") << "１２３" << int(AmountCheck::Ok) << 123.0;
        // Full-width digits, point and minus are all understood. A negative value is Ok at this
        // level: refusing it is left to the caller, as the top-up rows with -5 show.
        QTest::newRow("full-width point and minus") << "－１２．５" << int(AmountCheck::Ok) << -12.5;
        QTest::newRow("word") << "十块" << int(AmountCheck::NotANumber) << 0.0;
    }
    // Half cents of both signs round away from zero by the decimal value, whatever the binary double
    // holds (38.675 and 1.005 lie just below, 2.675 too); the expected texts are the exact decimal results.
    void roundsToCentsByTheDecimalValue_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("rounded");
        // The last pair carries through every digit and ends above the largest amount accepted as
        // input, so rounding itself applies no limit. 1.0049 guards against rounding in two steps,
        // which would go through 1.005 to 1.01.
        const QList<std::pair<const char*, const char*>> cases = {
            {"38.675", "38.68"}, {"76.475", "76.48"}, {"1.005", "1.01"}, {"0.005", "0.01"},
            {"2.675", "2.68"},   {"1.015", "1.02"},   {"0.125", "0.13"}, {"8.345", "8.35"},
            {"1.004", "1.00"},   {"1.0049", "1.00"},  {"12.3", "12.30"}, {"99999999.995", "100000000.00"},
        };
        // Each value also runs with a minus sign: -38.675 must give -38.68, so halves move away
        // from zero and not simply upward.
        for (const auto& [value, rounded] : cases) {
            QTest::newRow(value) << value << rounded;
            const QString negative = QStringLiteral("-") + QString::fromLatin1(value);
            QTest::newRow(qPrintable(negative))
                << negative << QStringLiteral("-") + QString::fromLatin1(rounded);
        }
    }
    void roundsToCentsByTheDecimalValue() {
        QFETCH(QString, value);
        QFETCH(QString, rounded);
        // The text pins the cent. QCOMPARE on doubles allows a small relative difference, so for
        // large amounts the second comparison is the looser one.
        QCOMPARE(QString::number(RoundToCents(value.toDouble()), 'f', 2), rounded);
        QCOMPARE(RoundToCents(value.toDouble()), rounded.toDouble());
    }
    // A charge computed in doubles: 45.5 less 15% is 38.675, charged 38.68.
    void computedAmountsRoundAsDecimals() {
        QCOMPARE(RoundToCents(45.5 - 45.5 * 0.15), 38.68);
        // The order matters: 76.475 becomes 76.48 and twice that is 152.96, while doubling first
        // would give 152.95.
        QCOMPARE(RoundToCents(RoundToCents(76.475) * 2), 152.96);
        // The text shown in an amount box must follow the same rounding as the stored value, or
        // the two would differ by a cent.
        QCOMPARE(AmountBoxText(1.005), QStringLiteral("1.01"));
    }

    void readsAmountsAndMoments() {
        QFETCH(QString, text);
        QFETCH(int, check);
        QFETCH(double, amount);
        // Starts at a value that no row expects, so a reader that reports Ok without writing the
        // amount is noticed.
        double read = -1;
        QCOMPARE(int(ReadMoneyAmount(text, &read)), check);
        if (check == int(AmountCheck::Ok)) QCOMPARE(read, amount);
        // These checks on moments use no column of the table and simply run again with every row.
        QCOMPARE(ReadMomentText(QStringLiteral("2024-03-05 9:7:3")),
                 QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
        // A date without a time is read as midnight.
        QCOMPARE(ReadMomentText(QStringLiteral("2024-02-29")), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        // 2023 is no leap year, so 29 February is refused and not moved to 1 March. Likewise
        // 24:00:00 does not become midnight of the next day.
        QVERIFY(!ReadMomentText(QStringLiteral("2023-02-29 1:0:0")).isValid());
        QVERIFY(!ReadMomentText(QStringLiteral("2024-03-05 24:00:00")).isValid());
    }

    // ---- lesson charges ----

    void lessonChargeWritesItsRowAndBalance() {
        // The figures tell rounding the price from rounding the product: 33.335 becomes 33.34,
        // times 3 is 100.02. Multiplying first gives 100.005, which would be charged as 100.01.
        const LedgerResult first = SaveLessonCharge(*db_, Charge(33.335, 3));
        QVERIFY2(first.ok, qPrintable(first.message));
        QCOMPARE(first.number, QStringLiteral("X202403050001"));
        Recordset row(*db_);
        QVERIFY(row.OpenQuery(
            QStringLiteral("select 消费人, 消费课程, 消费课时, 课时单价, 上课日期, 上课时段, 消费时间, "
                           "消费金额, 消费事由, 经手人 from 消费记录表")));
        QCOMPARE(row.RecordCount(), 1);
        QCOMPARE(row.ReadText(1), QStringLiteral("P202403001"));
        QCOMPARE(row.ReadInteger(2), 3);
        QCOMPARE(row.ReadReal(3), 33.34);  // rounded to the cent before it is multiplied
        QCOMPARE(row.ReadDate(4).date(), QDate(2024, 3, 5));
        QCOMPARE(row.ReadText(5), QStringLiteral("SD01"));
        QCOMPARE(row.ReadDate(6), kNow);
        QCOMPARE(row.ReadReal(7), 100.02);
        // The input has no field for a reason; the save writes this fixed text itself.
        QCOMPARE(row.ReadText(8), QStringLiteral("听课消费"));
        QCOMPARE(Balance(*db_, QStringLiteral("2024030001")), -100.02);
        // Two hours at 10 add 20 to the 100.02 already charged. This charge is in slot SD02, so it
        // does not clash with the first.
        QCOMPARE(SaveLessonCharge(*db_, Charge(10)).number, QStringLiteral("X202403050002"));
        QCOMPARE(Balance(*db_, QStringLiteral("2024030001")), -120.02);

        // Ruling out another student's row and a number that is not there.
        const QString before = LedgerSnapshot(*db_);
        // The number exists but belongs to the first student. A delete must match number and
        // student together, or one student's record could be removed from another's page.
        QCOMPARE(DeleteLessonCharge(*db_, first.number, QStringLiteral("2024030002")).message,
                 QStringLiteral("删除记录失败！"));
        QCOMPARE(DeleteLessonCharge(*db_, {}, QStringLiteral("2024030001")).message,
                 QStringLiteral("没有记录被选择"));
        QCOMPARE(LedgerSnapshot(*db_), before);
        QVERIFY(DeleteLessonCharge(*db_, first.number, QStringLiteral("2024030001")).ok);
        // Only the second charge of 20 is left. The delete has to recompute the balance as part of
        // its work.
        QCOMPARE(Balance(*db_, QStringLiteral("2024030001")), -20.0);
        // Zero hours and an unknown student are both refused. The count after them is still the
        // one charge that was not deleted.
        QVERIFY(!SaveLessonCharge(*db_, Charge(10, 0)).ok);
        QVERIFY(!SaveLessonCharge(*db_, Charge(10, 1, QStringLiteral("2099010001"))).ok);
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from 消费记录表")), 1);
    }

    // ---- purchases ----

    void purchaseChecks_data() {
        // The first problem found decides the message. Rows aimed at one check keep the other
        // figures consistent, so a later check cannot be what catches them.
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        // Every field is wrong here, and the missing goods must be the one reported. The next row
        // fills in the goods and expects the quantity to come next.
        QTest::newRow("goods first") << ""
                                     << "0"
                                     << "0"
                                     << "0"
                                     << "0"
                                     << "0"
                                     << "请填写消费商品";
        QTest::newRow("quantity before price") << "书"
                                               << "0"
                                               << "0"
                                               << "0"
                                               << "0"
                                               << "0"
                                               << "消费数量 应大于0";
        QTest::newRow("quantity not a number") << "书"
                                               << "abc"
                                               << "2"
                                               << "2"
                                               << "0"
                                               << "2"
                                               << "消费数量 应大于0";
        QTest::newRow("quantity negative") << "书"
                                           << "-2"
                                           << "2"
                                           << "-4"
                                           << "0"
                                           << "-4"
                                           << "消费数量 应大于0";
        // A fraction is a readable, positive number, so it gets its own message instead of the one
        // for values not above 0.
        QTest::newRow("quantity a fraction") << "书"
                                             << "1.5"
                                             << "2"
                                             << "3"
                                             << "0"
                                             << "3"
                                             << "消费数量 应为整数";
        QTest::newRow("price 0") << "书"
                                 << "1"
                                 << "0"
                                 << "0"
                                 << "0"
                                 << "0"
                                 << "商品单价 应大于0";
        QTest::newRow("price negative") << "书"
                                        << "1"
                                        << "-3"
                                        << "-3"
                                        << "0"
                                        << "-3"
                                        << "商品单价 应大于0";
        QTest::newRow("price decimals") << "书"
                                        << "1"
                                        << "1.234"
                                        << "1.23"
                                        << "0"
                                        << "1.23"
                                        << "商品单价最多只能有两位小数！";
        QTest::newRow("total not money") << "书"
                                         << "1"
                                         << "2"
                                         << "x"
                                         << "0"
                                         << "2"
                                         << "商品总价应为不小于0、最多两位小数的金额！";
        // 7.5 less -1 is 8.5, so the subtraction holds and only the range check on the discount
        // can refuse this row.
        QTest::newRow("discount negative") << "书"
                                           << "3"
                                           << "2.5"
                                           << "7.5"
                                           << "-1"
                                           << "8.5"
                                           << "优惠金额应在0与商品总价之间，最多两位小数！";
        // Again the subtraction holds, 7.5 less 8 being -0.5, which leaves the discount above the
        // total as the reason.
        QTest::newRow("discount above total") << "书"
                                              << "3"
                                              << "2.5"
                                              << "7.5"
                                              << "8"
                                              << "-0.5"
                                              << "优惠金额应在0与商品总价之间，最多两位小数！";
        // Each figure is valid alone, but 7.5 less 1 is 6.5 and not 7.5. The amount entered is
        // checked against the others and is not silently corrected.
        QTest::newRow("amount not total less discount") << "书"
                                                        << "3"
                                                        << "2.5"
                                                        << "7.5"
                                                        << "1"
                                                        << "7.5"
                                                        << "消费金额应等于商品总价减去优惠金额！";
        QTest::newRow("passes") << "书"
                                << "3"
                                << "2.5"
                                << "7.5"
                                << "1"
                                << "6.5"
                                << "";
        // The upper limit of the discount is included: a purchase fully discounted to 0 is
        // accepted, although a price of 0 is not.
        QTest::newRow("discount equal to total") << "书"
                                                 << "1"
                                                 << "9.9"
                                                 << "9.9"
                                                 << "9.9"
                                                 << "0"
                                                 << "";
        // An empty discount box counts as 0, whereas the quantity, price and total need a number.
        QTest::newRow("discount empty") << "书"
                                        << "2"
                                        << "1.1"
                                        << "2.2"
                                        << ""
                                        << "2.2"
                                        << "";
    }
    void purchaseChecks() {
        QFETCH(QString, goods);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, total);
        QFETCH(QString, discount);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        const QString before = LedgerSnapshot(*db_);
        const LedgerResult result =
            SaveNewPurchase(*db_, Purchase(quantity, price, total, discount, amount, goods));
        // A row that expects success has an empty message, so this line also checks that a
        // successful save reports no text.
        QCOMPARE(result.message, message);
        QCOMPARE(result.ok, message.isEmpty());
        // The snapshot is compared only after a refusal, since a successful save is meant to
        // change the ledger.
        if (!result.ok) QCOMPARE(LedgerSnapshot(*db_), before);
    }

    void purchaseWritesItsRowAndBalance() {
        PurchaseInput input = Purchase("3", "2.5", "7.5", "1", "6.5");
        input.reason = QStringLiteral("O'Brien 的资料");
        const LedgerResult saved = SaveNewPurchase(*db_, input);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QCOMPARE(saved.number, QStringLiteral("F202403050001"));
        PurchaseRow row = ReadPurchase(*db_, saved.number);
        QVERIFY(row.found);
        QCOMPARE(row.studentNumber, QStringLiteral("2024030001"));
        QCOMPARE(row.semesterCode, QStringLiteral("XQ002"));
        QCOMPARE(row.date, QDate(2024, 3, 5));
        QCOMPARE(row.goods, QStringLiteral("练习册"));
        QCOMPARE(row.quantity, 3);
        QCOMPARE(row.unitPrice, 2.5);
        QCOMPARE(row.totalPrice, 7.5);
        QCOMPARE(row.discount, 1.0);
        QCOMPARE(row.amount, 6.5);
        QCOMPARE(row.reason, QStringLiteral("O'Brien 的资料"));
        QCOMPARE(row.handler, QStringLiteral("李会计"));
        // The balance falls by the amount after the discount, 6.5, and not by the total price of
        // 7.5.
        QCOMPARE(Balance(*db_, QStringLiteral("2024030001")), -6.5);

        // Modify keyed by the number; no semester is stored empty.
        PurchaseInput changed = Purchase("1", "20", "20", "0", "20", QStringLiteral("书包"));
        changed.semesterCode.clear();
        QVERIFY(ModifyPurchase(*db_, saved.number, changed).ok);
        row = ReadPurchase(*db_, saved.number);
        QCOMPARE(row.goods, QStringLiteral("书包"));
        QCOMPARE(row.semesterCode, QString());
        // Asked in SQL because comparing QStrings treats null and empty as equal. The column must
        // hold an empty string, which a null would not match.
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from 学生非课程消费记录表 where 消费学期=''")),
                 1);
        // The old 6.5 is gone from the sum: the purchase now costs 20 in all.
        QCOMPARE(Balance(*db_, QStringLiteral("2024030001")), -20.0);

        const QString before = LedgerSnapshot(*db_);
        // Three ways to miss: a number that was never stored, no number at all, and a number owned
        // by the other student. Each has its own message, and none may alter the ledger.
        QCOMPARE(ModifyPurchase(*db_, QStringLiteral("F202403059998"), changed).message,
                 QStringLiteral("该消费记录已不存在（可能已被删除），修改没有保存！"));
        QCOMPARE(DeletePurchase(*db_, {}, QStringLiteral("2024030001")).message,
                 QStringLiteral("没有数据被选择"));
        QCOMPARE(DeletePurchase(*db_, saved.number, QStringLiteral("2024030002")).message,
                 QStringLiteral("删除失败"));
        QCOMPARE(LedgerSnapshot(*db_), before);
        QVERIFY(DeletePurchase(*db_, saved.number, QStringLiteral("2024030001")).ok);
        QCOMPARE(Balance(*db_, QStringLiteral("2024030001")), 0.0);
    }

    // Each row names the timing and table of a trigger that makes one step of a top-up fail: the
    // journal entry, the balance or the top-up itself.
    void aFailingStepLeavesNothingBehind_data() {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("journal insert") << "before insert on 财务明细表";
        QTest::newRow("balance") << "before update on 学生信息表";
        QTest::newRow("top-up insert") << "before insert on 充值记录表";
    }
    void aFailingStepLeavesNothingBehind() {
        QFETCH(QString, trigger);
        // raise(abort) makes the single statement fail but leaves the surrounding transaction
        // open, so undoing the earlier steps is up to the save.
        QVERIFY(Run(*db_, QStringLiteral("create trigger 故障 %1 begin select raise(abort, 'injected'); end")
                              .arg(trigger)));
        const QString before = LedgerSnapshot(*db_);
        const LedgerResult result = SaveNewTopUp(*db_, TopUp("50"), QStringLiteral("admin"));
        QVERIFY(!result.ok);
        // Whichever step fails, the user gets the same general message; the trigger's own text is
        // not shown.
        QCOMPARE(result.message, QStringLiteral("数据保存失败！"));
        QCOMPARE(LedgerSnapshot(*db_), before);
        // Equal snapshots alone would not reveal a transaction left open on this connection, and
        // later work would then run inside it.
        QVERIFY(!db_->InTransaction());
        QVERIFY(Run(*db_, QStringLiteral("drop trigger 故障")));
        // With the trigger gone the same save succeeds and gets 0001, so the failed attempt used
        // up no number.
        QCOMPARE(SaveNewTopUp(*db_, TopUp("50"), QStringLiteral("admin")).number,
                 QStringLiteral("C202403050001"));
    }

  private:
    // Only declared here, because its body needs a header that is included further down.
    static QString FormatMoneyTextOf(double amount);
    // The sole owner of the test's connection. MainConnection points to the same object, so the
    // two must be set and cleared together.
    std::unique_ptr<Connection> db_;
};

#include "GridFiller.h"
QString LedgerTest::FormatMoneyTextOf(double amount) { return FormatMoneyText(amount); }

// Runs the tests with a core application only, so no display is needed. The .moc include after it
// is required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(LedgerTest)
#include "LedgerTest.moc"
