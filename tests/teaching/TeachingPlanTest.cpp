/*
 * Checks how teaching plans are numbered, validated, saved and edited, partly by calling SavePlan
 * and its companions and partly by driving TeachingPlanEditWindow. A test that needs data creates
 * its own database and seeds it; the editor tests also put it into app::state().MainConnection
 * before they build the window. Around each test the application state is reset, the clock stands
 * still in May 2026 and responder_ collects the messages shown. CompleteInput supplies a valid
 * plan, which the tests then alter to provoke one outcome.
 */
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "AppState.h"
#include "Clock.h"
#include "Database.h"
#include "Messages.h"
#include "TeachingPlanEditWindow.h"
#include "TeachingPlans.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"

namespace {

// The number the first plan gets under the fixed clock: P, the year 2026, the month 05 and the
// serial 001.
const QString kPlan = QStringLiteral("P202605001");

int PlanCount(Connection& db) { return Value(db, QStringLiteral("select count(*) from 排课计划表")).toInt(); }

// Two semesters, classes, teachers (one soft-deleted), courses and types.
bool SeedReference(Connection& db) {
    // The teachers carry four forms of the deletion mark: null, 已删除, empty and 否. Only 已删除 means
    // deleted, so a filter that merely looks for null would lose two live teachers in pickLists.
    return Run(db,
               QStringLiteral("insert into 学期信息表 values ('XQ001', '2025秋'), ('XQ002', '2026春')")) &&
           Run(db,
               QStringLiteral("insert into 教学班信息表 (班号, 班名) values ('B2026050001', '一对一王芳'), "
                              "('B2026050002', '初二数学班')")) &&
           Run(db, QStringLiteral("insert into 教师信息表 (教师编号, 姓名, 删除状态) values "
                                  "('J202605001', '赵老师', null), ('J202605002', '钱老师', '已删除'), "
                                  "('J202605003', '孙老师', ''), ('J202605004', '李老师', '否')")) &&
           Run(db, QStringLiteral("insert into 课程信息表 values ('KC001', '数学'), ('KC002', '英语')")) &&
           Run(db, QStringLiteral("insert into 授课类型选项表 values ('LX01', '小班'), ('LX02', '一对一')"));
}

// Every code here exists in SeedReference, so the plan saves as it stands once that has run. The
// hours, pay and fee are text because SavePlan takes them as typed and does the parsing itself.
PlanInput CompleteInput() {
    PlanInput plan;
    plan.planNumber = kPlan;
    plan.semester = QStringLiteral("XQ002");
    plan.teachingClass = QStringLiteral("B2026050001");
    plan.teacher = QStringLiteral("J202605001");
    plan.course = QStringLiteral("KC001");
    plan.teachingType = QStringLiteral("LX01");
    plan.startDate = QDate(2026, 5, 4);
    plan.endDate = QDate(2026, 7, 10);
    plan.totalHours = QStringLiteral("12");
    plan.pay = QStringLiteral("80");
    plan.fee = QStringLiteral("120.5");
    return plan;
}

bool AddRecord(Connection& db, const QString& key, double hours) {
    // Only the key, the plan and the hours are filled; the hours are what a changed total is
    // reckoned against in modifyMovesHoursWithTotal.
    return Run(db,
               QStringLiteral("insert into 教师教学记录表 (教学记录号, 教学课程, 教学时数) values (?, ?, ?)"),
               {key, kPlan, hours});
}

}  // namespace

