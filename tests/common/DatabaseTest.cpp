/*
 * Runs the database layer (Connection, Recordset, Transaction, SqlDialect and the moment parser)
 * against real SQLite files and checks results, error reports and row counts. Before each test
 * function, and again before each data row, init() makes a new file holding one ledger table, so
 * no test sees another's rows. Most tests then open that file through OpenRoute(), write with
 * statements or a Recordset, and read back through a query to see what was stored. Slots ending in
 * _data supply the rows that the slot of the same name fetches with QFETCH. A failed QVERIFY or
 * QCOMPARE returns from the function at once, so later lines may rely on what was checked before
 * them.
 */
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>
#include <tuple>

#include "Database.h"

namespace {

// Ten columns, one for each declared type whose mapping is tested. Count and order matter:
// saveRecordWritesOnlyTheCurrentRecord expects 10 fields, and embeddedDialectPiecesRun expects 编号
// first and 照片 last. 标志 is the one column with a default, so a row inserted with just a key has 0
// there and null in the other columns.
const char* kLedgerTable =
    "create table 账目 (编号 nvarchar(20) primary key, 名称 nvarchar(50), 金额 money, 时刻 datetime, "
    "日期 date, 标志 bit not null default 0, 次数 int, 比例 float, 长文 ntext, 照片 varbinary)";

// The same checks run over QSQLITE and over QODBC with the SQLite ODBC driver; OdbcAsServer takes
// the statement path of SQL Server (further results walked) over that driver.
enum class Route { Sqlite, Odbc, OdbcAsServer };

// Gives null when the connection cannot be made, so callers check the pointer with QVERIFY before
// they use it. The file must already hold the ledger table, which init() sees to.
std::unique_ptr<Connection> OpenRoute(Route route, const QString& file) {
    auto c = std::make_unique<Connection>();
    const QString odbc = QStringLiteral("DRIVER={SQLite3};Database=%1;").arg(file);
    // Both ODBC routes use the same driver and the same file and differ just in the kind they
    // declare. With SqlServer declared, the layer treats a SQLite file as a server, so statements
    // on that route must still be ones SQLite understands.
    const bool ok =
        route == Route::Sqlite
            ? c->ConnectSqlite(file)
            : c->ConnectString(odbc, route == Route::Odbc ? DatabaseKind::Sqlite : DatabaseKind::SqlServer);
    if (!ok) return nullptr;
    return c;
}

}  // namespace

// The private slots are found by name through the meta-object, so a renamed test must keep its
// _data partner's name in step. init is a name reserved by Qt Test, not a test itself.
class DatabaseTest : public QObject {
    Q_OBJECT

  private slots:
    // If a check in here fails, Qt Test skips the test function it was preparing. The setup
    // connection is a local, so it is gone before the test opens its own.
    void init() {
        QVERIFY(dir_.isValid());
        // The counter is raised first, so the files are t1.sqlite, t2.sqlite and so on, all in the
        // one directory.
        file_ = dir_.filePath(QStringLiteral("t%1.sqlite").arg(++counter_));
        Connection setup;
        QVERIFY(setup.ConnectSqlite(file_));
        QVERIFY(setup.ExecuteStatement(QString::fromUtf8(kLedgerTable)).ok);
    }

    // Five texts over two routes give ten rows, named sqlite-0 to odbc-4. The loop value is cast
    // to Route later, so 0 and 1 must stay Sqlite and Odbc in the enum.
    void valuesRoundTripUnchanged_data() {
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("text");
        // Each text would change the meaning of a statement if it were pasted in: a lone quote,
        // wildcards, a comment mark with a second statement, a closing bracket. The Chinese name
        // checks the encoding on the way in and out.
        const QStringList texts = {QStringLiteral("O'Brien"), QStringLiteral("张三丰"),
                                   QStringLiteral("50%_a"), QStringLiteral("x -- y; drop table 账目"),
                                   QStringLiteral("'); --")};
        for (int route = 0; route < 2; ++route) {
            for (int i = 0; i < texts.size(); ++i) {
                QTest::addRow("%s-%d", route == 0 ? "sqlite" : "odbc", i) << route << texts[i];
            }
        }
    }
    // The text serves as both key and name, so it has to survive as a stored value and also match
    // itself as a bound condition.
    void valuesRoundTripUnchanged() {
        QFETCH(int, route);
        QFETCH(QString, text);
        auto c = OpenRoute(static_cast<Route>(route), file_);
        QVERIFY(c);
        const StatementResult inserted = c->ExecuteStatement(
            QStringLiteral("insert into 账目 (编号, 名称, 金额) values (?, ?, ?)"), {text, text, 12.5});
        QVERIFY2(inserted.ok, qPrintable(inserted.error));
        QCOMPARE(inserted.rowsAffected, 1);
        Recordset rs(*c);
        QVERIFY(rs.OpenQuery(QStringLiteral("select 编号, 名称, 金额 from 账目 where 编号 = ?"), {text}));
        QCOMPARE(rs.RecordCount(), 1);
        // The same column is read by name, and the key beside it by position; positions count from
        // 0 in the order of the select list.
        QCOMPARE(rs.ReadText(QStringLiteral("名称")), text);
        QCOMPARE(rs.ReadText(0), text);
        QCOMPARE(rs.FieldName(1), QStringLiteral("名称"));
        QCOMPARE(rs.ReadReal(QStringLiteral("金额")), 12.5);
        QCOMPARE(rs.FieldType(QStringLiteral("金额")), FieldTypes::Currency);
        // A second Recordset on the same connection while rs is still open: the two must not
        // disturb each other.
        Recordset all(*c);
        QVERIFY(all.OpenQuery(QStringLiteral("select count(*) from 账目")));
        QCOMPARE(all.ReadInteger(0), 1);  // nothing was dropped or added by the text
    }

