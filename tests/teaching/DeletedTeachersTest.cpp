#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "AppState.h"
#include "DeletedTeachersWindow.h"
#include "ListGrid.h"
#include "Messages.h"
#include "TeacherLessonRecordsWindow.h"
#include "TeacherRecords.h"
#include "TeacherTestSupport.h"
#include "TestDatabase.h"
#include "TestSession.h"

namespace {

// A deleted teacher with records on two plans, and a live colleague on the first plan.
void AddTeachingHistory(Connection& db) {
    AddTeacher(db, "J202403001", "甲", QStringLiteral("已删除"));
    AddTeacher(db, "J202403002", "乙", {});
    AddPlan(db, "P202403001", "J202403001", 10, 5);  // 3 by 甲, 2 by 乙
    AddPlan(db, "P202403002", "J202403001", 6, 0, QStringLiteral("已完成"));
    AddPlan(db, "P202403003", "J202403002", 4, 4, QStringLiteral("待执行"));
    AddRecord(db, "J202403100001", "J202403001", "P202403001", 3);
    AddRecord(db, "J202403100002", "J202403002", "P202403001", 2);
    AddRecord(db, "J202403100003", "J202403001", "P202403002", 6);
}

const char* kFailPlanUpdate =
    "create trigger t before update on 排课计划表 when new.排课号 = 'P202403002' begin select raise(abort, "
    "'x'); end";

}  // namespace

class DeletedTeachersTest : public QObject {
    Q_OBJECT

    messages::TestResponder responder_;
    std::unique_ptr<Connection> db_;

  private slots:
    void init() {
        BeginTestSession(responder_);
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        app::state().MainConnection = db_.get();
        AddTeachingHistory(*db_);
    }
    void cleanup() {
        EndTestSession();
        db_.reset();
    }

