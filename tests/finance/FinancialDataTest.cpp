/*
 * Tests the queries, paging, deletes, column widths and printing of the finance tabs against a
 * small seeded database. init() builds a new database for a test or data row, so deletes and extra
 * rows do not leak into the next one. A typed input goes through TakeFinanceCondition, which
 * checks it against what the tab offers, and then through a builder that returns SQL text with its
 * bound values; Numbers() runs such a query and returns its record numbers. Where the builder may
 * choose among several statement forms, the tests compare its rows with those of a simple join
 * written out here by Plain().
 */
#include <QtTest>

#include "AppState.h"
#include "Database.h"
#include "FinanceFixture.h"
#include "FinancialData.h"
#include "IniFile.h"
#include "Report.h"
#include "ReportPrinting.h"
#include "Settings.h"
#include "TestDatabase.h"
#include "TestSession.h"

using namespace finance_fixture;

// QtTest carries row values in QVariant, so these types must be declared as metatypes before
// addColumn and QFETCH use them. The declarations have to stand outside any namespace.
Q_DECLARE_METATYPE(FinanceCondition)
Q_DECLARE_METATYPE(FinanceConditionInput)
Q_DECLARE_METATYPE(FinanceFilters)

namespace {

// The record numbers (column 0) a query returns, sorted.
QStringList Numbers(Connection& c, const FinanceQuery& q, QString* error = nullptr) {
    // The values travel beside the SQL text and are bound on opening, in the order of the question
    // marks.
    Recordset rs(c);
    QStringList numbers;
    // A failed statement yields the single entry "failed", which no record number equals. An empty
    // list therefore means that the query ran and found nothing.
    if (!rs.OpenQuery(q.sql, q.values)) {
        if (error) *error = rs.LastError();
        return {QStringLiteral("failed")};
    }
    for (; !rs.AtEnd(); rs.MoveNext()) numbers.append(rs.ReadText(0));
    // Sorting makes statements with different row orders comparable. Duplicates are kept, so a
    // join that returned a row twice would still be noticed.
    numbers.sort();
    return numbers;
}

// Leaves keywordCount at its default and the second field empty. Tests that need two keywords or
// an added day range take this condition and change the copy.
FinanceCondition Keyword(const QString& field, const QString& keyword) {
    FinanceCondition c;
    c.mode = FinanceMode::Keywords;
    c.field1 = field;
    c.keyword1 = keyword;
    return c;
}

// Both days are included in the range. value(0) picks the tab's first date column and gives an
// empty name, not a failed index, if there were none.
FinanceCondition Days(int tab, QDate first, QDate last) {
    FinanceCondition c;
    c.mode = FinanceMode::DateRange;
    c.dateColumn = FinanceDateColumns(tab).value(0);
    c.firstDay = first;
    c.lastDay = last;
    return c;
}

// Rows the rewritten statements must agree on with the plain join: names of one, two and three Chinese
// characters, "%" and "_" inside names, NULL names and identity numbers, charges and records whose
// student, teacher or plan was deleted since, and ones with no student or plan at all.
bool SeedAwkwardRows(Connection& c) {
    // The results are chained with &&, so the first failing statement stops the rest and its
    // failure reaches the caller's QVERIFY.
    bool ok = Run(c, QStringLiteral("insert into 学生信息表 (学生编号, 姓名, 身份证号, 所属机构) values "
                                    "('2024030011', '王', '王11', '总校一部'), "
                                    "('2024030012', '王芳', NULL, '总校二部'), "
                                    "('2024030013', '欧阳芳', '1101_%', NULL), "
                                    "('2024030014', '百分%之_一', '', '总校一部'), "
                                    "('2024030015', NULL, '110102', '总校二部')"));
    ok = ok && Run(c, QStringLiteral("insert into 教师信息表 (教师编号, 姓名, 身份证号, 所属机构) values "
                                     "('J202401003', '王芳', NULL, '总校二部'), "
                                     "('J202401004', NULL, '1101_%', NULL)"));
    ok = ok && Run(c, QStringLiteral("insert into 课程信息表 values ('KC003', '数_学%'), ('KC004', NULL)"));
    ok =
        ok &&
        Run(c, QStringLiteral("insert into 排课计划表 (排课号, 所属学期, 授课教师, 课程, 授课类型, 课时酬金) "
                              "values ('P202401003', 'XQ002', 'J202401003', 'KC003', 'LX01', 50), "
                              "('P202401004', NULL, 'J202401004', 'KC004', NULL, NULL), "
                              "('P202401005', 'XQ001', 'J209912999', 'KC999', 'LX01', 20)"));
    // Students 2099…, teacher J2099… and plan P2099… do not exist (deleted since).
    const QStringList students{"2024030011", "2024030012", "2024030013", "2024030014",
                               "2024030015", "2099120001", QString()};
    const QStringList plans{"P202401001", "P202401003", "P202401004", "P202401005", "P209912999", QString()};
    // The counter runs through all four tables: a student uses six numbers in the inner loop and a
    // seventh after it, so the record numbers do not repeat within a table.
    int n = 0;
    for (const QString& student : students) {
        for (const QString& plan : plans) {
            ++n;
            const QVariant who = student.isEmpty() ? QVariant() : QVariant(student);
            const QVariant what = plan.isEmpty() ? QVariant() : QVariant(plan);
            // Padded to four digits, so the first charge becomes X202403990001. The "99" in the
            // day's place keeps these numbers apart from the seeded ones.
            const QString number = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
            // The days cycle through 1, 2 and 3 March, so many rows share a day. With n = 4, 1 + 4
            // % 3 gives 2 March. Paging needs such ties, and a range of one day needs rows on both
            // sides of it.
            const QDate day(2024, 3, 1 + n % 3);
            ok = ok && Run(c,
                           QStringLiteral("insert into 消费记录表 (消费记录号, 消费人, 消费课程, 消费课时, "
                                          "消费金额, 上课日期, 经手人) values (?, ?, ?, 1, 10, ?, ?)"),
                           {"X20240399" + number, who, what, day, n % 2 ? QVariant("王会计") : QVariant()});
            // The teacher changes with n % 3: 0 takes one with a NULL identity number, 1 takes one
            // that does not exist, and 2 takes one with a NULL name.
            ok =
                ok &&
                Run(c,
                    QStringLiteral("insert into 教师教学记录表 (教学记录号, 授课教师, 教学课程, 教学时数, "
                                   "授课日期) values (?, ?, ?, 1, ?)"),
                    {"J20240399" + number,
                     n % 3 == 0 ? QVariant("J202401003") : QVariant(n % 3 == 1 ? "J209912999" : "J202401004"),
                     what, day});
        }
        // One top-up and one purchase are added per student, so these tables get seven rows each.
        // The hour n % 24 stays within a valid time: 49 gives 1:00.
        const QString number = QString::number(++n);
        ok =
            ok && Run(c,
                      QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值时间, 充值金额) values "
                                     "(?, ?, ?, 5)"),
                      {"C20240399" + number, student.isEmpty() ? QVariant() : QVariant(student),
                       QDateTime(QDate(2024, 3, 2), QTime(n % 24, 0))});
        ok = ok &&
             Run(c,
                 QStringLiteral("insert into 学生非课程消费记录表 (消费记录号, 消费学期, 消费时间, 消费人, "
                                "消费金额) values (?, ?, ?, ?, 3)"),
                 {"F20240399" + number, n % 2 ? QVariant("XQ002") : QVariant("XQ009"), QDate(2024, 3, 2),
                  student.isEmpty() ? QVariant() : QVariant(student)});
    }
    return ok;
}