    // Walks through the ways a call can fail: missing table, duplicate key, broken syntax, a
    // connection never opened and a Recordset without a connection. Each has to come back as a
    // result the caller can test.
    void failingStatementReportsError() {
        auto c = OpenRoute(Route::Sqlite, file_);
        QVERIFY(c);
        const StatementResult r = c->ExecuteStatement(QStringLiteral("insert into 无此表 values (1)"));
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QVERIFY(!c->LastError().isEmpty());
        // This insert has to succeed after the failure above, which shows that an error does not
        // leave the connection unusable. It also plants the key that the next insert repeats.
        QVERIFY(
            c->ExecuteStatement(QStringLiteral("insert into 账目 (编号) values (?)"), {QStringLiteral("A")})
                .ok);
        const StatementResult duplicate =
            c->ExecuteStatement(QStringLiteral("insert into 账目 (编号) values (?)"), {QStringLiteral("A")});
        QVERIFY(!duplicate.ok);
        Recordset rs(*c);
        QVERIFY(!rs.OpenQuery(QStringLiteral("select nonsense from")));
        QVERIFY(!rs.LastError().isEmpty());
        // After a failed open the Recordset must still answer reads as an empty one. QString()
        // compares equal to an empty text, so null and empty are both accepted here.
        QCOMPARE(rs.RecordCount(), 0);
        QCOMPARE(rs.ReadText(0), QString());

        Connection closed;
        QVERIFY(!closed.ExecuteStatement(QStringLiteral("select 1")).ok);
        Recordset unattached;
        QVERIFY(!unattached.OpenQuery(QStringLiteral("select 1")));
    }

    // Takes in OdbcAsServer as well, because that route handles statement results differently and
    // the count must come out the same.
    void rowsAffectedCounts_data() {
        QTest::addColumn<int>("route");
        QTest::newRow("sqlite") << int(Route::Sqlite);
        QTest::newRow("odbc") << int(Route::Odbc);
        QTest::newRow("odbc, server statements") << int(Route::OdbcAsServer);
    }
    void rowsAffectedCounts() {
        QFETCH(int, route);
        auto c = OpenRoute(static_cast<Route>(route), file_);
        QVERIFY(c);
        for (const char* key : {"a", "b", "c"})
            QCOMPARE(c->ExecuteStatement(QStringLiteral("insert into 账目 (编号, 次数) values (?, 1)"),
                                         {QString::fromLatin1(key)})
                         .rowsAffected,
                     1);
        // The three inserts above set 次数 to 1, so one update must report 3. The delete after it
        // matches no key and must report 0, not a negative "unknown" value.
        QCOMPARE(c->ExecuteStatement(QStringLiteral("update 账目 set 次数 = 2 where 次数 = 1")).rowsAffected,
                 3);
        QCOMPARE(
            c->ExecuteStatement(QStringLiteral("delete from 账目 where 编号 = ?"), {QStringLiteral("zz")})
                .rowsAffected,
            0);
        // A saved change reports its row; one whose row has gone is a failure.
        Recordset rs(*c);
        // Opened with a condition, so the set holds just row a and stands on it without any move.
        QVERIFY(rs.OpenTable(QStringLiteral("账目"), {{QStringLiteral("编号"), QStringLiteral("a")}}));
        rs.SetField(QStringLiteral("名称"), QStringLiteral("x"));
        QCOMPARE(rs.SaveRecord().rowsAffected, 1);
        // Deletes the row behind the Recordset's back. rs still holds its copy, so the next save
        // issues an update that matches 0 rows, and that must count as not ok.
        QCOMPARE(c->ExecuteStatement(QStringLiteral("delete from 账目 where 编号 = ?"), {QStringLiteral("a")})
                     .rowsAffected,
                 1);
        rs.SetField(QStringLiteral("名称"), QStringLiteral("y"));
        QVERIFY(!rs.SaveRecord().ok);
    }

