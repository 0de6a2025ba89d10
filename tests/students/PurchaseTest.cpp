/*
 * Drives the purchase editor and the purchase list through their widgets and checks both what they
 * show and what the tables hold. A purchase is charged against the student's 充值余额, so the tests
 * follow one row from the input boxes to the stored record and on to the balance, which goes below
 * zero because nothing is ever paid in. Each test starts with a new database holding one student,
 * a fixed clock and a fixed user. Messages are collected by the responder instead of waiting for a
 * person, and tests clear that log where they compare it as a whole later.
 */
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "AppState.h"
#include "Clock.h"
#include "Database.h"
#include "LedgerFixture.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PurchaseEditWindow.h"
#include "PurchaseListWindow.h"
#include "StudentLedger.h"
#include "TestDatabase.h"
#include "TestSession.h"

namespace {

// The record numbers expected below carry this day: F, then 20240305, then a four-digit counter. A
// change of date here changes them all.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 30, 0));
const QString kStudent = QStringLiteral("2024030001");

// The student's insert in init() names no 充值余额, so the balances below count from 0.
double Balance(Connection& c) {
    return Value(c, QStringLiteral("select 充值余额 from 学生信息表 where 学生编号=?"), {kStudent})
        .toDouble();
}

// Builds a purchase of quantity 1 without discount, so unit price, total and amount are the same
// figure. The handler 张三 differs on purpose from the current user 李会计: the modify test can then
// tell a kept handler from a newly filled one.
PurchaseInput Bought(const QString& goods, const QString& semester, const QString& amount) {
    return {kStudent, semester, QDate(2024, 3, 1), goods, "1", amount, amount, "0", amount, {}, "张三"};
}

}  // namespace

class PurchaseTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test. The student must exist before any purchase, since saving one changes
    // the balance in that row.
    void init() {
        BeginTestSession(responder_);
        SetClockForTests([] { return kNow; });
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        QVERIFY(
            db_->ExecuteStatement(
                   QStringLiteral("insert into 学生信息表 (学生编号, 姓名) values (?, '王芳')"), {kStudent})
                .ok);
        // The windows get no connection as an argument and find it here. This is a bare pointer;
        // db_ remains the owner.
        app::state().MainConnection = db_.get();
        app::state().CurrentUserName = QStringLiteral("李会计");
    }
    // The connection goes last, after the session that pointed to it has ended.
    void cleanup() {
        SetClockForTests(nullptr);
        EndTestSession();
        db_.reset();
    }

    // Walks one editor through every refusal, then the arithmetic, then two saves. The steps build
    // on each other: the boxes keep their text from one step to the next, so a moved line changes
    // the figures after it.
    void editorArithmeticAndSave() {
        QVERIFY(
            db_->ExecuteStatement(
                   QStringLiteral("insert into 学期信息表 values ('XQ001', '2025秋'), ('XQ002', '2026春')"))
                .ok);
        PurchaseEditWindow editor(app::EditMode::New, kStudent);
        editor.show();
        QCOMPARE(editor.windowTitle(), QStringLiteral("学生非课消费信息编辑"));
        QVERIFY(!Find<QPushButton>(editor, "按钮_修改")->isVisible());
        QVERIFY(Find<QPushButton>(editor, "按钮_新增")->isVisible());
        // Entries read code*name, and a new purchase starts on XQ002, not on the first semester
        // inserted.
        QCOMPARE(Find<QComboBox>(editor, "组合框_学期选项")->currentText(), QStringLiteral("XQ002*2026春"));
        QCOMPARE(Text(editor, "编辑框_消费记录号"), QString());  // drawn at the save
        QCOMPARE(Text(editor, "编辑框_经手人"), QStringLiteral("李会计"));
        QCOMPARE(Text(editor, "编辑框_消费数量"), QStringLiteral("1"));
        QCOMPARE(Text(editor, "编辑框_商品单价"), QStringLiteral("0"));
        QCOMPARE(Find<QDateEdit>(editor, "日期框_消费时间")->date(), kNow.date());

        // The checks, in order, each taking the focus to the box at fault.
        const auto save = [&editor] {
            // The focus is put on the save button first, so a refusal that moved no focus would
            // return 按钮_保存 instead of the box last typed in.
            Find<QPushButton>(editor, "按钮_保存")->setFocus();
            Click(editor, "按钮_保存");
            return editor.focusWidget() ? editor.focusWidget()->objectName() : QString();
        };
        QCOMPARE(save(), QStringLiteral("编辑框_消费商品"));
        Type(editor, "编辑框_消费商品", QStringLiteral("练习册"));
        Type(editor, "编辑框_消费数量", QStringLiteral("0"));
        QCOMPARE(save(), QStringLiteral("编辑框_消费数量"));
        Type(editor, "编辑框_消费数量", QStringLiteral("2.5"));
        QCOMPARE(save(), QStringLiteral("编辑框_消费数量"));
        Type(editor, "编辑框_消费数量", QStringLiteral("3"));
        QCOMPARE(save(), QStringLiteral("编辑框_商品单价"));
        // The log was not cleared between the four refusals, so this also shows that each gave
        // exactly one message.
        QCOMPARE(responder_.shown, QStringList({"请填写消费商品", "消费数量 应大于0", "消费数量 应为整数",
                                                "商品单价 应大于0"}));

        // Quantity 3 × 2.5 = 7.5; a discount of 1 gives 6.5; a hand-typed total holds until an input changes.
        Type(editor, "编辑框_商品单价", QStringLiteral("２．５"));  // typed with a Chinese input method
        QCOMPARE(Text(editor, "编辑框_商品总价"), QStringLiteral("7.5"));
        Type(editor, "编辑框_优惠金额", QStringLiteral("1"));
        QCOMPARE(Text(editor, "编辑框_消费金额"), QStringLiteral("6.5"));
        Type(editor, "编辑框_商品总价", QStringLiteral("7"));
        // The typed total replaces 7.5, and the discount still comes off it: 7 - 1 = 6.
        QCOMPARE(Text(editor, "编辑框_消费金额"), QStringLiteral("6"));
        Type(editor, "编辑框_优惠金额", QStringLiteral("abc"));
        // While typing, an unreadable discount counts as 0, so 7 - 0 = 7. Only the save refuses
        // it.
        QCOMPARE(Text(editor, "编辑框_消费金额"), QStringLiteral("7"));
        responder_.shown.clear();
        QCOMPARE(save(), QStringLiteral("编辑框_优惠金额"));
        QCOMPARE(responder_.shown, QStringList{"优惠金额应在0与商品总价之间，最多两位小数！"});
        // A readable number this time, but above the total of 7.
        Type(editor, "编辑框_优惠金额", QStringLiteral("8"));
        Click(editor, "按钮_保存");
        QCOMPARE(responder_.Last(), QStringLiteral("优惠金额应在0与商品总价之间，最多两位小数！"));
        // The hand-typed total 7 stays: quantity and unit price did not change since.
        Type(editor, "编辑框_优惠金额", QStringLiteral("1"));
        // The apostrophe would end a quoted SQL literal; the stored reason is compared below to
        // show that it arrives whole.
        Type(editor, "编辑框_消费事由", QStringLiteral("O'Brien 的资料"));
        // Six refused saves so far, and none has left a row.
        QVERIFY(Value(*db_, QStringLiteral("select count(*) from 学生非课程消费记录表")).toInt() == 0);

        responder_.shown.clear();
        Click(editor, "按钮_保存");
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(Text(editor, "编辑框_消费记录号"), QStringLiteral("F202403050001"));
        QVERIFY(!Find<QGroupBox>(editor, "分组框2")->isEnabled());
        QVERIFY(!Find<QPushButton>(editor, "按钮_保存")->isEnabled());
        QVERIFY(Find<QPushButton>(editor, "按钮_新增")->isEnabled());
        const PurchaseRow row = ReadPurchase(*db_, QStringLiteral("F202403050001"));
        // Only the code in front of the * is stored.
        QCOMPARE(row.semesterCode, QStringLiteral("XQ002"));
        QCOMPARE(row.quantity, 3);
        QCOMPARE(row.unitPrice, 2.5);
        // The stored total is the typed 7, not 3 × 2.5 = 7.5.
        QCOMPARE(row.totalPrice, 7.0);
        QCOMPARE(row.amount, 6.0);
        QCOMPARE(row.reason, QStringLiteral("O'Brien 的资料"));
        QCOMPARE(row.handler, QStringLiteral("李会计"));
        QCOMPARE(Balance(*db_), -6.0);

        // 新增 begins a further purchase, numbered at its own save.
        Click(editor, "按钮_新增");
        QCOMPARE(Text(editor, "编辑框_消费记录号"), QString());
        QCOMPARE(Text(editor, "编辑框_消费商品"), QString());
        Type(editor, "编辑框_消费商品", QStringLiteral("书包"));
        Type(editor, "编辑框_商品单价", QStringLiteral("30"));
        Click(editor, "按钮_保存");
        QCOMPARE(Text(editor, "编辑框_消费记录号"), QStringLiteral("F202403050002"));
        // 新增 has put the quantity back to 1 and dropped the discount: 1 × 30 = 30, and -6 - 30 =
        // -36.
        QCOMPARE(Balance(*db_), -36.0);
    }

    // Takes three purchases of 2, 30 and 1.5 through filter, modify and delete. The balance starts
    // at -33.5 and each later figure is worked out from there.
    void listFiltersModifiesAndDeletes() {
        QVERIFY(
            db_->ExecuteStatement(
                   QStringLiteral("insert into 学期信息表 values ('XQ001', '2025秋'), ('XQ002', '2026春')"))
                .ok);
        QVERIFY(SaveNewPurchase(*db_, Bought("笔", "XQ001", "2")).ok);
        QVERIFY(SaveNewPurchase(*db_, Bought("书", "XQ002", "30")).ok);
        QVERIFY(SaveNewPurchase(*db_, Bought("水", {}, "1.5")).ok);
        PurchaseListWindow list(kStudent);
        list.show();
        QCOMPARE(list.windowTitle(), QStringLiteral("学生非课消费管理"));
        auto* grid = Find<ListGrid>(list, "高级表格1");
        auto* semester = Find<QComboBox>(list, "组合框_学期选项");
        QCOMPARE(semester->itemText(0), QStringLiteral("全部学期"));
        QCOMPARE(semester->itemText(1), QStringLiteral("2026春"));
        // Row 0 is the heading and the last row the totals, so three purchases make five rows. The
        // purchase without a semester is counted under 全部学期.
        QCOMPARE(grid->RowCount(), 5);
        QCOMPARE(grid->CellText(4, 7), QStringLiteral("￥33.50"));

        // Choosing a semester reloads nothing until 刷新.
        semester->setCurrentIndex(2);
        QCOMPARE(grid->RowCount(), 5);
        Click(list, "按钮_刷新");
        // Heading, one purchase and totals; index 2 is 2025秋, because the later semester is listed
        // first.
        QCOMPARE(grid->RowCount(), 3);
        QCOMPARE(grid->CellText(1, 3), QStringLiteral("笔"));
        semester->setCurrentIndex(0);
        Click(list, "按钮_刷新");
        QCOMPARE(grid->RowCount(), 5);

        // Without a selection: refused, and the delete does not even ask.
        Click(list, "按钮_修改");
        Click(list, "按钮_删除");
        grid->SetCurrentCell(4, 2);  // the totals row
        Click(list, "按钮_删除");
        QCOMPARE(responder_.shown, QStringList({"没有数据被选择", "没有数据被选择", "没有数据被选择"}));

        // Modify: the record with its stored 经手人, total and amount; the update keyed by its number.
        int row = 1;
        while (grid->CellText(row, 3) != u"书") ++row;
        // The row was searched by its goods, so the test does not depend on the list's sort order.
        grid->SetCurrentCell(row, 2);
        // Read before the edit, because afterwards the list has no selection to ask.
        const QString number = list.SelectedNumber();
        // Has to be set up before the click on 修改: a modal editor holds that click until it
        // closes.
        WhenModalOpens([](QWidget* editor) {
            QVERIFY(Find<QPushButton>(*editor, "按钮_修改")->isVisible());
            QVERIFY(!Find<QPushButton>(*editor, "按钮_新增")->isVisible());
            QCOMPARE(Text(*editor, "编辑框_经手人"), QStringLiteral("张三"));
            QCOMPARE(Text(*editor, "编辑框_商品总价"), QStringLiteral("30"));
            QCOMPARE(Find<QComboBox>(*editor, "组合框_学期选项")->currentText(),
                     QStringLiteral("XQ002*2026春"));
            Type(*editor, "编辑框_消费商品", QStringLiteral("词典"));
            // The new quantity recalculates the total from the stored unit price: 2 × 30 = 60.
            Type(*editor, "编辑框_消费数量", QStringLiteral("2"));
            Click(*editor, "按钮_保存");
        });
        Click(list, "按钮_修改");
        const PurchaseRow changed = ReadPurchase(*db_, number);
        QCOMPARE(changed.goods, QStringLiteral("词典"));
        QCOMPARE(changed.amount, 60.0);
        QCOMPARE(changed.handler, QStringLiteral("张三"));
        QCOMPARE(Value(*db_, QStringLiteral("select count(*) from 学生非课程消费记录表")).toInt(), 3);
        // The old amount is given back before the new one is charged: -33.5 + 30 - 60 = -63.5.
        QCOMPARE(Balance(*db_), -63.5);
        QCOMPARE(list.SelectedNumber(), QString());

        // Delete after asking; the balance rises by the amount.
        grid->SetCurrentCell(1, 2);
        const QString doomed = list.SelectedNumber();
        // Read before the delete, as the record is gone afterwards.
        const double amount = ReadPurchase(*db_, doomed).amount;
        responder_.shown.clear();
        Click(list, "按钮_删除");
        QCOMPARE(responder_.shown, QStringList{"确定要删除当前选 择的 消费记录么？"});
        QVERIFY(!ReadPurchase(*db_, doomed).found);
        QCOMPARE(Balance(*db_), -63.5 + amount);
        QCOMPARE(grid->RowCount(), 4);
    }

    void withoutSemestersAnEmptyOneIsStored() {
        PurchaseEditWindow editor(app::EditMode::New, kStudent);
        QCOMPARE(Find<QComboBox>(editor, "组合框_学期选项")->count(), 0);
        Type(editor, "编辑框_消费商品", QStringLiteral("笔"));
        Type(editor, "编辑框_商品单价", QStringLiteral("2"));
        Click(editor, "按钮_保存");
        QVERIFY(responder_.shown.isEmpty());
        // The comparison with '' would not count a NULL, so the row holds an empty text.
        QCOMPARE(Value(*db_, QStringLiteral("select count(*) from 学生非课程消费记录表 where 消费学期=''"))
                     .toInt(),
                 1);

        // A failed save keeps the edit state and writes nothing.
        QVERIFY(db_->ExecuteStatement(QStringLiteral("create trigger 故障 before update on 学生信息表 "
                                                     "begin select raise(abort, 'injected'); end"))
                    .ok);
        // The trigger stops the balance update and does not touch the purchase table. A count
        // still at 1 below therefore shows that no purchase is kept without its charge.
        Click(editor, "按钮_新增");
        Type(editor, "编辑框_消费商品", QStringLiteral("本"));
        Type(editor, "编辑框_商品单价", QStringLiteral("3"));
        Click(editor, "按钮_保存");
        QCOMPARE(responder_.shown, QStringList{"数据保存失败！"});
        QVERIFY(Find<QPushButton>(editor, "按钮_保存")->isEnabled());
        QCOMPARE(Text(editor, "编辑框_消费记录号"), QString());
        QCOMPARE(Value(*db_, QStringLiteral("select count(*) from 学生非课程消费记录表")).toInt(), 1);
    }

  private:
    // Passed to the session by reference in init(), so it is a member and outlives each test.
    messages::TestResponder responder_;
    std::unique_ptr<Connection> db_;
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(PurchaseTest)
#include "PurchaseTest.moc"
