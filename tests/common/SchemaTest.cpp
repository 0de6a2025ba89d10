/*
 * Tests the database schema from two sides: as text, by reducing the T-SQL and SQLite scripts to
 * comparable tables, columns and indexes, and as a live SQLite database obtained from
 * CreateTestDatabase. The free functions at the top do the reading and parsing, and the test slots
 * compare what they return. The SQL Server script is checked through its text alone, so its
 * agreement with the SQLite script is what carries the results of the live tests over to it. The
 * tests share no fields; a test that needs a database asks for its own, and the expected row
 * counts rely on finding it freshly made.
 */
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

#include "Database.h"
#include "DatabaseSetup.h"
#include "Schema.h"
#include "TestDatabase.h"

namespace {

// A resource that cannot be opened gives an empty string, not an error, so a test that compares
// two scripts has to rule out empty text first.
QString ReadResource(const QString& name) {
    QFile file(SourceResourceFile(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// A column definition normalised so that both dialects spell it alike: lower case, one blank between
// words, without the case-sensitive collation, identity and blob spellings unified.
QString NormaliseColumn(QString definition) {
    // Blanks and case are settled first because the patterns below are written in lower case with
    // single blanks. "ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY" and "ID INTEGER PRIMARY KEY
    // AUTOINCREMENT" both end as "id identity". Column names are lowered too, so a difference in
    // case alone does not count.
    definition = definition.simplified().toLower();
    // The blanks before the word go with it, so "a nvarchar(50) collate x not null" becomes "a
    // nvarchar(50) not null" with no double blank left. The collation name is taken up to the next
    // blank, which is why the caller cuts the trailing comma beforehand.
    definition.remove(QRegularExpression(QStringLiteral("\\s*collate\\s+\\S+")));
    definition.replace(QStringLiteral("int identity(1,1) not null primary key"), QStringLiteral("identity"));
    definition.replace(QStringLiteral("integer primary key autoincrement"), QStringLiteral("identity"));
    definition.replace(QStringLiteral("varbinary(max)"), QStringLiteral("varbinary"));
    return definition;
}

// The CREATE TABLE bodies of a script: one column per line, the body closed by a line ")".
QMap<QString, QStringList> ParseTables(const QString& script) {
    QMap<QString, QStringList> tables;
    // The lazy body stops at the first line that starts with the closing bracket, so brackets
    // inside a line, as in decimal(10,2), do not end it. The optional "dbo." and "IF NOT EXISTS"
    // stay outside the captures, which gives a table the same name from either script. The opening
    // bracket must stand on the CREATE TABLE line.
    static const QRegularExpression create(
        QStringLiteral("^CREATE TABLE (?:IF NOT EXISTS )?(?:dbo\\.)?(\\S+) \\(\\n(.*?)\\n\\);?$"),
        QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    for (auto it = create.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QStringList columns;
        for (QString line : m.captured(2).split(u'\n')) {
            line = line.trimmed();
            // The last column has no comma, hence the test before cutting. A constraint on a line
            // of its own would be listed like a column.
            if (line.endsWith(u',')) line.chop(1);
            columns << NormaliseColumn(line);
        }
        // Inserting a name again replaces the earlier entry, so the size of the map counts
        // distinct tables.
        tables.insert(m.captured(1), columns);
    }
    return tables;
}

// "CREATE [UNIQUE] INDEX name ON table (columns)" of a script, as one normalised text each.
QStringList ParseIndexes(const QString& script) {
    QStringList indexes;
    // Group 1 keeps the blank after UNIQUE, which is why the text built below has none between %1
    // and %2. Group 5 is empty when there is no INCLUDE list. "CREATE INDEX I ON dbo.T (A) INCLUDE
    // (B)" and "CREATE INDEX I ON T (A, B)" both give "I T (A, B)".
    static const QRegularExpression create(
        QStringLiteral("^CREATE (UNIQUE )?INDEX (?:IF NOT EXISTS )?(\\S+) ON (?:dbo\\.)?(\\S+) \\(([^)]*)\\)"
                       "(?: INCLUDE \\(([^)]*)\\))?"),
        QRegularExpression::MultilineOption);
    for (auto it = create.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The server's included columns are the trailing columns of the embedded index.
        const QString columns =
            m.captured(5).isEmpty() ? m.captured(4) : m.captured(4) + QStringLiteral(", ") + m.captured(5);
        // The arg call with several strings fills the places in one pass, so a percent sign in a
        // captured text would not be taken for a place.
        indexes << QStringLiteral("%1%2 %3 (%4)").arg(m.captured(1), m.captured(2), m.captured(3), columns);
    }
    // Sorting makes the comparison independent of the order in which a script creates its indexes.
    indexes.sort();
    return indexes;
}

// The pieces the program runs one by one: the text between lines that hold only GO.
QStringList TsqlPieces(const QString& script) {
    // The line break after GO is taken along with the separator. GO inside a longer line does not
    // split, because the pattern must fill the whole line.
    QStringList pieces =
        script.split(QRegularExpression(QStringLiteral("^GO$\\n?"), QRegularExpression::MultilineOption));
    for (QString& piece : pieces) piece = piece.trimmed();
    // Text that is blank after trimming, such as what follows a final GO, would otherwise count as
    // a piece and shift or fail the checks made on each one.
    pieces.removeAll(QString());
    return pieces;
}

// Declared type names that the program reads a display kind from.
bool TypeFitsKind(const QString& declared, const QString& kind) {
    // The expected names are those declared in the SQLite database, compared exactly once lowered:
    // "NVARCHAR(50)" fits text, while nvarchar without a length does not. An identity is declared
    // INTEGER because SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY; an ordinary
    // whole number is INT.
    const QString t = declared.toLower();
    if (kind == u"text")
        return QRegularExpression(QStringLiteral("^nvarchar\\(\\d+\\)$")).match(t).hasMatch();
    if (kind == u"money") return t == u"money";
    if (kind == u"date") return t == u"datetime";
    if (kind == u"bit") return t == u"bit";
    if (kind == u"bytes") return t == u"varbinary";
    if (kind == u"whole") return t == u"int";
    if (kind == u"hours") return t == u"decimal(10,2)";
    if (kind == u"real") return t == u"float";
    if (kind == u"identity") return t == u"integer";
    // An unknown kind fits nothing, so a misspelt kind in the test data fails the test and is not
    // passed over.
    return false;
}

// Column name -> declared type, as SQLite reports them.
QMap<QString, QString> DeclaredTypes(Connection& connection, const QString& table) {
    QMap<QString, QString> columns;
    Recordset rs(connection);
    if (!rs.OpenQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table))) return columns;
    for (rs.MoveFirst(); !rs.AtEnd(); rs.MoveNext()) {
        columns.insert(rs.ReadText(QStringLiteral("name")), rs.ReadText(QStringLiteral("type")));
    }
    return columns;
}

int CountRows(Connection& connection, const QString& sql, const QVariantList& values = {}) {
    Recordset rs(connection);
    // A count is never negative, so -1 cannot match an expected number and a failed query shows up
    // in the comparison.
    if (!rs.OpenQuery(sql, values)) return -1;
    // Reads the first column of the first row, so the statement must yield a row, as a plain
    // select count(*) does even on an empty table.
    return rs.ReadInteger(0);
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot named without that ending. The latter then runs once per row, with the row's values
// picked up by QFETCH.
class SchemaTest : public QObject {
    Q_OBJECT

  private slots:
    // The check of a connected database names a missing duplicate-refusing index, so that the guarded
    // script is offered to add it.
    void keyIndexesChecked() {
        auto db = CreateTestDatabase();
        // QVERIFY leaves the test function on failure, so *db is not reached without a database.
        QVERIFY(db);
        ConnectionConnector connector(*db);
        // The list must be empty before the index is dropped; otherwise the entry found afterwards
        // would not prove that the drop caused it.
        QCOMPARE(connector.MissingTables(), QStringList());
        QVERIFY(db->ExecuteStatement(QStringLiteral("drop index UX_消费记录表_课程时段日期学生")).ok);
        // Comparing the whole list also shows that nothing else is reported. The entry consists of
        // the table name, a fixed wording and the index name.
        QCOMPARE(connector.MissingTables(),
                 QStringList{QStringLiteral("消费记录表的唯一索引UX_消费记录表_课程时段日期学生")});
    }

    // Every column that the windows and routines read or write, with the kind they rely on.
    void everyColumnExistsWithItsKind_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // The table name also serves as the name of the test row. Entries are split at single
        // blanks and empty parts are kept, so a double blank would give an entry without a name
        // and fail. Where a list runs over several literals, each one but the last must therefore
        // end in a blank.
        const auto row = [](const char* table, const QString& columns) {
            QTest::newRow(table) << QString::fromUtf8(table) << columns.split(u' ');
        };
        row("管理员表", QStringLiteral("用户名称:text 用户密码:text"));
        row("用户权限信息表",
            QStringLiteral(
                "用户编号:text 用户名称:text 用户密码:text 用户职位:text 系统设置:bit 用户管理:bit "
                "数据备份:bit 数据恢复:bit 系统初始化:bit 学生管理:bit 教师管理:bit 教学班管理:bit "
                "授课计划管理:bit 课堂签到管理:bit 课时复核管理:bit 财务数据管理:bit"));
        row("使用单位", QStringLiteral("使用单位:text"));
        row("学生类别表", QStringLiteral("学生类别号:text 学生类别名:text"));
        row("教师类别表", QStringLiteral("教师类别号:text 教师类别名:text"));
        row("学期信息表", QStringLiteral("学期编号:text 学期名称:text"));
        row("时间段信息表", QStringLiteral("时段号:text 时段名:text 起始时刻:text 截止时刻:text"));
        row("课程信息表", QStringLiteral("课程编号:text 课程名称:text"));
        row("课室信息表", QStringLiteral("课室编号:text 课室名称:text 课室位置:text"));
        row("授课类型选项表", QStringLiteral("类型号:text 类型名:text"));
        row("管理机构信息表",
            QStringLiteral("ID:identity 本ID:whole 父ID:whole 机构名称:text 负责人:text 联系电话:text "
                           "传真号码:text 邮政编码:text 通信地址:text TreeCode:text"));
        row("教学班信息表", QStringLiteral("班ID:identity 班号:text 班名:text 备注:text"));
        row("学生与班级关系表", QStringLiteral("生班ID:identity 所属学期:text 教学班:text 学生号:text"));
        row("学生信息表",
            QStringLiteral(
                "学生编号:text 自定编号:text 姓名:text 身份证号:text 出生日期:date 入学日期:date "
                "性别:text 民族:text 文化基础:text 来源学校:text 类别:text 手机号码:text 备用电话:text "
                "家庭电话:text QQ号码:text 微信账号:text 电子邮箱:text 家长姓名:text 家长联系方式:text "
                "家庭住址:text 所属机构:text 备注:text 优惠方式:text 优惠值:real 照片:bytes "
                "充值余额:money 删除状态:text 学生ID:identity 所在年级:text 所在班:text 在读状态:text"));
        row("充值记录表",
            QStringLiteral("充值ID:identity 充值流水号:text 充值人:text 充值时间:date 充值金额:money "
                           "充值事由:text 经手人:text 充值学期:text"));
        row("财务明细表",
            QStringLiteral("发生时间:date 收入:money 对方信息:text 经手人:text 对应流水号:text"));
        row("学生非课程消费记录表",
            QStringLiteral(
                "ID:identity 消费记录号:text 消费学期:text 消费时间:date 消费人:text 消费商品:text "
                "消费数量:whole 商品单价:money 商品总价:money 优惠金额:money 消费金额:money "
                "消费事由:text 经手人:text"));
        row("消费记录表",
            QStringLiteral("消费ID:identity 消费记录号:text 消费人:text 消费课程:text 消费课时:hours "
                           "课时单价:money 上课日期:date 上课时段:text 消费时间:date 消费金额:money "
                           "消费事由:text 经手人:text"));
        row("教师信息表",
            QStringLiteral(
                "教师编号:text 自定编号:text 姓名:text 身份证号:text 性别:text 出生日期:date 民族:text "
                "类别:text 来源单位:text 所属机构:text 月薪标准:money 课时费标准:money 备注:text "
                "当前学历:text 当前学位:text 毕业专业:text 毕业学校:text 手机号码:text 备用电话:text "
                "家庭电话:text QQ号码:text 微信账号:text 电子邮箱:text 现居住地:text 照片:bytes "
                "删除状态:text"));
        row("排课计划表",
            QStringLiteral(
                "排课ID:identity 排课号:text 所属学期:text 授课对象:text 授课教师:text 课程:text "
                "授课类型:text 总课时数:hours 剩余时数:hours 开始日期:date 结束日期:date 课时学费:money "
                "课时酬金:money 备注:text 排课人:text 状态:text 复核情况:text 课室:text"));
        row("每周课程安排表",
            QStringLiteral("周计划号:text 对应排课号:text 周几:text 教学时段:text 所在教室:text"));
        row("教师教学记录表",
            QStringLiteral("教学记录ID:identity 教学记录号:text 授课教师:text 教学课程:text 教学时数:hours "
                           "授课日期:date 授课学期:text 教学时段:text 备注:text 经手人:text"));
    }
    void everyColumnExistsWithItsKind() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        const QMap<QString, QString> info = DeclaredTypes(*db, table);
        // Without this, a missing table would only be reported as a missing first column.
        QVERIFY2(!info.isEmpty(), qPrintable(table));
        for (const QString& entry : columns) {
            // An entry such as "充值金额:money" splits at the colon into the column 充值金额 and the kind
            // money. The check runs one way: listed columns must exist, but further columns in the
            // table are accepted.
            const QString column = entry.section(u':', 0, 0);
            const QString kind = entry.section(u':', 1);
            QVERIFY2(info.contains(column), qPrintable(table + u'.' + column));
            QVERIFY2(
                TypeFitsKind(info[column], kind),
                qPrintable(table + u'.' + column + u' ' + info[column] + QStringLiteral(" is no ") + kind));
        }
    }

    void bothScriptsDefineTheSameTablesAndColumns() {
        const QString tsql = ReadResource(QStringLiteral("sqldb.db"));
        const QString sqlite = ReadResource(QStringLiteral("sqldb.sqlite.sql"));
        // Two unreadable scripts would parse to equal, empty results.
        QVERIFY(!tsql.isEmpty() && !sqlite.isEmpty());
        const auto tsqlTables = ParseTables(tsql);
        const auto sqliteTables = ParseTables(sqlite);
        // The fixed number catches a pattern that no longer matches as well as a table gained or
        // lost. A new table needs this number changed, and the one at the end of the guard test
        // below.
        QCOMPARE(tsqlTables.size(), 22);
        // The keys of a QMap come sorted, so the scripts may create their tables in a different
        // order.
        QCOMPARE(sqliteTables.keys(), tsqlTables.keys());
        for (auto it = tsqlTables.cbegin(); it != tsqlTables.cend(); ++it) {
            // String lists compare in sequence, so the columns must also stand in the same order
            // in both scripts.
            QCOMPARE(sqliteTables.value(it.key()), it.value());
        }
        QCOMPARE(ParseIndexes(sqlite), ParseIndexes(tsql));
        // Guards the comparison above against two empty lists.
        QVERIFY(!ParseIndexes(tsql).isEmpty());
    }

    // The SQL Server script cannot run here: check the form the creation routine and the server rely on.
    void sqlServerScriptIsGuardedPieceByPiece() {
        const QString tsql = ReadResource(QStringLiteral("sqldb.db"));
        QString statements = tsql;
        // Comment lines are dropped so that a word such as DROP or text in a remark does not trip
        // the searches below.
        statements.remove(QRegularExpression(QStringLiteral("^--.*$"), QRegularExpression::MultilineOption));
        // The creation routine may split at every "GO": it must occur only on its own separator lines.
        QCOMPARE(tsql.count(QStringLiteral("GO")),
                 tsql.count(QRegularExpression(QStringLiteral("^GO$"), QRegularExpression::MultilineOption)));
        // Whole words only, so a longer name that merely contains one of them is allowed.
        QVERIFY(!statements.contains(QRegularExpression(QStringLiteral("\\b(DROP|TRUNCATE|ALTER|DELETE)\\b"),
                                                        QRegularExpression::CaseInsensitiveOption)));
        // The word boundary in front lets nvarchar(50) pass: between its n and varchar there is no
        // boundary, so the varchar alternative does not match.
        QVERIFY(!statements.contains(
            QRegularExpression(QStringLiteral("\\b(n?text|varchar|nvarchar\\(max\\)|image)\\b"),
                               QRegularExpression::CaseInsensitiveOption)));

        const QStringList pieces = TsqlPieces(tsql);
        // Needed before pieces[0] and pieces[1] are read, and it makes sure that the loop below
        // has at least one piece to check.
        QVERIFY(pieces.size() > 2);
        // The pieces come from the script with its comments, so the first may open with remarks
        // and only its end is compared.
        QVERIFY(
            pieces[0].endsWith(QStringLiteral("IF DB_ID(N'corvandb') IS NULL CREATE DATABASE [DataName]")));
        QCOMPARE(pieces[1], QStringLiteral("USE [DataName]"));
        static const QRegularExpression table(QStringLiteral("CREATE TABLE dbo\\.(\\S+) \\("));
        static const QRegularExpression index(
            QStringLiteral("CREATE (?:UNIQUE )?INDEX (\\S+) ON dbo\\.(\\S+) "));
        int tables = 0;
        for (const QString& piece : pieces.mid(2)) {
            // The pieces are run one by one, so each needs the database check itself: an IF guards
            // only the statement that follows it, not the next piece.
            const QString inCorvandb = QStringLiteral("IF DB_NAME() = N'corvandb' AND ");
            QVERIFY2(piece.contains(inCorvandb), qPrintable(piece));
            // The name in the expected guard is taken from the piece's own CREATE TABLE, so a
            // guard copied from another table fails. For 课程信息表 the guard must ask for
            // OBJECT_ID(N'dbo.课程信息表', N'U').
            if (const auto m = table.match(piece); m.hasMatch()) {
                ++tables;
                QVERIFY2(piece.contains(inCorvandb +
                                        QStringLiteral("OBJECT_ID(N'dbo.%1', N'U') IS NULL\nCREATE TABLE")
                                            .arg(m.captured(1))),
                         qPrintable(piece));
            } else if (const auto i = index.match(piece); i.hasMatch()) {
                // The pattern captures the index name first and the table second, while the guard
                // names the table first, hence the swapped arguments.
                QVERIFY2(
                    piece.contains(QStringLiteral("WHERE object_id = OBJECT_ID(N'dbo.%1') AND name = N'%2')")
                                       .arg(i.captured(2), i.captured(1))),
                    qPrintable(piece));
            } else {
                // Whatever creates neither a table nor an index must be the guarded insert of the
                // administrator. Another kind of statement in the script fails here until it gets
                // a branch of its own.
                QVERIFY2(piece.contains(QStringLiteral("NOT EXISTS (SELECT 1 FROM dbo.管理员表 WHERE "
                                                       "用户名称 = N'admin')\nINSERT INTO dbo.管理员表")),
                         qPrintable(piece));
            }
        }
        QCOMPARE(tables, 22);
    }

    void scriptRunsAgainWithoutTouchingData() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        // This changed value and the row added next are the data that a second run could
        // overwrite, double or lose.
        QVERIFY(
            db->ExecuteStatement(QStringLiteral("update 管理员表 set 用户密码 = ? where 用户名称 = 'admin'"),
                                 {QStringLiteral("hash")})
                .ok);
        QVERIFY(db->ExecuteStatement(QStringLiteral("insert into 学生类别表 values (?, ?)"),
                                     {QStringLiteral("XL01"), QStringLiteral("少儿")})
                    .ok);

        const StatementResult again = db->ExecuteScript(ReadResource(QStringLiteral("sqldb.sqlite.sql")));
        QVERIFY2(again.ok, qPrintable(again.error));

        // One row means the insert of the administrator was not repeated; the value read below
        // shows that the row was not reset either.
        QCOMPARE(CountRows(*db, QStringLiteral("select count(*) from 管理员表")), 1);
        Recordset rs(*db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select 用户名称, 用户密码 from 管理员表")));
        QCOMPARE(rs.ReadText(0), QStringLiteral("admin"));
        QCOMPARE(rs.ReadText(1), QStringLiteral("hash"));
        QCOMPARE(CountRows(*db, QStringLiteral("select count(*) from 学生类别表")), 1);
    }

    // A database made before an index was in the script gets it at start-up, with statistics for the
    // planner; what exists already is left as it is, and unique indexes are not made on old data.
    void startUpAddsMissingIndexes() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        const QString script = ReadResource(QStringLiteral("sqldb.sqlite.sql"));
        const QString indexCount = QStringLiteral("select count(*) from sqlite_master where type = 'index'");
        // Taken as a starting count, not a fixed number, because sqlite_master also lists the
        // indexes that SQLite makes by itself for key constraints.
        const int all = CountRows(*db, indexCount);
        // On a complete database nothing may be added.
        QCOMPARE(AddMissingIndexes(*db, script), 0);
        for (const char* dropped :
             {"IX_学生信息表_学生编号姓名", "IX_消费记录表_上课日期金额", "UX_消费记录表_课程时段日期学生"})
            QVERIFY(db->ExecuteStatement(QStringLiteral("drop index ") + QString::fromUtf8(dropped)).ok);
        // Three indexes were dropped but only the two plain ones return. The unique one stays
        // away, so the total ends one below the start.
        QCOMPARE(AddMissingIndexes(*db, script), 2);
        QCOMPARE(CountRows(*db, indexCount), all - 1);
        // sqlite_stat1 is the table in which SQLite's ANALYZE stores its figures, so its presence
        // shows that statistics were gathered.
        QCOMPARE(
            CountRows(*db, QStringLiteral("select count(*) from sqlite_master where name = 'sqlite_stat1'")),
            1);

        // The server's statements are only picked out and inspected as text, since they cannot be
        // run on SQLite.
        const QStringList server =
            PlainIndexStatements(ReadResource(QStringLiteral("sqldb.db")), DatabaseKind::SqlServer);
        // A lower bound, so that the loop does not pass by having nothing to check.
        QVERIFY(server.size() >= 20);
        for (const QString& piece : server) {
            QVERIFY2(piece.startsWith(QStringLiteral("IF DB_NAME() = N'corvandb'")) &&
                         piece.contains(u"NOT EXISTS") && !piece.contains(u"UNIQUE") &&
                         !piece.contains(u"\nGO"),
                     qPrintable(piece));
        }
        // Both scripts must yield the same number of plain indexes, or start-up would complete one
        // kind of database further than the other.
        QCOMPARE(server.size(), PlainIndexStatements(script, DatabaseKind::Sqlite).size());
    }

    void newDatabaseHoldsOnlyTheAdministrator() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        Recordset rs(*db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select 用户名称, 用户密码 from 管理员表")));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.ReadText(0), QStringLiteral("admin"));
        // NULL is ruled out separately because QString() compares equal to null and empty text
        // alike.
        QVERIFY(!rs.IsNull(1));
        QCOMPARE(rs.ReadText(1), QString());
    }

    // A second row with the same key fails cleanly; values that may repeat are accepted.
    void keysRefuseDuplicates_data() {
        // One statement is run twice, with the values of first and then of second, bound in the
        // order of its question marks. Where a duplicate is to be refused, the other values mostly
        // differ, so that the key alone can be the reason.
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QVariantList>("first");
        QTest::addColumn<QVariantList>("second");
        QTest::addColumn<bool>("secondAccepted");
        // Wraps text as a QVariant so that it can stand in one list with plain numbers such as
        // 100.
        const auto s = [](const char* text) { return QVariant(QString::fromUtf8(text)); };

        QTest::newRow("administrator name") << QStringLiteral("insert into 管理员表 (用户名称) values (?)")
                                            << QVariantList{s("root")} << QVariantList{s("root")} << false;
        // This row would be refused if the key column compared without regard to case.
        QTest::newRow("names compare case-sensitively")
            << QStringLiteral("insert into 管理员表 (用户名称) values (?)") << QVariantList{s("Root")}
            << QVariantList{s("root")} << true;
        QTest::newRow("user number") << QStringLiteral(
                                            "insert into 用户权限信息表 (用户编号, 用户名称) values (?, ?)")
                                     << QVariantList{s("YH001"), s("张")} << QVariantList{s("YH001"), s("李")}
                                     << false;
        QTest::newRow("user name may repeat")
            << QStringLiteral("insert into 用户权限信息表 (用户编号, 用户名称) values (?, ?)")
            << QVariantList{s("YH001"), s("张")} << QVariantList{s("YH002"), s("张")} << true;
        // With no column list, the insert works only while the table has exactly two columns.
        QTest::newRow("reference code")
            << QStringLiteral("insert into 课程信息表 values (?, ?)") << QVariantList{s("KC0001"), s("语文")}
            << QVariantList{s("KC0001"), s("数学")} << false;
        QTest::newRow("institution number")
            << QStringLiteral("insert into 管理机构信息表 (本ID, 父ID, 机构名称) values (?, 0, ?)")
            << QVariantList{1, s("总部")} << QVariantList{1, s("分部")} << false;
        QTest::newRow("class number") << QStringLiteral("insert into 教学班信息表 (班号, 班名) values (?, ?)")
                                      << QVariantList{s("B2026050001"), s("一班")}
                                      << QVariantList{s("B2026050001"), s("二班")} << false;
        QTest::newRow("membership of the same semester")
            << QStringLiteral("insert into 学生与班级关系表 (所属学期, 教学班, 学生号) values (?, ?, ?)")
            << QVariantList{s("X001"), s("B2026050001"), s("2026050001")}
            << QVariantList{s("X001"), s("B2026050001"), s("2026050001")} << false;
        // Only the semester differs from the row before, which shows that it belongs to the key: a
        // student may be in the same class again in another semester.
        QTest::newRow("membership of another semester")
            << QStringLiteral("insert into 学生与班级关系表 (所属学期, 教学班, 学生号) values (?, ?, ?)")
            << QVariantList{s("X001"), s("B2026050001"), s("2026050001")}
            << QVariantList{s("X002"), s("B2026050001"), s("2026050001")} << true;
        QTest::newRow("student number")
            << QStringLiteral("insert into 学生信息表 (学生编号, 姓名) values (?, ?)")
            << QVariantList{s("2026050001"), s("甲")} << QVariantList{s("2026050001"), s("乙")} << false;
        QTest::newRow("empty own number and identity number may repeat")
            << QStringLiteral("insert into 学生信息表 (学生编号, 自定编号, 身份证号) values (?, ?, ?)")
            << QVariantList{s("2026050001"), s(""), s("")} << QVariantList{s("2026050002"), s(""), s("")}
            << true;
        QTest::newRow("teacher number")
            << QStringLiteral("insert into 教师信息表 (教师编号, 姓名) values (?, ?)")
            << QVariantList{s("J202605001"), s("甲")} << QVariantList{s("J202605001"), s("乙")} << false;
        QTest::newRow("top-up number")
            << QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值金额) values (?, ?, ?)")
            << QVariantList{s("C202605010001"), s("2026050001"), 100}
            << QVariantList{s("C202605010001"), s("2026050002"), 50} << false;
        // The number is the same as in the first entry and still accepted, because several journal
        // entries may refer to one top-up.
        QTest::newRow("journal entries of one top-up number")
            << QStringLiteral("insert into 财务明细表 (对应流水号, 收入) values (?, ?)")
            << QVariantList{s("C202605010001"), 100} << QVariantList{s("C202605010001"), 50} << true;
        QTest::newRow("lesson charge number")
            << QStringLiteral("insert into 消费记录表 (消费记录号, 消费人) values (?, ?)")
            << QVariantList{s("X202605010001"), s("2026050001")}
            << QVariantList{s("X202605010001"), s("2026050002")} << false;
        QTest::newRow("purchase number")
            << QStringLiteral("insert into 学生非课程消费记录表 (消费记录号, 消费人) values (?, ?)")
            << QVariantList{s("F202605010001"), s("2026050001")}
            << QVariantList{s("F202605010001"), s("2026050002")} << false;
        QTest::newRow("plan number") << QStringLiteral(
                                            "insert into 排课计划表 (排课号, 总课时数) values (?, ?)")
                                     << QVariantList{s("P202605001"), 10} << QVariantList{s("P202605001"), 20}
                                     << false;
        QTest::newRow("weekly lesson number")
            << QStringLiteral("insert into 每周课程安排表 (周计划号, 对应排课号) values (?, ?)")
            << QVariantList{s("P20260500101"), s("P202605001")}
            << QVariantList{s("P20260500101"), s("P202605002")} << false;
        QTest::newRow("teaching record number")
            << QStringLiteral("insert into 教师教学记录表 (教学记录号, 教学课程) values (?, ?)")
            << QVariantList{s("J202605010001"), s("P202605001")}
            << QVariantList{s("J202605010001"), s("P202605001")} << false;
    }
    void keysRefuseDuplicates() {
        QFETCH(QString, insert);
        QFETCH(QVariantList, first);
        QFETCH(QVariantList, second);
        QFETCH(bool, secondAccepted);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        const StatementResult one = db->ExecuteStatement(insert, first);
        // The first insert has to succeed; otherwise a refusal of the second could come from a
        // faulty statement and not from the key.
        QVERIFY2(one.ok, qPrintable(one.error));
        QCOMPARE(db->ExecuteStatement(insert, second).ok, secondAccepted);
    }

