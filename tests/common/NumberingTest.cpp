/*
 * Checks how the next student, teacher and ledger numbers are worked out from keys already stored.
 * A number is a prefix, which here mostly holds the month or day, followed by a counter padded
 * with zeros, so stored keys and the clock together decide the result. The database tests create
 * their own database, insert keys and compare the number drawn; those that depend on the date also
 * fix the clock. That clock would outlast its test, so cleanup takes it away again.
 */
#include <QtTest>

#include "Clock.h"
#include "Database.h"
#include "Numbering.h"
#include "TestDatabase.h"

namespace {

// Puts a key into one of the columns that hold student or teacher numbers, "table.column=key".
// The other required columns get values of their own.
bool Seed(Connection& db, const QString& seed, int serial) {
    // "学生信息表.学生编号=2024030041" splits at the dot and the equals sign into table 学生信息表, column 学生编号
    // and key 2024030041.
    const qsizetype dot = seed.indexOf(u'.');
    const qsizetype equals = seed.indexOf(u'=');
    const QString table = seed.left(dot);
    const QString column = seed.mid(dot + 1, equals - dot - 1);
    const QString key = seed.mid(equals + 1);
    // Fills the second required column. Serial 7 gives T000007, and the caller passes a new serial
    // for each seed, so fillers do not collide where that column must be unique.
    const QString filler = QStringLiteral("T%1").arg(serial, 6, 10, QLatin1Char('0'));
    struct Insert {
        QString table, column, sql;
    };
    // The column that takes the key stands first in each statement and the filler goes second.
    // 教师教学记录表 is listed twice because either of its two columns can be the one under test.
    static const QList<Insert> inserts = {
        {"学生信息表", "学生编号", "insert into 学生信息表 (学生编号, 姓名) values (?, ?)"},
        {"充值记录表", "充值人", "insert into 充值记录表 (充值人, 充值流水号) values (?, ?)"},
        {"消费记录表", "消费人", "insert into 消费记录表 (消费人, 消费记录号) values (?, ?)"},
        {"学生非课程消费记录表", "消费人",
         "insert into 学生非课程消费记录表 (消费人, 消费记录号) values (?, ?)"},
        {"学生与班级关系表", "学生号",
         "insert into 学生与班级关系表 (学生号, 教学班, 所属学期) values (?, ?, '2024')"},
        {"教师信息表", "教师编号", "insert into 教师信息表 (教师编号, 姓名) values (?, ?)"},
        {"排课计划表", "授课教师", "insert into 排课计划表 (授课教师, 排课号) values (?, ?)"},
        {"教师教学记录表", "授课教师", "insert into 教师教学记录表 (授课教师, 教学记录号) values (?, ?)"},
        {"教师教学记录表", "教学记录号", "insert into 教师教学记录表 (教学记录号, 授课教师) values (?, ?)"},
    };
    for (const Insert& insert : inserts) {
        if (insert.table == table && insert.column == column) {
            const StatementResult result = db.ExecuteStatement(insert.sql, {key, filler});
            if (!result.ok) qWarning("%s: %s", qPrintable(seed), qPrintable(result.error));
            return result.ok;
        }
    }
    // A mistyped seed has to fail the test. Skipped in silence, it would leave the table empty and
    // the expected number wrong for no visible reason.
    qWarning("no insert for %s", qPrintable(seed));
    return false;
}

// The middle of the month at ten in the morning, well away from a change of month, unless the
// caller gives another day.
QDateTime Moment(int year, int month, int day = 15) {
    return QDateTime(QDate(year, month, day), QTime(10, 0));
}

}  // namespace

class NumberingTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this after each test and each data row, also when one has failed, so a fixed
    // clock does not leak into the next.
    void cleanup() { SetClockForTests(nullptr); }

    // clang-format off
    void formatSequenceCode_data() {
        // "last" is the counter used most recently, and the code is built from the one after it. 0
        // therefore gives the first number, such as 2024030001.
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("digits");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<QString>("expected");
        QTest::newRow("YH 5") << "YH" << 3 << qint64(5) << "YH006";
        // The digits are a minimum width. After 999 comes 1000, written in full although three
        // places were asked for.
        QTest::newRow("YH 999 is not cut") << "YH" << 3 << qint64(999) << "YH1000";
        QTest::newRow("first of a month") << "202403" << 4 << qint64(0) << "2024030001";
        QTest::newRow("daily ledger") << "C20240305" << 4 << qint64(41) << "C202403050042";
        QTest::newRow("weekly lesson") << "P202403007" << 2 << qint64(9) << "P20240300710";
        QTest::newRow("no prefix") << "" << 2 << qint64(0) << "01";
    }
    // clang-format on
    void formatSequenceCode() {
        QFETCH(QString, prefix);
        QFETCH(int, digits);
        QFETCH(qint64, last);
        QFETCH(QString, expected);
        QCOMPARE(FormatSequenceCode(prefix, digits, last), expected);
    }

    // clang-format off
    void nextNumbers_data() {
        // A student number is year and month plus four digits, and a teacher number is J, year and
        // month plus three. Each row gives the stored keys and the next number expected of both
        // kinds.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("seeds");
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("teacher");
        const QDateTime march = Moment(2024, 3);
        const QString s = QStringLiteral("学生信息表.学生编号=");
        const QString t = QStringLiteral("教师信息表.教师编号=");
        QTest::newRow("empty tables") << march << QStringList{} << "2024030001" << "J202403001";
        QTest::newRow("previous month at 9999")
            << march << QStringList{s + "2024029999", t + "J202402999"} << "2024030001" << "J202403001";
        QTest::newRow("same month continues")
            << march << QStringList{s + "2024030041", s + "2024030007"} << "2024030042" << "J202403001";
        QTest::newRow("teacher in March")
            << march << QStringList{t + "J202403007"} << "2024030001" << "J202403008";
        QTest::newRow("teacher in April")
            << Moment(2024, 4, 1) << QStringList{t + "J202403007"} << "2024040001" << "J202404001";
        QTest::newRow("a later month's keys are not this month's")
            << march << QStringList{s + "2024030041", s + "2024040007", t + "J202403007", t + "J202405001"}
            << "2024030042" << "J202403008";
        // Several of these sort above the real keys as text, for example 2024039x above
        // 2024030041, while others have too many digits. Taking the greatest text would go wrong,
        // so keys of another form must be passed over: 0041 leads to 0042.
        QTest::newRow("stray keys of another form above the greatest")
            << march << QStringList{s + "2024030041", s + "2024031abc", s + "202403009999", s + "202403000099",
                                    s + "2024039x", t + "J202403007", t + "J2024039zz", t + "J20240300999",
                                    t + "J20240300009"}
            << "2024030042" << "J202403008";
        QTest::newRow("only stray keys")
            << march << QStringList{s + "2024031abc", t + "J20240300x"} << "2024030001" << "J202403001";
        // The student's own row is gone, but the top-ups still carry number 0007. Going by the
        // student table alone would give out 0004 and later reach a number that old records still
        // use.
        QTest::newRow("purged student whose top-ups remain")
            << march << QStringList{s + "2024030003", "充值记录表.充值人=2024030007"} << "2024030008" << "J202403001";
        QTest::newRow("lesson charges")
            << march << QStringList{"消费记录表.消费人=2024030011"} << "2024030012" << "J202403001";
        QTest::newRow("purchases")
            << march << QStringList{"学生非课程消费记录表.消费人=2024030013"} << "2024030014" << "J202403001";
        QTest::newRow("class memberships")
            << march << QStringList{"学生与班级关系表.学生号=2024030015"} << "2024030016" << "J202403001";
        // The counter goes on from the greatest of all three columns: 002, 009 and 005 lead to
        // 010.
        QTest::newRow("purged teacher with plans and teaching records")
            << march << QStringList{t + "J202403002", "排课计划表.授课教师=J202403009", "教师教学记录表.授课教师=J202403005"}
            << "2024030001" << "J202403010";
        // This key starts like a teacher number of the month but stands in a column that holds
        // record numbers, so it must not be counted.
        QTest::newRow("teaching record numbers are no teacher numbers")
            << march << QStringList{"教师教学记录表.教学记录号=J202403151234"} << "2024030001" << "J202403001";
        // Used up: no number rather than a longer one that would leave the form.
        QTest::newRow("full month gives no number")
            << march << QStringList{s + "2024039999", t + "J202403999"} << "" << "";
        // 9999 and 999 may still be given out. The month is full once they are stored, not before.
        QTest::newRow("last number of the month")
            << march << QStringList{s + "2024039998", t + "J202403998"} << "2024039999" << "J202403999";
    }
    // clang-format on
    void nextNumbers() {
        QFETCH(QDateTime, now);
        QFETCH(QStringList, seeds);
        QFETCH(QString, student);
        QFETCH(QString, teacher);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        int serial = 0;
        for (const QString& seed : seeds) QVERIFY(Seed(*db, seed, ++serial));
        SetClockForTests([now] { return now; });
        Recordset rs(*db);
        QCOMPARE(NextStudentNumber(rs), student);
        QCOMPARE(NextTeacherNumber(rs), teacher);
        // The recordset is lent by the caller and must come back closed, ready for its next query.
        QVERIFY(!rs.IsOpen());
        // An empty number can mean a full month or a failed read. This call must agree with the
        // empty result when the month is full.
        QCOMPARE(StudentNumbersUsedUp(*db), student.isEmpty());
        QCOMPARE(TeacherNumbersUsedUp(*db), teacher.isEmpty());
    }

    void dailyLedgerNumbers() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        int serial = 0;
        // Just the first key counts. The second belongs to the next day, the third ends in a
        // letter and the fourth has one digit too many, so the greatest counter is 41.
        for (const char* key : {"C202403050041", "C202403060001", "C20240305004x", "C2024030500419"})
            QVERIFY(db->ExecuteStatement("insert into 充值记录表 (充值流水号, 充值人) values (?, ?)",
                                         {QString::fromUtf8(key), QString::number(++serial)})
                        .ok);
        // One second before midnight, so the prefix must still carry the 5th and not the 6th.
        SetClockForTests([] { return QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)); });
        const QString prefix = DayPrefix(QStringLiteral("C"));
        QCOMPARE(prefix, QStringLiteral("C20240305"));
        const QList<KeyColumn> columns = {{QStringLiteral("充值记录表"), QStringLiteral("充值流水号")}};
        QCOMPARE(GreatestSequence(*db, columns, prefix, 4), qint64(41));
        QCOMPARE(NextSequenceCode(*db, columns, prefix, 4), QStringLiteral("C202403050042"));
        // No key starts with X, so the greatest counter is 0 and the first number of the day comes
        // out.
        QCOMPARE(NextSequenceCode(*db, columns, DayPrefix(QStringLiteral("X")), 4),
                 QStringLiteral("X202403050001"));
        QCOMPARE(MonthPrefix(QStringLiteral("P")), QStringLiteral("P202403"));
    }

    void failedReadsGiveNoNumber() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        const QList<KeyColumn> missing = {{QStringLiteral("学生信息表"), QStringLiteral("学生编号")},
                                          {QStringLiteral("没有的表"), QStringLiteral("编号")}};
        // The first table can be read and the second does not exist. The whole answer must be -1:
        // the greatest of the readable part could be too low and lead to a number already in use.
        QCOMPARE(GreatestSequence(*db, missing, QStringLiteral("202403"), 4), qint64(-1));
        // The -1 must not be counted up like a normal result. Adding one would give the counter
        // 0000, which looks like a real number.
        QCOMPARE(NextSequenceCode(*db, missing, QStringLiteral("202403"), 4), QString());
        // Has no connection behind it, so both calls must give an empty number here instead of
        // failing hard.
        Recordset detached;
        QCOMPARE(NextStudentNumber(detached), QString());
        QCOMPARE(NextTeacherNumber(detached), QString());
    }
};

QTEST_MAIN(NumberingTest)
#include "NumberingTest.moc"