    // Keeping the records leaves them (and every plan) as they were; with the records, each plan that
    // lost some is brought in line with what is left. Plans always stay.
    void purgeModes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("recordsLeft");
        QTest::addColumn<QString>("plan1");
        QTest::addColumn<QString>("plan2");
        QTest::newRow("keep records") << PurgeKeepLedgersMode << 3 << "5 执行中"
                                      << "0 已完成";
        QTest::newRow("with records") << PurgeWithLedgersMode << 1 << "8 执行中"
                                      << "6 待执行";
    }
    void purgeModes() {
        QFETCH(QString, mode);
        QFETCH(int, recordsLeft);
        QFETCH(QString, plan1);
        QFETCH(QString, plan2);
        const PersonsOutcome outcome = PurgeTeachers(*db_, {"J202403001", "J202403002"}, mode);
        // The live colleague is not purged: he is not marked deleted.
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.done, QStringList{"J202403001"});
        QCOMPARE(outcome.notDone, QStringList{"J202403002"});
        QCOMPARE(Count(*db_, "select count(*) from 教师信息表"), 1);
        QCOMPARE(Count(*db_, "select count(*) from 教师教学记录表"), recordsLeft);
        QCOMPARE(Count(*db_, "select count(*) from 排课计划表"), 3);
        QCOMPARE(PlanHoursAndState(*db_, "P202403001"), plan1);
        QCOMPARE(PlanHoursAndState(*db_, "P202403002"), plan2);
        QCOMPARE(PlanHoursAndState(*db_, "P202403003"), QString("4 待执行"));
    }

    // A plan whose recompute fails takes the whole teacher back: his row, his records and the plan he
    // was recomputed first all stay as they were.
    void purgeRecomputeFailureChangesNothing() {
        Run(*db_, kFailPlanUpdate);
        const PersonsOutcome outcome = PurgeTeachers(*db_, {"J202403001"}, PurgeWithLedgersMode);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.failed, QStringList{"J202403001"});
        QVERIFY(outcome.message.contains("J202403001"));
        QCOMPARE(Count(*db_, "select count(*) from 教师信息表 where 教师编号 = 'J202403001'"), 1);
        QCOMPARE(Count(*db_, "select count(*) from 教师教学记录表"), 3);
        QCOMPARE(PlanHoursAndState(*db_, "P202403001"), QString("5 执行中"));
    }

    // The window: questions in order, the success message only when every teacher went.
    void windowPurgesWithRecords() {
        DeletedTeachersWindow window(nullptr);
        auto* grid = Find<ListGrid>(&window, "高级表格1");
        QCOMPARE(GridColumn(*grid, 2), QStringList{"J202403001"});
        Find<QComboBox>(&window, "组合框_删除教师模式")->setCurrentIndex(1);
        QTest::mouseClick(Find<QPushButton>(&window, "超级按钮_彻底删除"), Qt::LeftButton);
        QCOMPARE(responder_.Last(), QString("请在表单右侧选择要彻底删除的教师！"));
        responder_.shown.clear();
        Run(*db_, kFailPlanUpdate);
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_执行全选"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(&window, "超级按钮_彻底删除"), Qt::LeftButton);
        QCOMPARE(responder_.shown.size(), 4);
        QCOMPARE(responder_.shown.at(2), QString("当前选择模式下，会将当前教师以及与之相关的全部财务记录都彻"
                                                 "底删除且不可恢复。确定要继续执行么？？"));
        QVERIFY(responder_.Last() != "删除完毕！！");
        QCOMPARE(GridColumn(*grid, 2), QStringList{"J202403001"});

        Run(*db_, "drop trigger t");
        responder_.shown.clear();
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_执行全选"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(&window, "超级按钮_彻底删除"), Qt::LeftButton);
        QCOMPARE(responder_.Last(), QString("删除完毕！！"));
        QCOMPARE(grid->RowCount(), 1);
        QCOMPARE(PlanHoursAndState(*db_, "P202403002"), QString("6 待执行"));
    }

    // Deleting a record brings its plan in line in the same transaction; a failure changes nothing.
    void lessonRecordDelete() {
        QCOMPARE(DeleteTeacherLessonRecord(*db_, "J202403100001").ok, true);
        QCOMPARE(PlanHoursAndState(*db_, "P202403001"), QString("8 执行中"));
        QCOMPARE(DeleteTeacherLessonRecord(*db_, "J202403100001").message, messages::DeleteFailedText);

        Run(*db_, kFailPlanUpdate);
        QVERIFY(!DeleteTeacherLessonRecord(*db_, "J202403100003").ok);
        QCOMPARE(Count(*db_, "select count(*) from 教师教学记录表 where 教学记录号 = 'J202403100003'"), 1);
        Run(*db_, "drop trigger t");
        // The last record of a plan gives the plan back its whole hours.
        QVERIFY(DeleteTeacherLessonRecord(*db_, "J202403100003").ok);
        QCOMPARE(PlanHoursAndState(*db_, "P202403002"), QString("6 待执行"));
    }

    // The records window: the totals row selects nothing; a chosen record is deleted after the question.
    void lessonRecordsWindow() {
        TeacherLessonRecordsWindow window("J202403001");
        QCOMPARE(Find<QLineEdit>(&window, "编辑框_姓名")->text(), QString("甲"));
        auto* grid = Find<ListGrid>(&window, "高级表格1");
        QCOMPARE(GridColumn(*grid, 1), (QStringList{"J202403100001", "J202403100003"}));
        QCOMPARE(grid->CellText(grid->RowCount() - 1, 0), QString("合计"));
        QCOMPARE(grid->CellValue(grid->RowCount() - 1, 3).toDouble(), 9.0);

        grid->SetCurrentCell(grid->RowCount() - 1, 1);
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_删除记录"), Qt::LeftButton);
        QCOMPARE(responder_.Last(), QString("没有记录被选择"));

        responder_.confirm = [](const QString&) { return false; };
        grid->SetCurrentCell(1, 1);
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_删除记录"), Qt::LeftButton);
        QCOMPARE(responder_.Last(), QString("确定要删除当前选择的 记录么？"));
        QCOMPARE(Count(*db_, "select count(*) from 教师教学记录表"), 3);

        responder_.confirm = [](const QString&) { return true; };
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_删除记录"), Qt::LeftButton);
        QCOMPARE(GridColumn(*grid, 1), QStringList{"J202403100003"});
        QCOMPARE(PlanHoursAndState(*db_, "P202403001"), QString("8 执行中"));
    }
};

QTEST_MAIN(DeletedTeachersTest)
#include "DeletedTeachersTest.moc"
