/*
 * Exercises weekly-lesson numbering, saving and editing against a database rebuilt for each test.
 * The numbering, save and read functions are called directly with that database, while the dialog
 * is driven through its widgets and its result read back from the table. Both routes meet in the
 * same rows, so a message shown to the user is checked together with what was stored. The
 * application state must point at the current database before a window is built, since the window
 * receives no connection.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "AppState.h"
#include "Database.h"
#include "Messages.h"
#include "PickList.h"
#include "TeachingFixture.h"
#include "TestDatabase.h"
#include "TestSession.h"
#include "WeeklyLessonEditWindow.h"
#include "WeeklyLessons.h"

using namespace fixture;

namespace {

const QString kPlan = QStringLiteral("P201603007");

// Fills a row that belongs to kPlan whatever number is passed; a test for another plan must
// overwrite planNumber itself, as the number is not used to derive it.
WeeklyLessonRow Lesson(const QString& number, const QString& weekday, const QString& slot,
                       const QString& room = QStringLiteral("R01")) {
    WeeklyLessonRow row;
    row.number = number;
    row.planNumber = kPlan;
    row.weekday = weekday;
    row.timeSlot = slot;
    row.classroom = room;
    return row;
}

}  // namespace

class WeeklyLessonTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before each test function and each data row, so row counts start from an
    // empty lesson table. The state gets a bare pointer while db_ keeps ownership, which limits
    // that pointer's life to the reset in cleanup(). Both plans are seeded because lessons are
    // saved under either one.
    void init() {
        BeginTestSession(responder_);
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        app::state().MainConnection = db_.get();
        QVERIFY(SeedReference(*db_));
        QVERIFY(AddPlan(*db_, {kPlan}));
        QVERIFY(AddPlan(*db_, {QStringLiteral("P201603008")}));
    }
    void cleanup() {
        EndTestSession();
        db_.reset();
    }

    // Numbers run per plan: the first is 01, a lesson of another plan does not move the sequence, and a
    // hand-made number of another form is passed over.
    void numbersRunPerPlan() {
        QCOMPARE(GenerateWeeklyLessonNumber(*db_, kPlan), QStringLiteral("P20160300701"));
        QVERIFY(
            SaveWeeklyLesson(*db_, app::EditMode::New, Lesson(QStringLiteral("P20160300701"), "一", "S01"))
                .ok);
        QVERIFY(AddLesson(*db_, QStringLiteral("P20160300805"), QStringLiteral("P201603008"), "二", "S01"));
        // Same length and prefix as a generated number, but X9 is not a two-digit sequence. With
        // 01 also stored, the next number is still 02.
        QVERIFY(AddLesson(*db_, QStringLiteral("P201603007X9"), kPlan, "二", "S01"));
        QCOMPARE(GenerateWeeklyLessonNumber(*db_, kPlan), QStringLiteral("P20160300702"));
        // The sequence continues from the highest number, not from the count of rows: this plan
        // holds only 05, and the next is 06.
        QCOMPARE(GenerateWeeklyLessonNumber(*db_, QStringLiteral("P201603008")),
                 QStringLiteral("P20160300806"));
        // Without a plan there is no prefix to number under, so the result is empty.
        QCOMPARE(GenerateWeeklyLessonNumber(*db_, QString()), QString());

        // A plan's 99 lessons used up: no 100th number of 13 characters, and the save says why.
        QVERIFY(AddLesson(*db_, QStringLiteral("P20160300799"), kPlan, "三", "S01"));
        // Numbers 02 to 98 are free here, yet none is handed out: gaps are not refilled, and a
        // stored 99 ends the sequence.
        QCOMPARE(GenerateWeeklyLessonNumber(*db_, kPlan), QString());
        // The empty number goes straight into the save, which must recognise it and answer with
        // the specific message instead of the general failure text.
        const TeachingResult refused = SaveWeeklyLesson(
            *db_, app::EditMode::New, Lesson(GenerateWeeklyLessonNumber(*db_, kPlan), "四", "S01"));
        QCOMPARE(refused.message, QStringLiteral("该授课计划的周课编号已用完，数据没有保存！"));
        QCOMPARE(TableRows(*db_, QStringLiteral("每周课程安排表")), 4);
    }

    void saveRefuses_data() {
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("message");
        QTest::newRow("no slot") << "三"
                                 << ""
                                 << "请选择授课时段！";
        QTest::newRow("no weekday") << ""
                                    << "S01"
                                    << "请选择星期！";
        // A non-empty text is not enough: 八 is a single character like the valid 一, and the next
        // row contains a valid weekday inside a longer word. Both must be turned down.
        QTest::newRow("weekday typed") << "八"
                                       << "S01"
                                       << "请选择星期！";
        QTest::newRow("weekday as a word") << "星期一"
                                           << "S01"
                                           << "请选择星期！";
    }
    void saveRefuses() {
        QFETCH(QString, weekday);
        QFETCH(QString, slot);
        QFETCH(QString, message);
        // No lesson exists, so in Modify mode an update would end in the general failure message.
        // Getting the field's own message shows that the fields are checked before the row is
        // looked for.
        for (const app::EditMode mode : {app::EditMode::New, app::EditMode::Modify}) {
            const TeachingResult result =
                SaveWeeklyLesson(*db_, mode, Lesson(QStringLiteral("P20160300701"), weekday, slot));
            QVERIFY(!result.ok);
            QCOMPARE(result.message, message);
        }
        QCOMPARE(TableRows(*db_, QStringLiteral("每周课程安排表")), 0);
    }

    // A modification changes weekday, slot and room of its own row only; a lesson that is gone fails.
    void modifyChangesExactlyItsRow() {
        // Both rows start with the same plan, weekday, slot and room, so an update that matched on
        // anything but the number would also change the first one.
        QVERIFY(AddLesson(*db_, QStringLiteral("P20160300701"), kPlan, "一", "S01", "R01"));
        QVERIFY(AddLesson(*db_, QStringLiteral("P20160300702"), kPlan, "一", "S01", "R01"));
        const TeachingResult saved = SaveWeeklyLesson(
            *db_, app::EditMode::Modify, Lesson(QStringLiteral("P20160300702"), "五", "S03", "R02"));
        QVERIFY(saved.ok);
        QCOMPARE(saved.message, QStringLiteral("数据保存成功！"));
        const WeeklyLessonRow changed = ReadWeeklyLesson(*db_, QStringLiteral("P20160300702"));
        QCOMPARE(changed.weekday, QStringLiteral("五"));
        QCOMPARE(changed.timeSlot, QStringLiteral("S03"));
        QCOMPARE(changed.classroom, QStringLiteral("R02"));
        QCOMPARE(changed.planNumber, kPlan);
        QCOMPARE(ReadWeeklyLesson(*db_, QStringLiteral("P20160300701")).weekday, QStringLiteral("一"));

        // Number 09 was never stored. An update that touches no row has to count as a failure, not
        // as a save with nothing to do.
        const TeachingResult gone = SaveWeeklyLesson(
            *db_, app::EditMode::Modify, Lesson(QStringLiteral("P20160300709"), "五", "S03", "R02"));
        QVERIFY(!gone.ok);
        QCOMPARE(gone.message, QStringLiteral("数据保存失败！"));
    }

    // Two plans may share room, weekday and slot; a lesson for a plan deleted meanwhile is refused, and a
    // number in use fails cleanly.
    void insertRules() {
        QVERIFY(
            SaveWeeklyLesson(*db_, app::EditMode::New, Lesson(QStringLiteral("P20160300701"), "一", "S01"))
                .ok);
        WeeklyLessonRow other = Lesson(QStringLiteral("P20160300801"), "一", "S01");
        other.planNumber = QStringLiteral("P201603008");
        QVERIFY(SaveWeeklyLesson(*db_, app::EditMode::New, other).ok);
        // Weekday and slot differ from the stored lesson, leaving the number as the only clash.
        QVERIFY(
            !SaveWeeklyLesson(*db_, app::EditMode::New, Lesson(QStringLiteral("P20160300701"), "二", "S02"))
                 .ok);
        WeeklyLessonRow orphan = Lesson(QStringLiteral("P20160309901"), "一", "S01");
        orphan.planNumber = QStringLiteral("P201603099");
        QCOMPARE(SaveWeeklyLesson(*db_, app::EditMode::New, orphan).message,
                 QStringLiteral("数据保存失败！"));
        // Just the two accepted lessons remain; neither the duplicate nor the orphan left a row.
        QCOMPARE(TableRows(*db_, QStringLiteral("每周课程安排表")), 2);
    }

    // The dialog offscreen: new mode draws the number and saves; modify mode loads the row, saves it under
    // its own number even when SelectedWeeklyLessonNumber moved on meanwhile.
    void dialogNewAndModify() {
        {
            WeeklyLessonEditWindow window({app::EditMode::New, kPlan, {}});
            QCOMPARE(Find<QLineEdit>(window, "编辑框_周计划号")->text(), QStringLiteral("P20160300701"));
            QCOMPARE(Find<QLineEdit>(window, "编辑框_课程名称")->text(), QStringLiteral("数学"));
            QCOMPARE(Find<QLineEdit>(window, "编辑框_授课对象")->text(), QStringLiteral("数学班"));
            // isVisibleTo() tells whether the button would appear once the window is shown.
            // isVisible() would be false for every child at this point and prove nothing.
            QVERIFY(!Find<QPushButton>(window, "按钮_修改")->isVisibleTo(&window));
            auto* weekday = Find<QComboBox>(window, "组合框_星期");
            QCOMPARE(weekday->currentText(), QStringLiteral("一"));
            weekday->setCurrentText(QStringLiteral("四"));
            auto* slot = Find<QComboBox>(window, "组合框_授课时段");
            // A refusal takes the focus to the box at fault.
            window.show();
            // Index -1 clears the selection, which produces the empty slot that the save refuses.
            slot->setCurrentIndex(-1);
            // click() does not move the focus by itself. Placing it on the save button first means
            // the later check passes only if the refusal moved it to the slot box.
            Find<QPushButton>(window, "按钮_保存")->setFocus();
            Find<QPushButton>(window, "按钮_保存")->click();
            QCOMPARE(responder_.Last(), QStringLiteral("请选择授课时段！"));
            QCOMPARE(window.focusWidget(), slot);
            // The second entry is S02, as the stored row confirms below.
            slot->setCurrentIndex(1);
            Find<QPushButton>(window, "按钮_保存")->click();
            QCOMPARE(responder_.Last(), QStringLiteral("数据保存成功！"));
            QVERIFY(!Find<QGroupBox>(window, "分组框_周计划编辑区")->isEnabled());
            // Adding again draws a fresh number: 01 is now stored, so the field shows 02.
            Find<QPushButton>(window, "按钮_新增")->click();
            QCOMPARE(Find<QLineEdit>(window, "编辑框_周计划号")->text(), QStringLiteral("P20160300702"));
        }
        const WeeklyLessonRow saved = ReadWeeklyLesson(*db_, QStringLiteral("P20160300701"));
        QCOMPARE(saved.weekday, QStringLiteral("四"));
        QCOMPARE(saved.timeSlot, QStringLiteral("S02"));
        QCOMPARE(saved.classroom, QStringLiteral("R01"));  // 101室 comes first by name

        WeeklyLessonEditWindow window({app::EditMode::Modify, kPlan, QStringLiteral("P20160300701")});
        QCOMPARE(Find<QComboBox>(window, "组合框_星期")->currentText(), QStringLiteral("四"));
        QCOMPARE(CurrentPickCode(Find<QComboBox>(window, "组合框_授课时段")), QStringLiteral("S02"));
        // Points the shared selection at a lesson that does not exist. If the save took its number
        // from there, lesson 01 would keep room R01 and the last check would fail.
        app::state().SelectedWeeklyLessonNumber = QStringLiteral("P20160300899");
        Find<QComboBox>(window, "组合框_授课教室")->setCurrentIndex(1);
        Find<QPushButton>(window, "按钮_保存")->click();
        QCOMPARE(responder_.Last(), QStringLiteral("数据保存成功！"));
        QCOMPARE(ReadWeeklyLesson(*db_, QStringLiteral("P20160300701")).classroom, QStringLiteral("R02"));
    }

  private:
    // Stands in for the user when a message appears; Last() gives the text the dialog tests
    // compare.
    messages::TestResponder responder_;
    std::unique_ptr<Connection> db_;
};

// The class with Q_OBJECT is defined in this source file, so its generated meta-object code has to
// be included below it.
QTEST_MAIN(WeeklyLessonTest)
#include "WeeklyLessonTest.moc"
