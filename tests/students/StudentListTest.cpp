/*
 * Checks the student list end to end against a freshly created database per test run: querying,
 * column choice, search input, soft deletion, per-tab settings, cards, details and clearing. The
 * data-driven tests pair a table of rows with a slot that seeds the database, builds a request and
 * compares the result as plain text. The seeded keys end in four distinct digits, so an expected
 * result such as "0001,0003" shows both which rows came back and in what order. The session and a
 * fixed clock are set up before a test and undone after it, which keeps ages and dates independent
 * of the real day. Tests that touch saved settings also create a program directory of their own
 * before they write.
 */
#include <QtTest>

#include "AppState.h"
#include "Clock.h"
#include "Database.h"
#include "Messages.h"
#include "Paths.h"
#include "PersonList.h"
#include "PersonRecords.h"
#include "Report.h"
#include "ReportPrinting.h"
#include "Settings.h"
#include "StudentDetails.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"

namespace {

// Gives the first column of the query's current row as text. A failed query yields the visible
// marker "<failed>", so the comparison in the calling test fails with a telling value instead of
// passing on an empty string.
QString Text(Connection& db, const QString& sql, const QVariantList& values = {}) {
    Recordset rs(db);
    return rs.OpenQuery(sql, values) ? rs.ReadText(0) : QStringLiteral("<failed>");
}

// One seeded row in source form. The two ways of writing NULL differ on purpose: an empty category
// becomes NULL, while an empty path or deletion mark stays an empty string and only nullptr
// becomes NULL. The list must tell those two apart, so don't unify them.
struct Student {
    const char* number;
    const char* name;
    const char* sex;
    const char* category;  // "" for NULL
    const char* path;      // nullptr for NULL
    const char* deleted;   // nullptr for NULL
    const char* birth;
    const char* enrolled;
};

// The school every list case runs on. Two categories share the name 小学; the list filters by code.
bool SeedStudents(Connection& db) {
    // The helper returns false at the first failed statement instead of using QVERIFY, because
    // that macro returns from the enclosing function without a value and so fits only void
    // functions. Callers wrap the result in QVERIFY themselves.
    if (!Run(db,
             QStringLiteral("insert into 学生类别表 values ('C1', '小学'), ('C2', '初中'), ('C3', '小学')")))
        return false;
    // The expected strings further down depend on these exact values, so a changed or added row
    // shifts several tables. Three pairs matter most: 0005 and 0007 differ by literal "%_" against
    // "AB", 0001 and 0007 have birthdays one day apart, and 0002 and 0005 are enrolled on
    // neighbouring days late enough to catch a range that ends at midnight.
    const Student students[] = {
        {"2024010001", "王芳", "女", "C1", "总部一分校", nullptr, "2010-05-01 00:00:00",
         "2024-01-10 00:00:00"},
        {"2024010002", "李雷", "男", "C2", "总部二分校", "", "1899-12-30 00:00:00", "2024-02-29 15:30:00"},
        {"2024010003", "韩梅梅", "女", "C1", "总部一分校初中部", "否", "2011-02-28", "2024-03-01"},
        {"2024010004", "张三", "男", "C1", "总部一分校", "已删除", "2010-01-01 00:00:00",
         "2024-01-10 00:00:00"},
        {"2024010005", "50%_折扣", "男", "C2", "总部", nullptr, "2009-12-31 00:00:00", "2024-02-28 23:59:59"},
        {"2024010006", "a[b]'c\\d", "女", "", nullptr, nullptr, "2012-06-15 00:00:00", "2023-12-31 00:00:00"},
        {"2024010007", "50AB折扣", "男", "C2", "外地50%分校", nullptr, "2010-05-02 00:00:00",
         "2024-03-02 00:00:00"},
        {"2024010008", "赵六", "女", "C3", "总部二分校", nullptr, "2010-05-01 00:00:00",
         "2024-01-11 00:00:00"},
    };
    for (const Student& s : students) {
        // Keeps the difference between nullptr and "": the first is bound as a typed null string,
        // the second as an empty but non-null string.
        const auto orNull = [](const char* text) {
            return text ? QVariant(QString::fromUtf8(text)) : QVariant(QMetaType(QMetaType::QString));
        };
        const QString category = QString::fromUtf8(s.category);
        if (!Run(db,
                 QStringLiteral(
                     "insert into 学生信息表 (学生编号, 姓名, 性别, 类别, 所属机构, 删除状态, 出生日期, "
                     "入学日期, 充值余额, 手机号码) values (?, ?, ?, ?, ?, ?, ?, ?, 12.5, '139')"),
                 {QString::fromUtf8(s.number), QString::fromUtf8(s.name), QString::fromUtf8(s.sex),
                  category.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(category),
                  orNull(s.path), orNull(s.deleted), QString::fromUtf8(s.birth),
                  QString::fromUtf8(s.enrolled)}))
            return false;
    }
    return true;
}

// The last four digits of the keys of the list, joined by ",".
QString ListedKeys(Connection& db, const PersonListRequest& request) {
    // The order of the rows is kept, so the same helper serves the filter cases and the sorting
    // cases. When the list can't be opened, the error text becomes the result and appears in the
    // failed comparison. An empty list gives "".
    Recordset rs(db);
    if (!OpenPersonList(rs, persons::Students(), request))
        return QStringLiteral("<failed: %1>").arg(rs.LastError());
    QStringList keys;
    // Relies on the key being the first requested column; a request with another column in front
    // would collect the wrong text.
    for (; !rs.AtEnd(); rs.MoveNext()) keys.append(rs.ReadText(0).right(4));
    return keys.join(u',');
}

QStringList FieldNames(const Recordset& rs) {
    QStringList names;
    for (int i = 0; i < rs.FieldCount(); ++i) names.append(rs.FieldName(i));
    return names;
}

// Empty parts are dropped, so "" gives an empty list rather than a list with one empty name.
// Blanks around a name are kept.
QStringList Split(const char* joined) { return QString::fromUtf8(joined).split(u',', Qt::SkipEmptyParts); }

}  // namespace

class StudentListTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the session or clock of the one before.
    void init() {
        BeginTestSession(responder_);
        // The fixed day, 1 May 2024, is also the birthday of student 0001. Code that asks for the
        // current date through the clock gets this value.
        SetClockForTests([] { return QDateTime(QDate(2024, 5, 1), QTime(9, 0)); });
    }
    // Runs after a failed test as well, so the replaced clock doesn't leak into the next one.
    void cleanup() {
        EndTestSession();
        SetClockForTests(nullptr);
    }

    // clang-format off
    void listQuery_data() {
        // The numbers are positions in the request's choices. Mode 0 applies no search, 1 the
        // keyword, 2 the date range and 3 both. Field 0 is the number, 1 the name and 2 the sex;
        // date field 0 is the birth date and 1 the enrolment date; sort 0 is by number and 1 by
        // name.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("dateField");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("expected");

        const QDate none;
        // Live rows: NULL, "" and "否"; 0004 is deleted.
        QTest::newRow("all live")               << "所有" << "" << 0 << 1 << "" << 0 << none << none << 0 << false << "0001,0002,0003,0005,0006,0007,0008";
        // The path matches as text, so 总部一分校 also finds 0003, whose path continues with 初中部. The
        // match isn't tied to the start either: in a later row 50%分 finds 外地50%分校.
        QTest::newRow("node covers descendants")<< "总部一分校" << "" << 0 << 1 << "" << 0 << none << none << 0 << false << "0001,0003";
        QTest::newRow("top node")               << "总部" << "" << 0 << 1 << "" << 0 << none << none << 0 << false << "0001,0002,0003,0005,0008";
        // An empty path is still a filter, unlike 所有: it keeps rows with some path text and loses
        // 0006, whose path is NULL.
        QTest::newRow("empty path: not NULL")   << "" << "" << 0 << 1 << "" << 0 << none << none << 0 << false << "0001,0002,0003,0005,0007,0008";
        QTest::newRow("path wildcard literal")  << "50%分" << "" << 0 << 1 << "" << 0 << none << none << 0 << false << "0007";
        QTest::newRow("category by code")       << "所有" << "C1" << 0 << 1 << "" << 0 << none << none << 0 << false << "0001,0003";
        QTest::newRow("same name other code")   << "所有" << "C3" << 0 << 1 << "" << 0 << none << none << 0 << false << "0008";
        QTest::newRow("path and category")      << "总部二分校" << "C2" << 0 << 1 << "" << 0 << none << none << 0 << false << "0002";
        // With "%" and "_" acting as wildcards, this keyword would also find 0007, whose name
        // 50AB折扣 has two characters after the 50. Only 0005 holds the four characters as typed.
        QTest::newRow("keyword % and _ literal")<< "所有" << "" << 1 << 1 << "50%_" << 0 << none << none << 0 << false << "0005";
        QTest::newRow("keyword brackets")       << "所有" << "" << 1 << 1 << "[b]" << 0 << none << none << 0 << false << "0006";
        QTest::newRow("keyword apostrophe")     << "所有" << "" << 1 << 1 << "'c\\d" << 0 << none << none << 0 << false << "0006";
        QTest::newRow("keyword Chinese")        << "所有" << "" << 1 << 1 << "梅" << 0 << none << none << 0 << false << "0003";
        QTest::newRow("keyword on number")      << "所有" << "" << 1 << 0 << "0003" << 0 << none << none << 0 << false << "0003";
        QTest::newRow("keyword on sex")         << "所有" << "" << 1 << 2 << "女" << 0 << none << none << 0 << false << "0001,0003,0006,0008";
        // Field 7 doesn't exist, and the search falls back to the number: 0003 is found although
        // its name holds no digits.
        QTest::newRow("field out of range")     << "所有" << "" << 1 << 7 << "0003" << 0 << none << none << 0 << false << "0003";
        QTest::newRow("keyword deleted row")    << "所有" << "" << 1 << 1 << "张三" << 0 << none << none << 0 << false << "";
        // The end date counts as a whole day. Student 0002 enrolled at 15:30 on 29 February, so a
        // limit of midnight at the start of that day would lose the row; the next case goes up to
        // 23:59:59.
        QTest::newRow("one day, with times")    << "所有" << "" << 2 << 1 << "" << 1 << QDate(2024, 2, 29) << QDate(2024, 2, 29) << 0 << false << "0002";
        QTest::newRow("last second of a day")   << "所有" << "" << 2 << 1 << "" << 1 << QDate(2024, 2, 28) << QDate(2024, 2, 28) << 0 << false << "0005";
        // Student 0003 is stored as "2024-03-01" without a time. Compared as text with "2024-03-01
        // 00:00:00" it would sort before the start of the range and be lost.
        QTest::newRow("date-only stored text")  << "所有" << "" << 2 << 1 << "" << 1 << QDate(2024, 3, 1) << QDate(2024, 3, 2) << 0 << false << "0003,0007";
        QTest::newRow("birth date range")       << "所有" << "" << 2 << 1 << "" << 0 << QDate(2010, 5, 1) << QDate(2010, 5, 2) << 0 << false << "0001,0007,0008";
        // Both conditions must hold. 0006 matches 女 but enrolled on 31 December 2023, one day
        // before the range, so it is left out.
        QTest::newRow("keyword and dates")      << "所有" << "" << 3 << 2 << "女" << 1 << QDate(2024, 1, 1) << QDate(2024, 3, 31) << 0 << false << "0001,0003,0008";
        QTest::newRow("combined escapes too")   << "所有" << "" << 3 << 1 << "50%_" << 1 << QDate(2024, 1, 1) << QDate(2024, 3, 31) << 0 << false << "0005";
        QTest::newRow("number descending")      << "总部一分校" << "" << 0 << 1 << "" << 0 << none << none << 0 << true << "0003,0001";
        // Names sort by character code, not by pronunciation: the digit 5 comes first, then 李, 王,
        // 赵 and 韩. By pinyin 韩梅梅 would come before 李雷, so a change of collation shows up here.
        QTest::newRow("by name")                << "总部" << "" << 0 << 1 << "" << 0 << none << none << 1 << false << "0005,0002,0001,0008,0003";
        QTest::newRow("by name descending")     << "总部" << "" << 0 << 1 << "" << 0 << none << none << 1 << true << "0003,0008,0001,0002,0005";
    }
    // clang-format on

    void listQuery() {
        QFETCH(QString, path);
        QFETCH(QString, category);
        QFETCH(int, mode);
        QFETCH(int, field);
        QFETCH(QString, keyword);
        QFETCH(int, dateField);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, sort);
        QFETCH(bool, descending);
        QFETCH(QString, expected);
        // The null check must come first, because SeedStudents dereferences the connection.
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedStudents(*db));
        PersonListRequest request;
        request.columns = {QStringLiteral("学生编号"), QStringLiteral("姓名")};
        request.institutionPath = path;
        request.categoryCode = category;
        request.searchMode = SearchMode(mode);
        request.searchField = field;
        request.keyword = keyword;
        request.dateField = dateField;
        request.from = from;
        request.to = to;
        request.sortField = sort;
        request.descending = descending;
        request.today = CurrentDate();
        QCOMPARE(ListedKeys(*db, request), expected);
    }

    // clang-format off
    void listColumns_data() {
        // The saved text is cut at commas and an item survives only as the exact name of a
        // permitted column. The key is always put first. Text with no items at all gives the
        // built-in list, whereas text whose items are all rejected gives the key alone.
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("expected");
        const QStringList builtIn = Split("学生编号,姓名,性别,出生日期,民族,充值余额,文化基础,手机号码,家庭电话,家长姓名,家长联系方式,家庭住址");
        QTest::newRow("nothing saved")   << "" << builtIn;
        QTest::newRow("only commas")     << ",, ," << builtIn;
        QTest::newRow("key forced first")<< "姓名,学生编号,性别" << Split("学生编号,姓名,性别");
        QTest::newRow("key alone")       << "学生编号" << Split("学生编号");
        // Blanks are trimmed before repeats are compared, so both spellings of 姓名 become one
        // column. 年龄 is accepted too, although it is computed and not a column of the table.
        QTest::newRow("blanks, repeats") << " 姓名 ,姓名,年龄" << Split("学生编号,姓名,年龄");
        QTest::newRow("sub-query")       << "姓名,(select 用户密码 from 管理员表) as x" << Split("学生编号,姓名");
        // The text has no comma, so it is one item; since it isn't a column name as a whole, it is
        // dropped in full and even the leading 姓名 isn't picked out of it.
        QTest::newRow("statement")       << "姓名 from 学生信息表; drop table 学生信息表; --" << Split("学生编号");
        QTest::newRow("quoted name")     << "\"姓名\",[性别],*" << Split("学生编号");
        QTest::newRow("hidden, unknown") << "学生ID,QQ号码,身高" << Split("学生编号,QQ号码");
        QTest::newRow("other table")     << "学生类别名,用户密码" << Split("学生编号");
    }
    // clang-format on

    void listColumns() {
        QFETCH(QString, saved);
        QFETCH(QStringList, expected);
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedStudents(*db));
        QStringList tableColumns;
        // The resolver checks names against the columns the table really has, so these are read
        // first from the same database.
        QVERIFY(TableColumnNames(*db, persons::Students(), tableColumns));
        const QStringList columns = ResolveListColumns(persons::Students(), tableColumns, saved);
        QCOMPARE(columns, expected);

        // The list opens with exactly those columns, and the table is still there.
        PersonListRequest request;
        request.columns = columns;
        request.today = CurrentDate();
        Recordset rs(*db);
        QVERIFY2(OpenPersonList(rs, persons::Students(), request), qPrintable(rs.LastError()));
        QCOMPARE(FieldNames(rs), expected);
        // Seven of the eight seeded rows are live; the count of 8 below includes the one marked as
        // deleted.
        QCOMPARE(rs.RecordCount(), 7);
        QCOMPARE(Text(*db, QStringLiteral("select count(*) from 学生信息表")), QStringLiteral("8"));
    }

    void ageAndNoDate() {
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedStudents(*db));
        // Leaves the birth date and the deletion mark NULL, so the row is live and has no age to
        // compute.
        QVERIFY(Run(
            *db, QStringLiteral("insert into 学生信息表 (学生编号, 姓名) values ('2024010009', '无生日')")));
        PersonListRequest request;
        request.columns = Split("学生编号,年龄,出生日期,照片");
        request.today = QDate(2024, 5, 1);
        Recordset rs(*db);
        QVERIFY2(OpenPersonList(rs, persons::Students(), request), qPrintable(rs.LastError()));
        // The age column is text, which lets it be empty for students without a usable birth date.
        QCOMPARE(rs.FieldType(1), FieldTypes::VarWChar);
        QHash<QString, QString> ages;
        for (; !rs.AtEnd(); rs.MoveNext()) ages.insert(rs.ReadText(0).right(4), rs.ReadText(1));
        QCOMPARE(ages.value(QStringLiteral("0001")), QStringLiteral("14"));  // birthday today
        QCOMPARE(ages.value(QStringLiteral("0007")), QStringLiteral("13"));  // birthday tomorrow
        QCOMPARE(ages.value(QStringLiteral("0005")), QStringLiteral("14"));
        // The stored 1899-12-30 stands for no date. Without special handling, this student would
        // be shown as 124 years old.
        QCOMPARE(ages.value(QStringLiteral("0002")), QString());  // the no-date value
        QCOMPARE(ages.value(QStringLiteral("0009")), QString());  // NULL
        // Seven seeded live rows plus 0009. The check also backs the two empty ages above, since
        // QHash::value returns an empty string for a key that isn't there.
        QCOMPARE(ages.size(), 8);
    }

    // clang-format off
    void searchChecks_data() {
        // The dates arrive as typed text here, unlike in the list request, because this check is
        // what turns them into dates. One missing date is enough for the "choose both" message,
        // and that message is separate from the one for text that isn't a date.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");  // "" when the search runs
        const QString noKeyword = "请输入要查询的关键词！";
        const QString noDates = "请选择起始和终止时间！";
        const QString notDate = "起始时间或终止时间不是有效的日期，请按“2024-03-05”的格式填写！";
        const QString reversed = "起始时间不能大于终止时间！";
        QTest::newRow("refresh")            << 0 << "" << "" << "" << "";
        QTest::newRow("keyword missing")    << 1 << "" << "" << "" << noKeyword;
        QTest::newRow("keyword")            << 1 << "%" << "" << "" << "";
        QTest::newRow("dates missing")      << 2 << "" << "2024-01-01" << "" << noDates;
        QTest::newRow("30 February")        << 2 << "" << "2024-02-30" << "2024-03-01" << notDate;
        QTest::newRow("not a date")         << 2 << "" << "2024-01-01" << "明天" << notDate;
        QTest::newRow("pasted SQL")         << 2 << "" << "2024-01-01' or '1'='1" << "2024-01-02" << notDate;
        QTest::newRow("reversed")           << 2 << "" << "2024-03-02" << "2024-03-01" << reversed;
        // Single-digit months and days and slashes are accepted. Both texts mean 1 March, and
        // equal ends form a valid range of one day.
        QTest::newRow("one day")            << 2 << "" << "2024-3-1" << "2024/03/01" << "";
        // In the combined mode the keyword is checked first, so a missing keyword is reported even
        // though the dates are fine.
        QTest::newRow("combined: keyword")  << 3 << "" << "2024-01-01" << "2024-01-02" << noKeyword;
        QTest::newRow("combined: dates")    << 3 << "王" << "" << "2024-01-02" << noDates;
        QTest::newRow("combined")           << 3 << "王" << "2024-01-01" << "2024-01-02" << "";
    }
    // clang-format on

    void searchChecks() {
        QFETCH(int, mode);
        QFETCH(QString, keyword);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        const SearchCheck check = CheckListSearch(SearchMode(mode), keyword, from, to);
        QCOMPARE(check.message, message);
        QCOMPARE(check.ok, message.isEmpty());
        // The dates carry meaning only in modes 2 and 3, so a refresh or a keyword search isn't
        // required to fill them.
        if (check.ok && mode >= 2) QVERIFY(check.from.isValid() && check.from <= check.to);
    }

    // Each key stands alone: one whose row is gone or whose statement fails is passed over, the others
    // are marked, and the result names the ones left. With none marked nothing changes.
    void softDelete_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("failOn");  // a key whose update the trigger refuses
        QTest::addColumn<QStringList>("notDeleted");
        QTest::newRow("several") << QStringList{"2024010001", "2024010003", "2024010006"} << ""
                                 << QStringList{};
        QTest::newRow("one refused") << QStringList{"2024010001", "2024010003", "2024010006"} << "2024010006"
                                     << QStringList{"2024010006"};
        QTest::newRow("first refused")
            << QStringList{"2024010001", "2024010003"} << "2024010001" << QStringList{"2024010001"};
        QTest::newRow("a row gone") << QStringList{"2024010001", "2099010001", "2024010003"} << ""
                                    << QStringList{"2099010001"};
        QTest::newRow("every row gone")
            << QStringList{"2099010001", "2099010002"} << "" << QStringList{"2099010001", "2099010002"};
        QTest::newRow("nothing") << QStringList{} << "" << QStringList{};
    }

    void softDelete() {
        QFETCH(QStringList, keys);
        QFETCH(QString, failOn);
        QFETCH(QStringList, notDeleted);
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedStudents(*db));
        // The trigger makes the database itself refuse one key. In the "one refused" case 0006
        // fails, so 0001 and 0003 must still end up marked.
        if (!failOn.isEmpty())
            QVERIFY(Run(*db, QStringLiteral(
                                 "create trigger refuse before update on 学生信息表 when new.学生编号='%1' "
                                 "begin select raise(abort, 'x'); end")
                                 .arg(failOn)));
        const PersonWriteResult result = SoftDeletePersons(*db, persons::Students(), keys);
        // No keys at all counts as nothing marked. The call then reports failure with the general
        // message and an empty list, not success.
        const bool noneMarked = keys.isEmpty() || notDeleted.size() == keys.size();
        QCOMPARE(result.ok, !keys.isEmpty() && notDeleted.isEmpty());
        QCOMPARE(result.notDeleted, noneMarked ? keys : notDeleted);
        QCOMPARE(result.message, result.ok    ? QString()
                                 : noneMarked ? QStringLiteral("删除失败！")
                                              : QStringLiteral("以下学生未能删除：") + notDeleted.join("、"));
        // Starts from the row that was seeded as deleted, so the comparison also shows that rows
        // outside the request weren't touched. The keys are sorted because the query below returns
        // them in key order.
        QStringList expected{QStringLiteral("2024010004")};  // deleted before
        for (const QString& key : keys)
            if (!notDeleted.contains(key)) expected.append(key);
        expected.sort();
        const QString deleted = Text(
            *db, QStringLiteral("select group_concat(学生编号, ',') from (select 学生编号 from 学生信息表 "
                                "where 删除状态 = '已删除' order by 学生编号)"));
        QCOMPARE(deleted, expected.join(u','));
        // Holds for the refused and partial cases too: a transaction left open would affect the
        // next work on this connection.
        QVERIFY(!db->InTransaction());
    }

    void columnListRoundTrip() {
        TestProgramDirectory program;
        QVERIFY(program.IsValid());
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QStringList tableColumns;
        QVERIFY(TableColumnNames(*db, persons::Students(), tableColumns));
        // The key stands in the middle on purpose. Saving moves it to the front and keeps the
        // others in their given order.
        const QStringList displayed = Split("年龄,姓名,充值余额,学生编号,QQ号码");

        QVERIFY(SaveTabColumnList(persons::Students(), QStringLiteral("初中"), displayed));
        QCOMPARE(ReadSetting(QStringLiteral("学生管理界面表单项目"), QStringLiteral("初中")),
                 QStringLiteral("学生编号,年龄,姓名,充值余额,QQ号码"));
        const QString saved = ReadTabColumnList(persons::Students(), QStringLiteral("初中"));
        const QStringList shown = DisplayedColumnItems(persons::Students(), tableColumns, saved);
        // The dialog's list leaves the key out because the user can't remove or move it; the list
        // query puts it back in front.
        QCOMPARE(shown, Split("年龄,姓名,充值余额,QQ号码"));
        QCOMPARE(ResolveListColumns(persons::Students(), tableColumns, saved),
                 Split("学生编号,年龄,姓名,充值余额,QQ号码"));
        // Another tab keeps its own (none saved: the grid shows the built-in list, the dialog an empty one).
        QCOMPARE(ReadTabColumnList(persons::Students(), QStringLiteral("所有")), QString());
        QCOMPARE(DisplayedColumnItems(persons::Students(), tableColumns, QString()), QStringList());

        // The candidates are the rest, in table order, 年龄 last when not displayed; never the key or 学生ID.
        const QStringList candidates = CandidateColumnItems(persons::Students(), tableColumns, shown);
        QVERIFY(!candidates.contains(QStringLiteral("学生编号")) &&
                !candidates.contains(QStringLiteral("学生ID")));
        // The table's columns less the key and 学生ID, plus the computed 年龄. Here 年龄 is already
        // among the displayed items, so it is counted once, on that side.
        QCOMPARE(candidates.size() + shown.size(), tableColumns.size() - 2 + 1);
        for (const QString& name : shown) QVERIFY(!candidates.contains(name));
        const QStringList all = CandidateColumnItems(persons::Students(), tableColumns, {});
        QCOMPARE(all.first(), QStringLiteral("自定编号"));
        QCOMPARE(all.last(), QStringLiteral("年龄"));

        // A hand-edited list: the key by name wherever it stands, junk dropped.
        QCOMPARE(
            DisplayedColumnItems(persons::Students(), tableColumns, QStringLiteral("姓名,学生编号,1=1,性别")),
            Split("姓名,性别"));

        // Widths per tab.
        QVERIFY(SaveTabColumnWidths(persons::Students(), QStringLiteral("初中"), QStringLiteral("30|50|90")));
        QCOMPARE(ReadTabColumnWidths(persons::Students(), QStringLiteral("初中")),
                 QStringLiteral("30|50|90"));
        QCOMPARE(ReadTabColumnWidths(persons::Students(), QStringLiteral("所有")), QString());
        // A tab caption that would break the file is written under its encoded key, which keeps the
        // file's structure: no line of its own, no new section.
        QVERIFY(SaveTabColumnList(persons::Students(), QStringLiteral("坏\n[安全]"), displayed));
        QCOMPARE(ReadTabColumnList(persons::Students(), QStringLiteral("坏\n[安全]")),
                 QStringLiteral("学生编号,年龄,姓名,充值余额,QQ号码"));
        // Reads the raw file, because a successful read through the settings functions wouldn't
        // show that the caption had started a section of its own.
        QFile file(SettingsFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("\n[安全]"));
    }

    // Category names that cannot stand as settings keys as they are ("=", a leading "[", ";" or "#",
    // edge blanks, "%") save their column list and widths and read them back, each under its own key;
    // a sound name keeps its plain key, so lists saved before still read.
    void awkwardTabCaptionsSave_data() {
        // plainKey says whether the caption must serve as its own key. Brackets inside a name are
        // harmless and stay plain, while a leading one would look like a section header. "A%3DB"
        // must be encoded although it holds no "=", since it reads like the percent-encoded form
        // of "A=B" and the two must not meet under one key.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("plainKey");
        QTest::newRow("plain") << "初中" << true;
        QTest::newRow("bracket inside") << "A[1]" << true;
        QTest::newRow("equals") << "A=B" << false;
        QTest::newRow("leading bracket") << "[高中]" << false;
        QTest::newRow("leading semicolon") << ";夜校" << false;
        QTest::newRow("leading hash") << "#1班" << false;
        QTest::newRow("edge blanks") << " 周末 " << false;
        QTest::newRow("ideographic blank") << "\u3000周末" << false;
        QTest::newRow("percent") << "50%" << false;
        QTest::newRow("looks encoded") << "A%3DB" << false;
        QTest::newRow("blank only") << "  " << false;
    }
    void awkwardTabCaptionsSave() {
        QFETCH(QString, caption);
        QFETCH(bool, plainKey);
        TestProgramDirectory program;
        QVERIFY(program.IsValid());
        QCOMPARE(TabSettingsKey(caption) == caption, plainKey);
        // Every other caption of the table is saved too, so that a key two captions shared would show.
        const QStringList others{"初中", "A[1]", "A=B",   "[高中]", ";夜校", "#1班", " 周末 ",
                                 "周末", "50%",  "A%3DB", "  ",     " ",     ""};
        for (const QString& other : others) {
            // Each caption is stored as part of its own value, so a shared key shows up as another
            // caption's text. Saving doesn't filter the names, which is why an arbitrary text can
            // stand as a column here.
            QVERIFY2(SaveTabColumnList(persons::Students(), other, {QStringLiteral("姓名"), other}),
                     qPrintable(other));
            QVERIFY2(SaveTabColumnWidths(persons::Students(), other, QStringLiteral("30|") + other),
                     qPrintable(other));
        }
        // Written after the others, so it replaces the caption's own earlier entry when there is
        // one, and would visibly overwrite another caption's entry if their keys were equal.
        QVERIFY(SaveTabColumnList(persons::Students(), caption, Split("姓名,性别")));
        QVERIFY(SaveTabColumnWidths(persons::Students(), caption, QStringLiteral("30|50|90")));
        QCOMPARE(ReadTabColumnList(persons::Students(), caption), QStringLiteral("学生编号,姓名,性别"));
        QCOMPARE(ReadTabColumnWidths(persons::Students(), caption), QStringLiteral("30|50|90"));
        for (const QString& other : others) {
            if (other == caption) continue;
            // The text comes back exactly as saved, with edge blanks; for the empty caption it
            // ends in a comma.
            QCOMPARE(ReadTabColumnList(persons::Students(), other), QStringLiteral("学生编号,姓名,") + other);
            QCOMPARE(ReadTabColumnWidths(persons::Students(), other), QStringLiteral("30|") + other);
        }
    }

    void cardRowsInTickedOrder() {
        TestProgramDirectory program;
        QVERIFY(program.IsValid());
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedStudents(*db));
        // The doubled quote is SQL's way of writing one apostrophe. The key O'Neil checks that a
        // key with a quote is found like the others.
        QVERIFY(Run(*db, QStringLiteral("insert into 学生信息表 (学生编号, 姓名) values ('O''Neil', 'x')")));
        Report report;
        QVERIFY2(PrepareStudentCards(report, Split("2024010006,2024010001,O'Neil,2099010001,2024010003"),
                                     db.get()),
                 qPrintable(report.ErrorText()));
        const ReportRows& rows = report.Rows();
        QStringList order;
        for (int i = 0; i < rows.Count(); ++i)
            order.append(rows.Value(i, QStringLiteral("学生编号")).toString());
        // Cards follow the order of the requested keys, not the key order of the table. The
        // unknown 2099010001 is skipped and doesn't count as an error.
        QCOMPARE(order, Split("2024010006,2024010001,O'Neil,2024010003"));
        QCOMPARE(rows.Value(1, QStringLiteral("姓名")).toString(), QStringLiteral("王芳"));
        QCOMPARE(rows.Value(1, QStringLiteral("所属机构")).toString(), QStringLiteral("总部一分校"));
        QVERIFY(!report.HasError());
    }

    void detailsAndPlansOfTheSemester() {
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedStudents(*db));
        QVERIFY(Run(*db,
                    QStringLiteral("update 学生信息表 set 身份证号='110', 备用电话='138', 家长姓名='王父', "
                                   "家长联系方式='137', 家庭住址='北京', 照片=? where 学生编号='2024010001'"),
                    {QByteArray("\x89PNG", 4)}));
        StudentDetails details;
        QVERIFY(ReadStudentDetails(*db, QStringLiteral("2024010001"), details));
        // The first number comes from the seed and the second from the update above, so the text
        // joins both phones with a slash.
        QCOMPARE(StudentPhoneText(details), QStringLiteral("139/138"));
        QCOMPARE(StudentParentText(details), QStringLiteral("王父(137)"));
        QCOMPARE(details.photo, QByteArray("\x89PNG", 4));
        QVERIFY(!ReadStudentDetails(*db, QStringLiteral("2099010001"), details));

        // Class B1 has a plan in each of two semesters; the student is in B1 only in XQ2.
        QVERIFY(Run(*db, QStringLiteral("insert into 教学班信息表 (班号, 班名) values ('B1', '数学班')")));
        QVERIFY(Run(*db, QStringLiteral("insert into 学生与班级关系表 (所属学期, 教学班, 学生号) values "
                                        "('XQ2', 'B1', '2024010001')")));
        QVERIFY(
            Run(*db, QStringLiteral("insert into 排课计划表 (排课号, 所属学期, 授课对象, 课时学费) values "
                                    "('P1', 'XQ1', 'B1', 80), ('P2', 'XQ2', 'B1', 90)")));
        Recordset rs(*db);
        QVERIFY(OpenStudentTeachingPlans(rs, QStringLiteral("2024010001")));
        // Matching plans by class alone would return P1 as well. The semester must match the
        // student's membership, which leaves P2.
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.ReadText(QStringLiteral("排课号")), QStringLiteral("P2"));
        // The column holds the class name looked up from its table, not the code B1.
        QCOMPARE(rs.ReadText(QStringLiteral("教学班")), QStringLiteral("数学班"));

        // Ten newest top-ups, newest first.
        {
            Transaction t(*db);
            for (int i = 1; i <= 12; ++i)
                QVERIFY(Run(
                    *db,
                    QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值时间, 充值金额) values "
                                   "(?, '2024010001', ?, 10)"),
                    {QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0')),
                     QDateTime(QDate(2024, 1, i), QTime(10, 0))}));
            QVERIFY(t.Commit());
        }
        // Reuses the recordset that held the teaching plans; opening it again replaces those rows.
        QVERIFY(OpenRecentStudentTopUps(rs, QStringLiteral("2024010001")));
        QCOMPARE(rs.RecordCount(), 10);
        QCOMPARE(rs.ReadText(0), QStringLiteral("C12"));
        QCOMPARE(rs.FieldType(2), FieldTypes::Currency);
    }

    void clearAllTouchesStudentsOnly() {
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedStudents(*db));
        QVERIFY(Run(*db, QStringLiteral("insert into 学生与班级关系表 (所属学期, 教学班, 学生号) values "
                                        "('XQ2', 'B1', '2024010001')")));
        // Membership rows and categories must survive, even the membership row whose student is
        // now gone.
        QVERIFY(ClearAllStudents(*db));
        QCOMPARE(Text(*db, QStringLiteral("select count(*) from 学生信息表")), QStringLiteral("0"));
        QCOMPARE(Text(*db, QStringLiteral("select count(*) from 学生与班级关系表")), QStringLiteral("1"));
        QCOMPARE(Text(*db, QStringLiteral("select count(*) from 学生类别表")), QStringLiteral("3"));
    }

  private:
    // A member rather than a local in init, because the session set up there must be able to use
    // it until cleanup ends the session.
    messages::TestResponder responder_;
};

// Starts a QCoreApplication without a GUI, so the tests need no display. The .moc file must be
// included here because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(StudentListTest)
#include "StudentListTest.moc"
