/*
 * Tests the teaching class functions and the windows built on them, each time against a database
 * the test makes for itself. Data-driven tests call the functions directly and compare messages
 * and row counts. Window tests first put their connection into the shared application state, then
 * find widgets by object name, operate them, and check both the grids and the tables behind them.
 * Message boxes go to a responder held by the test object, which records the texts and answers the
 * questions. The clock is fixed in May 2026, so expected numbers can be written out, such as
 * B2026050001.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "AppState.h"
#include "Clock.h"
#include "Database.h"
#include "ListGrid.h"
#include "Messages.h"
#include "TeachingClassEditWindow.h"
#include "TeachingClassManagementWindow.h"
#include "TeachingClasses.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"

namespace {

// The values are bound, so names with quotes need no escaping. The number is stored as given,
// which lets classNumber() insert malformed ones. The bool result lets calls be chained with &&.
bool AddClass(Connection& db, const QString& number, const QString& name, const QString& remarks = {}) {
    return Run(db, QStringLiteral("insert into 教学班信息表 (班号, 班名, 备注) values (?, ?, ?)"),
               {number, name, remarks});
}

// Does not check that the class exists: classNumber() uses this to add a membership for a class it
// never inserted.
bool AddMember(Connection& db, const QString& semester, const QString& classNumber, const QString& student) {
    return Run(db, QStringLiteral("insert into 学生与班级关系表 (所属学期, 教学班, 学生号) values (?, ?, ?)"),
               {semester, classNumber, student});
}

// Semesters, three classes with members and plans.
bool SeedSchool(Connection& db) {
    // The chain stops at the first failed insert. Tests count on these exact rows: four
    // memberships, three of them for B2026050003 (two in XQ002, one in XQ001), and one plan per
    // semester, both for B2026050003. B2026050001 has neither members nor plans. Adding or moving
    // a row here shifts expected counts in several tests.
    return Run(db,
               QStringLiteral("insert into 学期信息表 values ('XQ001', '2025秋'), ('XQ002', '2026春')")) &&
           AddClass(db, QStringLiteral("B2026050001"), QStringLiteral("一对一王芳")) &&
           AddClass(db, QStringLiteral("B2026050002"), QStringLiteral("初二数学班")) &&
           AddClass(db, QStringLiteral("B2026050003"), QStringLiteral("一对一李雷"),
                    QStringLiteral("周末")) &&
           Run(db, QStringLiteral("insert into 学生信息表 (学生编号, 姓名) values ('2026050001', '王芳'), "
                                  "('2026050002', '李雷'), ('2026050003', '韩梅梅')")) &&
           AddMember(db, QStringLiteral("XQ002"), QStringLiteral("B2026050003"),
                     QStringLiteral("2026050002")) &&
           AddMember(db, QStringLiteral("XQ002"), QStringLiteral("B2026050003"),
                     QStringLiteral("2026050003")) &&
           AddMember(db, QStringLiteral("XQ001"), QStringLiteral("B2026050003"),
                     QStringLiteral("2026050001")) &&
           AddMember(db, QStringLiteral("XQ002"), QStringLiteral("B2026050002"),
                     QStringLiteral("2026050001")) &&
           Run(db,
               QStringLiteral("insert into 教师信息表 (教师编号, 姓名) values ('J202605001', '赵老师')")) &&
           Run(db, QStringLiteral("insert into 课程信息表 values ('KC001', '数学')")) &&
           Run(db,
               QStringLiteral(
                   "insert into 排课计划表 (排课号, 所属学期, 授课对象, 授课教师, 课程, 总课时数, 剩余时数, "
                   "课时学费, 状态) values "
                   "('P202605001', 'XQ002', 'B2026050003', 'J202605001', 'KC001', 10, 10, 100, '待执行'), "
                   "('P202605002', 'XQ001', 'B2026050003', 'J202605001', 'KC001', 10, 10, 100, '待执行')")) &&
           Run(db, QStringLiteral("insert into 每周课程安排表 (周计划号, 对应排课号) values ('P20260500101', "
                                  "'P202605001')"));
}

// The school as the main connection.
std::unique_ptr<Connection> SchoolDatabase() {
    // Ownership goes to the caller, while the state only gets the plain pointer. A test therefore
    // has to keep the result for as long as a window uses it; declaring it before the window does
    // this, because locals are destroyed in reverse order.
    auto db = CreateTestDatabase();
    if (!db || !SeedSchool(*db)) return nullptr;
    app::state().MainConnection = db.get();
    return db;
}

// show() only asks for the window, so this waits until it is really on screen. It returns false if
// that does not happen in time.
bool Shown(QWidget& window) {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

}  // namespace

// QTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot of
// the same name, and init() and cleanup() run around each row, so rows share no database, messages
// or clock.
class TeachingClassTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        app::ResetState();
        // New class and plan numbers contain year and month, so expected values like B2026050008
        // or P202605003 hold only under this date.
        SetClockForTests([] { return QDateTime(QDate(2026, 5, 20), QTime(9, 0)); });
        // A fresh responder drops the messages and the confirm function of the previous test.
        // Without a confirm function questions count as agreed to, which
        // keyboardInManagementWindow() relies on for its deletes.
        responder_ = {};
        messages::InstallTestResponder(&responder_);
    }
    // QTest calls this after a failed test too, so a fixed clock or a stale connection does not
    // carry over into the next one.
    void cleanup() {
        EndTestSession();
        SetClockForTests(nullptr);
        app::ResetState();
    }

    // clang-format off
    void classNumber_data() {
        QTest::addColumn<QStringList>("classes");      // in order of creation
        QTest::addColumn<QStringList>("heldElsewhere"); // "plan:" or "member:" + number
        QTest::addColumn<QString>("expected");

        QTest::newRow("first class")            << QStringList{} << QStringList{} << "B2026050001";
        QTest::newRow("continues this month")   << QStringList{"B2026050007"} << QStringList{} << "B2026050008";
        // The counter restarts each month: 0031 in April is followed by 0001 in May, not 0032.
        QTest::newRow("newest from April")      << QStringList{"B2026040031"} << QStringList{} << "B2026050001";
        // 0007 is inserted before 0003, so taking the last inserted row would give 0004. The
        // greatest number counts, giving 0008.
        QTest::newRow("greatest, not newest")   << QStringList{"B2026050007", "B2026050003"} << QStringList{} << "B2026050008";
        // One stray number has a digit too many and the other has letters in place of the counter.
        // Compared as text, both sort above B2026050002, yet the next number must still be 0003.
        QTest::newRow("stray forms pass over")  << QStringList{"B2026050002", "B20260500123", "B202605ABCD"} << QStringList{}
                                                << "B2026050003";
        // Deleting a class leaves its plans in place, so a number may live on only in a plan.
        // Issuing 0012 again would hand those old plans to a new class, so the count continues at
        // 0013.
        QTest::newRow("a plan still holds one") << QStringList{"B2026050002"} << QStringList{"plan:B2026050012"}
                                                << "B2026050013";
        QTest::newRow("a membership holds one") << QStringList{} << QStringList{"member:B2026050020"} << "B2026050021";
        // The counter has four digits. After 9999 the result is an empty string, not a longer
        // number.
        QTest::newRow("month used up")          << QStringList{"B2026059999"} << QStringList{} << "";
    }
    // clang-format on

    void classNumber() {
        QFETCH(QStringList, classes);
        QFETCH(QStringList, heldElsewhere);
        QFETCH(QString, expected);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        for (const QString& number : classes) QVERIFY(AddClass(*db, number, QStringLiteral("班")));
        for (const QString& held : heldElsewhere) {
            // Takes everything after the first colon: "plan:B2026050012" gives "B2026050012". The
            // prefix decides which table holds the number.
            const QString number = held.section(u':', 1);
            if (held.startsWith(QStringLiteral("plan:")))
                QVERIFY(Run(
                    *db, QStringLiteral("insert into 排课计划表 (排课号, 授课对象) values ('P202605001', ?)"),
                    {number}));
            else
                QVERIFY(AddMember(*db, QStringLiteral("XQ001"), number, QStringLiteral("2026050001")));
        }
        // Asking for a number does not reserve it. The call is repeated for the save below and
        // must give the same value, as nothing is stored in between.
        QCOMPARE(NextTeachingClassNumber(*db), expected);
        // The editor then shows no number; the save says why.
        QCOMPARE(SaveTeachingClass(*db, app::EditMode::New,
                                   {NextTeachingClassNumber(*db), QStringLiteral("新班"), {}})
                     .message,
                 expected.isEmpty() ? QStringLiteral("本月的教学班编号已用完，数据没有保存！")
                                    : QStringLiteral("数据保存成功！"));
    }

    void saveClass_data() {
        QTest::addColumn<app::EditMode>("editMode");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("classes");  // rows afterwards
        // The quotes in the name must come back unchanged when the row is read again.
        QTest::newRow("new") << app::EditMode::New << "B2026050002"
                             << "O'Neil's 'class'"
                             << "数据保存成功！" << 2;
        QTest::newRow("new without name") << app::EditMode::New << "B2026050002"
                                          << ""
                                          << "数据保存成功！" << 2;
        // The insert must fail without touching the existing row: the count stays 1 and the test
        // then checks that the old name is still there.
        QTest::newRow("number in use") << app::EditMode::New << "B2026050001"
                                       << "重复"
                                       << "数据保存失败！" << 1;
        // The month still has free numbers here, so an empty number gets the plain "must not be
        // empty" message. The same empty number gets the "used up" message in classNumber() once
        // 9999 is taken.
        QTest::newRow("no number") << app::EditMode::New << ""
                                   << "无号"
                                   << "班号不能为空！" << 1;
        QTest::newRow("modify") << app::EditMode::Modify << "B2026050001"
                                << "新名'字"
                                << "数据保存成功！" << 1;
        // An update that matches no row is not an error to the database, so the save has to notice
        // it and report failure. It must not insert the class either: the count stays 1.
        QTest::newRow("modify deleted meanwhile") << app::EditMode::Modify << "B2026050009"
                                                  << "无"
                                                  << "数据保存失败！" << 1;
    }

    void saveClass() {
        QFETCH(app::EditMode, editMode);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, classes);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        // The one row present beforehand. "number in use" collides with it, "modify" changes it,
        // and the expected counts of 1 and 2 include it.
        QVERIFY(AddClass(*db, QStringLiteral("B2026050001"), QStringLiteral("原名"), QStringLiteral("原注")));

        const TeachingResult result =
            SaveTeachingClass(*db, editMode, {number, name, QStringLiteral("备注'")});
        QCOMPARE(result.message, message);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 教学班信息表")), classes);
        TeachingClassRow row;
        // On success the saved number is read back. On failure that number may be empty or absent,
        // so the original row is read to show that it kept its name.
        if (result.ok) {
            QVERIFY(ReadTeachingClass(*db, number, row));
            QCOMPARE(row.name, name);
            QCOMPARE(row.remarks, QStringLiteral("备注'"));
        } else {
            QVERIFY(ReadTeachingClass(*db, QStringLiteral("B2026050001"), row));
            QCOMPARE(row.name, QStringLiteral("原名"));
        }
    }

    void deleteClassTakesMemberships() {
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedSchool(*db));
        QVERIFY(DeleteTeachingClass(*db, QStringLiteral("B2026050003")).ok);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 教学班信息表 where 班号='B2026050003'")), 0);
        // Every semester's memberships of the class go, others stay; the plans stay and still name it.
        QCOMPARE(
            Count(*db, QStringLiteral("select count(*) from 学生与班级关系表 where 教学班='B2026050003'")),
            0);
        // Of the four seeded memberships, three belong to the deleted class across both semesters,
        // which leaves the one of B2026050002.
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 学生与班级关系表")), 1);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 排课计划表 where 授课对象='B2026050003'")),
                 2);
    }

    void failedClassDeleteLeavesEverything_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("refuseMembershipDelete");
        // No row matches this number, and the delete must say so instead of reporting success for
        // nothing.
        QTest::newRow("class deleted meanwhile") << "B2026050009" << false;
        QTest::newRow("memberships cannot go") << "B2026050003" << true;
    }

    void failedClassDeleteLeavesEverything() {
        QFETCH(QString, number);
        QFETCH(bool, refuseMembershipDelete);
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedSchool(*db));
        // The trigger makes SQLite abort the membership delete. B2026050003 has memberships, so it
        // does fire, and the class row must then survive as well: both deletes take effect or
        // neither does.
        if (refuseMembershipDelete)
            QVERIFY(Run(*db, QStringLiteral("create trigger refuse before delete on 学生与班级关系表 "
                                            "begin select raise(abort, 'refused'); end")));
        const TeachingResult result = DeleteTeachingClass(*db, number);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, QStringLiteral("删除失败！"));
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 教学班信息表")), 3);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 学生与班级关系表")), 4);
    }

    void search_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("numbers");
        // The order is part of the expectation: the newest number comes first, so 0003 precedes
        // 0001.
        QTest::newRow("name") << "班名"
                              << "一对" << QStringList{"B2026050003", "B2026050001"};
        QTest::newRow("percent matches itself") << "班名"
                                                << "100%" << QStringList{"B2026050004"};
        QTest::newRow("underscore matches itself") << "班名"
                                                   << "A_B" << QStringList{"B2026050005"};
        QTest::newRow("remarks") << "备注"
                                 << "周末" << QStringList{"B2026050003"};
        QTest::newRow("number") << "班号"
                                << "0002" << QStringList{"B2026050002"};
        // The field text is not a known column name, so the search falls back to the class name
        // and finds 初二数学班.
        QTest::newRow("unknown field searches name") << "班名; drop"
                                                     << "数学" << QStringList{"B2026050002"};
    }

    void search() {
        QFETCH(QString, field);
        QFETCH(QString, keyword);
        QFETCH(QStringList, numbers);
        auto db = CreateTestDatabase();
        QVERIFY(db && SeedSchool(*db));
        QVERIFY(AddClass(*db, QStringLiteral("B2026050004"), QStringLiteral("满100%班")));
        QVERIFY(AddClass(*db, QStringLiteral("B2026050005"), QStringLiteral("A_B班")));
        // A decoy for both wildcard rows. Read as LIKE patterns, "100%" would match its 1000 and
        // "A_B" would match its AxB. With the characters taken literally, it must not appear in
        // either result.
        QVERIFY(AddClass(*db, QStringLiteral("B2026050006"), QStringLiteral("满1000元AxB班")));
        Recordset rs(*db);
        QVERIFY(OpenTeachingClassList(rs, {true, field, keyword}));
        QStringList found;
        // Column 0 of the list has to be the class number. The comparison that follows checks
        // order as well as content.
        for (; !rs.AtEnd(); rs.MoveNext()) found.append(rs.ReadText(0));
        QCOMPARE(found, numbers);
    }

    // One long scenario in which each step starts from the selection, filter and rows the previous
    // one left behind. Moving or removing a step changes the counts expected further down.
    void managementWindow() {
        auto db = SchoolDatabase();
        QVERIFY(db);
        TeachingClassManagementWindow window;
        QVERIFY(Shown(window));

        auto* semester = window.findChild<QComboBox*>(QStringLiteral("组合框_学期选项"));
        auto* classes = window.findChild<ListGrid*>(QStringLiteral("高级表格_教学班"));
        auto* members = window.findChild<ListGrid*>(QStringLiteral("高级表格_下属成员"));
        auto* plans = window.findChild<ListGrid*>(QStringLiteral("高级表格_授课计划"));
        QVERIFY(semester && classes && members && plans);
        QCOMPARE(semester->currentText(), QStringLiteral("2026春"));
        // Newest number first, the first row current: its members and plans of the chosen semester.
        QCOMPARE(classes->RowCount(), 4);
        QCOMPARE(window.CurrentClassNumber(), QStringLiteral("B2026050003"));
        QCOMPARE(app::state().SelectedClassNumber, QStringLiteral("B2026050003"));
        // Row counts include the header row, so an empty list has 1. The class has two members in
        // XQ002, giving 3; its third membership belongs to XQ001 and is not listed.
        QCOMPARE(members->RowCount(), 3);
        QCOMPARE(members->CellText(1, 2), QStringLiteral("李雷"));
        QCOMPARE(plans->RowCount(), 2);
        QCOMPARE(plans->CellText(1, 2), QStringLiteral("P202605001"));
        QCOMPARE(plans->CellText(1, 7), QStringLiteral("￥100.00"));
        // The plan number sits in a column of width zero: the user does not see it, but it can
        // still be read from the cell.
        QCOMPARE(plans->ColumnWidth(2), 0);

        // click() runs the button's handler before returning, so messages and tables can be
        // checked right after it. A missing button fails with its name, but the macro returns from
        // the lambda only.
        auto click = [&](const char* name) {
            auto* button = window.findChild<QPushButton*>(QString::fromUtf8(name));
            QVERIFY2(button, name);
            button->click();
        };

        // The plan delete asks first and acts on the plan list's current row.
        click("按钮_删除授课计划");
        QCOMPARE(responder_.Last(), QStringLiteral("请先选择数据！"));
        // Loading the list leaves no plan chosen, which is why the first click only asked for a
        // selection. Column 3 is a visible cell; column 2 is hidden.
        plans->SetCurrentCell(1, 3);
        // Refusing lets the question be read twice for the same plan: first without any records,
        // then with the consumption record added below, when the text must include the counts 0
        // and 1.
        responder_.confirm = [](const QString&) { return false; };
        click("按钮_删除授课计划");
        QCOMPARE(responder_.Last(), QStringLiteral("确定要删除当前选择的授课计划？？"));
        QVERIFY(db->ExecuteStatement(QStringLiteral("insert into 消费记录表 (消费记录号, 消费课程) values "
                                                    "('X202605010001', 'P202605001')"))
                    .ok);
        click("按钮_删除授课计划");
        QCOMPARE(responder_.Last(),
                 QStringLiteral(
                     "确定要删除当前选择的授课计划？？\n该授课计划已有0条教师教学记录和1条学生上课消费记录，"
                     "删除授课计划后这些记录仍会保留，但不再显示课时酬金和学期。"));
        // Both refusals must have left the two seeded plans alone.
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 排课计划表")), 2);
        responder_.confirm = [](const QString&) { return true; };
        click("按钮_删除授课计划");
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 排课计划表 where 排课号='P202605001'")), 0);
        // The weekly schedule row of the plan is deleted along with it.
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 每周课程安排表")), 0);
        // Only the header is left, because the class's other plan belongs to XQ001 and the window
        // shows XQ002.
        QCOMPARE(plans->RowCount(), 1);

        // A plan added from the class is fixed on that class.
        WhenModalOpens([](QWidget* editor) {
            // This runs while the click below is still busy with the editor, so it has to be
            // registered before that click.
            auto* target = editor->findChild<QComboBox*>(QStringLiteral("组合框_授课对象"));
            QVERIFY(target && !target->isEnabled());
            QCOMPARE(target->currentData().toString(), QStringLiteral("B2026050003"));
            // The hours are all that is typed; the editor's initial values suffice for the rest of
            // the save.
            editor->findChild<QLineEdit*>(QStringLiteral("编辑框_总课时数"))->setText(QStringLiteral("8"));
            editor->findChild<QPushButton*>(QStringLiteral("按钮_保存授课计划"))->click();
        });
        click("按钮_添加授课计划");
        QCOMPARE(responder_.Last(), QStringLiteral("数据保存成功！"));
        QCOMPARE(plans->RowCount(), 2);
        // P202605002 is still stored after the delete, so the new plan gets 003 and the freed 001
        // is not filled again.
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 排课计划表 where 授课对象='B2026050003' and "
                                           "排课号='P202605003'")),
                 1);

        // Search: the keyword is required; the filter holds until 刷新显示.
        click("按钮_查询");
        QCOMPARE(responder_.Last(), QStringLiteral("请输入关键词！"));
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_关键词"))->setText(QStringLiteral("一对"));
        click("按钮_查询");
        // Two of the three class names contain the keyword, plus the header.
        QCOMPARE(classes->RowCount(), 3);
        window.resize(window.width() + 40, window.height() + 20);
        QCOMPARE(classes->RowCount(), 3);
        // With no match there is no current class. Adding a plan and modifying must then each
        // refuse with their own message instead of using the class selected before.
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_关键词"))->setText(QStringLiteral("没有这个班"));
        click("按钮_查询");
        QCOMPARE(classes->RowCount(), 1);
        QCOMPARE(plans->RowCount(), 1);  // no class, no plans
        click("按钮_添加授课计划");
        QCOMPARE(responder_.Last(), QStringLiteral("请先选择教学对象！"));
        click("按钮_修改教学班");
        QCOMPARE(responder_.Last(), QStringLiteral("没有数据被选择，不能执行此操作！"));
        click("按钮_刷新显示");
        QCOMPARE(classes->RowCount(), 4);

        // A new class from the editor appears first in the list.
        WhenModalOpens([](QWidget* editor) {
            // The number is filled in by the editor: the seeded classes end at 0003, so it offers
            // 0004.
            QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("编辑框_班号"))->text(),
                     QStringLiteral("B2026050004"));
            editor->findChild<QLineEdit*>(QStringLiteral("编辑框_班名"))->setText(QStringLiteral("高一物理"));
            editor->findChild<QPushButton*>(QStringLiteral("按钮_保存"))->click();
        });
        click("按钮_新增教学班");
        QCOMPARE(responder_.Last(), QStringLiteral("数据保存成功！"));
        QCOMPARE(classes->CellText(1, 3), QStringLiteral("高一物理"));

        // Another window's choice does not steer this one: the delete takes the current row.
        classes->SetCurrentCell(3, 2);
        // The list is now 0004, 0003, 0002, 0001, so row 3 is 0002.
        QCOMPARE(window.CurrentClassNumber(), QStringLiteral("B2026050002"));
        // Set after the row was chosen, so the shared state and the grid disagree. Deleting by the
        // state would remove 0001 instead of 0002.
        app::state().SelectedClassNumber = QStringLiteral("B2026050001");
        click("按钮_删除教学班");
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 教学班信息表 where 班号='B2026050002'")), 0);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 教学班信息表 where 班号='B2026050001'")), 1);
        QCOMPARE(classes->RowCount(), 4);

        // Modify opens the current class.
        WhenModalOpens([](QWidget* editor) {
            auto* number = editor->findChild<QLineEdit*>(QStringLiteral("编辑框_班号"));
            // The delete reloaded the list and made its first row current again, which is 0004.
            QCOMPARE(number->text(), QStringLiteral("B2026050004"));
            // The number identifies the row being updated, so it cannot be edited here.
            QVERIFY(number->isReadOnly());
            editor->findChild<QLineEdit*>(QStringLiteral("编辑框_备注"))->setText(QStringLiteral("晚班"));
            editor->findChild<QPushButton*>(QStringLiteral("按钮_保存"))->click();
        });
        click("按钮_修改教学班");
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 教学班信息表 where 备注='晚班'")), 1);
    }

    // A resize lays the window out again and reloads no list: a class added behind the window stays
    // unseen until a reload, and the current rows and ticks stay.
    void resizeReloadsNothing() {
        auto db = SchoolDatabase();
        QVERIFY(db);
        TeachingClassManagementWindow window;
        QVERIFY(Shown(window));
        auto* classes = window.findChild<ListGrid*>(QStringLiteral("高级表格_教学班"));
        auto* plans = window.findChild<ListGrid*>(QStringLiteral("高级表格_授课计划"));
        QCOMPARE(classes->RowCount(), 4);
        // The tick and the current row are set on different rows, 2 and 3, so that each is checked
        // separately.
        classes->SetCell(2, 0, CellKindCheck, true);
        classes->SetCurrentCell(3, 2);
        QCOMPARE(window.CurrentClassNumber(), QStringLiteral("B2026050001"));
        QVERIFY(AddClass(*db, QStringLiteral("B2026050009"), QStringLiteral("新班")));
        // Both plans now belong to the current class, one of them in the shown semester. A reload
        // of the plan list would therefore give 2 rows instead of 1, just as a reload of the
        // classes would give 5 instead of 4.
        QVERIFY(Run(*db, QStringLiteral("update 排课计划表 set 授课对象='B2026050001'")));

        for (const QSize& size : {QSize(1200, 700), QSize(1100, 650), window.minimumSize()}) {
            window.resize(size);
            // Lets pending resize and layout events run, so the checks see their effects.
            QCoreApplication::processEvents();
            QCOMPARE(classes->RowCount(), 4);
            QVERIFY(classes->IsTicked(2, 0));
            QCOMPARE(window.CurrentClassNumber(), QStringLiteral("B2026050001"));
            QCOMPARE(plans->RowCount(), 1);
        }
        window.findChild<QPushButton*>(QStringLiteral("按钮_刷新显示"))->click();
        QCOMPARE(classes->RowCount(), 5);
    }

    // The designed columns of the lists fit the window at its designed and its least size, with a
    // scroll bar for a long list.
    void listsFitTheWindow() {
        auto db = SchoolDatabase();
        QVERIFY(db);
        // Starts at 10 so that two digits complete the number: B2026050010 to B2026050039. These
        // 30 classes make the list long enough to need its vertical scroll bar.
        for (int i = 10; i < 40; ++i)
            QVERIFY(AddClass(*db, QStringLiteral("B20260500%1").arg(i),
                             QStringLiteral("初二数学提高班%1").arg(i), QStringLiteral("每周三晚上七点")));
        TeachingClassManagementWindow window;
        QVERIFY(Shown(window));
        // Widgets on a tab page that is not current are hidden, so this page is brought to the
        // front before anything is measured.
        window.findChild<QTabWidget*>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
        auto* classes = window.findChild<ListGrid*>(QStringLiteral("高级表格_教学班"));
        // The added classes sort above the seeded ones, so the row is looked up by its number. Row
        // 0 is the header.
        for (int row = 1; row < classes->RowCount(); ++row) {
            if (classes->CellText(row, 2) == QStringLiteral("B2026050003")) classes->SetCurrentCell(row, 2);
        }
        QCOMPARE(window.CurrentClassNumber(), QStringLiteral("B2026050003"));  // with members and a plan
        for (const QSize& size : {QSize(1040, 600), window.minimumSize()}) {
            window.resize(size);
            QCoreApplication::processEvents();
            for (const char* name : {"高级表格_教学班", "高级表格_授课计划", "高级表格_下属成员"}) {
                auto* grid = window.findChild<ListGrid*>(QString::fromUtf8(name));
                // An empty list would say little about the fit, so each one must have at least one
                // data row.
                QVERIFY2(grid->RowCount() > 1, name);
                // A maximum of 0 means there is nothing to scroll sideways, so all columns fit.
                QVERIFY2(grid->horizontalScrollBar()->maximum() == 0, name);
            }
        }
        // The visible bar takes width from the columns, so the fit above was checked under the
        // tighter condition.
        QVERIFY(classes->verticalScrollBar()->isVisible());
    }

    // A plan added from the class starts on the window's semester, so the list shows it after the save.
    void addedPlanIsListed_data() {
        QTest::addColumn<int>("semesterIndex");
        QTest::addColumn<QString>("semester");
        // The semester box lists the newest first: index 0 is XQ002 and index 1 is XQ001.
        QTest::newRow("newest") << 0 << "XQ002";
        QTest::newRow("an older one") << 1 << "XQ001";
    }
    void addedPlanIsListed() {
        QFETCH(int, semesterIndex);
        QFETCH(QString, semester);
        auto db = SchoolDatabase();
        QVERIFY(db);
        TeachingClassManagementWindow window;
        QVERIFY(Shown(window));
        window.findChild<QComboBox*>(QStringLiteral("组合框_学期选项"))->setCurrentIndex(semesterIndex);
        auto* classes = window.findChild<ListGrid*>(QStringLiteral("高级表格_教学班"));
        auto* plans = window.findChild<ListGrid*>(QStringLiteral("高级表格_授课计划"));
        classes->SetCurrentCell(2, 2);  // B2026050002, no plans yet
        QCOMPARE(plans->RowCount(), 1);

        // Filled inside the editor callback and compared after the click, so a mismatch ends the
        // test itself and not just the callback.
        QString shown;
        WhenModalOpens([&shown](QWidget* editor) {
            shown =
                editor->findChild<QComboBox*>(QStringLiteral("组合框_学期选项"))->currentData().toString();
            editor->findChild<QLineEdit*>(QStringLiteral("编辑框_总课时数"))->setText(QStringLiteral("8"));
            editor->findChild<QPushButton*>(QStringLiteral("按钮_保存授课计划"))->click();
        });
        window.findChild<QPushButton*>(QStringLiteral("按钮_添加授课计划"))->click();
        QCOMPARE(shown, semester);
        QCOMPARE(responder_.Last(), QStringLiteral("数据保存成功！"));
        QCOMPARE(Count(*db,
                       QStringLiteral("select count(*) from 排课计划表 where 授课对象='B2026050002' and "
                                      "所属学期=?"),
                       {semester}),
                 1);
        QCOMPARE(plans->RowCount(), 2);
        // Numbers run across semesters: 001 and 002 are seeded in different ones, and the new plan
        // is 003 in either case.
        QCOMPARE(plans->CellText(1, 2), QStringLiteral("P202605003"));
    }

    // Enter in the keyword box searches; the deletes, clicked, keep no focus for the next key.
    void keyboardInManagementWindow() {
        auto db = SchoolDatabase();
        QVERIFY(db);
        TeachingClassManagementWindow window;
        window.show();
        // Focus and key handling need an active window, not merely a visible one.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* classes = window.findChild<ListGrid*>(QStringLiteral("高级表格_教学班"));
        auto* plans = window.findChild<ListGrid*>(QStringLiteral("高级表格_授课计划"));
        auto* keyword = window.findChild<QLineEdit*>(QStringLiteral("编辑框_关键词"));
        QVERIFY(classes && plans && keyword);

        keyword->setText(QStringLiteral("一对"));
        QTest::keyClick(keyword, Qt::Key_Return);
        QCOMPARE(classes->RowCount(), 3);

        auto* deletePlan = window.findChild<QPushButton*>(QStringLiteral("按钮_删除授课计划"));
        window.findChild<QTabWidget*>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
        plans->SetCurrentCell(1, 3);
        // A simulated mouse press can move the focus as a user's press does, while calling click()
        // would not. That makes the focus checks meaningful.
        QTest::mouseClick(deletePlan, Qt::LeftButton);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 排课计划表")), 1);
        QVERIFY(window.focusWidget() != deletePlan);
        plans->SetCurrentCell(1, 3);
        // Space presses a focused button, so a delete button that kept the focus would fire again
        // here.
        QTest::keyClick(window.focusWidget(), Qt::Key_Space);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 排课计划表")), 1);

        auto* deleteClass = window.findChild<QPushButton*>(QStringLiteral("按钮_删除教学班"));
        // The search is still active and its first match, B2026050003, is current. One delete
        // leaves two classes; a repeated one would also take B2026050001.
        QTest::mouseClick(deleteClass, Qt::LeftButton);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 教学班信息表")), 2);
        QVERIFY(window.focusWidget() != deleteClass);
        // Keys go to the window itself when no widget has the focus.
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
            QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, key);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 教学班信息表")), 2);
    }

    // Enter in a box saves while editing; in the view state it saves nothing again.
    void classEditorEnterSaves() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        // This test needs no seeded school, so it sets the connection itself, and must do so
        // before the editor is created.
        app::state().MainConnection = db.get();
        TeachingClassEditWindow editor(app::EditMode::New, {});
        editor.show();
        QApplication::setActiveWindow(&editor);
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        auto* name = editor.findChild<QLineEdit*>(QStringLiteral("编辑框_班名"));
        QTest::keyClicks(name, QStringLiteral("Physics"));
        QTest::keyClick(name, Qt::Key_Return);
        // Compares the whole list of messages, so the save must have reported exactly once.
        QCOMPARE(responder_.shown, QStringList{QStringLiteral("数据保存成功！")});
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 教学班信息表 where 班名='Physics'")), 1);
        // The editor has left its editing state after the save. A second message or a second row
        // would show that Enter saved again.
        QTest::keyClick(editor.focusWidget() ? editor.focusWidget() : &editor, Qt::Key_Return);
        QCOMPARE(responder_.shown.size(), 1);
        QCOMPARE(Count(*db, QStringLiteral("select count(*) from 教学班信息表")), 1);
    }

  private:
    // Installed by address, so it has to outlive each test. init() therefore assigns to it in
    // place.
    messages::TestResponder responder_;
};

// Supplies a main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TeachingClassTest)
#include "TeachingClassTest.moc"
