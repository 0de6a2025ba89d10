/*
 * Checks the LIKE keyword helpers and the date formatter, the first ones partly by running their
 * output as real SQLite queries. One connection is opened and filled before the first test and is
 * then only read, so the data rows can run in any order or singly. A keyword passes through
 * LikeContains into a bound parameter, and the rows that come back must be the ones containing it
 * literally. The date tests need no database.
 */
#include <QtTest>

#include "Database.h"
#include "TextRoutines.h"

class TextRoutinesTest : public QObject {
    Q_OBJECT

  private:
    Connection db_;

  private slots:
    void initTestCase() {
        // The in-memory database lives only as long as its connection, which is why db_ is a
        // member and not a local here.
        QVERIFY(db_.ConnectSqlite(QStringLiteral(":memory:")));
        QVERIFY(db_.ExecuteStatement(QStringLiteral("create table 样本 (值 nvarchar(50))")).ok);
        // Near misses sit beside each other on purpose. Unescaped, the keyword 50%_a would also
        // find 50%xa, 50%%a and 505a. Insertion order matters too, because the expected lists
        // follow rowid.
        const QStringList values = {"a%%",   "a%x%", "abc",  "a%",     "50%_a", "50%xa", "505a",
                                    "50%%a", "[x]",  "x",    "[^x]",   "a^b",   "ab",    "f(x)",
                                    "fx",    "(x)",  "a\\b", "a\\\\b", "a_b",   "axb",   "张_三",
                                    "张三",  "100%", "[%]",  "[_]"};
        for (const QString& value : values)
            QVERIFY(db_.ExecuteStatement(QStringLiteral("insert into 样本 (值) values (?)"), {value}).ok);
    }

    // clang-format off
    void escapeLikeKeyword_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("percent and underscore") << "50%_a" << "50\\%\\_a";
        QTest::newRow("every occurrence") << "a%%" << "a\\%\\%";
        // The input's own backslash must be doubled before the percent gets its escape. The other
        // way round, the added backslash would be doubled too and the percent would be a wildcard
        // again.
        QTest::newRow("backslash first") << "a\\%" << "a\\\\\\%";
        QTest::newRow("bracket") << "[x]" << "\\[x]";
        QTest::newRow("no wildcards") << "f(x)^" << "f(x)^";
        QTest::newRow("empty") << "" << "";
    }
    // clang-format on
    void escapeLikeKeyword() {
        QFETCH(QString, keyword);
        QFETCH(QString, escaped);
        QCOMPARE(EscapeLikeKeyword(keyword), escaped);
        QCOMPARE(LikeContains(keyword), QLatin1Char('%') + escaped + QLatin1Char('%'));
    }

    // clang-format off
    void likeFindsOnlyLiteralMatches_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("a%%") << "a%%" << QStringList{"a%%"};
        QTest::newRow("50%_a") << "50%_a" << QStringList{"50%_a"};
        QTest::newRow("percent alone")
            << "%" << QStringList{"a%%", "a%x%", "a%", "50%_a", "50%xa", "50%%a", "100%", "[%]"};
        QTest::newRow("underscore alone") << "_" << QStringList{"50%_a", "a_b", "张_三", "[_]"};
        QTest::newRow("bracket") << "[x]" << QStringList{"[x]"};
        QTest::newRow("bracket range look") << "[%]" << QStringList{"[%]"};
        QTest::newRow("caret") << "[^x]" << QStringList{"[^x]"};
        QTest::newRow("caret alone") << "^" << QStringList{"[^x]", "a^b"};
        QTest::newRow("parentheses") << "f(x)" << QStringList{"f(x)"};
        QTest::newRow("open parenthesis") << "(" << QStringList{"f(x)", "(x)"};
        QTest::newRow("backslash") << "a\\b" << QStringList{"a\\b"};
        QTest::newRow("double backslash") << "\\\\" << QStringList{"a\\\\b"};
        QTest::newRow("chinese with underscore") << "张_" << QStringList{"张_三"};
        QTest::newRow("plain") << "xa" << QStringList{"50%xa"};
    }
    // clang-format on
    void likeFindsOnlyLiteralMatches() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        Recordset rs(db_);
        // The escape clause belongs right after the placeholder, since SQLite's LIKE has no escape
        // character unless one is named.
        QVERIFY(rs.OpenQuery(QStringLiteral("select 值 from 样本 where 值 like ?") +
                                 SqlDialect::LikeEscape() + QStringLiteral(" order by rowid"),
                             {LikeContains(keyword)}));
        QStringList values;
        for (; !rs.AtEnd(); rs.MoveNext()) values << rs.ReadText(0);
        QCOMPARE(values, found);
    }

    // clang-format off
    void formatDateText_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("full");
        // The date part pads month and day to two digits, while the time part pads nothing:
        // 09:07:03 becomes 9:7:3.
        QTest::newRow("5 March 2024 09:07:03") << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3))
            << "2024-03-05" << "2024-03-05 9:7:3";
        QTest::newRow("midnight") << QDateTime(QDate(2024, 12, 31), QTime(0, 0))
            << "2024-12-31" << "2024-12-31 0:0:0";
        QTest::newRow("last second") << QDateTime(QDate(2024, 1, 1), QTime(23, 59, 59))
            << "2024-01-01" << "2024-01-01 23:59:59";
        QTest::newRow("year 999") << QDateTime(QDate(999, 3, 5), QTime(10, 20, 30))
            << "999-03-05" << "999-03-05 10:20:30";
        // A null QDateTime gives empty text in both forms, not a zero date.
        QTest::newRow("no date") << QDateTime() << "" << "";
    }
    // clang-format on
    void formatDateText() {
        QFETCH(QDateTime, moment);
        QFETCH(QString, date);
        QFETCH(QString, full);
        QCOMPARE(FormatDateText(moment, true), date);
        QCOMPARE(FormatDateText(moment, false), full);
    }
};

QTEST_MAIN(TextRoutinesTest)
#include "TextRoutinesTest.moc"