// Qt Test runs a slot once for each row of the _data slot of the same name, with init before and
// cleanup after every run. A failed QVERIFY or QCOMPARE leaves the function it stands in, so later
// steps may rely on the earlier checks.
class TeachingPlanTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        app::ResetState();
        // The day decides the prefix P202605 that the expected plan numbers carry; another month
        // here would break them all.
        SetClockForTests([] { return QDateTime(QDate(2026, 5, 20), QTime(9, 0)); });
        messages::InstallTestResponder(&responder_);
        // One test object serves all rows, so messages left by the previous run are wiped. The
        // editor tests compare the whole list in shown and would otherwise see old entries.
        responder_ = {};
    }
    // Runs after a failed test too, so the fixed clock and the state do not leak into the next
    // one. The database a test opened was local to it and is already gone by now.
    void cleanup() {
        EndTestSession();
        SetClockForTests(nullptr);
        app::ResetState();
    }

    // clang-format off
    void planNumber_data() {
        QTest::addColumn<QStringList>("seeds");  // "table.column=key"
        // An empty text means that no number is left to give.
        QTest::addColumn<QString>("expected");

        QTest::newRow("first plan ever")         << QStringList{} << "P202605001";
        QTest::newRow("continues this month")    << QStringList{"排课计划表.排课号=P202605007"} << "P202605008";
        // April's 999 is the larger serial, yet May starts at 001: only numbers of the current
        // month count.
        QTest::newRow("older month is greater")  << QStringList{"排课计划表.排课号=P202604999"} << "P202605001";
        // P2026050099 has a serial of four digits and P20260500X one with a letter, so both are
        // ignored. The highest well-formed number is 003, and the next is 004.
        QTest::newRow("stray forms pass over")   << QStringList{"排课计划表.排课号=P202605003", "排课计划表.排课号=P2026050099",
                                                                "排课计划表.排课号=P20260500X"} << "P202605004";
        // The plan list ends at 002, but a weekly lesson still refers to 010. Giving out 003 to
        // 010 again could attach old lessons to a new plan, so the highest number in any of the
        // tables counts and the result is 011.
        QTest::newRow("weekly lessons hold one") << QStringList{"排课计划表.排课号=P202605002",
                                                                "每周课程安排表.对应排课号=P202605010"} << "P202605011";
        QTest::newRow("teaching records hold")   << QStringList{"教师教学记录表.教学课程=P202605020"} << "P202605021";
        QTest::newRow("lesson charges hold")     << QStringList{"消费记录表.消费课程=P202605030"} << "P202605031";
        // The serial has three digits, so nothing follows 999; the result is empty instead of a
        // longer number.
        QTest::newRow("month used up")           << QStringList{"排课计划表.排课号=P202605999"} << "";
    }
    // clang-format on

    void planNumber() {
        QFETCH(QStringList, seeds);
        QFETCH(QString, expected);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        int serial = 0;
        for (const QString& seed : seeds) {
            // Splits at the first equals sign: 排课计划表.排课号=P202605007 gives the target 排课计划表.排课号 and
            // the key P202605007. A new kind of seed needs its own branch below, since any target
            // not named there goes into 消费记录表.
            const QString target = seed.section(u'=', 0, 0);
            const QString key = seed.section(u'=', 1);
            // K1, K2 and so on serve as record numbers, so that several seeds in one table do not
            // collide. A weekly lesson gets its plan's number with 01 appended instead.
            const QString filler = QStringLiteral("K%1").arg(++serial);
            if (target == QStringLiteral("排课计划表.排课号"))
                QVERIFY(Run(*db, QStringLiteral("insert into 排课计划表 (排课号) values (?)"), {key}));
            else if (target == QStringLiteral("每周课程安排表.对应排课号"))
                QVERIFY(Run(*db,
                            QStringLiteral("insert into 每周课程安排表 (周计划号, 对应排课号) values (?, ?)"),
                            {key + QStringLiteral("01"), key}));
            else if (target == QStringLiteral("教师教学记录表.教学课程"))
                QVERIFY(Run(*db,
                            QStringLiteral("insert into 教师教学记录表 (教学记录号, 教学课程) values (?, ?)"),
                            {filler, key}));
            else
                QVERIFY(Run(*db,
                            QStringLiteral("insert into 消费记录表 (消费记录号, 消费课程) values (?, ?)"),
                            {filler, key}));
        }
        QCOMPARE(GeneratePlanNumber(*db), expected);
        // Only the row for the used-up month goes on from here.
        if (!expected.isEmpty()) return;
        // The editor then shows no number; the save says why instead of asking for one.
        SeedReference(*db);
        PlanInput plan = CompleteInput();
        plan.planNumber = GeneratePlanNumber(*db);
        // The rest of the input is valid, so the refusal can only come from the empty number. In
        // saveChecksInOrder an empty number gets 排课号不能为空！, because there the month still has
        // numbers to give.
        const TeachingResult refused = SavePlan(*db, app::EditMode::New, plan, QStringLiteral("张三"));
        QVERIFY(!refused.ok);
        QCOMPARE(refused.message, QStringLiteral("本月的授课计划编号已用完，数据没有保存！"));
        // The one plan is the seeded P202605999; the refused save added none.
        QCOMPARE(PlanCount(*db), 1);
    }

    void pickEntryCode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("code and name") << "KC001*数学"
                                       << "KC001";
        // The cut is at the first star, so a name may hold stars of its own.
        QTest::newRow("star in the name") << "KC001*数*学"
                                          << "KC001";
        // Text without a star is not a pick list entry, and gives no code rather than the whole
        // text.
        QTest::newRow("no star") << "KC001"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void pickEntryCode() {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(PickEntryCode(text), code);
    }

    void pickLists() {
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedReference(*db));
        QList<CodePickEntry> entries;
        QVERIFY(CodePickEntries(*db, picklists::Teachers(), entries));
        QStringList texts;
        for (const CodePickEntry& entry : entries) texts.append(entry.text);
        // Live teachers only: never deleted, restored ("") and imported ("否"), ordered by name.
        QCOMPARE(texts.size(), 3);
        // 钱老师 is the one seeded teacher marked 已删除. Joining the texts lets a single search cover
        // them all.
        QVERIFY(!texts.join(u'|').contains(QStringLiteral("钱老师")));
        QVERIFY(texts.contains(QStringLiteral("J202605003*孙老师")));

        // The list still holds the teachers from above. The newest semester has to come first,
        // which is the one a new plan starts with.
        QVERIFY(CodePickEntries(*db, picklists::Semesters(), entries));
        QCOMPARE(entries.first().text, QStringLiteral("XQ002*2026春"));
        QCOMPARE(entries.first().code, QStringLiteral("XQ002"));

        // A code that the pick list leaves out still needs an entry to be shown. The soft-deleted
        // teacher's row is still there, so the entry keeps the name and adds the mark.
        const CodePickEntry deleted =
            MissingCodeEntry(*db, picklists::Teachers(), QStringLiteral("J202605002"));
        QCOMPARE(deleted.code, QStringLiteral("J202605002"));
        QCOMPARE(deleted.text, QStringLiteral("J202605002*钱老师（已删除）"));
        // No class has this code, so there is no name to show: the mark follows the star directly.
        // The code stays in front, where PickEntryCode can find it.
        QCOMPARE(MissingCodeEntry(*db, picklists::TeachingClasses(), QStringLiteral("B2026040009")).text,
                 QStringLiteral("B2026040009*（已删除）"));
    }

    // A combo filled again holds only the list's entries, the code as item data, the first one shown.
    void fillCodePickList_data() {
        // An index into the sources array of fillCodePickList; the order there and the numbers
        // here must agree.
        QTest::addColumn<int>("list");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("semesters, newest first") << 0 << QStringList{"XQ002*2026春", "XQ001*2025秋"};
        QTest::newRow("classes by name")
            << 1 << QStringList{"B2026050001*一对一王芳", "B2026050002*初二数学班"};
        QTest::newRow("types, greatest code first") << 2 << QStringList{"LX02*一对一", "LX01*小班"};
        QTest::newRow("empty table") << 3 << QStringList{};
    }

    void fillCodePickList() {
        QFETCH(int, list);
        QFETCH(QStringList, texts);
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedReference(*db));
        // Source 3 is the course list, so emptying its table gives the row without entries.
        if (list == 3) QVERIFY(Run(*db, QStringLiteral("delete from 课程信息表")));
        app::state().MainConnection = db.get();
        QComboBox combo;
        // A leftover entry from an earlier filling; it would show up in the comparison of texts if
        // the filling only appended.
        combo.addItem(QStringLiteral("旧*条目"), QStringLiteral("旧"));
        const PickSource* sources[] = {&picklists::Semesters(), &picklists::TeachingClasses(),
                                       &picklists::TeachingTypes(), &picklists::Courses()};
        QVERIFY(FillCodePickList(&combo, db.get(), *sources[list]));
        QStringList shown;
        for (int i = 0; i < combo.count(); ++i) {
            shown.append(combo.itemText(i));
            // The item data must equal the part before the star, so code that reads currentData
            // and code that cuts the text get the same answer.
            QCOMPARE(combo.itemData(i).toString(), PickEntryCode(combo.itemText(i)));
        }
        QCOMPARE(shown, texts);
        // QComboBox reports -1 when nothing is selected, which is the only possibility in an empty
        // list.
        QCOMPARE(combo.currentIndex(), texts.isEmpty() ? -1 : 0);
    }

    void saveChecksInOrder_data() {
        QTest::addColumn<int>("filled");  // how many of the checked fields are given, in check order
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << 0 << "请选择所属学期！";
        QTest::newRow("semester only") << 1 << "请选择授课对象！";
        QTest::newRow("no teacher") << 2 << "请选择授课教师！";
        QTest::newRow("no course") << 3 << "请选择教学课程！";
        // The number is asked for last, after the four choices.
        QTest::newRow("no plan number") << 4 << "排课号不能为空！";
        QTest::newRow("complete") << 5 << "数据保存成功！";
    }

    void saveChecksInOrder() {
        QFETCH(int, filled);
        QFETCH(QString, message);
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedReference(*db));
        const PlanInput complete = CompleteInput();
        PlanInput plan = complete;
        plan.teachingType.clear();  // never asked for
        // Pointers to the fields in the order SavePlan checks them, matching the messages of the
        // data rows.
        QString* const fields[] = {&plan.semester, &plan.teachingClass, &plan.teacher, &plan.course,
                                   &plan.planNumber};
        // Clears everything from the first field not given. With filled at 2 the semester and
        // class stay, while teacher, course and number are empty, and the message must name the
        // teacher as the first of the three.
        for (int i = filled; i < 5; ++i) fields[i]->clear();

        const TeachingResult result = SavePlan(*db, app::EditMode::New, plan, QStringLiteral("张三"));
        QCOMPARE(result.message, message);
        QCOMPARE(result.ok, filled == 5);
        QCOMPARE(PlanCount(*db), filled == 5 ? 1 : 0);
    }

    void newPlanStoresItsValues() {
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedReference(*db));
        PlanInput plan = CompleteInput();
        // The quotes would end a literal early if the text were pasted into the statement; they
        // have to come back unchanged.
        plan.remarks = QStringLiteral("O'Brien's 'class'");
        // A full-width zero: it must be read as a digit, and zero pay is allowed.
        plan.pay = QStringLiteral("０");
        // Money is kept to two decimals, so 35.456 is stored as 35.46.
        plan.fee = QStringLiteral("35.456");
        plan.endDate = QDate(2026, 5, 1);  // before the start: accepted
        QVERIFY(SavePlan(*db, app::EditMode::New, plan, QStringLiteral("张三")).ok);

        Recordset rs(*db);
        QVERIFY(rs.OpenQuery(
            QStringLiteral("select 总课时数, 剩余时数, 状态, 排课人, 复核情况, 备注, 课时酬金, 课时学费, "
                           "开始日期, 结束日期, 授课类型 from 排课计划表 where 排课号=?"),
            {kPlan}));
        QCOMPARE(rs.ReadReal(0), 12.0);
        // Nothing has been taught yet, so a new plan starts with its remaining hours equal to its
        // total.
        QCOMPARE(rs.ReadReal(1), 12.0);
        QCOMPARE(rs.ReadText(2), QStringLiteral("待执行"));
        QCOMPARE(rs.ReadText(3), QStringLiteral("张三"));
        // A plan not yet reviewed holds null here, not an empty text.
        QVERIFY(rs.IsNull(4));
        QCOMPARE(rs.ReadText(5), plan.remarks);
        QCOMPARE(rs.ReadReal(6), 0.0);
        QCOMPARE(rs.ReadReal(7), 35.46);
        QCOMPARE(rs.ReadDate(8).date(), QDate(2026, 5, 4));
        QCOMPARE(rs.ReadDate(9).date(), QDate(2026, 5, 1));
        QCOMPARE(rs.ReadText(10), QStringLiteral("LX01"));

        // Reading back gives text for the editor's boxes: 12.0 hours must appear as 12, without a
        // decimal point, and the fee as it was rounded.
        PlanInput read;
        QVERIFY(ReadPlanForEditing(*db, kPlan, read));
        QCOMPARE(read.teacher, plan.teacher);
        QCOMPARE(read.totalHours, QStringLiteral("12"));
        QCOMPARE(read.fee, QStringLiteral("35.46"));
        QCOMPARE(read.remarks, plan.remarks);
    }

    // The three numbers through the editor's boxes: full-width digits read as digits; total hours above 0,
    // pay and fee 0 or more, refused in box order after the choices; a refusal writes nothing.
    void numbersChecked_data() {
        QTest::addColumn<app::EditMode>("editMode");
        QTest::addColumn<bool>("withCourse");
        QTest::addColumn<QStringList>("boxes");  // 总课时数, 课时酬金, 课时学费
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");  // "total|pay|fee" afterwards, "" for no plan
        const app::EditMode add = app::EditMode::New;
        const app::EditMode modify = app::EditMode::Modify;
        const QString ok = QStringLiteral("数据保存成功！");
        const QString hours = QStringLiteral("总课时数必须是大于0的数！");
        const QString pay = QStringLiteral("课时酬金必须是不小于0的数！");
        const QString fee = QStringLiteral("课时学费必须是不小于0的数！");
        QTest::newRow("plain") << add << true << QStringList{"12", "80", "120.5"} << ok << "12|80|120.5";
        QTest::newRow("full-width") << add << true << QStringList{"１２", "８０", "１２０．５"} << ok
                                    << "12|80|120.5";
        // Spaces around the digits are dropped, and zero is refused for the hours only.
        QTest::newRow("zero pay and fee") << add << true << QStringList{" 7 ", "0", "0"} << ok << "7|0|0";
        // As a double, 1.005 lies slightly below its decimal value, and 1.005 * 100 gives
        // 100.49999999999999. Rounding that would store 1.00, so the expected 1.01 needs a
        // rounding that goes by the decimal digits.
        QTest::newRow("half a cent") << add << true << QStringList{"12", "1.005", "0"} << ok << "12|1.01|0";
        // The value has to be whole, not the spelling: 12.0 passes and is stored as 12.
        QTest::newRow("whole as 12.0")
            << add << true << QStringList{"12.0", "80", "100"} << ok << "12|80|100";
        QTest::newRow("fractional hours") << add << true << QStringList{"2.5", "80", "100"} << hours << "";
        // Rounded to two decimals this would be 2 and pass, so the test for whole hours must look
        // at the number as typed.
        QTest::newRow("hours a hair above whole")
            << add << true << QStringList{"2.001", "80", "100"} << hours << "";
        QTest::newRow("modify to fractional hours")
            << modify << true << QStringList{"12.5", "80", "120.5"} << hours << "12|80|120.5";
        QTest::newRow("letters in hours") << add << true << QStringList{"abc", "80", "100"} << hours << "";
        QTest::newRow("empty hours") << add << true << QStringList{"", "80", "100"} << hours << "";
        QTest::newRow("zero hours") << add << true << QStringList{"0", "80", "100"} << hours << "";
        QTest::newRow("hours round to zero")
            << add << true << QStringList{"0.001", "80", "100"} << hours << "";
        // The minus sign is full-width, so it has to be converted along with the digits.
        QTest::newRow("negative hours") << add << true << QStringList{"－3", "80", "100"} << hours << "";
        QTest::newRow("letters in pay") << add << true << QStringList{"12", "八十", "100"} << pay << "";
        QTest::newRow("negative pay") << add << true << QStringList{"12", "-1", "100"} << pay << "";
        QTest::newRow("negative fee") << add << true << QStringList{"12", "80", "-5"} << fee << "";
        QTest::newRow("full-width negative fee")
            << add << true << QStringList{"12", "80", "－５"} << fee << "";
        QTest::newRow("box order: hours first") << add << true << QStringList{"x", "-1", "-5"} << hours << "";
        QTest::newRow("box order: pay before fee") << add << true << QStringList{"12", "x", "x"} << pay << "";
        // The course is missing and all three boxes are wrong, yet only the course is reported.
        QTest::newRow("the choices first") << add << false << QStringList{"x", "x", "x"} << "请选择教学课程！"
                                           << "";
        // The expected numbers are those of CompleteInput, saved before the window opens.
        QTest::newRow("modify refused keeps the plan")
            << modify << true << QStringList{"abc", "80", "-5"} << hours << "12|80|120.5";
        QTest::newRow("modify with full-width")
            << modify << true << QStringList{"２０", "９０", "１００"} << ok << "20|90|100";
    }
    void numbersChecked() {
        QFETCH(app::EditMode, editMode);
        QFETCH(bool, withCourse);
        QFETCH(QStringList, boxes);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedReference(*db));
        // With courses present the combo would select its first entry by itself; an empty table is
        // the way to leave the choice open.
        if (!withCourse) QVERIFY(Run(*db, QStringLiteral("delete from 课程信息表")));
        // Modifying needs a stored plan, and its 12|80|120.5 is what the refused rows expect to
        // find untouched.
        if (editMode == app::EditMode::Modify)
            QVERIFY(SavePlan(*db, app::EditMode::New, CompleteInput(), QStringLiteral("张三")).ok);
        app::state().MainConnection = db.get();
        TeachingPlanEditWindow window(
            {editMode, app::PlanEditorOrigin::Class, kPlan, QStringLiteral("B2026050001"), {}});
        const char* names[] = {"编辑框_总课时数", "编辑框_课时酬金", "编辑框_课时学费"};
        window.show();
        for (int i = 0; i < 3; ++i) Find<QLineEdit>(window, names[i])->setText(boxes[i]);
        // Parks the focus away from the number boxes. QPushButton::click() does not move it, so a
        // number box that has the focus afterwards got it from the refusal.
        Find<QDateEdit>(window, "日期框_结束日期")->setFocus();
        Find<QPushButton>(window, "按钮_保存授课计划")->click();
        // Compares the whole list, so a second message after the first refusal would fail as well.
        QCOMPARE(responder_.shown, QStringList{message});
        // A refused number takes the focus to its box.
        const QStringList refusals = {QStringLiteral("总课时数必须是大于0的数！"),
                                      QStringLiteral("课时酬金必须是不小于0的数！"),
                                      QStringLiteral("课时学费必须是不小于0的数！")};
        if (refusals.contains(message)) {
            QVERIFY(window.focusWidget());
            // names and refusals run in the same order, so the position of the message gives the
            // box: 课时酬金 is at 1 in both.
            QCOMPARE(window.focusWidget()->objectName(), QString::fromUtf8(names[refusals.indexOf(message)]));
        }
        // Saving turns the button off; after a refusal it stays on, so the user can correct the
        // box and try again.
        QCOMPARE(Find<QPushButton>(window, "按钮_保存授课计划")->isEnabled(),
                 message != QStringLiteral("数据保存成功！"));
        // With no plan stored there is no row to read, and the result has to come out as the empty
        // text of the refused rows.
        QCOMPARE(Value(*db, QStringLiteral(
                                "select 总课时数 || '|' || 课时酬金 || '|' || 课时学费 from 排课计划表"))
                     .toString(),
                 stored);
    }

    void refusedSaveWritesNothing_data() {
        QTest::addColumn<app::EditMode>("editMode");
        QTest::addColumn<QString>("planNumber");
        QTest::addColumn<QString>("teachingClass");
        // The same number as the plan saved first, so a new plan under it would clash.
        QTest::newRow("number taken meanwhile") << app::EditMode::New << "P202605001"
                                                << "B2026050001";
        QTest::newRow("class deleted meanwhile") << app::EditMode::New << "P202605002"
                                                 << "B2026059999";
        // Only P202605001 is stored, so there is nothing to modify under this number; the save
        // must fail rather than insert a plan or report success.
        QTest::newRow("plan deleted meanwhile") << app::EditMode::Modify << "P202605002"
                                                << "B2026050001";
    }

    void refusedSaveWritesNothing() {
        QFETCH(app::EditMode, editMode);
        QFETCH(QString, planNumber);
        QFETCH(QString, teachingClass);
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedReference(*db));
        QVERIFY(SavePlan(*db, app::EditMode::New, CompleteInput(), QStringLiteral("张三")).ok);

        PlanInput plan = CompleteInput();
        plan.planNumber = planNumber;
        plan.teachingClass = teachingClass;
        // Differs from the 12 hours of the stored plan, so a save that overwrote it would show in
        // the last comparison.
        plan.totalHours = QStringLiteral("30");
        const TeachingResult result = SavePlan(*db, editMode, plan, QStringLiteral("李四"));
        QVERIFY(!result.ok);
        QCOMPARE(result.message, QStringLiteral("数据保存失败！"));
        QCOMPARE(PlanCount(*db), 1);
        QCOMPARE(Value(*db, QStringLiteral("select 总课时数 from 排课计划表")).toDouble(), 12.0);
    }

    // clang-format off
    void modifyMovesHoursWithTotal_data() {
        QTest::addColumn<QString>("storedState");
        QTest::addColumn<QString>("total");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QString>("state");

        // 4 hours were taught; the stored remainder 7 is stale on purpose. A new total sets the remaining
        // hours and then the state by the hours, as a registration does, so no plan is left completed
        // with hours to give or running with none; 复核情况 stays. An unchanged total touches neither.
        QTest::newRow("total unchanged")         << "已完成" << "10" << 7.0 << "已完成";
        // 12 hours less the 4 taught leaves 8. Adding the raise of 2 to the stored 7 would give 9,
        // so the remainder is worked out from the teaching records.
        QTest::newRow("completed plan raised")   << "已完成" << "12" << 8.0 << "执行中";
        QTest::newRow("running plan lowered")    << "执行中" << "4"  << 0.0 << "已完成";
        // 3 less 4 is stored as -1, not cut off at zero, and still counts as completed.
        QTest::newRow("lowered below the hours") << "执行中" << "3"  << -1.0 << "已完成";
        QTest::newRow("one hour left")           << "已完成" << "5"  << 1.0 << "执行中";
    }
    // clang-format on

    void modifyMovesHoursWithTotal() {
        QFETCH(QString, storedState);
        QFETCH(QString, total);
        QFETCH(double, remaining);
        QFETCH(QString, state);
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedReference(*db));
        PlanInput plan = CompleteInput();
        plan.totalHours = QStringLiteral("10");
        QVERIFY(SavePlan(*db, app::EditMode::New, plan, QStringLiteral("张三")).ok);
        QVERIFY(AddRecord(*db, QStringLiteral("J202605200001"), 4));
        // Writes the stale remainder and the state directly, past the code that would keep them in
        // step. No where clause is needed with a single plan in the table.
        QVERIFY(Run(*db, QStringLiteral("update 排课计划表 set 剩余时数=7, 状态=?, 复核情况='已复核'"),
                    {storedState}));

        plan.totalHours = total;
        // Gives the save something to write even in the row whose total is unchanged.
        plan.remarks = QStringLiteral("改");
        QVERIFY(SavePlan(*db, app::EditMode::Modify, plan, QStringLiteral("李四")).ok);
        QCOMPARE(Value(*db, QStringLiteral("select 剩余时数 from 排课计划表")).toDouble(), remaining);
        QCOMPARE(Value(*db, QStringLiteral("select 状态 from 排课计划表")).toString(), state);
        QCOMPARE(Value(*db, QStringLiteral("select 复核情况 from 排课计划表")).toString(),
                 QStringLiteral("已复核"));
        // 李四 made the change, but the plan keeps the name of the one who created it.
        QCOMPARE(Value(*db, QStringLiteral("select 排课人 from 排课计划表")).toString(),
                 QStringLiteral("张三"));
    }

    void modifyIsOneTransaction() {
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedReference(*db));
        QVERIFY(SavePlan(*db, app::EditMode::New, CompleteInput(), QStringLiteral("张三")).ok);
        // Makes the database refuse any update that sets 剩余时数, while updates of other columns
        // alone would pass. If the hours are written in a step of their own, the fields written
        // before it must be rolled back.
        QVERIFY(Run(*db, QStringLiteral("create trigger refuse before update of 剩余时数 on 排课计划表 "
                                        "begin select raise(abort, 'refused'); end")));
        PlanInput plan = CompleteInput();
        // The total has to change, because an unchanged one leaves 剩余时数 alone and the trigger
        // would not fire.
        plan.totalHours = QStringLiteral("20");
        plan.remarks = QStringLiteral("不应保存");
        QCOMPARE(SavePlan(*db, app::EditMode::Modify, plan, QStringLiteral("张三")).message,
                 QStringLiteral("数据保存失败！"));
        QCOMPARE(Value(*db, QStringLiteral("select 总课时数 from 排课计划表")).toDouble(), 12.0);
        // The remarks were never set, so they must still read as empty.
        QCOMPARE(Value(*db, QStringLiteral("select 备注 from 排课计划表")).toString(), QString());
    }

    void editorFromClassAddsPlans() {
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedReference(*db));
        app::state().MainConnection = db.get();
        app::state().CurrentUserName = QStringLiteral("张三");

        // The braces hold the mode, the origin, the plan number, the class and the teacher, in
        // that order. A new plan has no number to pass.
        TeachingPlanEditWindow window(
            {app::EditMode::New, app::PlanEditorOrigin::Class, {}, QStringLiteral("B2026050002"), {}});
        window.show();
        auto* classes = Find<QComboBox>(window, "组合框_授课对象");
        QVERIFY(classes);
        QCOMPARE(classes->currentText(), QStringLiteral("B2026050002*初二数学班"));
        // An editor opened from a class adds plans for that class only, so the choice is fixed.
        QVERIFY(!classes->isEnabled());
        QCOMPARE(Find<QLineEdit>(window, "编辑框_排课号")->text(), kPlan);
        QVERIFY(!Find<QPushButton>(window, "按钮_添加授课计划")->isHidden());
        QVERIFY(Find<QPushButton>(window, "按钮_修改当前授课计划")->isHidden());
        QCOMPARE(Find<QComboBox>(window, "组合框_学期选项")->currentText(), QStringLiteral("XQ002*2026春"));

        // Only the hours are typed and a course picked; pay and fee are saved as the new editor
        // presents them, so their starting values must pass the checks.
        Find<QLineEdit>(window, "编辑框_总课时数")->setText(QStringLiteral("16"));
        Find<QComboBox>(window, "组合框_教学课程")->setCurrentIndex(1);
        QTest::mouseClick(Find<QPushButton>(window, "按钮_保存授课计划"), Qt::LeftButton);
        QCOMPARE(responder_.Last(), QStringLiteral("数据保存成功！"));
        QCOMPARE(
            Value(*db, QStringLiteral("select 授课对象 || '|' || 总课时数 || '|' || 排课人 from 排课计划表"))
                .toString(),
            QStringLiteral("B2026050002|16|张三"));
        // After saving, the window is in its view state: the save button and the whole editing
        // area are off until another plan is begun.
        QVERIFY(!Find<QPushButton>(window, "按钮_保存授课计划")->isEnabled());
        QVERIFY(!Find<QWidget>(window, "分组框_授课计划编辑区")->isEnabled());

        // The next plan starts from the first one's values with a fresh number; the class stays fixed.
        QTest::mouseClick(Find<QPushButton>(window, "按钮_添加授课计划"), Qt::LeftButton);
        // P202605001 is now taken, so the generator moves on to 002.
        QCOMPARE(Find<QLineEdit>(window, "编辑框_排课号")->text(), QStringLiteral("P202605002"));
        QVERIFY(!classes->isEnabled());
        // Saves without further typing, which works only if the hours and the choices were carried
        // over.
        QTest::mouseClick(Find<QPushButton>(window, "按钮_保存授课计划"), Qt::LeftButton);
        QCOMPARE(PlanCount(*db), 2);
    }

    // Enter in a box saves while editing, and nothing in the view state.
    void editorEnterSaves() {
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedReference(*db));
        app::state().MainConnection = db.get();
        TeachingPlanEditWindow window(
            {app::EditMode::New, app::PlanEditorOrigin::Class, {}, QStringLiteral("B2026050002"), {}});
        window.show();
        // Key presses go by focus, which is only dependable once the window is active.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* hours = Find<QLineEdit>(window, "编辑框_总课时数");
        hours->setText(QStringLiteral("16"));
        QTest::keyClick(hours, Qt::Key_Return);
        QCOMPARE(responder_.shown, QStringList{QStringLiteral("数据保存成功！")});
        QCOMPARE(PlanCount(*db), 1);
        // Saving disables the editing area, which can leave no widget with the focus; the key then
        // goes to the window itself. Either way the counts below must stay at 1.
        QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, Qt::Key_Return);
        QCOMPARE(responder_.shown.size(), 1);
        QCOMPARE(PlanCount(*db), 1);
    }

    void editorKeepsCodeOfDeletedTeacher() {
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedReference(*db));
        PlanInput plan = CompleteInput();
        plan.teacher = QStringLiteral("J202605002");  // soft-deleted since
        QVERIFY(SavePlan(*db, app::EditMode::New, plan, QStringLiteral("张三")).ok);
        app::state().MainConnection = db.get();

        // The class passed in differs on purpose from the plan's own B2026050001, to show which of
        // the two wins.
        TeachingPlanEditWindow window(
            {app::EditMode::Modify, app::PlanEditorOrigin::Class, kPlan, QStringLiteral("B2026050002"), {}});
        window.show();
        QVERIFY(Find<QPushButton>(window, "按钮_添加授课计划")->isHidden());
        QVERIFY(Find<QPushButton>(window, "按钮_保存授课计划")->isEnabled());
        // The loaded plan's class is shown, and stays locked.
        auto* classes = Find<QComboBox>(window, "组合框_授课对象");
        QCOMPARE(classes->currentData().toString(), QStringLiteral("B2026050001"));
        QVERIFY(!classes->isEnabled());
        // The pick list holds live teachers only, so the editor has to add an entry for this one;
        // otherwise the combo would show someone else, and saving would change the teacher.
        QCOMPARE(Find<QComboBox>(window, "组合框_授课教师")->currentText(),
                 QStringLiteral("J202605002*钱老师（已删除）"));
        QCOMPARE(Find<QLineEdit>(window, "编辑框_课时学费")->text(), QStringLiteral("120.5"));
        QCOMPARE(Find<QDateEdit>(window, "日期框_结束日期")->date(), QDate(2026, 7, 10));

        Find<QLineEdit>(window, "编辑框_备注")->setText(QStringLiteral("换教室"));
        QTest::mouseClick(Find<QPushButton>(window, "按钮_保存授课计划"), Qt::LeftButton);
        QCOMPARE(responder_.Last(), QStringLiteral("数据保存成功！"));
        // Saving an unrelated change keeps the teacher's bare code; the name and the mark from the
        // combo text must not reach the table.
        QCOMPARE(Value(*db, QStringLiteral("select 授课教师 || '|' || 备注 from 排课计划表")).toString(),
                 QStringLiteral("J202605002|换教室"));
    }

    void editorFromTeacherLocksTeacher() {
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedReference(*db));
        app::state().MainConnection = db.get();
        TeachingPlanEditWindow window(
            {app::EditMode::New, app::PlanEditorOrigin::Teacher, {}, {}, QStringLiteral("J202605003")});
        // The window is never shown here, so the choices must already be filled in when the
        // constructor returns.
        auto* teachers = Find<QComboBox>(window, "组合框_授课教师");
        QCOMPARE(teachers->currentData().toString(), QStringLiteral("J202605003"));
        QVERIFY(!teachers->isEnabled());
        // Only the side the editor was opened from is locked; the class is still to be chosen.
        QVERIFY(Find<QComboBox>(window, "组合框_授课对象")->isEnabled());
    }

  private:
    // Handed over by address in init, and a member so that it outlives each single test.
    messages::TestResponder responder_;
};

// Supplies main with the QApplication that widgets need. The class is declared in a .cpp file, so
// its moc output has to be included below it.
QTEST_MAIN(TeachingPlanTest)
#include "TeachingPlanTest.moc"