// The tab's rows as the plain statement finds them: every table joined, the keyword tested with LIKE on
// the joined column.
struct PlainTab {
    // Ends in "where 1=1", so a caller can append any number of conditions, each starting with "
    // and ".
    QString select;
    // Maps the field names offered in the boxes to the columns they stand for. A name missing here
    // would put an empty column into the statement and make it fail.
    QMap<QString, QString> fields;
    QString institution;
    // Stays empty on the tab without a semester, and the comparison then leaves that filter out.
    QString semester;
};

PlainTab Plain(int tab) {
    // The text stops after the "=" so that the tab can append its own column holding the student
    // number.
    const QString students = QStringLiteral(" left join 学生信息表 on 学生信息表.学生编号=");
    // These joins refer to 排课计划表, so they must come after the join that brings that table in.
    const QString plans = QStringLiteral(
        " left join 课程信息表 on 课程信息表.课程编号=排课计划表.课程 left join 学期信息表 on "
        "学期信息表.学期编号=排课计划表.所属学期");
    switch (tab) {
        case 0:
            // Left joins keep records whose student is gone. A LIKE on their NULL columns is not
            // true, however, so they drop out as soon as a joined column is tested.
            return {"select 充值记录表.充值流水号 from 充值记录表" + students + "充值记录表.充值人 where 1=1",
                    {{"经手人", "充值记录表.经手人"},
                     {"姓名", "学生信息表.姓名"},
                     {"身份证号", "学生信息表.身份证号"}},
                    "学生信息表.所属机构",
                    {}};
        case 1:
            // The plan number is taken from the charge itself, not from the joined plan. A charge
            // whose plan was deleted can thus still be found by that number.
            return {"select 消费记录表.消费记录号 from 消费记录表" + students +
                        "消费记录表.消费人 left join 排课计划表 on 排课计划表.排课号=消费记录表.消费课程" +
                        plans + " where 1=1",
                    {{"经手人", "消费记录表.经手人"},
                     {"姓名", "学生信息表.姓名"},
                     {"身份证号", "学生信息表.身份证号"},
                     {"排课号", "消费记录表.消费课程"},
                     {"课程名称", "课程信息表.课程名称"}},
                    "学生信息表.所属机构",
                    "学期信息表.学期名称"};
        case 2:
            return {
                "select 教师教学记录表.教学记录号 from 教师教学记录表 left join 教师信息表 on "
                "教师信息表.教师编号=教师教学记录表.授课教师 left join 排课计划表 on "
                "排课计划表.排课号=教师教学记录表.教学课程" +
                    plans + " where 1=1",
                {{"姓名", "教师信息表.姓名"},
                 {"课程名称", "课程信息表.课程名称"},
                 {"排课号", "教师教学记录表.教学课程"},
                 {"身份证号", "教师信息表.身份证号"}},
                "教师信息表.所属机构",
                "学期信息表.学期名称"};
        // Takes index 3, and any other index as well. Callers count up to kFinanceTabCount, so a
        // new tab needs its own case here.
        default:
            return {"select 学生非课程消费记录表.消费记录号 from 学生非课程消费记录表" + students +
                        "学生非课程消费记录表.消费人 left join 学期信息表 on "
                        "学期信息表.学期编号=学生非课程消费记录表.消费学期 where 1=1",
                    {{"姓名", "学生信息表.姓名"}, {"身份证号", "学生信息表.身份证号"}},
                    "学生信息表.所属机构",
                    "学期信息表.学期名称"};
    }
}

// The escaped pattern the program binds, written out here: every wildcard and the escape itself.
QString Pattern(const QString& keyword) {
    QString escaped = keyword;
    // The backslash has to be doubled first; done later, it would double the ones just put in
    // front of "%" and "_". For example "%之_" becomes "\%之\_".
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    // The percent signs added here are the real wildcards, allowing the keyword anywhere in the
    // text. An empty keyword gives "%%", which matches any text but not NULL.
    return u'%' + escaped + u'%';
}

}  // namespace

