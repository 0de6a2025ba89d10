/*
 * Runs 3000 seeded random commands through the ledger functions on a fresh test database and keeps
 * an in-memory model beside it. A step may install a failing trigger or spoil an input, then runs
 * one command and updates the model if the command reports success. HoldsTheModel then compares
 * the tables with the model, and after a failure the LedgerSnapshot must equal the one taken
 * before. Qt Test calls init and cleanup around the test function; they set up and clear the
 * database, clock, students and model.
 */
#include <QElapsedTimer>
#include <QtTest>
#include <random>

#include "AppState.h"
#include "Clock.h"
#include "Database.h"
#include "LedgerFixture.h"
#include "StudentLedger.h"
#include "TestDatabase.h"

// Thousands of random ledger commands over a few dozen students, with failures injected into the
// writers' transactions. After every command each balance equals top-ups − charges − purchases to the
// cent, every top-up has exactly one journal entry with its amount and moment, the ledgers hold exactly
// what the successful commands wrote, and a failed command changed nothing at all.

namespace {

constexpr int kStudents = 36;
constexpr int kCommands = 3000;
// With a fixed seed and the same standard library the run draws the same commands each time, so a
// failing step can be reached again.
constexpr unsigned kSeed = 20240305;

struct Row {
    QString student;
    // Whole cents keep the model's sums exact, so any rounding difference comes from the database
    // side.
    qint64 cents = 0;
    QDateTime moment;  // top-ups only
};

// What the database must hold: every ledger row by its number.
struct Model {
    // Keyed by row number. The sorted order of QMap also keeps anyKey repeatable, which the
    // per-process order of a hash would not.
    QMap<QString, Row> topUps, charges, purchases;

    // A student without rows has 0. The result may be negative, since charges and purchases are
    // drawn without regard to the balance, and the stored balance must then be negative as well.
    qint64 Balance(const QString& student) const {
        qint64 cents = 0;
        for (const Row& row : topUps)
            if (row.student == student) cents += row.cents;
        for (const Row& row : charges)
            if (row.student == student) cents -= row.cents;
        for (const Row& row : purchases)
            if (row.student == student) cents -= row.cents;
        return cents;
    }
};

// Expects cents of zero or more; the remainder of a negative number would spoil the decimals.
QString CentsText(qint64 cents) {
    // Both "12.5" and "12.50" forms, as users type them.
    QString text =
        QString::number(cents / 100) + u'.' + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    // The order of the two cuts matters: 1250 goes from "12.50" to "12.5"; 1200 from "12.00" to
    // "12.0" and then "12"; 1205 stays "12.05".
    if (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(QStringLiteral(".0"))) text.chop(2);
    return text;
}

// A trigger that makes one kind of statement on one table fail.
struct Fault {
    const char* event;
    // UTF-8 bytes, so this is converted with fromUtf8, while the ASCII event can go through
    // QLatin1String.
    const char* table;
};
// A fault bites when the drawn command runs that kind of statement on that table and reaches a
// row. Otherwise the command may well succeed, so a faulty step isn't required to fail.
const Fault kFaults[] = {
    {"insert", "充值记录表"},           {"update", "充值记录表"},
    {"delete", "充值记录表"},           {"insert", "财务明细表"},
    {"update", "财务明细表"},           {"insert", "消费记录表"},
    {"delete", "消费记录表"},           {"insert", "学生非课程消费记录表"},
    {"update", "学生非课程消费记录表"}, {"delete", "学生非课程消费记录表"},
    {"update", "学生信息表"},
};

}  // namespace

class LedgerInvariantTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        app::ResetState();
        day_ = QDate(2024, 3, 5);
        // The lambda reads day_ at each call, so moving day_ on moves the clock for the ledger
        // code too.
        SetClockForTests([this] { return QDateTime(day_, QTime(10, 0)); });
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        for (int i = 1; i <= kStudents; ++i) {
            // Student 7 becomes 2024030007. All numbers start with 202403, so 1999010001, used
            // below for refusals, belongs to nobody.
            const QString number = QStringLiteral("202403%1").arg(i, 4, 10, QLatin1Char('0'));
            students_.append(number);
            QVERIFY(
                db_->ExecuteStatement(QStringLiteral("insert into 学生信息表 (学生编号, 姓名) values (?, ?)"),
                                      {number, QStringLiteral("学生%1").arg(i)})
                    .ok);
        }
        app::state().MainConnection = db_.get();
    }
    // The clock lambda holds this and the app state holds a raw pointer to the connection, so both
    // are dropped before db_ is destroyed. Students and model are emptied because the same test
    // object serves any further test function.
    void cleanup() {
        SetClockForTests(nullptr);
        app::state().MainConnection = nullptr;
        db_.reset();
        students_.clear();
        model_ = Model();
    }

    void randomCommandsKeepTheInvariant() {
        std::mt19937 random(kSeed);
        // Gives 0 to count - 1, so pick(36) is a valid index into 36 students. The count must be
        // at least 1, which is why anyKey tests for an empty map first.
        auto pick = [&random](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
        auto chance = [&random](double p) { return std::bernoulli_distribution(p)(random); };
        auto cents = [&random](qint64 low, qint64 high) {
            return std::uniform_int_distribution<qint64>(low, high)(random);
        };
        auto anyKey = [&](const QMap<QString, Row>& rows) {
            return rows.isEmpty() ? QString() : std::next(rows.begin(), pick(int(rows.size()))).key();
        };

        QElapsedTimer timer;
        timer.start();
        int failures = 0;
        int refusals = 0;
        for (int step = 0; step < kCommands; ++step) {
            // The day moves on at steps 700, 1400, 2100 and 2800, so the commands run on 5 to 9
            // March.
            if (step > 0 && step % 700 == 0) day_ = day_.addDays(1);
            const QString student = students_[pick(kStudents)];
            const bool faulty = chance(0.3);
            if (faulty) {
                const Fault& fault = kFaults[pick(int(std::size(kFaults)))];
                // In SQLite, raise(abort) undoes the failing statement but leaves the surrounding
                // transaction open with its earlier writes. The ledger function has to roll those
                // back itself, and that is what a fault tests.
                QVERIFY(db_->ExecuteStatement(
                               QStringLiteral("create temp trigger 故障 before %1 on %2 begin "
                                              "select raise(abort, 'injected'); end")
                                   .arg(QLatin1String(fault.event), QString::fromUtf8(fault.table)))
                            .ok);
            }
            // New rows come more often than deletes, so the ledgers grow to hundreds of rows.
            static const int kKinds[] = {0, 0, 1, 2, 3, 3, 4, 5, 5, 6, 7, 8};
            // 0 to 2 add, modify and delete a top-up; 3 and 4 add and delete a charge; 5 to 7 add,
            // modify and delete a purchase; 8 settles balances. With 2 of 12 entries for a new row
            // and 1 for a delete, 3000 draws give each ledger about 500 adds and 250 deletes
            // before failures.
            const int kind = kKinds[pick(int(std::size(kKinds)))];
            // Settling has no spoiled form, so it is left out.
            const bool refused = kind != 8 && chance(0.04);  // a command the checks turn down
            // Taken just for steps that may fail. For the others ok is verified before the
            // comparison, so the empty text is not compared with a snapshot.
            const QString before = faulty || refused ? LedgerSnapshot(*db_) : QString();

            LedgerResult result;
            // Runs after the branch has ended, so the lambdas copy the branch's locals; result is
            // declared out here and can be captured by reference.
            std::function<void()> apply;  // what the command does to the model when it succeeds
            // While a ledger is empty, its modify and delete kinds add a row instead, so anyKey
            // finds one in the branches below.
            if (kind == 0 || (kind <= 2 && model_.topUps.isEmpty())) {
                const qint64 amount = cents(1, 500000);
                const QDateTime moment(day_.addDays(-pick(30)), QTime(pick(24), pick(60), pick(60)));
                // The moment is written without leading zeros, as in 2024-3-5 8:5:9, while the
                // modify branch pads it; both forms must be understood. The apostrophe in the note
                // would break a statement that pasted the text in.
                TopUpInput input{student, QStringLiteral("学生"),
                                 moment.toString(QStringLiteral("yyyy-M-d H:m:s")), CentsText(amount),
                                 QStringLiteral("O'Neil 的学费")};
                if (refused) input.amountText = QStringLiteral("12.345");
                result = SaveNewTopUp(*db_, input, QStringLiteral("admin"));
                apply = [&, amount, moment, student] {
                    model_.topUps[result.number] = {student, amount, moment};
                };
            } else if (kind == 1) {
                const QString number = anyKey(model_.topUps);
                // A copy, because apply later overwrites this entry; the owner stays the same
                // through a modification.
                const Row row = model_.topUps[number];
                const qint64 amount = cents(1, 300000);
                const QDateTime moment(day_, QTime(pick(24), pick(60), 0));
                TopUpInput input{row.student, QStringLiteral("学生"),
                                 moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), CentsText(amount),
                                 QStringLiteral("改")};
                if (refused) input.momentText = QStringLiteral("2024-13-01 25:61:00");
                result = ModifyTopUp(*db_, number, input);
                apply = [&, number, amount, moment, row] {
                    model_.topUps[number] = {row.student, amount, moment};
                };
            } else if (kind == 2) {
                const QString number = anyKey(model_.topUps);
                // A delete names the owner as well as the number, and a wrong owner must be
                // refused although the top-up exists.
                const QString owner = refused ? QStringLiteral("1999010001") : model_.topUps[number].student;
                result = DeleteTopUp(*db_, number, owner);
                apply = [&, number] { model_.topUps.remove(number); };
            } else if (kind == 3 || (kind == 4 && model_.charges.isEmpty())) {
                // Price per lesson hour in cents: 1999 for 3 hours is 5997 in the model. The
                // ledger receives 19.99 as a double and must arrive at 59.97.
                const qint64 price = cents(100, 20000);
                const int hours = 1 + pick(3);
                LessonChargeInput input{student, QStringLiteral("P202403001"), hours, price / 100.0, day_,
                                        // one charge per plan, slot, day and student
                                        QStringLiteral("SD%1").arg(step), QDateTime(day_, QTime(8, 0)),
                                        QStringLiteral("admin")};
                if (refused) input.studentNumber = QStringLiteral("1999010001");
                result = SaveLessonCharge(*db_, input);
                apply = [&, student, price, hours] {
                    model_.charges[result.number] = {student, price * hours, {}};
                };
            } else if (kind == 4) {
                const QString number = anyKey(model_.charges);
                result =
                    DeleteLessonCharge(*db_, number, refused ? QString() : model_.charges[number].student);
                apply = [&, number] { model_.charges.remove(number); };
            } else if (kind == 5 || (kind <= 7 && model_.purchases.isEmpty())) {
                result = Purchase(student, QString(), refused, random, apply);
            } else if (kind == 6) {
                const QString number = anyKey(model_.purchases);
                result = Purchase(model_.purchases[number].student, number, refused, random, apply);
            } else if (kind == 7) {
                const QString number = anyKey(model_.purchases);
                result = DeletePurchase(*db_, refused ? QStringLiteral("F200001010001") : number,
                                        model_.purchases[number].student);
                apply = [&, number] { model_.purchases.remove(number); };
            } else {
                QStringList some;
                // The same student may be drawn twice, so the list can hold duplicates. Settling
                // must leave rows and balances as the model has them, hence the empty apply.
                for (int i = 0; i < 5; ++i) some.append(students_[pick(kStudents)]);
                result = SettleStudentBalances(*db_, some);
                apply = [] {};
            }

            // Dropped before any check: a trigger left behind would disturb later steps, and the
            // next one of the same name could not be created.
            if (faulty) QVERIFY(db_->ExecuteStatement(QStringLiteral("drop trigger temp.故障")).ok);
            const QByteArray where =
                QStringLiteral("step %1, command %2: %3").arg(step).arg(kind).arg(result.message).toUtf8();
            // Catches a ledger function that returns with its transaction still open.
            QVERIFY2(!db_->InTransaction(), where.constData());
            // A refused command must fail with a message whether or not a fault is installed too.
            // A step with just a fault may end either way.
            if (refused) {
                QVERIFY2(!result.ok, where.constData());
                QVERIFY2(!result.message.isEmpty(), where.constData());
            } else if (!faulty) {
                QVERIFY2(result.ok, where.constData());
            }
            if (result.ok) {
                apply();
            } else {
                // A step both spoiled and faulty counts as a refusal, so failures counts injected
                // faults alone.
                ++(refused ? refusals : failures);
                QVERIFY2(LedgerSnapshot(*db_) == before, where.constData());
            }
            // Checked after each step, so a difference shows up at the command that caused it.
            QVERIFY2(HoldsTheModel(), where.constData());
        }
        // More than 150 of the roughly 900 steps with a trigger must have failed; without this and
        // the next two checks the test could pass while exercising little.
        QVERIFY(failures > kCommands / 20);  // the faults did hit the writers
        QVERIFY(refusals > 0);
        QVERIFY(model_.topUps.size() > 100 && model_.charges.size() > 50 && model_.purchases.size() > 50);
        qInfo(
            "%d commands, %d failed by injected faults, %d refused; %lld top-ups, %lld charges, %lld "
            "purchases; "
            "%lld ms",
            kCommands, failures, refusals, qint64(model_.topUps.size()), qint64(model_.charges.size()),
            qint64(model_.purchases.size()), timer.elapsed());
    }

  private:
    // A new purchase (number empty) or a modify, with consistent figures.
    LedgerResult Purchase(const QString& student, const QString& number, bool refused, std::mt19937& random,
                          std::function<void()>& apply) {
        const qint64 quantity = std::uniform_int_distribution<qint64>(1, 5)(random);
        const qint64 price = std::uniform_int_distribution<qint64>(1, 9999)(random);
        // Quantity 3 at 1999 gives a total of 5997; a discount of 997 leaves 5000 to pay. The
        // discount may equal the total, so a purchase of 0 occurs as well.
        const qint64 total = quantity * price;
        const qint64 discount = std::uniform_int_distribution<qint64>(0, total)(random);
        PurchaseInput input{student,
                            QStringLiteral("XQ001"),
                            day_,
                            QStringLiteral("资料"),
                            QString::number(quantity),
                            CentsText(price),
                            CentsText(total),
                            CentsText(discount),
                            CentsText(total - discount),
                            {},
                            QStringLiteral("admin")};
        if (refused) input.quantityText = QStringLiteral("1.5");
        const LedgerResult result =
            number.isEmpty() ? SaveNewPurchase(*db_, input) : ModifyPurchase(*db_, number, input);
        // Everything is copied, since the parameters and result are gone when the caller runs
        // this. A new purchase is filed under the number the ledger gave it, a modified one under
        // its old number, and in both cases the model keeps the amount after discount.
        apply = [this, student, total, discount, number, result] {
            model_.purchases[number.isEmpty() ? result.number : number] = {student, total - discount, {}};
        };
        return result;
    }

    // The ledgers hold exactly the model's rows, each balance is its sum to the cent, and each top-up has
    // one journal entry with its amount and moment.
    bool HoldsTheModel() {
        auto same = [this](const QString& sql, const QMap<QString, Row>& rows, bool withMoment) {
            Recordset rs(*db_);
            // With equal row counts and each row found under its number, neither side can hold a
            // row the other lacks.
            if (!rs.OpenQuery(sql) || rs.RecordCount() != rows.size()) return false;
            for (; !rs.AtEnd(); rs.MoveNext()) {
                // 19.99 * 100 is a hair under 1999 as a double, so the amount is rounded rather
                // than cut. Column 3 is read for top-ups alone; the other two queries don't select
                // it.
                const auto row = rows.constFind(rs.ReadText(0));
                if (row == rows.constEnd() || row->student != rs.ReadText(1) ||
                    qRound64(rs.ReadReal(2) * 100) != row->cents ||
                    (withMoment && rs.ReadDate(3) != row->moment))
                    return false;
            }
            return true;
        };
        if (!same(QStringLiteral("select 充值流水号, 充值人, 充值金额, 充值时间 from 充值记录表"),
                  model_.topUps, true) ||
            !same(QStringLiteral("select 消费记录号, 消费人, 消费金额 from 消费记录表"), model_.charges,
                  false) ||
            !same(QStringLiteral("select 消费记录号, 消费人, 消费金额 from 学生非课程消费记录表"),
                  model_.purchases, false))
            return false;
        Recordset journal(*db_);
        // Counts the top-ups that break the rule, so 0 is wanted. The first condition asks for one
        // entry with the same amount and moment; the second catches an extra entry under the same
        // number whose figures differ.
        if (!journal.OpenQuery(QStringLiteral(
                "select count(*) from 充值记录表 t where (select count(*) from 财务明细表 j where "
                "j.对应流水号=t.充值流水号 "
                "and j.收入=t.充值金额 and j.发生时间=t.充值时间) <> 1 or (select count(*) from 财务明细表 j "
                "where j.对应流水号=t.充值流水号) <> 1")) ||
            journal.ReadInteger(0) != 0)
            return false;
        Recordset balances(*db_);
        if (!balances.OpenQuery(QStringLiteral("select 学生编号, 充值余额 from 学生信息表"))) return false;
        for (; !balances.AtEnd(); balances.MoveNext()) {
            // Two tests on purpose: a stored 59.9701 still rounds to 5997 cents, but is 0.01 cent
            // off and fails the second, so small drift can't build up unseen.
            const double stored = balances.ReadReal(1);
            const qint64 expected = model_.Balance(balances.ReadText(0));
            // Exact to the cent, and stored rounded to it.
            if (qRound64(stored * 100) != expected || std::fabs(stored * 100 - double(expected)) > 1e-6)
                return false;
        }
        return true;
    }

    std::unique_ptr<Connection> db_;
    QStringList students_;
    Model model_;
    QDate day_;
};

// Starts a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(LedgerInvariantTest)
#include "LedgerInvariantTest.moc"
