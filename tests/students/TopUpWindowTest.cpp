/*
 * Drives the top-up window and the two history windows as a user would, by typing, clicking and
 * selecting rows, then checks both what the windows show and what the database holds. A session is
 * set up around each test, with a fixed clock, a seeded database and a responder that records the
 * messages shown and answers the questions asked. The windows reach the database through the
 * application state, while the tests read the same connection directly, so a command is judged by
 * its stored effect and not by its message alone. Expected record numbers, times and totals follow
 * from the fixed clock and the order of the saves.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "AppState.h"
#include "BusyNoticeWindow.h"
#include "Clock.h"
#include "Database.h"
#include "LedgerFixture.h"
#include "LessonChargeHistoryWindow.h"
#include "ListGrid.h"
#include "Messages.h"
#include "StudentLedger.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"
#include "TopUpHistoryWindow.h"
#include "TopUpWindow.h"

namespace {

// Windows opened in New mode show this moment as their default time, and new record numbers carry
// its date, so changing it changes expected texts such as "2024-03-05 10:30:0" and
// "C202403050003".
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 30, 0));
const QString kStudent = QStringLiteral("2024030001");

// Reads the stored balance column instead of adding up the ledger rows, so a command that writes
// its row but leaves the balance behind is noticed.
double Balance(Connection& c) {
    return Value(c, QStringLiteral("select 充值余额 from 学生信息表 where 学生编号=?"), {kStudent})
        .toDouble();
}

}  // namespace

class TopUpWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // The clock and the database must be in place before a window is built, since a window fills
    // its boxes when it is constructed.
    void init() {
        BeginTestSession(responder_);
        SetClockForTests([] { return kNow; });
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        // The second student has an empty identity number and serves as the other party wherever a
        // test must show that one student's rows stay out of another's list.
        QVERIFY(db_->ExecuteStatement(
                       QStringLiteral("insert into 学生信息表 (学生编号, 姓名, 身份证号) values "
                                      "(?, '王芳', '110101201001011234'), ('2024030002', '李雷', '')"),
                       {kStudent})
                    .ok);
        // The window constructors take no connection. They work on this one, lent through the
        // application state, while db_ keeps the ownership.
        app::state().MainConnection = db_.get();
        app::state().CurrentUserName = QStringLiteral("李会计");
    }
    // The session ends before the database is released, so the connection lent to the application
    // state outlives the session that uses it. Windows are locals of the tests and are already
    // gone by now.
    void cleanup() {
        SetClockForTests(nullptr);
        EndTestSession();
        db_.reset();
    }

    // Each row gives the three inputs and the one message expected. The first row has two faults,
    // a non-numeric amount and an empty reason, and expects the amount message, which fixes the
    // order of the checks. "1e9" is read as the number 1000000000 and so fails on the upper limit,
    // not as malformed text. The time "9:7:3" has no leading zeros and must be accepted, or the
    // rows for the other faults would still pass only by luck of order.
    void topUpChecksInOrder_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("message");
        const QString t = "2024-03-05 9:7:3";
        QTest::newRow("amount before reason") << "abc"
                                              << "" << t << "充值金额必须大于0！！";
        QTest::newRow("-5") << "-5"
                            << "学费" << t << "充值金额必须大于0！！";
        QTest::newRow("empty") << ""
                               << "学费" << t << "充值金额必须大于0！！";
        QTest::newRow("1e9") << "1e9"
                             << "学费" << t << "充值金额不能超过￥99,999,999.99！";
        QTest::newRow("12.345") << "12.345"
                                << "学费" << t << "充值金额最多只能有两位小数！";
        QTest::newRow("reason") << "10"
                                << "" << t << "请填写充值事由！";
        QTest::newRow("moment")
            << "10"
            << "学费"
            << "2024-13-01 25:61:00"
            << "充值时间不是有效的时间，请按“年-月-日 时:分:秒”填写，如 2024-03-05 9:30:00！";
    }
    // Runs once for each data row, with a new window each time. A refused save must show exactly
    // one message, keep the window open with the typed amount, move the focus to the faulty box
    // and write nothing.
    void topUpChecksInOrder() {
        QFETCH(QString, amount);
        QFETCH(QString, reason);
        QFETCH(QString, moment);
        QFETCH(QString, message);
        TopUpWindow window(app::EditMode::New, kStudent);
        window.show();
        Type(window, "编辑框_充值金额", amount);
        Type(window, "编辑框_充值事由", reason);
        Type(window, "编辑框_充值时间", moment);
        // The button takes the focus first, so that the check further down cannot pass merely
        // because typing left the focus in the right box.
        Find<QPushButton>(window, "按钮_确定充值")->setFocus();
        Click(window, "按钮_确定充值");
        QCOMPARE(responder_.shown, QStringList{message});
        QVERIFY(window.isVisible());
        // The focus goes to the box at fault.
        const QString atFault = message == ledgertexts::TopUpReasonMissing ? QStringLiteral("编辑框_充值事由")
                                : message == ledgertexts::TopUpTimeInvalid
                                    ? QStringLiteral("编辑框_充值时间")
                                    : QStringLiteral("编辑框_充值金额");
        // Guards the next line, which would otherwise dereference a null pointer when nothing in
        // the window has the focus.
        QVERIFY(window.focusWidget());
        QCOMPARE(window.focusWidget()->objectName(), atFault);
        QCOMPARE(Text(window, "编辑框_充值金额"), amount);
        // A top-up writes to both tables, so both must stay empty after a refusal.
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from 充值记录表")), 0);
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from 财务明细表")), 0);
    }

    // Follows one top-up from the empty form to the history list. The two earlier saves belong to
    // the other student and share one reason, so the reason list must merge duplicates and must
    // not be limited to the student being charged.
    void aTopUpEndToEnd() {
        // An earlier reason is offered once.
        QVERIFY(SaveNewTopUp(*db_, {QStringLiteral("2024030002"), {}, "2024-03-01 8:0:0", "5", "春季学费"},
                             "admin")
                    .ok);
        QVERIFY(SaveNewTopUp(*db_, {QStringLiteral("2024030002"), {}, "2024-03-02 8:0:0", "5", "春季学费"},
                             "admin")
                    .ok);
        {
            // The enclosing scope destroys this window before the balance is read, so the later
            // checks rest on stored data only.
            TopUpWindow window(app::EditMode::New, kStudent);
            window.show();
            QCOMPARE(window.windowTitle(), QStringLiteral("缴费充值"));
            QCOMPARE(Text(window, "编辑框_学生编号"), kStudent);
            QCOMPARE(Text(window, "编辑框_姓名"), QStringLiteral("王芳"));
            QCOMPARE(Text(window, "编辑框_身份证号"), QStringLiteral("110101201001011234"));
            QCOMPARE(Text(window, "编辑框_充值时间"), QStringLiteral("2024-03-05 10:30:0"));
            auto* reasons = Find<QComboBox>(window, "组合框_充值事由");
            QCOMPARE(reasons->count(), 1);
            reasons->setCurrentIndex(0);
            // Setting the index in code does not emit activated, which Qt reserves for a choice by
            // the user, so the test emits it to play that choice.
            emit reasons->activated(0);
            QCOMPARE(Text(window, "编辑框_充值事由"), QStringLiteral("春季学费"));
            // Picking a date writes its moment text.
            Find<QDateTimeEdit>(window, "日期框_充值时间")
                ->setDateTime(QDateTime(QDate(2024, 3, 4), QTime(9, 5, 7)));
            QCOMPARE(Text(window, "编辑框_充值时间"), QStringLiteral("2024-03-04 9:5:7"));
            // Picking the day the picker already shows, after the box was typed over, copies it again.
            Type(window, "编辑框_充值时间", QStringLiteral("2024-03-09 10:00:00"));
            // Qt returns a calendar here only when the editor has its calendar popup enabled,
            // hence the null check that follows.
            auto* calendar = Find<QDateTimeEdit>(window, "日期框_充值时间")->calendarWidget();
            QVERIFY(calendar);
            // The editor already holds 4 March, so choosing that day changes no value and raises
            // no change signal. The window has to react to the click itself, and the time of day
            // 9:5:7 is kept from the editor.
            emit calendar->clicked(QDate(2024, 3, 4));
            QCOMPARE(Text(window, "编辑框_充值时间"), QStringLiteral("2024-03-04 9:5:7"));
            Type(window, "编辑框_充值金额", QStringLiteral("100.50"));
            Click(window, "按钮_确定充值");
            QVERIFY(responder_.shown.isEmpty());
            QCOMPARE(window.result(), int(QDialog::Accepted));
            QVERIFY(!window.isVisible());
            // A busy notice that outlived the save would still be counted here.
            QCOMPARE(BusyNoticeWindow::OpenCount(), 0);
        }
        QCOMPARE(Balance(*db_), 100.5);
        // The counterparty column joins the student number and the name without a separator, here
        // 2024030001 and 王芳.
        QCOMPARE(Value(*db_, QStringLiteral("select 收入 from 财务明细表 where 对方信息='2024030001王芳'"))
                     .toDouble(),
                 100.5);

        TopUpHistoryWindow history(kStudent);
        history.show();
        auto* grid = Find<ListGrid>(history, "高级表格1");
        QCOMPARE(grid->RowCount(), 3);  // header, the top-up, 合计
        // The date in the number is the clock's 5 March, not the chosen 4 March. The two saves
        // made earlier under the same clock come first in the sequence, so this one ends in 0003.
        QCOMPARE(grid->CellText(1, 1), QStringLiteral("C202403050003"));
        // The number column has no width but its cells are still filled, because the history
        // window identifies the selected record by that text.
        QCOMPARE(grid->ColumnWidth(1), 0);
        QCOMPARE(grid->CellText(1, 3), QStringLiteral("￥100.50"));
        QCOMPARE(grid->CellText(1, 4), QStringLiteral("春季学费"));
        // The handler is the current user name set in init.
        QCOMPARE(grid->CellText(1, 5), QStringLiteral("李会计"));
        QCOMPARE(grid->CellText(2, 0), QStringLiteral("合计"));
        QCOMPARE(grid->CellText(2, 3), QStringLiteral("￥100.50"));
    }

    // Uses two history windows at once to show that each keeps its own selection, then modifies
    // and deletes through the first. The balance is compared after each change.
    void historyModifiesAndDeletesItsOwnSelection() {
        for (const char* amount : {"100", "20.25"})
            QVERIFY(SaveNewTopUp(*db_, {kStudent, QStringLiteral("王芳"), "2024-03-05 9:0:0", amount, "学费"},
                                 "admin")
                        .ok);
        QVERIFY(
            SaveNewTopUp(*db_, {QStringLiteral("2024030002"), {}, "2024-03-05 9:0:0", "7", "学费"}, "admin")
                .ok);
        TopUpHistoryWindow history(kStudent);
        TopUpHistoryWindow other(QStringLiteral("2024030002"));
        history.show();
        other.show();
        auto* grid = Find<ListGrid>(history, "高级表格1");
        // Header, two top-ups and the totals row. The 7 saved for the other student must not
        // appear.
        QCOMPARE(grid->RowCount(), 4);

        // Nothing selected, or the totals row: refused.
        Click(history, "按钮_修改充值记录");
        // Row 3 is the totals row, which can be made current but stands for no record.
        grid->SetCurrentCell(3, 2);
        Click(history, "按钮_删除充值记录");
        QCOMPARE(responder_.shown, QStringList({"没有明细被选择！", "没有明细被选择！"}));

        // A selection in one window does not steer the other.
        grid->SetCurrentCell(1, 2);
        const QString chosen = grid->CellText(1, 1);
        QCOMPARE(history.SelectedNumber(), chosen);
        responder_.shown.clear();
        Click(other, "按钮_删除充值记录");
        QCOMPARE(responder_.shown, QStringList{"没有明细被选择！"});

        // Modify in the top-up window, then the list reloads and forgets the selection.
        WhenModalOpens([](QWidget* editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("缴费充值"));
            QCOMPARE(Text(*editor, "编辑框_充值时间"), QStringLiteral("2024-03-05 9:0:0"));
            QCOMPARE(Text(*editor, "编辑框_充值事由"), QStringLiteral("学费"));
            Type(*editor, "编辑框_充值金额", QStringLiteral("80"));
            Click(*editor, "按钮_确定充值");
        });
        const double before = Balance(*db_);
        // Both top-ups have the same time, so the test reads the amount of the chosen one instead
        // of assuming which comes first. If it is 20.25, the balance goes from 120.25 to 120.25 -
        // 20.25 + 80 = 180; if it is 100, to 100.25.
        const double old = ReadTopUp(*db_, chosen).amount;
        Click(history, "按钮_修改充值记录");
        QCOMPARE(ReadTopUp(*db_, chosen).amount, 80.0);
        QCOMPARE(Balance(*db_), before - old + 80);
        QCOMPARE(history.SelectedNumber(), QString());
        // This student has top-ups and no charges, so the total in the list must equal the
        // balance.
        QCOMPARE(grid->CellText(3, 3), QStringLiteral("￥%1").arg(before - old + 80, 0, 'f', 2));

        // Delete asks first; Cancel keeps the row.
        grid->SetCurrentCell(1, 2);
        const QString doomed = history.SelectedNumber();
        responder_.shown.clear();
        // The question is recorded among the shown messages even when the answer is no.
        responder_.confirm = [](const QString&) { return false; };
        Click(history, "按钮_删除充值记录");
        QCOMPARE(responder_.shown, QStringList{"确定要删除当前选择的明细么？"});
        QVERIFY(ReadTopUp(*db_, doomed).found);
        responder_.confirm = [](const QString&) { return true; };
        Click(history, "按钮_删除充值记录");
        QVERIFY(!ReadTopUp(*db_, doomed).found);
        QCOMPARE(grid->RowCount(), 3);
        // Three saves left three entries, and after one modify and one delete the count is still
        // three.
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from 财务明细表")), 3);  // the entry stays
        QCOMPARE(Balance(*db_),
                 Value(*db_, QStringLiteral("select sum(充值金额) from 充值记录表 where 充值人='2024030001'"))
                     .toDouble());
        QCOMPARE(BusyNoticeWindow::OpenCount(), 0);
    }

    // The trigger makes the finance entry fail. Raising abort undoes just the failing statement,
    // so an empty top-up table shows that the save as a whole leaves nothing behind, whichever row
    // is written first.
    void aFailedSaveKeepsTheWindowAndItsValues() {
        QVERIFY(db_->ExecuteStatement(QStringLiteral("create trigger 故障 before insert on 财务明细表 "
                                                     "begin select raise(abort, 'injected'); end"))
                    .ok);
        TopUpWindow window(app::EditMode::New, kStudent);
        window.show();
        Type(window, "编辑框_充值金额", QStringLiteral("50"));
        Type(window, "编辑框_充值事由", QStringLiteral("O'Brien 的学费"));
        Click(window, "按钮_确定充值");
        QCOMPARE(responder_.shown, QStringList{"数据保存失败！"});
        QVERIFY(window.isVisible());
        QCOMPARE(Text(window, "编辑框_充值金额"), QStringLiteral("50"));
        QCOMPARE(Text(window, "编辑框_充值事由"), QStringLiteral("O'Brien 的学费"));
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from 充值记录表")), 0);
        QCOMPARE(BusyNoticeWindow::OpenCount(), 0);
    }

    // The window is filled while the record exists, and the record is deleted before the save. The
    // save must neither recreate the row nor touch the balance, which is back at zero after the
    // delete.
    void aModifyOfATopUpDeletedMeanwhileIsRefused() {
        const LedgerResult saved =
            SaveNewTopUp(*db_, {kStudent, QStringLiteral("王芳"), "2024-03-05 9:0:0", "30", "学费"}, "admin");
        QVERIFY(saved.ok);
        TopUpWindow window(app::EditMode::Modify, kStudent, saved.number);
        window.show();
        QCOMPARE(Text(window, "编辑框_充值金额"), QStringLiteral("30"));
        QVERIFY(DeleteTopUp(*db_, saved.number, kStudent).ok);  // at another workstation
        Type(window, "编辑框_充值金额", QStringLiteral("40"));
        Click(window, "按钮_确定充值");
        QCOMPARE(responder_.shown, QStringList{"该充值记录已不存在（可能已被删除），修改没有保存！"});
        QVERIFY(window.isVisible());
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from 充值记录表")), 0);
        QCOMPARE(Balance(*db_), 0.0);
    }

    // An unknown student does not stop the window from opening: the number is shown, the name
    // stays blank, and the refusal comes at the save.
    void aStudentThatDoesNotExist() {
        TopUpWindow window(app::EditMode::New, QStringLiteral("2099010001"));
        window.show();
        QCOMPARE(Text(window, "编辑框_学生编号"), QStringLiteral("2099010001"));
        QCOMPARE(Text(window, "编辑框_姓名"), QString());
        Type(window, "编辑框_充值金额", QStringLiteral("10"));
        Type(window, "编辑框_充值事由", QStringLiteral("学费"));
        Click(window, "按钮_确定充值");
        QCOMPARE(responder_.shown, QStringList{"没有编号为“2099010001”的学生，数据没有保存！"});
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from 充值记录表")), 0);

        // The braces matter: with parentheses the compiler would read this line as the declaration
        // of a function.
        TopUpHistoryWindow history{QString()};
        QCOMPARE(Text(history, "编辑框_学生编号"), QString());
        QCOMPARE(Text(history, "编辑框_姓名"), QString());
        auto* grid = Find<ListGrid>(history, "高级表格1");
        // Without a student there is at most a header and a totals row, and no record number in
        // the first row below the header.
        QVERIFY(grid->RowCount() <= 2);
        QCOMPARE(grid->CellText(1, 1), QString());
    }

    // The two charges cost 1 × 45.5 and 2 × 45.5, together 136.5. With no top-up the balance
    // simply goes negative. The second charge is one second later, which puts it first in the
    // list, with slot SD03.
    void lessonChargeHistoryDeletesItsSelection() {
        for (int hours : {1, 2}) {
            LessonChargeInput charge{kStudent,
                                     QStringLiteral("P202403007"),
                                     hours,
                                     45.5,
                                     QDate(2024, 3, 5),
                                     QStringLiteral("SD0%1").arg(hours + 1),  // two lessons
                                     kNow.addSecs(hours),
                                     QStringLiteral("admin")};
            QVERIFY(SaveLessonCharge(*db_, charge).ok);
        }
        QCOMPARE(Balance(*db_), -136.5);
        LessonChargeHistoryWindow window(kStudent);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("学生消费明细"));
        auto* grid = Find<ListGrid>(window, "高级表格1");
        QCOMPARE(grid->RowCount(), 4);
        QCOMPARE(grid->CellText(1, 1), QStringLiteral("X202403050002"));  // newest first
        QCOMPARE(grid->CellText(1, 3), QStringLiteral("P202403007"));     // the plan number
        QCOMPARE(grid->CellText(1, 7), QStringLiteral("SD03"));           // the slot number
        QCOMPARE(grid->CellText(3, 8), QStringLiteral("￥136.50"));

        Click(window, "按钮_删除记录");
        QCOMPARE(responder_.shown, QStringList{"没有记录被选择"});
        grid->SetCurrentCell(1, 2);
        responder_.shown.clear();
        // No answer is set in this test and the delete goes through, so the responder agrees by
        // default. The 91 of the two-hour charge returns to the balance, leaving -45.5.
        Click(window, "按钮_删除记录");
        QCOMPARE(responder_.shown, QStringList{"确定要删除当前选择的记录么？"});
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from 消费记录表")), 1);
        QCOMPARE(Balance(*db_), -45.5);
        QCOMPARE(grid->RowCount(), 3);
        QCOMPARE(window.SelectedNumber(), QString());

        // A delete that fails says so and keeps the list.
        QVERIFY(db_->ExecuteStatement(QStringLiteral("create trigger 故障 before delete on 消费记录表 "
                                                     "begin select raise(abort, 'injected'); end"))
                    .ok);
        grid->SetCurrentCell(1, 2);
        responder_.shown.clear();
        Click(window, "按钮_删除记录");
        // The confirmation question is recorded before the failure, so only the last message is
        // compared.
        QCOMPARE(responder_.Last(), QStringLiteral("删除记录失败！"));
        QCOMPARE(grid->RowCount(), 3);
        QCOMPARE(Balance(*db_), -45.5);
        QCOMPARE(BusyNoticeWindow::OpenCount(), 0);
    }

    // A list that takes the keyboard focus frames its first row without selecting it: no command may
    // act on a row the user did not choose.
    void aFocusFrameIsNoSelection() {
        const LedgerResult saved =
            SaveNewTopUp(*db_, {kStudent, QStringLiteral("王芳"), "2024-03-05 9:0:0", "30", "学费"}, "admin");
        QVERIFY(saved.ok);
        TopUpHistoryWindow history(kStudent);
        history.show();
        history.activateWindow();
        // Focus events reach the grid only while its window is active, so the test waits for
        // activation before it moves the focus.
        QVERIFY(QTest::qWaitForWindowActive(&history));
        auto* grid = Find<ListGrid>(history, "高级表格1");
        // When a Qt item view without a current item gains the focus by keyboard, it makes the
        // first item current without selecting it. Code that relied on the current row alone would
        // delete this record.
        grid->setFocus(Qt::TabFocusReason);
        QCOMPARE(grid->CurrentRow(), 1);
        QVERIFY(!grid->selectionModel()->isSelected(grid->currentIndex()));
        QCOMPARE(history.SelectedNumber(), QString());
        Click(history, "按钮_删除充值记录");
        QCOMPARE(responder_.shown, QStringList{"没有明细被选择！"});
        QVERIFY(ReadTopUp(*db_, saved.number).found);

        // Moving onto the row with the keyboard selects it.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(history.SelectedNumber(), saved.number);
    }

  private:
    // Shared by all tests: the list of shown messages grows until a test clears it, so a test
    // clears it before checking the next command by itself.
    messages::TestResponder responder_;
    std::unique_ptr<Connection> db_;
};

// Creates the QApplication that widgets need before any test runs.
QTEST_MAIN(TopUpWindowTest)
#include "TopUpWindowTest.moc"