// The tests share nothing but the two members at the end, which init() sets up and cleanup() winds
// down.
class FinancialDataTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        BeginTestSession(responder_);
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        QVERIFY(SeedSchool(*db_));
        // The application state is handed a plain pointer while db_ remains the owner. The
        // connection must therefore outlive the session.
        app::state().MainConnection = db_.get();
    }
    void cleanup() {
        // The session ends before the connection is destroyed, so code running during the shutdown
        // does not meet a dangling pointer.
        EndTestSession();
        db_.reset();
    }

    // Every field a box offers, in every mode, with and without the tree and semester filters, makes a
    // statement the database runs.
    void everyOfferedChoiceRuns() {
        int statements = 0;
        for (int tab = 0; tab < kFinanceTabCount; ++tab) {
            QVERIFY(!FinanceDateColumns(tab).isEmpty());
            // The first entry filters nothing and the second sets institution and semester
            // together, so statements are made with the fewest and with the most joins.
            for (const FinanceFilters& filters :
                 {FinanceFilters{}, FinanceFilters{QStringLiteral("总校一部"), QStringLiteral("2024春")}}) {
                for (const QString& field1 : FinanceQueryFields(tab, 1)) {
                    QList<FinanceConditionInput> inputs;
                    // The same input is filled in for the four modes. The parts a mode does not
                    // use stay filled, which also shows that they do no harm.
                    for (FinanceMode mode : {FinanceMode::None, FinanceMode::Keywords, FinanceMode::DateRange,
                                             FinanceMode::DateRangeAndKeyword})
                        inputs.append({mode,
                                       1,
                                       field1,
                                       QStringLiteral("张"),
                                       {},
                                       {},
                                       FinanceDateColumns(tab).value(0),
                                       QStringLiteral("2024-03-01"),
                                       QStringLiteral("2024-03-31")});
                    // With two keywords the second may stay empty: the field is chosen and the
                    // text is null, and TakeFinanceCondition still has to accept it.
                    for (const QString& field2 : FinanceQueryFields(tab, 2))
                        inputs.append({FinanceMode::Keywords,
                                       2,
                                       field1,
                                       QStringLiteral("a"),
                                       field2,
                                       QString(),
                                       {},
                                       {},
                                       {}});
                    for (const FinanceConditionInput& input : inputs) {
                        const FinanceConditionResult taken = TakeFinanceCondition(tab, input);
                        QVERIFY2(taken.ok, qPrintable(taken.message));
                        // The condition passed on is the checked one from the result, not the raw
                        // input, which is the path from a box to the database.
                        const FinanceQuery q = BuildFinancialQuery(tab, taken.condition, filters);
                        QVERIFY2(q.ok, qPrintable(q.message));
                        QString error;
                        QVERIFY2(Numbers(*db_, q, &error) != QStringList{QStringLiteral("failed")},
                                 qPrintable(QStringLiteral("tab %1 %2: %3").arg(tab).arg(field1, error)));
                        ++statements;
                    }
                }
            }
        }
        // Guards against loops that run over empty lists and pass without testing. The offered
        // first fields number 3, 5, 4 and 2, so 14 fields in 4 modes with 2 filters already make
        // 112 statements.
        QVERIFY(statements > 100);
    }

    // What the boxes offer: only fields and date columns whose table the tab's statement joins.
    void offeredChoices() {
        QCOMPARE(FinanceQueryFields(0, 1), QStringList({"经手人", "姓名", "身份证号"}));
        QCOMPARE(FinanceQueryFields(1, 1), QStringList({"经手人", "姓名", "身份证号", "排课号", "课程名称"}));
        QCOMPARE(FinanceQueryFields(2, 1), QStringList({"姓名", "课程名称", "排课号", "身份证号"}));
        QCOMPARE(FinanceQueryFields(3, 1), QStringList({"姓名", "身份证号"}));
        // The second box offers less than the first: the plan number can be chosen in box 1 of
        // this tab but not in box 2.
        QVERIFY(!FinanceQueryFields(1, 2).contains(QStringLiteral("排课号")));
        QCOMPARE(FinanceQueryFields(2, 2).last(), QStringLiteral("身份证号"));
        QCOMPARE(FinanceDateColumns(3), QStringList{QStringLiteral("消费时间")});
        // Top-ups belong to no semester, so the tab has no such filter. The three other tabs reach
        // one through the plan or directly.
        QVERIFY(!FinanceTabHasSemester(0));
        QVERIFY(FinanceTabHasSemester(1) && FinanceTabHasSemester(2) && FinanceTabHasSemester(3));
    }

    // The rows each filter keeps.
    void filtersKeepTheRightRows_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<FinanceCondition>("condition");
        QTest::addColumn<FinanceFilters>("filters");
        QTest::addColumn<QStringList>("expected");
        const QDate d5(2024, 3, 5), d6(2024, 3, 6);
        QTest::newRow("tab 0 all") << 0 << FinanceCondition{} << FinanceFilters{}
                                   << QStringList{"C202403050001", "C202403050002", "C202403060001"};
        QTest::newRow("tab 0 node covers its path")
            << 0 << FinanceCondition{} << FinanceFilters{"总校一部", {}}
            << QStringList{"C202403050001", "C202403050002"};
        // The node's path is looked for inside the stored institution, so "总校" takes in both
        // "总校一部" and "总校二部".
        QTest::newRow("tab 0 top node") << 0 << FinanceCondition{} << FinanceFilters{"总校", {}}
                                        << QStringList{"C202403050001", "C202403050002", "C202403060001"};
        // A semester left over from another tab is ignored here; it is neither an error nor a
        // reason to show nothing.
        QTest::newRow("tab 0 ignores a semester")
            << 0 << FinanceCondition{} << FinanceFilters{{}, "2024春"}
            << QStringList{"C202403050001", "C202403050002", "C202403060001"};
        QTest::newRow("tab 0 handler") << 0 << Keyword("经手人", "甲") << FinanceFilters{}
                                       << QStringList{"C202403050001", "C202403060001"};
        QTest::newRow("tab 0 day holds 0:00 and 23:59:59")
            << 0 << Days(0, d5, d5) << FinanceFilters{} << QStringList{"C202403050001", "C202403050002"};
        QTest::newRow("tab 0 next day from its midnight")
            << 0 << Days(0, d6, d6) << FinanceFilters{} << QStringList{"C202403060001"};
        QTest::newRow("tab 1 semester")
            << 1 << FinanceCondition{} << FinanceFilters{{}, "2024秋"} << QStringList{"X202403060001"};
        // The keyword may stand in the middle: "401001" is part of "P202401001".
        QTest::newRow("tab 1 plan number")
            << 1 << Keyword("排课号", "401001") << FinanceFilters{} << QStringList{"X202403050001"};
        QTest::newRow("tab 1 course")
            << 1 << Keyword("课程名称", "英") << FinanceFilters{} << QStringList{"X202403060001"};
        QTest::newRow("tab 1 stored dates in a day")
            << 1 << Days(1, d5, d5) << FinanceFilters{} << QStringList{"X202403050001"};
        QTest::newRow("tab 2 teacher institution")
            << 2 << FinanceCondition{} << FinanceFilters{"总校二部", {}} << QStringList{"J202403070001"};
        QTest::newRow("tab 2 day") << 2 << Days(2, d5, d5) << FinanceFilters{}
                                   << QStringList{"J202403050001"};
        // Both end days count, so the range from the 5th to the 6th holds the records of either
        // day.
        QTest::newRow("tab 2 range of two days")
            << 2 << Days(2, d5, d6) << FinanceFilters{} << QStringList{"J202403050001", "J202403060001"};
        QTest::newRow("tab 2 plan number")
            << 2 << Keyword("排课号", "P202312") << FinanceFilters{} << QStringList{"J202403070001"};
        QTest::newRow("tab 3 semester")
            << 3 << FinanceCondition{} << FinanceFilters{{}, "2024春"} << QStringList{"F202403050001"};
        QTest::newRow("tab 3 day") << 3 << Days(3, d6, d6) << FinanceFilters{}
                                   << QStringList{"F202403060001"};
        // Starts from a keyword condition and switches the mode. Field and keyword remain set, and
        // the two tests are then joined with "and".
        FinanceCondition both = Keyword("姓名", "张");
        both.mode = FinanceMode::DateRangeAndKeyword;
        both.dateColumn = QStringLiteral("充值时间");
        both.firstDay = d5;
        both.lastDay = d6;
        QTest::newRow("tab 0 keyword and days")
            << 0 << both << FinanceFilters{} << QStringList{"C202403050001"};
        // The second keyword is still empty here, so its pattern matches any name that is not NULL
        // and the handler alone decides.
        FinanceCondition two = Keyword("经手人", "甲");
        two.keywordCount = 2;
        two.field2 = QStringLiteral("姓名");
        QTest::newRow("tab 0 empty second keyword matches named rows")
            << 0 << two << FinanceFilters{} << QStringList{"C202403050001", "C202403060001"};
        // The row above holds its own copy of the condition, so changing the variable now affects
        // only the row added next.
        two.keyword2 = QStringLiteral("李");
        QTest::newRow("tab 0 two keywords") << 0 << two << FinanceFilters{} << QStringList{"C202403060001"};
    }
    void filtersKeepTheRightRows() {
        QFETCH(int, tab);
        QFETCH(FinanceCondition, condition);
        QFETCH(FinanceFilters, filters);
        QFETCH(QStringList, expected);
        // The condition goes straight to the builder, without TakeFinanceCondition, because it is
        // already in its checked form.
        const FinanceQuery q = BuildFinancialQuery(tab, condition, filters);
        QVERIFY2(q.ok, qPrintable(q.message));
        QCOMPARE(Numbers(*db_, q), expected);
    }

    // A day range holds the last day's 23:59:59 (and its fractions) and leaves out the next midnight.
    void dayRangeEdges() {
        // The first new row lies a quarter of a second before midnight and would be lost if the
        // range ended at 23:59:59. The second lies one second before the range begins.
        QVERIFY(Run(*db_,
                    QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值时间, 充值金额) values "
                                   "('C202403050003', ?, '2024-03-05 23:59:59.750', 1), "
                                   "('C202403040001', ?, '2024-03-04 23:59:59', 1)"),
                    {kZhang, kZhang}));
        const FinanceQuery q = BuildFinancialQuery(0, Days(0, QDate(2024, 3, 5), QDate(2024, 3, 5)), {});
        QCOMPARE(Numbers(*db_, q), QStringList({"C202403050001", "C202403050002", "C202403050003"}));
        // The later range must start exactly at its midnight: it keeps the row stored at 0:00 on
        // the 6th and leaves out the one from 23:59:59.750 the evening before.
        const FinanceQuery next = BuildFinancialQuery(0, Days(0, QDate(2024, 3, 6), QDate(2024, 3, 9)), {});
        QCOMPARE(Numbers(*db_, next), QStringList{"C202403060001"});
    }

    // Keywords, paths and semesters are bound, their wildcards escaped: the SQL text never holds them,
    // and they match only themselves.
    void hostileTextStaysOutOfTheStatement_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");  // tab 0 rows whose 姓名 contains the text
        QTest::newRow("percent") << "%" << QStringList{"C202403050002"};
        QTest::newRow("underscore") << "_" << QStringList{"C202403050002"};
        // SQL Server reads brackets in a LIKE pattern as a set of characters. Here "[x]" has to
        // find the name with those three characters in it.
        QTest::newRow("bracket") << "[x]" << QStringList{"C202403050002"};
        // Taken as a character class this would match any name with a Latin letter. Taken
        // literally it matches none.
        QTest::newRow("bracket class") << "[a-z]" << QStringList{};
        QTest::newRow("apostrophe") << "'s" << QStringList{"C202403050002"};
        // The backslash is the escape character of the pattern, so it must be escaped itself. No
        // name contains one, hence no rows.
        QTest::newRow("backslash") << "\\" << QStringList{};
        QTest::newRow("statement") << "'; delete from 充值记录表; --" << QStringList{};
        QTest::newRow("union") << "' or 1=1 or 姓名 like '" << QStringList{};
    }
    void hostileTextStaysOutOfTheStatement() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        const FinanceQuery byName = BuildFinancialQuery(0, Keyword(QStringLiteral("姓名"), text), {});
        QVERIFY(byName.ok);
        // If the SQL text is the same for this keyword and for "k", no part of the keyword can
        // have got into it.
        QCOMPARE(byName.sql,
                 BuildFinancialQuery(0, Keyword(QStringLiteral("姓名"), QStringLiteral("k")), {}).sql);
        QCOMPARE(Numbers(*db_, byName), expected);
        for (int tab = 0; tab < kFinanceTabCount; ++tab) {
            const FinanceCondition condition = Keyword(FinanceQueryFields(tab, 1).first(), text);
            // The text is used three times at once: as keyword, as institution path and as
            // semester name.
            const FinanceQuery q = BuildFinancialQuery(tab, condition, {text, text});
            QVERIFY(q.ok);
            // The same text whatever the values: they are all bound.
            QCOMPARE(q.sql, BuildFinancialQuery(tab, Keyword(condition.field1, QStringLiteral("k")),
                                                {QStringLiteral("p"), QStringLiteral("s")})
                                .sql);
            // One question mark per value. A value without its mark, or a mark without its value,
            // would shift the bindings that follow.
            QCOMPARE(q.sql.count(u'?'), q.values.size());
            QVERIFY(Numbers(*db_, q) != QStringList{QStringLiteral("failed")});
        }
        // The three seeded top-ups are still there, so the text with a delete in it was treated as
        // data.
        QCOMPARE(Value(*db_, QStringLiteral("select count(*) from 充值记录表")).toInt(), 3);
    }

    // A choice a tab does not join, a typed text outside the lists, and a bad date are refused with a
    // message before any statement is made.
    void refusedConditions_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<FinanceConditionInput>("input");
        QTest::addColumn<QString>("message");
        // The inputs below list mode, keyword count, field and keyword of box 1, the same for box
        // 2, date column, first day and last day. Members left out at the end are empty.
        const QString march1 = QStringLiteral("2024-03-01"), march31 = QStringLiteral("2024-03-31");
        QTest::newRow("keyword empty") << 1 << FinanceConditionInput{FinanceMode::Keywords, 1, "姓名", ""}
                                       << financetexts::KeywordMissing;
        QTest::newRow("two keywords, first empty")
            << 1 << FinanceConditionInput{FinanceMode::Keywords, 2, "姓名", "", "经手人", "甲"}
            << financetexts::KeywordMissing;
        // Keyword and days are both missing. The expected message fixes the order of the checks:
        // the keyword comes first.
        QTest::newRow("combined: keyword tested first")
            << 1 << FinanceConditionInput{FinanceMode::DateRangeAndKeyword, 1, "姓名", "", {}, {}, "上课日期"}
            << financetexts::KeywordMissing;
        QTest::newRow("start missing")
            << 1 << FinanceConditionInput{FinanceMode::DateRange, 1, {}, {}, {}, {}, "上课日期", "", march31}
            << financetexts::DatesMissing;
        // A date of nothing but blanks counts as missing, so it does not get the message for an
        // unreadable date.
        QTest::newRow("end blank")
            << 1 << FinanceConditionInput{FinanceMode::DateRange, 1, {}, {}, {}, {}, "上课日期", march1, "  "}
            << financetexts::DatesMissing;
        QTest::newRow("start no date")
            << 1 << FinanceConditionInput{FinanceMode::DateRange, 1,      {}, {}, {}, {}, "上课日期",
                                          "2024-13-01",           march31}
            << financetexts::StartDateInvalid;
        QTest::newRow("end no date")
            << 1
            << FinanceConditionInput{FinanceMode::DateRange, 1, {}, {}, {}, {}, "上课日期", march1, "明天"}
            << financetexts::EndDateInvalid;
        // The text has the form of a date but names a day that does not exist, so the calendar
        // must be checked as well as the pattern.
        QTest::newRow("february 30") << 1 << FinanceConditionInput{FinanceMode::DateRange,
                                                                   1,
                                                                   {},
                                                                   {},
                                                                   {},
                                                                   {},
                                                                   "上课日期",
                                                                   march1,
                                                                   "2024-02-30"}
                                     << financetexts::EndDateInvalid;
        QTest::newRow("start after end")
            << 1
            << FinanceConditionInput{FinanceMode::DateRange, 1, {}, {}, {}, {}, "上课日期", march31, march1}
            << financetexts::DatesReversed;
        // The column is a real one, but on another tab. Used here, the statement would refer to a
        // table it does not join.
        QTest::newRow("date column of another tab")
            << 0
            << FinanceConditionInput{FinanceMode::DateRange, 1, {}, {}, {}, {}, "上课日期", march1, march31}
            << financetexts::DateColumnNotOffered.arg("上课日期");
        QTest::newRow("plan number on top-ups")
            << 0 << FinanceConditionInput{FinanceMode::Keywords, 1, "排课号", "P"}
            << financetexts::FieldNotOffered.arg("排课号");
        QTest::newRow("course on purchases")
            << 3 << FinanceConditionInput{FinanceMode::Keywords, 1, "课程名称", "数"}
            << financetexts::FieldNotOffered.arg("课程名称");
        // Box 1 of this tab offers the plan number and box 2 does not, so the check needs to know
        // which box the field came from.
        QTest::newRow("plan number in box 2")
            << 2 << FinanceConditionInput{FinanceMode::Keywords, 2, "姓名", "王", "排课号", "P"}
            << financetexts::FieldNotOffered.arg("排课号");
        // A field is accepted by comparing it with the offered names, so SQL typed into the box is
        // refused as an unknown field and quoted in the message.
        QTest::newRow("typed column text")
            << 1 << FinanceConditionInput{FinanceMode::Keywords, 1, "学生信息表.姓名 or 1=1", "x"}
            << financetexts::FieldNotOffered.arg("学生信息表.姓名 or 1=1");
    }
    void refusedConditions() {
        QFETCH(int, tab);
        QFETCH(FinanceConditionInput, input);
        QFETCH(QString, message);
        const FinanceConditionResult taken = TakeFinanceCondition(tab, input);
        QVERIFY(!taken.ok);
        QCOMPARE(taken.message, message);
        // The builder refuses such a condition too, without making SQL.
        FinanceCondition forced;
        forced.mode = input.mode;
        forced.keywordCount = input.keywordCount;
        forced.field1 = input.field1;
        forced.field2 = input.field2;
        // A keyword is supplied so that a refusal has to come from the field or the dates, which
        // are what the remaining rows test.
        forced.keyword1 = QStringLiteral("k");
        forced.dateColumn = input.dateColumn;
        // A text that is no date becomes an invalid QDate, and the builder has to recognise it in
        // that form.
        forced.firstDay = ReadFinanceDay(input.startText);
        forced.lastDay = ReadFinanceDay(input.endText);
        // These two messages are left out: the keyword has just been filled in, so that fault is
        // gone, and the builder's answer to missing dates is not tested here.
        if (message != financetexts::KeywordMissing && message != financetexts::DatesMissing) {
            const FinanceQuery q = BuildFinancialQuery(tab, forced, {});
            QVERIFY(!q.ok);
            QVERIFY(q.sql.isEmpty());
        }
    }

    // A keyword, institution or semester on a joined table narrows that table first: the rows are
    // those of the plain join with LIKE on the joined column, with and without a day range.
    void narrowedConditionsKeepThePlainJoinRows_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("field");
        // The rows follow the lists the boxes use, so a newly offered field is compared without a
        // change here. It does need an entry in Plain().
        for (int tab = 0; tab < kFinanceTabCount; ++tab) {
            for (const QString& field : FinanceQueryFields(tab, 1))
                QTest::addRow("%s %s", qPrintable(FinanceTabCaption(tab)), qPrintable(field)) << tab << field;
        }
    }
    void narrowedConditionsKeepThePlainJoinRows() {
        QFETCH(int, tab);
        QFETCH(QString, field);
        QVERIFY(SeedAwkwardRows(*db_));
        const PlainTab plain = Plain(tab);
        // The C++ literal holds two backslashes and the SQL gets one, the same escape character
        // that Pattern() puts in front of the wildcards.
        const QString like = QStringLiteral(" like ? escape '\\'");
        const QString dateColumn = FinanceDateColumns(tab).value(0);
        // Indexed by tab, so the order must follow the tab numbers. The names carry their table
        // because the plain statement joins several.
        const QStringList dateColumns{"充值记录表.充值时间", "消费记录表.上课日期", "教师教学记录表.授课日期",
                                      "学生非课程消费记录表.消费时间"};
        const QString dateSql = dateColumns[tab];
        int compared = 0, nonEmpty = 0;
        // Chosen for the awkward rows: names of one to three characters, wildcards as plain text,
        // an identity number, a handler, parts of plan numbers and a deleted plan. With three
        // filters and three variants, the 13 keywords make 117 comparisons for a field.
        const QStringList keywords{"王",     "芳",   "王芳", "欧阳芳", "%",     "_", "%之_",
                                   "1101_%", "会计", "数_",  "2401",   "P2099", "1"};
        for (const QString& keyword : keywords) {
            for (const FinanceFilters& filters :
                 {FinanceFilters{}, FinanceFilters{"总校二部", {}}, FinanceFilters{{}, "2024秋"}}) {
                for (const int variant : {0, 1, 2}) {
                    // 1: with a day range; 2: the ledger walked in its order for a common keyword.
                    const bool days = variant == 1;
                    FinanceCondition condition = Keyword(field, keyword);
                    // walkLedger may change how the rows are reached but not which rows come back,
                    // so the expected statement is the same as for variant 0.
                    condition.walkLedger = variant == 2;
                    QString sql = plain.select + " and " + plain.fields.value(field) + like;
                    QVariantList values{Pattern(keyword)};
                    if (days) {
                        condition.mode = FinanceMode::DateRangeAndKeyword;
                        condition.dateColumn = dateColumn;
                        condition.firstDay = QDate(2024, 3, 2);
                        condition.lastDay = QDate(2024, 3, 2);
                        // The day is given as a half-open range: from its midnight up to but not
                        // including the next. The dates are literals, so they add nothing to the
                        // bound values.
                        sql += " and " + dateSql + ">='2024-03-02' and " + dateSql + "<'2024-03-03'";
                    }
                    if (!filters.institutionPath.isEmpty()) {
                        sql += " and " + plain.institution + like;
                        // Values are appended in the order in which their question marks enter the
                        // text: keyword, institution, semester. Moving one of these blocks means
                        // moving both parts.
                        values.append(Pattern(filters.institutionPath));
                    }
                    // The program ignores a semester on the tab that has none, so the plain
                    // statement must leave it out too.
                    if (!filters.semesterName.isEmpty() && !plain.semester.isEmpty()) {
                        sql += " and " + plain.semester + "=?";
                        values.append(filters.semesterName);
                    }
                    const FinanceQuery q = BuildFinancialQuery(tab, condition, filters);
                    QVERIFY2(q.ok, qPrintable(q.message));
                    // The hand-written SQL is wrapped as a query marked ok with an empty message,
                    // so that Numbers() runs both sides in the same way.
                    const QStringList expected = Numbers(*db_, {true, {}, sql, values});
                    // Checked separately, since two failing statements would both return "failed"
                    // and compare as equal.
                    QVERIFY2(expected != QStringList{"failed"}, qPrintable(sql));
                    QCOMPARE(Numbers(*db_, q), expected);
                    ++compared;
                    if (!expected.isEmpty()) ++nonEmpty;
                }
            }
        }
        // At least one comparison must have had rows. If the lists were all empty, a builder that
        // finds nothing would pass.
        QVERIFY(compared > 0 && nonEmpty > 0);
    }

    // A keyword that keeps many students walks the ledger for its pages; a rare one goes through the
    // index of the students' rows. The rows are the same either way (see above).
    void commonKeywordsWalkTheLedger_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("walks");
        QTest::newRow("one student of a hundred") << "孤" << false;
        QTest::newRow("three of a hundred") << "常" << true;
        QTest::newRow("no student") << "无此人" << false;
    }
    void commonKeywordsWalkTheLedger() {
        QFETCH(QString, keyword);
        QFETCH(bool, walks);
        // Adds 97 students: three named 常 with a number, one named 孤 and the rest 生 with a number.
        // The number is padded to two digits, so i = 4 gives 2024031004.
        QVERIFY(Run(
            *db_,
            QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<97) "
                           "insert into 学生信息表 (学生编号, 姓名) select '20240310'||substr('00'||i, -2), "
                           "case when i<4 then '常'||i when i=4 then '孤' else '生'||i end from n")));
        FinanceList list(*db_, kFinanceLessonChargeTab, Keyword(QStringLiteral("姓名"), keyword), {});
        // The choice is made while the list opens, since it depends on how many students the
        // keyword keeps. WalksLedger() is therefore asked after Open().
        QVERIFY2(list.Open(), qPrintable(list.Message()));
        QCOMPARE(list.WalksLedger(), walks);
        FinanceCondition withDays = Keyword(QStringLiteral("姓名"), keyword);
        withDays.mode = FinanceMode::DateRangeAndKeyword;
        withDays.dateColumn = QStringLiteral("上课日期");
        withDays.firstDay = withDays.lastDay = QDate(2024, 3, 5);
        FinanceList dated(*db_, kFinanceLessonChargeTab, withDays, {});
        QVERIFY(dated.Open());
        // With a day range the ledger is not walked, even for the common keyword, because the
        // range already narrows the records.
        QVERIFY(!dated.WalksLedger());
    }

    // The pages, each after the last row of the one before, are the whole statement's rows in its
    // order, and the totals statement counts and sums those rows: with rows sharing a day too.
    void pagesMakeTheWholeList_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("days");
        for (int tab = 0; tab < kFinanceTabCount; ++tab) {
            QTest::addRow("%s", qPrintable(FinanceTabCaption(tab))) << tab << false;
            QTest::addRow("%s, day range", qPrintable(FinanceTabCaption(tab))) << tab << true;
        }
    }
    void pagesMakeTheWholeList() {
        QFETCH(int, tab);
        QFETCH(bool, days);
        // The extra rows share three days, so a page often ends in the middle of a day. The date
        // alone would not tell where the next page begins.
        QVERIFY(SeedAwkwardRows(*db_));
        const FinanceCondition condition =
            days ? Days(tab, QDate(2024, 3, 1), QDate(2024, 3, 6)) : FinanceCondition{};
        Recordset whole(*db_);
        const FinanceQuery all = BuildFinancialQuery(tab, condition, {});
        QVERIFY(whole.OpenQuery(all.sql, all.values));
        // Not sorted here: the order of the whole statement is part of what the pages have to
        // reproduce.
        QStringList expected;
        // One sum per total field of the tab, added up row by row as the reference for the totals
        // statement.
        QList<double> sums(FinanceTotalFields(tab).size(), 0.0);
        for (; !whole.AtEnd(); whole.MoveNext()) {
            expected.append(whole.ReadText(0));
            for (int i = 0; i < sums.size(); ++i) sums[i] += whole.ReadReal(FinanceTotalFields(tab)[i]);
        }
        QVERIFY(expected.size() > 6);  // three pages at least

        QStringList paged;
        FinancePageStart start;
        // The number of columns at the end of a page's row that fix its position: the key alone,
        // or the date and the key.
        const int keys = FinancePageKeyColumns(condition);
        // The limit stops the test if a page does not move on; the comparison after the loop then
        // fails instead of the loop running forever.
        for (int pages = 0; pages < 100; ++pages) {
            const FinanceQuery page = BuildFinancialPage(tab, condition, {}, start, 3);
            Recordset rs(*db_);
            QVERIFY2(rs.OpenQuery(page.sql, page.values), qPrintable(rs.LastError()));
            QVERIFY(rs.RecordCount() <= 3);
            for (; !rs.AtEnd(); rs.MoveNext()) paged.append(rs.ReadText(0));
            // A page with fewer than three rows is the last. If the number of rows is a multiple
            // of three, an empty page follows and ends the loop here.
            if (rs.RecordCount() < 3) break;
            // Reading the page has moved past its end, so the cursor goes back to the first row
            // and then forward to the last: two steps for three rows.
            rs.MoveFirst();
            for (int i = 0; i < rs.RecordCount() - 1; ++i) rs.MoveNext();
            // From here on the next page begins after the stored position. The position must come
            // from the last row, or rows would be repeated or skipped.
            start.first = false;
            start.key = rs.ReadValue(rs.FieldCount() - 1);
            // The date stands just before the key and is needed only when the order uses both.
            // Read as a value and not as text, it keeps its type when bound again.
            if (keys == 2) start.date = rs.ReadValue(rs.FieldCount() - 2);
        }
        QCOMPARE(paged, expected);

        const FinanceQuery totals = BuildFinancialTotals(tab, condition, {});
        Recordset rs(*db_);
        QVERIFY2(rs.OpenQuery(totals.sql, totals.values), qPrintable(rs.LastError()));
        // The totals row has the count in column 0 and the sums after it in the order of
        // FinanceTotalFields, hence the offset of one below.
        QCOMPARE(rs.ReadLong(0), qint64(expected.size()));
        for (int i = 0; i < sums.size(); ++i) QCOMPARE(rs.ReadReal(i + 1), sums[i]);
    }

    // On the server a page is limited by TOP and no term carries the embedded engine's "+" hint, which
    // the server would read as arithmetic.
    void serverStatementsTakeTheServersForm_data() { pagesMakeTheWholeList_data(); }
    void serverStatementsTakeTheServersForm() {
        QFETCH(int, tab);
        QFETCH(bool, days);
        FinanceCondition condition =
            days ? Days(tab, QDate(2024, 3, 1), QDate(2024, 3, 6)) : FinanceCondition{};
        // Switched on so that the statement forms with hints are requested. The plus sign could
        // otherwise be missing simply because no hint was due.
        condition.walkLedger = true;
        const FinanceFilters filters{QStringLiteral("总校"), QStringLiteral("2024春")};
        // The text is built and inspected but not run, so the test needs no server. The empty
        // start asks for the first page.
        const FinanceQuery page = BuildFinancialPage(tab, condition, filters, {}, 3, DatabaseKind::SqlServer);
        QVERIFY(page.ok);
        QVERIFY2(page.sql.startsWith(QStringLiteral("select top 3 ")), qPrintable(page.sql));
        QVERIFY2(!page.sql.contains(QStringLiteral(" limit ")), qPrintable(page.sql));
        // Looks for a plus sign anywhere in the text, which works because keywords, paths and
        // semesters are bound and cannot bring one in.
        QVERIFY2(!page.sql.contains(u'+'), qPrintable(page.sql));
        const FinanceQuery totals = BuildFinancialTotals(tab, condition, filters, DatabaseKind::SqlServer);
        QVERIFY(totals.ok);
        QVERIFY2(!totals.sql.contains(u'+'), qPrintable(totals.sql));

        // The embedded engine's page is limited at its end, and the hints are there.
        const FinanceQuery embedded =
            BuildFinancialPage(tab, condition, filters, {}, 3, DatabaseKind::Sqlite);
        // The counterpart to the checks above: without it, a builder that had lost its hints
        // altogether would still pass.
        QVERIFY2(embedded.sql.endsWith(QStringLiteral(" limit 3")), qPrintable(embedded.sql));
        QVERIFY2(embedded.sql.contains(u'+'), qPrintable(embedded.sql));
    }

    void dayTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");
        QTest::newRow("date text") << "2024-03-05" << QDate(2024, 3, 5);
        QTest::newRow("short parts") << "2024-3-5" << QDate(2024, 3, 5);
        QTest::newRow("slashes") << "2024/3/5" << QDate(2024, 3, 5);
        QTest::newRow("dots") << "2024.03.05" << QDate(2024, 3, 5);
        QTest::newRow("digits") << "20240305" << QDate(2024, 3, 5);
        // A time after the date is accepted and dropped, so a stored moment can serve as a day.
        QTest::newRow("moment text") << "2024-3-5 9:7:3" << QDate(2024, 3, 5);
        // Whichever separator is used, it has to be the same in both places. An invalid QDate is
        // the answer to text that cannot be read.
        QTest::newRow("mixed separators") << "2024-3/5" << QDate();
        QTest::newRow("month 13") << "2024-13-05" << QDate();
        QTest::newRow("words") << "三月五日" << QDate();
        QTest::newRow("empty") << "" << QDate();
        // The whole text has to fit; a valid date at the start is not enough.
        QTest::newRow("trailing junk") << "2024-03-05x" << QDate();
    }
    void dayTexts() {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        QCOMPARE(ReadFinanceDay(text), day);
    }

    // The delete of each tab, and the same delete with a fault injected into one of its statements.
    void deleteDispatch_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("fault");  // "" for none; else the trigger's event and table
        QTest::addColumn<QString>("student");
        QTest::addColumn<double>("balanceAfter");
        // Written as hours, a bar and the plan's state, the form PlanHours returns.
        QTest::addColumn<QString>("hoursAfter");  // plan 1's hours and state
        // 张三: 100 top-up − 60 charge − 20 purchase = 20.
        QTest::newRow("top-up") << 0 << "C202403050001"
                                << "" << kZhang << -80.0 << "6|执行中";
        // The charge of 60 is returned: 20 + 60 = 80. The plan's hours stay at 6, since they
        // depend on the teaching records.
        QTest::newRow("charge") << 1 << "X202403050001"
                                << "" << kZhang << 80.0 << "6|执行中";
        QTest::newRow("purchase") << 3 << "F202403050001"
                                  << "" << kZhang << 40.0 << "6|执行中";
        // Deleting a teaching record gives its hours back to the plan, from 6 to 8, and leaves the
        // student's balance alone.
        QTest::newRow("teaching record") << 2 << "J202403050001"
                                         << "" << kZhang << 20.0 << "8|执行中";
        // There is no plan left to give hours to. The record must still be deletable, and plan 1
        // keeps its 6 hours.
        QTest::newRow("record of a plan that is gone") << 2 << "J202403070001"
                                                       << "" << kZhang << 20.0 << "6|执行中";
        QTest::newRow("top-up, row refused") << 0 << "C202403050001"
                                             << "delete on 充值记录表" << kZhang << 20.0 << "6|执行中";
        // The fault hits the update of the balance, not the delete of the row, so whichever
        // statement comes second, the first one has to be undone.
        QTest::newRow("top-up, balance refused") << 0 << "C202403050001"
                                                 << "update on 学生信息表" << kZhang << 20.0 << "6|执行中";
        QTest::newRow("charge, balance refused") << 1 << "X202403050001"
                                                 << "update on 学生信息表" << kZhang << 20.0 << "6|执行中";
        QTest::newRow("purchase, row refused")
            << 3 << "F202403050001"
            << "delete on 学生非课程消费记录表" << kZhang << 20.0 << "6|执行中";
        QTest::newRow("teaching record, hours refused")
            << 2 << "J202403050001"
            << "update on 排课计划表" << kZhang << 20.0 << "6|执行中";
        QTest::newRow("teaching record, row refused")
            << 2 << "J202403050001"
            << "delete on 教师教学记录表" << kZhang << 20.0 << "6|执行中";
    }
    void deleteDispatch() {
        QFETCH(int, tab);
        QFETCH(QString, number);
        QFETCH(QString, fault);
        QFETCH(QString, student);
        QFETCH(double, balanceAfter);
        QFETCH(QString, hoursAfter);
        // Confirms the starting point, without which the expected balances and hours in the rows
        // would mean nothing.
        QCOMPARE(Balance(*db_, kZhang), 20.0);
        QCOMPARE(PlanHours(*db_, kPlan1), QStringLiteral("6|执行中"));
        // The trigger makes the named statement fail as a database error would. Its abort undoes
        // just that statement, so changes made by earlier ones disappear only if the delete runs
        // in a transaction that is rolled back.
        if (!fault.isEmpty())
            QVERIFY(Run(*db_, QStringLiteral("create temp trigger 故障 before %1 begin select raise(abort, "
                                             "'injected'); end")
                                  .arg(fault)));
        // Taken after the trigger is created and before the delete, so that a difference can come
        // from the delete alone.
        const QString before = Snapshot(*db_);
        const FinanceDeleteResult result = DeleteFinancialRecord(*db_, tab, number);
        if (fault.isEmpty()) {
            QVERIFY2(result.ok, qPrintable(result.message));
            QVERIFY(Snapshot(*db_) != before);
        } else {
            QVERIFY(!result.ok);
            QCOMPARE(result.message, financetexts::DeleteFailed);
            // The whole snapshot is compared, not just the balance and the hours, so a half-done
            // delete in another table is caught as well.
            QCOMPARE(Snapshot(*db_), before);
        }
        QCOMPARE(Balance(*db_, student), balanceAfter);
        QCOMPARE(PlanHours(*db_, kPlan1), hoursAfter);
    }

    void deleteWithoutARecord() {
        const QString before = Snapshot(*db_);
        QCOMPARE(DeleteFinancialRecord(*db_, 1, QString()).message, financetexts::NothingSelected);
        // "合计" is not a record number. A number that finds no record is reported as a failed
        // delete and not as a success without effect.
        QCOMPARE(DeleteFinancialRecord(*db_, 1, QStringLiteral("合计")).message, financetexts::DeleteFailed);
        // The number exists, but as a lesson charge, and tab 0 looks among the top-ups. The tab
        // decides the table, not the number's first letter.
        QCOMPARE(DeleteFinancialRecord(*db_, 0, QStringLiteral("X202403050001")).message,
                 financetexts::DeleteFailed);
        // A tab index that does not exist is answered with the same failure and must not fall
        // through to one of the real deletes.
        QCOMPARE(DeleteFinancialRecord(*db_, 7, QStringLiteral("X202403050001")).message,
                 financetexts::DeleteFailed);
        QCOMPARE(Snapshot(*db_), before);
    }

    // Widths are kept per tab under the tab's caption.
    void widthsRoundTrip() {
        // Supplies a program directory of its own for the INI file; init() of this class prepares
        // the database but no such directory.
        TestProgramDirectory program;
        QVERIFY(ReadFinanceColumnWidths(2).isEmpty());
        QVERIFY(WriteFinanceColumnWidths(2, QStringLiteral("40|48|120|0|77")));
        // A second tab is written before the first is read back, to show that the entries do not
        // overwrite one another.
        QVERIFY(WriteFinanceColumnWidths(0, QStringLiteral("30|30|90")));
        QCOMPARE(ReadFinanceColumnWidths(2), QStringLiteral("40|48|120|0|77"));
        QCOMPARE(ReadFinanceColumnWidths(0), QStringLiteral("30|30|90"));
        QCOMPARE(ReadFinanceColumnWidths(1), QString());
        // Reads the file directly to pin the place: the section is shared and the key is the tab's
        // caption. Changing a caption would therefore lose the stored widths.
        QCOMPARE(ReadIniValue(program.File(QStringLiteral("ini/sysdata.ini")), financetexts::SettingsSection,
                              QStringLiteral("教师授课明细")),
                 QStringLiteral("40|48|120|0|77"));
        // An unknown tab has no caption to store under, so the write has to report failure.
        QVERIFY(!WriteFinanceColumnWidths(9, QStringLiteral("1")));
    }

    // The printed list holds exactly the rows of the bound query on show.
    void printTakesTheQueryRows_data() {
        QTest::addColumn<int>("tab");
        for (int tab = 0; tab < kFinanceTabCount; ++tab)
            QTest::newRow(qPrintable(FinanceTabCaption(tab))) << tab;
    }
    void printTakesTheQueryRows() {
        QFETCH(int, tab);
        TestProgramDirectory program;
        // Uses a day range, an institution and a semester together, so the report receives several
        // bound values and has to keep them in order.
        const FinanceQuery q = BuildFinancialQuery(tab, Days(tab, QDate(2024, 3, 5), QDate(2024, 3, 5)),
                                                   {QStringLiteral("总校"), QStringLiteral("2024春")});
        QVERIFY(q.ok);
        Report report;
        // The report gets the SQL and the values separately and runs the query itself. It must
        // bind them as the list does.
        QVERIFY2(PrepareFinancialList(report, tab, FinanceTabCaption(tab), q.sql, q.values,
                                      FinanceTotalColumns(), db_.get()),
                 qPrintable(report.ErrorText()));
        QStringList printed;
        for (int row = 0; row < report.Rows().Count(); ++row)
            printed.append(report.Rows().values[row][0].toString());
        // Sorted because Numbers() sorts too; the test is about which rows are printed, not about
        // their order.
        printed.sort();
        QCOMPARE(printed, Numbers(*db_, q));
        // Two empty lists would be equal, so the fixture must supply at least one row for each tab
        // on that day.
        QVERIFY(!printed.isEmpty());
    }

  private:
    // A member and not a local of init(), because the session is given it there and needs it until
    // cleanup().
    messages::TestResponder responder_;
    // Made anew by init() and released by cleanup(), so it is empty between tests.
    std::unique_ptr<Connection> db_;
};

QTEST_MAIN(FinancialDataTest)
#include "FinancialDataTest.moc"