    void fieldTypesFromDeclaredTypes_data() {
        QTest::addColumn<int>("route");
        QTest::newRow("sqlite") << 0;
        QTest::newRow("odbc") << 1;
    }
    // The types must come from the declared column types. The single row has nulls nearly
    // everywhere, so the values could not tell money from datetime or ntext.
    void fieldTypesFromDeclaredTypes() {
        QFETCH(int, route);
        auto c = OpenRoute(static_cast<Route>(route), file_);
        QVERIFY(c);
        QVERIFY(c->ExecuteStatement(QStringLiteral("insert into 账目 (编号) values ('k')")).ok);
        Recordset rs(*c);
        // count(*) has no declared type, so its Integer must come from the value. SQLite allows
        // plain columns beside an aggregate without group by and returns one row here.
        QVERIFY(rs.OpenQuery(QStringLiteral(
            "select 编号, 金额, 时刻, 日期, 标志, 次数, 比例, 长文, 照片, count(*) as 数 from 账目")));
        // Listed in the order of the select list above; the loop compares position by position, so
        // a column added to one must be added to the other.
        const QVector<int> expected = {
            FieldTypes::VarWChar,      FieldTypes::Currency, FieldTypes::DateTime, FieldTypes::Date,
            FieldTypes::Bit,           FieldTypes::Integer,  FieldTypes::Double,   FieldTypes::LongVarWChar,
            FieldTypes::LongVarBinary, FieldTypes::Integer};
        QCOMPARE(rs.FieldCount(), expected.size());
        for (int i = 0; i < expected.size(); ++i) QCOMPARE(rs.FieldType(i), expected[i]);
    }

    // Sums over a money column come out whole for some groups and with cents for others.
    void expressionColumnOfMixedNumbersIsReal() {
        auto c = OpenRoute(Route::Sqlite, file_);
        QVERIFY(c);
        // The amounts are written 12.0 and 13.0 because all tuples in the braced list must have
        // the same type.
        for (const auto& [key, group, amount] :
             {std::tuple{"a", "甲", 12.0}, std::tuple{"b", "甲", 13.0}, std::tuple{"c", "乙", 12.5}})
            QVERIFY(
                c->ExecuteStatement(QStringLiteral("insert into 账目 (编号, 名称, 金额) values (?, ?, ?)"),
                                    {QString::fromUtf8(key), QString::fromUtf8(group), amount})
                    .ok);
        Recordset rs(*c);
        // SQLite keeps whole amounts in a money column as integers, so 甲 sums to the integer 25
        // while 乙 gives 12.5. Descending order puts 甲 first: a type taken from the first row alone
        // would be Integer and would lose the half of 12.5.
        QVERIFY(rs.OpenQuery(QStringLiteral(
            "select 名称, sum(金额) as 合计, count(*) as 笔数 from 账目 group by 名称 order by 名称 desc")));
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(rs.FieldType(1), FieldTypes::Double);
        QCOMPARE(rs.FieldType(2), FieldTypes::Integer);
    }