    // Rows inserted without the database-given and defaulted columns get numbers and zeros, not NULL.
    void identitiesAndDefaultsAreFilled() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(db->ExecuteStatement(QStringLiteral("insert into 学生信息表 (学生编号) values (?)"),
                                     {QStringLiteral("2026050001")})
                    .ok);
        QVERIFY(db->ExecuteStatement(QStringLiteral("insert into 用户权限信息表 (用户编号) values (?)"),
                                     {QStringLiteral("YH001")})
                    .ok);
        // Two rows are needed to show that the given numbers differ from each other.
        for (const QString& number : {QStringLiteral("C202605010001"), QStringLiteral("C202605010002")}) {
            QVERIFY(db->ExecuteStatement(QStringLiteral("insert into 充值记录表 (充值流水号) values (?)"),
                                         {number})
                        .ok);
        }

        Recordset rs(*db);
        // No condition is needed, as the row inserted above is the only student.
        QVERIFY(rs.OpenQuery(QStringLiteral("select 学生ID, 充值余额, 删除状态 from 学生信息表")));
        QVERIFY(rs.ReadInteger(0) > 0);
        // Checked before the value is read, so that the 0.0 below is known to be a stored zero.
        QVERIFY(!rs.IsNull(1));
        QCOMPARE(rs.ReadReal(1), 0.0);
        // This column has no default and stays NULL, so a query on it must allow for NULL.
        QVERIFY(rs.IsNull(2));
        // A comparison with NULL is not true in SQL, so the row is counted only if all twelve
        // rights hold a real 0. A single right left NULL or set to 1 would bring the count to 0.
        QCOMPARE(CountRows(*db, QStringLiteral(
                                    "select count(*) from 用户权限信息表 where 系统设置 = 0 and 用户管理 = 0 "
                                    "and 数据备份 = 0 and 数据恢复 = 0 and 系统初始化 = 0 and 学生管理 = 0 "
                                    "and 教师管理 = 0 and 教学班管理 = 0 and 授课计划管理 = 0 "
                                    "and 课堂签到管理 = 0 and 课时复核管理 = 0 and 财务数据管理 = 0")),
                 1);
        // Equal numbers would fold into one under distinct and give 1; a missing number would drop
        // out through the condition.
        QCOMPARE(
            CountRows(*db, QStringLiteral("select count(distinct 充值ID) from 充值记录表 where 充值ID > 0")),
            2);
    }
};

// Supplies main(), which creates the application object and runs the slots. The include below it
// brings in the generated meta-object code, needed here because a class with Q_OBJECT is defined
// in a .cpp file.
QTEST_MAIN(SchemaTest)
#include "SchemaTest.moc"
