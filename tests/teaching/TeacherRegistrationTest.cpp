/*
 * Checks that registering a teacher for a planned lesson either writes one teaching record, takes
 * its hours off the plan and sets the plan's state, or refuses and leaves those tables as they
 * were. The database tests build a request, pass it to RegisterTeacherLesson, and then compare
 * both the returned result and the stored rows. The hour parser is tested by itself, and the last
 * test drives the real window with key events. Each test starts from a newly seeded database and a
 * fixed clock, so numbers and dates can be compared literally.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "AppState.h"
#include "Clock.h"
#include "Database.h"
#include "LessonSignIn.h"
#include "Messages.h"
#include "PlanHours.h"
#include "TeacherLessonSignInWindow.h"
#include "TeachingFixture.h"
#include "TestDatabase.h"
#include "TestSession.h"

using namespace fixture;

namespace {

const QString kPlan = QStringLiteral("P202603001");
const QString kLesson = QStringLiteral("P20260300101");
// The time of day is deliberately not midnight: recordWritten can then tell that the current time
// was joined to the chosen day.
const QDateTime kNow(QDate(2026, 3, 9), QTime(9, 30, 5));

// The defaults form a request that succeeds against the data seeded in init, so a test passes only
// the parts it is about.
TeacherRegistration Input(const QString& key = QStringLiteral("J202605001"),
                          const QString& hours = QStringLiteral("2"),
                          const QString& slot = QStringLiteral("S01"), QDate date = kNow.date()) {
    TeacherRegistration input;
    input.weeklyLessonNumber = kLesson;
    input.keyColumn = QStringLiteral("教师编号");
    input.key = key;
    input.hoursText = hours;
    input.slotCode = slot;
    input.date = date;
    input.userName = QStringLiteral("admin");
    return input;
}

}  // namespace

class TeacherRegistrationTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // records written by another.
    void init() {
        BeginTestSession(responder_);
        SetClockForTests([] { return kNow; });
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        // The state gets a plain pointer while db_ keeps ownership, so it has to be set again for
        // each new connection. The window test passes no connection to the window it opens.
        app::state().MainConnection = db_.get();
        app::state().CurrentUserName = QStringLiteral("admin");
        QVERIFY(SeedReference(*db_));
        Plan plan{kPlan};
        // Five hours let the steps 2, 2 and 1 reach exactly zero, and leave hours over after a
        // single default registration of 2.
        plan.total = 5;
        plan.remaining = 5;
        QVERIFY(AddPlan(*db_, plan));
        QVERIFY(AddLesson(*db_, kLesson, kPlan, "一", "S01"));
        // Two teachers now share one custom number, which the "shared key" refusal needs.
        // J202605001 is left out, so its lookups stay unambiguous.
        QVERIFY(
            Run(*db_,
                QStringLiteral(
                    "update 教师信息表 set 自定编号='T99' where 教师编号 in ('J202605002', 'J202605003')")));
    }
    void cleanup() {
        SetClockForTests(nullptr);
        EndTestSession();
        // The connection goes last, after the session whose state was given a pointer to it has
        // ended.
        db_.reset();
    }

    void hours_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("one") << "1" << 1 << "";
        QTest::newRow("blanks") << " 3 " << 3 << "";
        QTest::newRow("zero") << "0" << 0 << "课时数必须大于0！";
        QTest::newRow("negative") << "-1" << 0 << "课时数必须大于0！";
        QTest::newRow("fraction") << "1.5" << 0 << "课时数必须为整数！";
        QTest::newRow("text") << "abc" << 0 << "课时数必须大于0！";
        QTest::newRow("empty") << "" << 0 << "课时数必须大于0！";
        QTest::newRow("full-width") << "２" << 2 << "";
        QTest::newRow("the limit") << "1000" << 1000 << "";
        QTest::newRow("above the limit") << "1001" << 0 << "课时数不能超过1000！";
        // This value does not fit a 32-bit integer, yet it must get the limit message and not be
        // taken for text that is no number.
        QTest::newRow("far above") << "99999999999" << 0 << "课时数不能超过1000！";
        // Although 1e2 equals the whole number 100, the notation is refused: only plain digits
        // count as an integer here.
        QTest::newRow("exponent") << "1e2" << 0 << "课时数必须为整数！";
        QTest::newRow("hexadecimal") << "0x10" << 0 << "课时数必须大于0！";
        QTest::newRow("infinite") << "inf" << 0 << "课时数必须大于0！";
    }
    void hours() {
        QFETCH(QString, text);
        QFETCH(int, hours);
        QFETCH(QString, refusal);
        const LessonHours parsed = ParseLessonHours(text);
        // Both fields are compared because a refused text must also give 0 hours, not the number
        // that was read.
        QCOMPARE(parsed.hours, hours);
        QCOMPARE(parsed.refusal, refusal);
    }

    // The plan's hours and state follow each registration: 5 hours as 2 + 2 + 1 (+ 2 beyond), a week apart.
    void planStateThroughRegistrations() {
        struct Step {
            const char* hours;
            double remaining;
            QString state;
        };
        // Remaining hours go 5 - 2 = 3, 3 - 2 = 1, 1 - 1 = 0, then 0 - 2 = -2. Registering beyond
        // the plan is accepted, and the state stays completed at zero and below.
        const QList<Step> steps = {{"2", 3.0, kPlanStateRunning},
                                   {"2", 1.0, kPlanStateRunning},
                                   {"1", 0.0, kPlanStateCompleted},
                                   {"2", -2.0, kPlanStateCompleted}};
        for (int i = 0; i < steps.size(); ++i) {
            // Teacher and slot stay the same, so the date must move (9, 16, 23, 30 March) or the
            // second step would be refused as a duplicate.
            const RegistrationResult result = RegisterTeacherLesson(
                *db_, Input(QStringLiteral("J202605001"), QString::fromUtf8(steps[i].hours),
                            QStringLiteral("S01"), kNow.date().addDays(7 * i)));
            QVERIFY2(result.ok, qPrintable(result.refusal));
            QCOMPARE(result.label, QStringLiteral("教师教学签到 成功！清算剩余课时数成功！"));
            QCOMPARE(Value(*db_, QStringLiteral("select 剩余时数 from 排课计划表")).toDouble(),
                     steps[i].remaining);
            QCOMPARE(Value(*db_, QStringLiteral("select 状态 from 排课计划表")).toString(), steps[i].state);
        }
    }

    // A plan marked completed by hand with hours left runs again at its next registration.
    void handMarkedPlanRunsAgain() {
        // The default registration leaves 5 - 2 = 3 hours, so the new state has to follow from the
        // hours left and not from the old state.
        QVERIFY(Run(*db_, QStringLiteral("update 排课计划表 set 状态='已完成'")));
        QVERIFY(RegisterTeacherLesson(*db_, Input()).ok);
        QCOMPARE(Value(*db_, QStringLiteral("select 状态 from 排课计划表")).toString(), kPlanStateRunning);
    }

    // The record holds the chosen day at the present time, the plan's semester and the chosen slot.
    void recordWritten() {
        const RegistrationResult result =
            RegisterTeacherLesson(*db_, Input("J202605001", "2", "S02", QDate(2026, 3, 2)));
        QVERIFY(result.ok);
        // The number carries the clock's day, 0309, although the lesson is dated 2 March; the last
        // four digits count up within that day.
        QCOMPARE(result.recordNumber, QStringLiteral("J202603090001"));
        Recordset rs(*db_);
        QVERIFY(rs.OpenQuery(QStringLiteral(
            "select 授课日期, 授课学期, 教学时段, 教学时数, 经手人, 教学课程 from 教师教学记录表")));
        QCOMPARE(rs.ReadDate(0), QDateTime(QDate(2026, 3, 2), QTime(9, 30, 5)));
        QCOMPARE(rs.ReadText(1), QStringLiteral("XQ002"));
        QCOMPARE(rs.ReadText(2), QStringLiteral("S02"));
        QCOMPARE(rs.ReadReal(3), 2.0);
        QCOMPARE(rs.ReadText(4), QStringLiteral("admin"));
        QCOMPARE(rs.ReadText(5), kPlan);
        // A different slot keeps this from being a duplicate, so it gets the next number, 0002.
        QCOMPARE(RegisterTeacherLesson(*db_, Input("J202605001", "1", "S03", QDate(2026, 3, 2))).recordNumber,
                 QStringLiteral("J202603090002"));
    }

    // The duplicate test counts the plan, the slot written, the day and the teacher.
    void duplicates_data() {
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<bool>("refused");
        // The first registration is always J202605001 in S01 on 9 March. This row repeats it, and
        // each later row changes exactly one part, which must be enough to let it through.
        QTest::newRow("same") << "J202605001"
                              << "S01" << 0 << true;
        QTest::newRow("other day") << "J202605001"
                                   << "S01" << 1 << false;
        QTest::newRow("other slot") << "J202605001"
                                    << "S02" << 0 << false;
        QTest::newRow("other teacher") << "J202605003"
                                       << "S01" << 0 << false;
    }
    void duplicates() {
        QFETCH(QString, teacher);
        QFETCH(QString, slot);
        QFETCH(int, dayOffset);
        QFETCH(bool, refused);
        QVERIFY(RegisterTeacherLesson(*db_, Input("J202605001", "1", "S01")).ok);
        const RegistrationResult second =
            RegisterTeacherLesson(*db_, Input(teacher, "1", slot, kNow.date().addDays(dayOffset)));
        QCOMPARE(!second.ok, refused);
        QCOMPARE(second.refusal, refused ? QStringLiteral("当前教师已签到过了！") : QString());
        QCOMPARE(TableRows(*db_, QStringLiteral("教师教学记录表")), refused ? 1 : 2);
    }

    // Refusals in their order; nothing is written.
    void refusals_data() {
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("refusal");
        // Several rows are also wrong in what is checked later, which pins the order: here the key
        // is empty, the hours are 0 and the slot is empty, yet the missing lesson is reported.
        QTest::newRow("lesson gone") << "P20260300199"
                                     << "教师编号"
                                     << ""
                                     << "0"
                                     << "" << signintexts::LessonGone;
        QTest::newRow("no key") << kLesson << "教师编号"
                                << " "
                                << "0"
                                << "" << signintexts::TeacherKeyMissing;
        QTest::newRow("nobody") << kLesson << "教师编号"
                                << "J209901001"
                                << "0"
                                << "" << signintexts::TeacherNotFound;
        QTest::newRow("shared key")
            << kLesson << "自定编号"
            << "T99"
            << "1"
            << "S01"
            << QStringLiteral("当前输入的自定编号对应2条记录，不能确定是哪一位！请改用教师编号签到。");
        // The trailing line break must be ignored when the teacher is looked up, otherwise this
        // row would stop at "not found" and never reach the hours.
        QTest::newRow("hours") << kLesson << "自定编号"
                               << "T01\n"
                               << "abc"
                               << "" << signintexts::HoursNotPositive;
        QTest::newRow("slot") << kLesson << "身份证号"
                              << "110101198001010011"
                              << "1"
                              << "" << signintexts::TeacherSlotMissing;
    }
    void refusals() {
        QFETCH(QString, lesson);
        QFETCH(QString, column);
        QFETCH(QString, key);
        QFETCH(QString, hours);
        QFETCH(QString, slot);
        QFETCH(QString, refusal);
        TeacherRegistration input = Input(key, hours, slot);
        input.weeklyLessonNumber = lesson;
        input.keyColumn = column;
        const RegistrationResult result = RegisterTeacherLesson(*db_, input);
        QVERIFY(!result.ok);
        QCOMPARE(result.refusal, refusal);
        // A refusal before saving leaves the label empty; a save that fails fills it, as
        // failedStateUpdateRollsBack shows.
        QVERIFY(result.label.isEmpty());
        QCOMPARE(TableRows(*db_, QStringLiteral("教师教学记录表")), 0);
    }

    // What went away since the lesson was planned: the teacher (soft-deleted), the planned time slot
    // (the registration would go under another slot and dodge the duplicate test), today's numbers.
    void goneSinceThePlan_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("teacher deleted")
            << "update 教师信息表 set 删除状态='已删除' where 教师编号='J202605001'"
            << signintexts::TeacherDeleted;
        QTest::newRow("planned slot deleted")
            << "delete from 时间段信息表 where 时段号='S01'"
            << QStringLiteral("本周课安排的上课时段“S01”已在时间段设置中删除，请先修改周课安排的上课时段！");
        // One record with the day's highest four-digit number is enough to use the numbers up,
        // even though it belongs to another plan: numbering runs per day across plans.
        QTest::newRow("record numbers used up")
            << "insert into 教师教学记录表 (教学记录号, 教学课程) values ('J202603099999', 'P202699999')"
            << QStringLiteral("今天的教学记录号已用完，数据没有保存！");
    }
    void goneSinceThePlan() {
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        QVERIFY(Run(*db_, change));
        // Counted after the change, because the last row inserts a record itself; the expected
        // count is then 1 instead of 0.
        const int records = TableRows(*db_, QStringLiteral("教师教学记录表"));
        // S02 still exists, so with S01 deleted the refusal can only come from the planned slot,
        // not from the chosen one.
        const RegistrationResult result =
            RegisterTeacherLesson(*db_, Input(QStringLiteral("J202605001"), "1", "S02"));
        QVERIFY(!result.ok);
        QCOMPARE(result.refusal, refusal);
        QCOMPARE(TableRows(*db_, QStringLiteral("教师教学记录表")), records);
        // Joining the two columns checks in one comparison that the 5 hours and the initial state
        // are both untouched.
        QCOMPARE(Value(*db_, QStringLiteral("select 剩余时数 || 状态 from 排课计划表")).toString(),
                 QStringLiteral("5待执行"));
    }

    // A state update that fails takes the record and the hours back with it, and says so.
    void failedStateUpdateRollsBack() {
        // SQLite's abort undoes only the failing statement and keeps the transaction open, so
        // whatever earlier statements wrote disappears only if the registration rolls back itself.
        QVERIFY(Run(*db_, QStringLiteral("create trigger 拒绝状态 before update of 状态 on 排课计划表 "
                                         "begin select raise(abort, 'refused'); end")));
        const RegistrationResult result = RegisterTeacherLesson(*db_, Input());
        QVERIFY(!result.ok);
        QCOMPARE(result.label, QStringLiteral("教师教学签到 失败！清算剩余课时数失败！"));
        QCOMPARE(result.refusal, QStringLiteral("签到信息保存失败！"));
        QCOMPARE(TableRows(*db_, QStringLiteral("教师教学记录表")), 0);
        QCOMPARE(Value(*db_, QStringLiteral("select 剩余时数 from 排课计划表")).toDouble(), 5.0);
    }

    // Offscreen: a scanned key of the scan length registers once, the scanner's Enter after it does not
    // register again, the key is selected for the next scan, and a typed duplicate is refused.
    void windowScan() {
        TeacherLessonSignInWindow window(kLesson);
        QCOMPARE(Find<QLineEdit>(window, "编辑框_授课计划号")->text(), kPlan);
        QCOMPARE(Find<QLineEdit>(window, "编辑框_教学时段")->text(), QStringLiteral("第一节"));
        QCOMPARE(Find<QComboBox>(window, "组合框_上课时段")->currentText(), QStringLiteral("第一节"));
        QCOMPARE(Find<QLineEdit>(window, "编辑框_授课日期")->text(), QStringLiteral("2026-03-09"));
        // Scan mode has to be on before the key is typed, since the test expects the registration
        // at the tenth character, without Enter.
        Find<QCheckBox>(window, "选择框_是否扫码录入")->setChecked(true);
        auto* key = Find<QLineEdit>(window, "编辑框_教师编号");
        window.show();
        key->setFocus();
        QTest::keyClicks(key, QStringLiteral("J202605001"));
        QCOMPARE(TableRows(*db_, QStringLiteral("教师教学记录表")), 1);
        QCOMPARE(Find<QLabel>(window, "标签_执行后提示")->text(),
                 QStringLiteral("教师教学签到 成功！清算剩余课时数成功！"));
        QTest::keyClick(key, Qt::Key_Return);
        // A second attempt would have shown the duplicate message, so an empty list proves that
        // Enter started none.
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(key->selectedText(), QStringLiteral("J202605001"));
        QTest::keyClicks(key, QStringLiteral("J20260500"));  // replaces the old key, one short
        QCOMPARE(TableRows(*db_, QStringLiteral("教师教学记录表")), 1);
        // At nine characters nothing has been submitted yet; Enter submits the short key, which
        // matches no teacher.
        QTest::keyClick(key, Qt::Key_Return);
        QCOMPARE(responder_.Last(), signintexts::TeacherNotFound);
        // setText emits textChanged but not textEdited, so a full-length key put in by code must
        // start a registration too.
        key->setText(QStringLiteral("J202605001"));
        QCOMPARE(responder_.Last(), QStringLiteral("当前教师已签到过了！"));
        // Only the first scan took hours: 5 - 1 = 4, with the one hour coming from the window, as
        // the test enters none.
        QCOMPARE(Value(*db_, QStringLiteral("select 剩余时数 from 排课计划表")).toDouble(), 4.0);
    }

  private:
    // Collects the messages the window shows, so tests can read them through shown and Last.
    messages::TestResponder responder_;
    std::unique_ptr<Connection> db_;
};

// The window test needs the widget application object this macro creates. The .moc include after
// it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TeacherRegistrationTest)
#include "TeacherRegistrationTest.moc"