    // The first pass reads a row of nulls, the second a position past the last row, and both must
    // give the same defaults. Callers can therefore read without testing for null or for the end.
    void nullsAndPastTheEndGiveDefaults() {
        auto c = OpenRoute(Route::Sqlite, file_);
        QVERIFY(c);
        QVERIFY(c->ExecuteStatement(QStringLiteral("insert into 账目 (编号) values ('n')")).ok);
        Recordset rs(*c);
        QVERIFY(rs.OpenQuery(QStringLiteral("select * from 账目")));
        QCOMPARE(rs.RecordCount(), 1);
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(rs.ReadText(QStringLiteral("名称")), QString());
            QCOMPARE(rs.ReadReal(QStringLiteral("金额")), 0.0);
            QCOMPARE(rs.ReadInteger(QStringLiteral("次数")), 0);
            // In the first pass this is the stored default 0, as the column cannot be null; in the
            // second it is the fallback.
            QCOMPARE(rs.ReadBool(QStringLiteral("标志")), false);
            // Accepts any moment before 1900 as the "no date" answer. An invalid QDate passes too,
            // since its year() is 0.
            QVERIFY(rs.ReadDate(QStringLiteral("时刻")).date().year() < 1900);
            QVERIFY(rs.ReadBytes(QStringLiteral("照片")).isEmpty());
            rs.MoveNext();  // second pass reads past the end
        }
        // MoveNext has by now been called twice on a one-row set, so a move made at the end must
        // leave the position at the end.
        QVERIFY(rs.AtEnd());
        QCOMPARE(rs.ReadText(QStringLiteral("编号")), QString());
        QCOMPARE(rs.ReadText(QStringLiteral("没有这一列")), QString());
        // Running past the end does not use up the rows: the set can be rewound and read again.
        rs.MoveFirst();
        QCOMPARE(rs.ReadText(QStringLiteral("编号")), QStringLiteral("n"));
    }

    void datesStoredCanonicallyAndRangeQueriesFindThem_data() {
        QTest::addColumn<int>("route");
        QTest::newRow("sqlite") << 0;
        QTest::newRow("odbc") << 1;
    }
    // Dates are written as bound values and then searched by range, which in SQLite compares
    // stored texts. That works only while every moment is stored in one form whose text order is
    // also its time order.
    void datesStoredCanonicallyAndRangeQueriesFindThem() {
        QFETCH(int, route);
        auto c = OpenRoute(static_cast<Route>(route), file_);
        QVERIFY(c);
        const QDateTime moment(QDate(2024, 3, 5), QTime(9, 7, 3));
        QVERIFY(c->ExecuteStatement(QStringLiteral("insert into 账目 (编号, 时刻, 日期) values (?, ?, ?)"),
                                    {QStringLiteral("d"), moment, QDate(2024, 3, 5)})
                    .ok);
        Recordset rs(*c);
        // between includes both bounds, so this covers the day from 00:00:00 to 23:59:59.
        QVERIFY(rs.OpenQuery(
            QStringLiteral("select 编号, 时刻, 日期 from 账目 where 时刻 between ? and ?"),
            {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))}));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.ReadDate(QStringLiteral("时刻")), moment);
        QCOMPARE(rs.ReadDate(QStringLiteral("日期")).date(), QDate(2024, 3, 5));
        // A date is found by a day range too.
        QVERIFY(rs.OpenQuery(
            QStringLiteral("select 编号 from 账目 where 日期 >= ? and 日期 <= ?"),
            {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))}));
        QCOMPARE(rs.RecordCount(), 1);
        // The bound is one second before the stored 09:07:03, so nothing may match.
        QVERIFY(rs.OpenQuery(QStringLiteral("select 编号 from 账目 where 时刻 < ?"),
                             {QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2))}));
        QCOMPARE(rs.RecordCount(), 0);
        if (route == 0) {
            // The cast drops the declared type, so the text arrives as it lies in the file instead
            // of being turned into a date first. This is checked on the direct route alone.
            QVERIFY(rs.OpenQuery(QStringLiteral("select cast(时刻 as text), cast(日期 as text) from 账目")));
            QCOMPARE(rs.ReadText(0), QStringLiteral("2024-03-05 09:07:03"));
            QCOMPARE(rs.ReadText(1), QStringLiteral("2024-03-05 00:00:00"));
        }
    }

    // Follows one Recordset through its whole life: add, save, change, close, reopen on a table,
    // reopen on a query. It is reused throughout, so state left over from one opening would show
    // up in the next.
    void addRecordAndSaveRecord() {
        auto c = OpenRoute(Route::Sqlite, file_);
        QVERIFY(c);
        Recordset rs(*c);
        // An empty table opens successfully with 0 records; that is not an error, and AddRecord
        // needs no existing row.
        QVERIFY(rs.OpenTable(QStringLiteral("账目")));
        QCOMPARE(rs.RecordCount(), 0);
        rs.AddRecord();
        rs.SetField(QStringLiteral("编号"), QStringLiteral("r1"));
        rs.SetField(QStringLiteral("名称"), QStringLiteral("李'四"));
        rs.SetField(QStringLiteral("标志"), true);
        rs.SetField(QStringLiteral("时刻"), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end. The 9 bytes are the 8 written ones plus the literal's closing zero, so zeros
        // at both ends must survive.
        QByteArray photo("\x00\x01\xff\xfe png", 9);
        rs.WriteBytes(QStringLiteral("照片"), photo);
        QVERIFY(rs.SaveRecord().ok);
        // A second record is added the same way; a change after that goes to it alone, by its key.
        rs.AddRecord();
        rs.SetField(QStringLiteral("编号"), QStringLiteral("r2"));
        QVERIFY(rs.SaveRecord().ok);
        // No AddRecord comes before this, so the save must be an update of r2, the record just
        // inserted, and touch 1 row.
        rs.WriteBytes(QStringLiteral("照片"), QByteArray("other"));
        QCOMPARE(rs.SaveRecord().rowsAffected, 1);
        rs.CloseRecordset();
        {
            Recordset check(*c);
            QVERIFY(check.OpenQuery(QStringLiteral("select 编号, 照片 from 账目 order by 编号")));
            QCOMPARE(check.RecordCount(), 2);
            // r1 must still have its own picture: had the change to r2 gone to the whole table,
            // "other" would stand here.
            QCOMPARE(check.ReadBytes(1), photo);
            check.MoveNext();
            QCOMPARE(check.ReadBytes(1), QByteArray("other"));
        }
        QVERIFY(c->ExecuteStatement(QStringLiteral("delete from 账目 where 编号 = 'r2'")).rowsAffected == 1);

        QVERIFY(rs.OpenTable(QStringLiteral("账目"), {{QStringLiteral("编号"), QStringLiteral("r1")}}));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.ReadText(QStringLiteral("名称")), QStringLiteral("李'四"));
        QVERIFY(rs.ReadBool(QStringLiteral("标志")));
        QCOMPARE(rs.ReadBytes(QStringLiteral("照片")), photo);
        QCOMPARE(rs.ReadDate(QStringLiteral("时刻")), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
        // Just one field is set on a loaded record, so this save is an update and not an insert.
        rs.SetField(QStringLiteral("名称"), QStringLiteral("王五"));
        QVERIFY(rs.SaveRecord().ok);

        QVERIFY(rs.OpenQuery(QStringLiteral("select 名称 from 账目")));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.ReadText(0), QStringLiteral("王五"));

        // An update that finds its row gone is a failure, not a silent success.
        QVERIFY(rs.OpenTable(QStringLiteral("账目"), {{QStringLiteral("编号"), QStringLiteral("r1")}}));
        QVERIFY(c->ExecuteStatement(QStringLiteral("delete from 账目")).ok);
        rs.SetField(QStringLiteral("名称"), QStringLiteral("x"));
        QVERIFY(!rs.SaveRecord().ok);

        // Names that could leave their quotes are refused.
        QVERIFY(!rs.OpenTable(QStringLiteral("账目\"; drop table 账目; --")));
        QVERIFY(rs.OpenTable(QStringLiteral("账目")));
        rs.AddRecord();
        rs.SetField(QStringLiteral("编号\" text, \"x"), QStringLiteral("1"));
        QVERIFY(!rs.SaveRecord().ok);
    }

    // A record set opened on a whole table writes the record it stands on, not every row it read.
    void saveRecordWritesOnlyTheCurrentRecord_data() {
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("table");
        QTest::newRow("primary key") << int(Route::Sqlite) << "账目";
        QTest::newRow("rowid of a table without key") << int(Route::Sqlite) << "无键";
        QTest::newRow("odbc, primary key") << int(Route::Odbc) << "账目";
        QTest::newRow("odbc, server statements, primary key") << int(Route::OdbcAsServer) << "账目";
    }
    void saveRecordWritesOnlyTheCurrentRecord() {
        QFETCH(int, route);
        QFETCH(QString, table);
        auto c = OpenRoute(static_cast<Route>(route), file_);
        QVERIFY(c);
        // Created for every data row, though just one of them uses it; the file is new each time,
        // so the name is free.
        QVERIFY(
            c->ExecuteStatement(QStringLiteral("create table 无键 (编号 nvarchar(20), 名称 nvarchar(50))"))
                .ok);
        for (const char* key : {"k1", "k2", "k3"})
            QVERIFY(
                c->ExecuteStatement(QStringLiteral("insert into %1 (编号, 名称) values (?, '旧')").arg(table),
                                    {QString::fromLatin1(key)})
                    .ok);
        Recordset rs(*c);
        QVERIFY2(rs.OpenTable(table), qPrintable(rs.LastError()));
        QCOMPARE(rs.FieldCount(), table == u"无键" ? 2 : 10);  // the rowid read along is not a field
        rs.MoveFirst();
        rs.MoveNext();
        // The key of the second record is read, not assumed, because OpenTable is given no order
        // here. The expected list below is built from it.
        const QString second = rs.ReadText(QStringLiteral("编号"));
        rs.SetField(QStringLiteral("名称"), QStringLiteral("新"));
        const StatementResult saved = rs.SaveRecord();
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QCOMPARE(saved.rowsAffected, 1);
        // A change of the key itself finds the row by the key it was read with.
        rs.MoveFirst();
        rs.SetField(QStringLiteral("编号"), QStringLiteral("k9"));
        QCOMPARE(rs.SaveRecord().rowsAffected, 1);
        Recordset check(*c);
        QVERIFY(check.OpenQuery(QStringLiteral("select 编号, 名称 from %1 order by 编号").arg(table)));
        QStringList rows;
        for (; !check.AtEnd(); check.MoveNext()) rows.append(check.ReadText(0) + u'=' + check.ReadText(1));
        // Starts with every name still old and k1 already renamed to k9, then marks the one
        // changed record. With k2 second, the result is k2=新, k3=旧, k9=旧.
        QStringList expected = {QStringLiteral("k2=旧"), QStringLiteral("k3=旧"), QStringLiteral("k9=旧")};
        expected.replaceInStrings(second + QStringLiteral("=旧"), second + QStringLiteral("=新"));
        QCOMPARE(rows, expected);
    }

    // A server table without any key cannot tell its rows apart: a change is refused, not spread.
    void tableWithoutKeyOnTheServerIsRefused() {
        auto c = OpenRoute(Route::OdbcAsServer, file_);
        QVERIFY(c);
        QVERIFY(c->ExecuteStatement(QStringLiteral("create table 无键 (名称 nvarchar(50))")).ok);
        QVERIFY(c->ExecuteStatement(QStringLiteral("insert into 无键 values ('a'), ('b')")).ok);
        Recordset rs(*c);
        QVERIFY(rs.OpenTable(QStringLiteral("无键")));
        QCOMPARE(rs.RecordCount(), 2);
        rs.SetField(QStringLiteral("名称"), QStringLiteral("x"));
        QVERIFY(!rs.SaveRecord().ok);
        Recordset check(*c);
        // Looks at the table itself, since a refusal reported after the rows had been written
        // would be of no use.
        QVERIFY(check.OpenQuery(QStringLiteral("select count(*) from 无键 where 名称 = 'x'")));
        QCOMPARE(check.ReadInteger(0), 0);
    }

    // Conditions are column = value pairs: names checked against the table, values bound.
    void openTableConditions_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("rows");  // -1: refused
        QTest::newRow("key") << "编号" << QVariant(QStringLiteral("a")) << 1;
        // Pasted into the statement, this would read 名称 = 'x' or '1'='1' and match both rows.
        // Bound as a value, it equals no name and matches 0.
        QTest::newRow("value with quotes stays a value")
            << "名称" << QVariant(QStringLiteral("x' or '1'='1")) << 0;
        // In SQL a comparison with null by = is never true, so finding row b, whose name is null,
        // needs a separate null test for such a condition.
        QTest::newRow("null value") << "名称" << QVariant() << 1;
        QTest::newRow("unknown column") << "没有这一列" << QVariant(1) << -1;
        QTest::newRow("expression as a column") << "1=1 or 编号" << QVariant(1) << -1;
    }
    void openTableConditions() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(int, rows);
        auto c = OpenRoute(Route::Sqlite, file_);
        QVERIFY(c);
        QVERIFY(c->ExecuteStatement(
                     QStringLiteral("insert into 账目 (编号, 名称) values ('a', 'x'), ('b', null)"))
                    .ok);
        Recordset rs(*c);
        const bool opened = rs.OpenTable(QStringLiteral("账目"), {{column, value}});
        // A condition that matches nothing is still a successful open with 0 records. Just the
        // rows marked -1 must fail, and they must leave an error text.
        QCOMPARE(opened, rows >= 0);
        if (opened)
            QCOMPARE(rs.RecordCount(), rows);
        else
            QVERIFY(!rs.LastError().isEmpty());
    }

    // Each block ends a Transaction by leaving its scope, so the braces are part of the test. t1
    // is never committed and must vanish; t2 and t3 are committed; t4 must not remain.
    void transactionRollsBackUnlessCommitted() {
        auto c = OpenRoute(Route::Sqlite, file_);
        QVERIFY(c);
        {
            Transaction t(*c);
            QVERIFY(t.IsActive());
            QVERIFY(c->ExecuteStatement(QStringLiteral("insert into 账目 (编号) values ('t1')")).ok);
        }
        {
            Transaction t(*c);
            QVERIFY(c->ExecuteStatement(QStringLiteral("insert into 账目 (编号) values ('t2')")).ok);
            {
                Transaction inner(*c);  // joins the outer one
                QVERIFY(c->ExecuteStatement(QStringLiteral("insert into 账目 (编号) values ('t3')")).ok);
                // The inner Commit succeeds, but the outer one still decides: it has to be able to
                // commit afterwards and keep both t2 and t3.
                QVERIFY(inner.Commit());
            }
            QVERIFY(t.Commit());
        }
        {
            // A failed statement inside dooms the whole transaction.
            Transaction t(*c);
            QVERIFY(c->ExecuteStatement(QStringLiteral("insert into 账目 (编号) values ('t4')")).ok);
            // Repeats the key t4 to make a statement fail. The first t4 insert was fine on its
            // own, yet Commit must now return false and that row must go as well.
            QVERIFY(!c->ExecuteStatement(QStringLiteral("insert into 账目 (编号) values ('t4')")).ok);
            QVERIFY(!t.Commit());
        }
        Recordset rs(*c);
        QVERIFY(rs.OpenQuery(QStringLiteral("select 编号 from 账目 order by 编号")));
        // Two rows, t2 and t3, account for all three blocks at once: a leftover t1 or t4 would
        // raise the count.
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(rs.ReadText(0), QStringLiteral("t2"));
        QVERIFY(!c->InTransaction());
    }

    // Holds a write transaction open on one connection while a thread with its own connection
    // reads and then writes the same file.
    void secondWriterWaitsForTheFirst() {
        auto first = OpenRoute(Route::Sqlite, file_);
        QVERIFY(first);
        Transaction t(*first);
        QVERIFY(first->ExecuteStatement(QStringLiteral("insert into 账目 (编号) values ('w1')")).ok);
        // Another workstation reads the old state meanwhile, and its write waits for the commit.
        std::atomic<int> seen{-1};
        std::atomic<bool> read{false};
        std::atomic<bool> written{false};
        // The thread makes no test checks itself; it leaves its results in the atomics, and they
        // are checked after the join. The Recordset ends with its block, so its reading is over
        // before the insert starts.
        std::thread other([&] {
            Connection second;
            if (second.ConnectSqlite(file_)) {
                Recordset rs(second);
                if (rs.OpenQuery(QStringLiteral("select count(*) from 账目"))) seen = rs.ReadInteger(0);
            }
            // Set even when the connection or the query failed; otherwise the waiting loop below
            // would never end.
            read = true;
            written = second.ExecuteStatement(QStringLiteral("insert into 账目 (编号) values ('w2')")).ok;
        });
        while (!read) QThread::msleep(5);
        // Keeps the lock a while longer so that the other insert really runs into it. A shorter
        // hold could let the commit come first, and then nothing would have waited.
        QThread::msleep(300);
        // The result is kept and checked after the join. A QVERIFY failing here would return with
        // the thread still joinable, and destroying such a std::thread ends the program.
        const bool committed = t.Commit();
        other.join();
        QVERIFY(committed);
        // 0 means the reader did not see the uncommitted w1. The final count of 2 shows that both
        // inserts arrived.
        QCOMPARE(seen.load(), 0);
        QVERIFY(written.load());
        Recordset rs(*first);
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from 账目")));
        QCOMPARE(rs.ReadInteger(0), 2);
    }

    // SQLite opens a file without looking at its content and notices a wrong header at the first
    // access. ConnectSqlite therefore has to read something before it reports success.
    void fileThatIsNotADatabaseIsRefused() {
        const QString path = dir_.filePath(QStringLiteral("junk.sqlite"));
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        Connection c;
        QVERIFY(!c.ConnectSqlite(path));
        QVERIFY(!c.IsOpen());
        QVERIFY(!c.LastError().isEmpty());
    }

    // The second script creates table b and then fails on its next statement. Table creation is
    // transactional in SQLite, so b must be gone again, which the lookup in sqlite_master
    // confirms.
    void scriptRunsAsOneTransaction() {
        auto c = OpenRoute(Route::Sqlite, file_);
        QVERIFY(c);
        QVERIFY(c->ExecuteScript(QStringLiteral("create table a (x int);\ninsert into a values (1);\n")).ok);
        const StatementResult bad =
            c->ExecuteScript(QStringLiteral("create table b (x int);\ninsert into nowhere values (1);\n"));
        QVERIFY(!bad.ok);
        Recordset rs(*c);
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from sqlite_master where name = 'b'")));
        QCOMPARE(rs.ReadInteger(0), 0);
    }

    // The expected part is the one piece of the connection string that the row is about; the test
    // itself checks the pieces common to all rows.
    void serverConnectionStringQuotesEveryValue_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expectedPart");
        QTest::newRow("plain") << "PC"
                               << "pw"
                               << "SERVER={PC};";
        QTest::newRow("instance") << "PC\\SQLEXPRESS"
                                  << "pw"
                                  << "SERVER={PC\\SQLEXPRESS};";
        // A comma in the server text separates the port, which must come out as an entry of its
        // own.
        QTest::newRow("port") << "10.0.0.5,1433"
                              << "pw"
                              << "PORT={1433};";
        QTest::newRow("semicolon in password") << "PC"
                                               << "a;b=c"
                                               << "PWD={a;b=c};";
        // A closing brace ends a quoted value, so it is doubled: x}y becomes x}}y. The DRIVER=
        // text after it then stays part of the password instead of becoming a second entry.
        QTest::newRow("brace in password") << "PC"
                                           << "x}y;DRIVER=evil"
                                           << "PWD={x}}y;DRIVER=evil};";
    }
    void serverConnectionStringQuotesEveryValue() {
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(QString, expectedPart);
        const QString text = Connection::ServerConnectionString(server, QStringLiteral("corvandb"),
                                                                QStringLiteral("sa"), password);
        QVERIFY2(text.contains(expectedPart), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("DATABASE={corvandb};")));
        QVERIFY(text.startsWith(QStringLiteral("DRIVER={")));
        // The password has to be the last entry, quoted by the same BraceQuote that callers can
        // use, and closed by a semicolon.
        QVERIFY(text.endsWith(QStringLiteral("PWD=") + Connection::BraceQuote(password) + u';'));
    }

    // Rows with an invalid QDateTime are texts the parser must refuse; the others give the moment
    // it must produce.
    void storedMomentTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");  // invalid: not a stored form
        const QDate day(2024, 3, 5);
        QTest::newRow("date") << "2024-03-05" << QDateTime(day, QTime(0, 0));
        QTest::newRow("moment") << "2024-03-05 09:07:03" << QDateTime(day, QTime(9, 7, 3));
        QTest::newRow("iso T") << "2024-03-05T09:07:03" << QDateTime(day, QTime(9, 7, 3));
        QTest::newRow("milliseconds") << "2024-03-05 09:07:03.250" << QDateTime(day, QTime(9, 7, 3, 250));
        // The digits are a decimal fraction, not a number of milliseconds: .5 means 500, not 5.
        QTest::newRow("one fraction digit") << "2024-03-05 09:07:03.5" << QDateTime(day, QTime(9, 7, 3, 500));
        QTest::newRow("letter in the year") << "20a4-03-05" << QDateTime();
        QTest::newRow("no such day") << "2024-02-30" << QDateTime();
        // QTime knows hours 0 to 23, so 24:00:00 is refused and not carried over to the next day.
        QTest::newRow("hour 24") << "2024-03-05 24:00:00" << QDateTime();
        QTest::newRow("short time") << "2024-03-05 9:7:3" << QDateTime();
        QTest::newRow("dot without digits") << "2024-03-05 09:07:03." << QDateTime();
    }
    void storedMomentTexts() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QDate date;
        QTime time;
        // The return value alone tells whether the text was accepted; date and time are looked at
        // just when it was.
        QCOMPARE(ParseStoredMoment(text, &date, &time), expected.isValid());
        if (expected.isValid()) QCOMPARE(QDateTime(date, time), expected);
    }

    // Compares the exact text made for both kinds, without a connection. SQLite limits rows at the
    // end of the statement, SQL Server directly after select, so FirstRow takes the column list
    // and the rest separately.
    void dialectTexts() {
        SqlDialect sqlite(DatabaseKind::Sqlite);
        SqlDialect server(DatabaseKind::SqlServer);
        QCOMPARE(sqlite.FirstRow(QStringLiteral("a"), QStringLiteral("from t order by a desc")),
                 QStringLiteral("select a from t order by a desc limit 1"));
        QCOMPARE(server.FirstRow(QStringLiteral("a"), QStringLiteral("from t order by a desc")),
                 QStringLiteral("select top 1 a from t order by a desc"));
        // The character that would close the name is doubled: a"b becomes "a""b" on SQLite and a]b
        // becomes [a]]b] on the server.
        QCOMPARE(sqlite.QuoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
        QCOMPARE(server.QuoteIdentifier(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
        QCOMPARE(sqlite.LockedForTest(QStringLiteral("t x")), QStringLiteral("t x"));
        QCOMPARE(server.LockedForTest(QStringLiteral("t x")), QStringLiteral("t x with (updlock, holdlock)"));
    }

    // The dialect's catalogue and upkeep pieces, run on a real embedded database.
    void embeddedDialectPiecesRun() {
        Connection c;
        QVERIFY(c.ConnectSqlite(file_));
        QVERIFY(c.ExecuteStatement(QStringLiteral("create index IX_账目_名称 on 账目(名称)")).ok);
        QVERIFY(c.ExecuteStatement(QStringLiteral("create view 账目视图 as select 编号 from 账目")).ok);
        const SqlDialect& dialect = c.Dialect();
        Recordset rs(c);
        // The values are bound in the order table, then index. The query always gives a row with a
        // count, so a missing index reads as 0.
        QVERIFY(rs.OpenQuery(dialect.IndexExistsQuery(),
                             {QStringLiteral("账目"), QStringLiteral("IX_账目_名称")}));
        QCOMPARE(rs.ReadInteger(0), 1);
        QVERIFY(rs.OpenQuery(dialect.IndexExistsQuery(), {QStringLiteral("账目"), QStringLiteral("IX_无")}));
        QCOMPARE(rs.ReadInteger(0), 0);
        QVERIFY(rs.OpenQuery(dialect.IndexCountQuery()));
        // Compared with itself plus one, not with a fixed number, because SQLite makes an index of
        // its own for the text primary key and the test need not know whether that is counted.
        const qint64 indexes = rs.ReadLong(0);
        QVERIFY(c.ExecuteStatement(QStringLiteral("create index IX_账目_时刻 on 账目(时刻)")).ok);
        QVERIFY(rs.OpenQuery(dialect.IndexCountQuery()));
        QCOMPARE(rs.ReadLong(0), indexes + 1);

        // Column rows carry the table name first and the column name second, in the order of
        // declaration. The view created above must appear under views and not among the columns.
        const SqlDialect::ShapeQueries shape = dialect.SchemaShapeQueries();
        QVERIFY(rs.OpenQuery(shape.columns));
        QStringList columns;
        for (; !rs.AtEnd(); rs.MoveNext()) {
            QCOMPARE(rs.ReadText(0), QStringLiteral("账目"));  // the view is no table
            columns.append(rs.ReadText(1));
        }
        QCOMPARE(columns.first(), QStringLiteral("编号"));
        QCOMPARE(columns.last(), QStringLiteral("照片"));
        QVERIFY(rs.OpenQuery(shape.views));
        QCOMPARE(rs.ReadText(0), QStringLiteral("账目视图"));
        QVERIFY(rs.OpenQuery(shape.triggers));
        QCOMPARE(rs.RecordCount(), 0);

        QVERIFY(c.ExecuteStatement(dialect.StatisticsStatement()).ok);
        QVERIFY(c.ExecuteStatement(dialect.OptimiseStatement()).ok);
        // Reads a number, writes it plus 7 and reads again. In a new file the first read gives 0,
        // so 7 shows that the write arrived.
        QVERIFY(rs.OpenQuery(dialect.WriteProbeQuery()));
        QVERIFY(c.ExecuteStatement(dialect.WriteProbeStatement(rs.ReadLong(0) + 7)).ok);
        QVERIFY(rs.OpenQuery(dialect.WriteProbeQuery()));
        QCOMPARE(rs.ReadLong(0), qint64(7));
    }

    // What only the embedded engine needs done is nothing on a server, and its planner hint is no
    // hint there.
    void serverHasNothingOfTheEnginesUpkeep() {
        const SqlDialect sqlite(DatabaseKind::Sqlite);
        const SqlDialect server(DatabaseKind::SqlServer);
        // An empty text means there is nothing to run, so callers can test for it before
        // executing.
        QVERIFY(server.StatisticsStatement().isEmpty());
        QVERIFY(server.OptimiseStatement().isEmpty());
        QVERIFY(server.WriteProbeQuery().isEmpty());
        QVERIFY(!server.HasUnindexedTerms());
        QCOMPARE(server.UnindexedTerm(QStringLiteral("t.a")), QStringLiteral("t.a"));
        QVERIFY(sqlite.HasUnindexedTerms());
        // In SQLite a leading + leaves the value as it is but keeps the planner from using an
        // index for that term. The server gets the term unchanged.
        QCOMPARE(sqlite.UnindexedTerm(QStringLiteral("t.a")), QStringLiteral("+t.a"));
    }

  private:
    // One directory for the whole run; QTemporaryDir removes it with its files when the test
    // object is destroyed.
    QTemporaryDir dir_;
    // Path of the current test's file, set by init() and read by the tests, also from the second
    // thread in secondWriterWaitsForTheFirst.
    QString file_;
    int counter_ = 0;
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is declared in a
// source file, not a header; without it the meta-object code would be undefined at link time.
QTEST_MAIN(DatabaseTest)
#include "DatabaseTest.moc"
