/*
 * Checks the weekly timetable in stages: numbers turned into Chinese numerals, lists of slots and
 * lessons laid out as a seven-day grid, and the same lists read from a database first.
 * LoadTimetableSlots and LoadTimetableLessons fill the lists, ComputeWeekTimetable turns them into
 * headers and cells, and LessonCount and CellText read a cell back by zero-based row and column.
 * The layout test passes hand-written lists, so only the loading test needs a connection, which it
 * creates and drops itself.
 */
#include <QtTest>

#include "AppState.h"
#include "Database.h"
#include "TeachingFixture.h"
#include "TestDatabase.h"
#include "WeekTimetable.h"

using namespace fixture;

namespace {

// Teacher, room and class are fixed, so cells built from these lessons differ only by course and
// position.
TimetableLesson Lesson(const QString& weekday, const QString& slot, const QString& course) {
    return {
        weekday, slot, course, QStringLiteral("赵老师"), QStringLiteral("101室"), QStringLiteral("数学班")};
}

}  // namespace

class WeekTimetableTest : public QObject {
    Q_OBJECT

  private slots:
    void numerals_data() {
        QTest::addColumn<int>("digit");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "零";
        QTest::newRow("1") << 1 << "一";
        QTest::newRow("6") << 6 << "六";
        QTest::newRow("9") << 9 << "九";
        // Only single digits have a numeral; a value on either side of 0 to 9 gives an empty
        // string.
        QTest::newRow("10") << 10 << "";
        QTest::newRow("-1") << -1 << "";
    }
    void numerals() {
        QFETCH(int, digit);
        QFETCH(QString, text);
        QCOMPARE(ToChineseNumeral(digit), text);
    }

    // The pure layout: headers, slot rows in the given order, each lesson in its slot's row and its
    // weekday's column, two lessons of one cell both kept in row order, strays shown nowhere.
    void layout() {
        // The first two slots share a name on purpose, so only the code can tell their rows apart.
        const QList<TimetableSlot> timeSlots = {{QStringLiteral("S01"), QStringLiteral("第一节")},
                                                {QStringLiteral("S02"), QStringLiteral("第一节")},
                                                {QStringLiteral("S03"), QStringLiteral("第三节")}};
        TimetableLesson noNames = {
            QStringLiteral("日"), QStringLiteral("S03"), QStringLiteral("英语"), {}, {}, {}};
        // Four of the seven lessons have a place; the last three fail on an unknown weekday, an
        // unknown slot code, and both fields empty.
        const QList<TimetableLesson> lessons = {
            Lesson("三", "S01", "数学"), Lesson("三", "S01", "物理"), Lesson("一", "S02", "化学"), noNames,
            Lesson("八", "S01", "生物"), Lesson("一", "S99", "地理"), Lesson("", "", "历史")};
        const WeekTimetable week = ComputeWeekTimetable(timeSlots, lessons);
        QCOMPARE(week.columnHeaders, (QStringList{"一", "二", "三", "四", "五", "六", "日"}));
        QCOMPARE(week.rowHeaders, (QStringList{"第一节", "第一节", "第三节"}));
        QCOMPARE(week.LessonCount(0, 2), 2);
        // Two lessons in a cell are separated by a blank line, and the breaks are CR LF, so a
        // plain line feed would fail the comparison.
        QCOMPARE(week.CellText(0, 2),
                 QStringLiteral("数学\r\n（赵老师，101室，数学班)\r\n\r\n物理\r\n（赵老师，101室，数学班)"));
        // Slots of the same name keep their own lessons: the row is found by the slot's code.
        QCOMPARE(week.LessonCount(1, 0), 1);
        // Matched by name, 化学 would have landed here, in the first row called 第一节.
        QCOMPARE(week.LessonCount(0, 0), 0);
        // Missing names leave their separators in place instead of shortening the text.
        QCOMPARE(week.CellText(2, 6), QStringLiteral("英语\r\n（，，)"));
        // Summing the whole grid catches a stray put in a cell that isn't checked above: 7 lessons
        // less 3 strays leaves 4.
        int shown = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 7; ++c) shown += week.LessonCount(r, c);
        QCOMPARE(shown, 4);
        QCOMPARE(week.MostLessonsInACell(), 2);

        // Without slots there are no rows, so the lessons have nowhere to go and the maximum must
        // come out as 0.
        const WeekTimetable empty = ComputeWeekTimetable({}, lessons);
        QVERIFY(empty.rowHeaders.isEmpty());
        QCOMPARE(empty.MostLessonsInACell(), 0);
    }

    void corner() { QCOMPARE(TimetableCornerText(), QStringLiteral("        星期  \r\n\r\n 时段        ")); }

    // The rows read for one owner by key and semester: a namesake's plans, another semester's plans and a
    // plan without lessons stay out; every state is in.
    void loadsTheOwnersLessons() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(SeedReference(*db));
        Plan first{QStringLiteral("P202603001")};
        first.state = QStringLiteral("已完成");
        QVERIFY(AddPlan(*db, first));
        Plan namesake{QStringLiteral("P202603002")};
        namesake.teacher = QStringLiteral("J202605002");
        QVERIFY(AddPlan(*db, namesake));
        Plan earlier{QStringLiteral("P202603003")};
        earlier.semester = QStringLiteral("XQ001");
        QVERIFY(AddPlan(*db, earlier));
        QVERIFY(AddPlan(*db, {QStringLiteral("P202603004")}));
        // The three lessons share weekday and slot, so only the teacher and semester of their
        // plans can decide which are loaded.
        QVERIFY(AddLesson(*db, QStringLiteral("P20260300101"), QStringLiteral("P202603001"), "二", "S02"));
        QVERIFY(AddLesson(*db, QStringLiteral("P20260300201"), QStringLiteral("P202603002"), "二", "S02"));
        QVERIFY(AddLesson(*db, QStringLiteral("P20260300301"), QStringLiteral("P202603003"), "二", "S02"));

        QList<TimetableSlot> timeSlots;
        QVERIFY(LoadTimetableSlots(*db, timeSlots));
        QCOMPARE(timeSlots.size(), 3);
        QList<TimetableLesson> lessons;
        QVERIFY(LoadTimetableLessons(*db, PlanOwnerKind::Teacher, QStringLiteral("J202605001"),
                                     QStringLiteral("XQ002"), lessons));
        QCOMPARE(lessons.size(), 1);
        QCOMPARE(lessons[0].room, QStringLiteral("101室"));
        QCOMPARE(lessons[0].teachingClass, QStringLiteral("数学班"));
        // The list still holds the teacher's lesson; a load that appended instead of replacing
        // would give 1 + 2 = 3.
        QVERIFY(LoadTimetableLessons(*db, PlanOwnerKind::TeachingClass, QStringLiteral("B2026050001"),
                                     QStringLiteral("XQ002"), lessons));
        QCOMPARE(lessons.size(), 2);  // both teachers teach this class
        const WeekTimetable week = ComputeWeekTimetable(timeSlots, lessons);
        // Weekday 二 is column 1 and S02 is row 1, so the lessons of both teachers meet in one
        // cell.
        QCOMPARE(week.LessonCount(1, 1), 2);
    }
};

QTEST_MAIN(WeekTimetableTest)
#include "WeekTimetableTest.moc"
