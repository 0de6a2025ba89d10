/*
 * Asks SQLite how it would run the program's frequent statements and fails when a plan walks
 * through a table that should be searched. Plan puts "explain query plan" before a statement and
 * returns the plan's lines, and the tests judge these by their first word, SCAN or SEARCH, and by
 * the index they name. One test takes finished statements, the other builds its statements from
 * finance conditions. Both work on a database that is created and analyzed anew for each data row.
 */
#include <QtTest>

#include "Database.h"
#include "FinancialData.h"
#include "Numbering.h"
#include "TestDatabase.h"

// The statements run most often find their rows through an index, not by reading the table.
class QueryPlanTest : public QObject {
    Q_OBJECT

  private:
    // Created by init and dropped by cleanup around each data row. Plan uses it without a check,
    // so it may be called just between the two.
    std::unique_ptr<Connection> db_;

    // The plan's lines; every one that reads a table must name an index or the integer key.
    QStringList Plan(const QString& sql, const QVariantList& values) {
        Recordset rs(*db_);
        if (!rs.OpenQuery(QStringLiteral("explain query plan ") + sql, values)) return {rs.LastError()};
        QStringList lines;
        // The detail column holds SQLite's readable description of one step, such as "SEARCH t
        // USING INDEX i (c=?)".
        for (; !rs.AtEnd(); rs.MoveNext()) lines.append(rs.ReadText(QStringLiteral("detail")));
        return lines;
    }

  private slots:
    void init() {
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        // Gathers the statistics SQLite's planner uses to choose between indexes, so it has to run
        // once the tables and indexes exist and before any plan is asked for.
        QVERIFY(db_->ExecuteStatement(QStringLiteral("analyze")).ok);
    }
    void cleanup() { db_.reset(); }

