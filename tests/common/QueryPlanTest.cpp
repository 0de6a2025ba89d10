/*
 * Asks SQLite how it would run the program's frequent statements and fails if one of them would
 * walk through a whole table or index. Each data row holds a statement and its values. Plan puts
 * "explain query plan" in front and collects the lines of the answer, so the statement itself is
 * never run. The database is made anew for each row and analysed first.
 */
#include <QtTest>

#include "Database.h"
#include "Numbering.h"
#include "TestDatabase.h"

// The statements run most often find their rows through an index, not by reading the table.
class QueryPlanTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<Connection> db_;

    // The plan's lines; every one that reads a table must name an index or the integer key.
    QStringList Plan(const QString& sql, const QVariantList& values) {
        Recordset rs(*db_);
        // If the statement cannot be prepared, the database's message becomes the only line of the
        // result.
        if (!rs.OpenQuery(QStringLiteral("explain query plan ") + sql, values)) return {rs.LastError()};
        QStringList lines;
        // SQLite describes each step of the plan in the column "detail".
        for (; !rs.AtEnd(); rs.MoveNext()) lines.append(rs.ReadText(QStringLiteral("detail")));
        return lines;
    }

  private slots:
    void init() {
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        // Analyze stores the statistics that SQLite's planner consults when it chooses between an
        // index and a scan, so the plans are judged with them in place.
        QVERIFY(db_->ExecuteStatement(QStringLiteral("analyze")).ok);
    }
    void cleanup() { db_.reset(); }

    void hotStatementsUseAnIndex_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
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
        // Student and teacher columns come from the numbering code's own lists. The columns of the
        // other number series are added by hand, so a new series needs a line here to be covered.
        keys += {{"充值记录表", "充值流水号"},
                 {"消费记录表", "消费记录号"},
                 {"学生非课程消费记录表", "消费记录号"},
                 {"教师教学记录表", "教学记录号"},
                 {"教学班信息表", "班号"},
                 {"排课计划表", "排课号"},
                 {"每周课程安排表", "对应排课号"},
                 {"用户权限信息表", "用户编号"}};
        const SqlDialect sqlite(DatabaseKind::Sqlite);
        // One data row per column. GreatestKeyStatement builds the text, so a change to that
        // function is checked here without a copy to keep in step. The values are a lower key, an
        // upper key and a pattern of 202605 with four digits.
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
            const bool reads = line.startsWith(u"SCAN") || line.startsWith(u"SEARCH");
            // Other plan lines, such as those for sorting, read no table and are passed over.
            if (!reads) continue;
            // A search through an index, never a walk over the whole table or index.
            QVERIFY2(line.startsWith(u"SEARCH"), qPrintable(line));
            // A search may also go straight through the integer key, for which SQLite names no
            // index.
            QVERIFY2(line.contains(u"INDEX") || line.contains(u"INTEGER PRIMARY KEY"), qPrintable(line));
        }
    }
};

QTEST_MAIN(QueryPlanTest)
#include "QueryPlanTest.moc"