    void hotStatementsUseAnIndex_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        // The values need not match a stored row, because explaining a statement does not run it.
        // They are there to fill its placeholders.
        QTest::newRow("members of a class in a semester")
            << "select 学生号 from 学生与班级关系表 where 所属学期 = ? and 教学班 = ?"
            << QVariantList{"XQ001", "B2026050001"};
        QTest::newRow("classes of a student")
            << "select 教学班 from 学生与班级关系表 where 学生号 = ?" << QVariantList{"2026050001"};
        QTest::newRow("top-ups of a student")
            << "select * from 充值记录表 where 充值人 = ?" << QVariantList{"2026050001"};
        QTest::newRow("lesson charges of a student")
            << "select * from 消费记录表 where 消费人 = ?" << QVariantList{"2026050001"};
        QTest::newRow("purchases of a student")
            << "select * from 学生非课程消费记录表 where 消费人 = ?" << QVariantList{"2026050001"};
        QTest::newRow("balance of a student")
            << "select coalesce(sum(消费金额), 0) from 消费记录表 where 消费人 = ?"
            << QVariantList{"2026050001"};
        // Every column a number is drawn from.
        QList<KeyColumn> keys = StudentNumberColumns() + TeacherNumberColumns();
        // The student and teacher columns come from the numbering code itself, so one added there
        // is tested without a change here. The columns below are listed by hand and have to be
        // kept up by hand.
        keys += {{"充值记录表", "充值流水号"},
                 {"消费记录表", "消费记录号"},
                 {"学生非课程消费记录表", "消费记录号"},
                 {"教师教学记录表", "教学记录号"},
                 {"教学班信息表", "班号"},
                 {"排课计划表", "排课号"},
                 {"每周课程安排表", "对应排课号"},
                 {"用户权限信息表", "用户编号"}};
        // The statement text depends on the dialect. The plans come from SQLite, so its form must
        // be the one asked for.
        const SqlDialect sqlite(DatabaseKind::Sqlite);
        for (const KeyColumn& key : keys)
            QTest::addRow("number draw in %s.%s", qPrintable(key.table), qPrintable(key.column))
                << GreatestKeyStatement(sqlite, key)
                << QVariantList{"2026050000", "2026059999", "202605[0-9][0-9][0-9][0-9]"};
    }
    void hotStatementsUseAnIndex() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        const QStringList plan = Plan(sql, values);
        QVERIFY(!plan.isEmpty());
        for (const QString& line : plan) {
            // Plans also contain lines that read no table, such as "USE TEMP B-TREE FOR ORDER BY".
            // These are passed over.
            const bool reads = line.startsWith(u"SCAN") || line.startsWith(u"SEARCH");
            if (!reads) continue;
            // A search through an index, never a walk over the whole table or index.
            QVERIFY2(line.startsWith(u"SEARCH"), qPrintable(line));
            // SQLite names no index when it searches by a table's integer key, so that wording is
            // accepted too. The check for SEARCH has to come first, because "SCAN t USING INDEX i"
            // also contains the word INDEX.
            QVERIFY2(line.contains(u"INDEX") || line.contains(u"INTEGER PRIMARY KEY"), qPrintable(line));
        }
    }

    // A keyword on a joined table and a day range find the ledger's rows through an index, for the page
    // and for the totals alike. (经手人 and 排课号 are the ledger's own texts matched inside, which no
    // index answers; an institution node or a semester keeps a good share of the ledger, whose first
    // page is read from the ledger in its order.)
    void financeConditionsDoNotWalkTheLedger_data() {
        // Each finance tab gets its keyword fields with and without a range of days, then days
        // alone, days with an institution and, where the tab has one, days with a semester. An
        // empty text means that the condition is not set.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("days");
        QTest::addColumn<QString>("institution");
        QTest::addColumn<QString>("semester");
        for (int tab = 0; tab < kFinanceTabCount; ++tab) {
            const QString caption = FinanceTabCaption(tab);
            for (const QString& field : FinanceQueryFields(tab, 1)) {
                if (field == u"经手人" || field == u"排课号") continue;
                QTest::addRow("%s %s", qPrintable(caption), qPrintable(field)) << tab << field << false << ""
                                                                               << "";
                QTest::addRow("%s %s with days", qPrintable(caption), qPrintable(field))
                    << tab << field << true << ""
                    << "";
            }
            QTest::addRow("%s days", qPrintable(caption)) << tab << "" << true << ""
                                                          << "";
            QTest::addRow("%s days and institution", qPrintable(caption)) << tab << "" << true << "总校"
                                                                          << "";
            if (FinanceTabHasSemester(tab))
                QTest::addRow("%s days and semester", qPrintable(caption)) << tab << "" << true << ""
                                                                           << "2024春";
        }
    }
    void financeConditionsDoNotWalkTheLedger() {
        QFETCH(int, tab);
        QFETCH(QString, field);
        QFETCH(bool, days);
        QFETCH(QString, institution);
        QFETCH(QString, semester);
        FinanceCondition condition;
        // The mode follows from the two inputs: field and days give DateRangeAndKeyword, a field
        // alone gives Keywords, and days alone give DateRange.
        if (!field.isEmpty()) {
            condition.mode = days ? FinanceMode::DateRangeAndKeyword : FinanceMode::Keywords;
            condition.field1 = field;
            condition.keyword1 = QStringLiteral("王芳");
        } else if (days) {
            condition.mode = FinanceMode::DateRange;
        }
        // value(0) gives an empty column name if a tab has no date column, where at(0) would stop
        // the test program.
        condition.dateColumn = FinanceDateColumns(tab).value(0);
        condition.firstDay = QDate(2024, 3, 1);
        condition.lastDay = QDate(2024, 3, 31);
        const FinanceFilters filters{institution, semester};
        // Takes the ledger's table name out of the SQL: the text after the first " from ", up to
        // the next space. A statement "select a from t where b" gives t. This relies on the
        // builder writing "from" in lower case with a space on both sides.
        const QString ledger =
            BuildFinancialTotals(tab, {}, {}).sql.section(QStringLiteral(" from "), 1).section(u' ', 0, 0);
        // Describes a later page that starts from a given date and key. Such a page may get a plan
        // different from the first page's, so it is checked separately.
        FinancePageStart next;
        next.first = false;
        next.date = QStringLiteral("2024-03-05");
        next.key = 100;
        for (const FinanceQuery& q : {BuildFinancialPage(tab, condition, filters, {}, kFinancePageRows),
                                      BuildFinancialPage(tab, condition, filters, next, kFinancePageRows),
                                      BuildFinancialTotals(tab, condition, filters)}) {
            QVERIFY2(q.ok, qPrintable(q.message));
            const QStringList plan = Plan(q.sql, q.values);
            // Guards the loop below. If the plan named the ledger differently, for example by an
            // alias, no line would match and the test would pass without checking anything.
            QVERIFY(plan.join(u'\n').contains(ledger));
            for (const QString& line : plan) {
                // Just the ledger is held to this rule. The tables joined to it may be scanned.
                QVERIFY2(!line.startsWith(QStringLiteral("SCAN ") + ledger),
                         qPrintable(line + u'\n' + q.sql));
                // Stricter than the test above: a search of the ledger by its integer key does not
                // pass, the line has to name an index.
                if (line.contains(ledger) && line.startsWith(u"SEARCH"))
                    QVERIFY2(line.contains(u"INDEX"), qPrintable(line + u'\n' + q.sql));
            }
        }
    }
};

QTEST_MAIN(QueryPlanTest)
#include "QueryPlanTest.moc"
