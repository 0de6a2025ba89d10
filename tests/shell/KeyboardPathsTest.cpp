/*
 * Drives the program's windows by keyboard alone and checks that commands can be reached, that Tab
 * follows the screen and that Enter presses what has the focus. Most tests take their windows from
 * one table of names and makers, which also supplies the data rows, so a window added there is
 * covered by several tests at once. Before each run, init fixes the clock, creates and seeds a
 * database and puts it into the application state, where windows that get no connection from their
 * maker can find it. Windows are destroyed at the end of the test function, before cleanup drops
 * the database. Reachability is measured by real key presses, while order is read from the tab
 * chain.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

#include "../spreadsheet/WindowKeys.h"
#include "../teaching/TeachingFixture.h"
#include "AppState.h"
#include "ClassSignInWindow.h"
#include "Clock.h"
#include "ControlMakers.h"
#include "DeletedStudentsWindow.h"
#include "DeletedTeachersWindow.h"
#include "FinancialDataWindow.h"
#include "InstitutionManagementWindow.h"
#include "LessonChargeHistoryWindow.h"
#include "LessonHourReviewWindow.h"
#include "ListGrid.h"
#include "MainWindow.h"
#include "Messages.h"
#include "Openers.h"
#include "PurchaseListWindow.h"
#include "ReferenceDataWindow.h"
#include "StudentClassMembershipWindow.h"
#include "StudentLessonSignInWindow.h"
#include "StudentManagementWindow.h"
#include "SystemInitialisationWindow.h"
#include "TeacherLessonRecordsWindow.h"
#include "TeacherLessonSignInWindow.h"
#include "TeacherManagementWindow.h"
#include "TeachingClassEditWindow.h"
#include "TeachingClassManagementWindow.h"
#include "TeachingPlanEditWindow.h"
#include "TeachingPlanManagementWindow.h"
#include "TestDatabase.h"
#include "TestSession.h"
#include "TopUpHistoryWindow.h"
#include "UserManagementWindow.h"
#include "WeeklyLessonEditWindow.h"

using namespace fixture;

namespace {

const QString kPlan = QStringLiteral("P202603001");
// The lesson number is the plan number with two more digits: P202603001 and 01 give P20260300101.
const QString kLesson = QStringLiteral("P20260300101");
const QString kStudent = QStringLiteral("2026030001");
const QString kTeacher = QStringLiteral("J202605001");
// A Monday, the same day as the seeded charges and the first teaching record, so windows that
// start from the current date do not change with the day the test runs.
const QDateTime kNow(QDate(2026, 3, 9), QTime(9, 30, 5));

using WindowMaker = std::function<QWidget*(Connection&)>;

// Every window whose commands a keyboard user must reach, as its opener builds it.
const QList<QPair<QString, WindowMaker>>& Windows() {
    // Built once, on the first call. The entries only hold functions, so no window exists until a
    // maker is called, and the caller then owns the window it gets back.
    static const QList<QPair<QString, WindowMaker>> windows = {
        {QStringLiteral("学生管理"), [](Connection&) { return new StudentManagementWindow; }},
        {QStringLiteral("教师管理"), [](Connection&) { return new TeacherManagementWindow; }},
        {QStringLiteral("授课计划管理"), [](Connection&) { return new TeachingPlanManagementWindow; }},
        {QStringLiteral("课时复核"), [](Connection&) { return new LessonHourReviewWindow; }},
        {QStringLiteral("课堂签到管理"), [](Connection&) { return new ClassSignInWindow; }},
        {QStringLiteral("教学班管理"), [](Connection&) { return new TeachingClassManagementWindow; }},
        {QStringLiteral("财务数据"), [](Connection&) { return new FinancialDataWindow(nullptr); }},
        {QStringLiteral("已删除学生"), [](Connection&) { return new DeletedStudentsWindow(nullptr); }},
        {QStringLiteral("已删除教师"), [](Connection&) { return new DeletedTeachersWindow(nullptr); }},
        {QStringLiteral("系统初始化"), [](Connection&) { return new SystemInitialisationWindow; }},
        {QStringLiteral("系统用户管理"), [](Connection&) { return new UserManagementWindow; }},
        {QStringLiteral("学生充值明细"), [](Connection&) { return new TopUpHistoryWindow(kStudent); }},
        {QStringLiteral("学生消费明细"), [](Connection&) { return new LessonChargeHistoryWindow(kStudent); }},
        {QStringLiteral("非课程消费"), [](Connection&) { return new PurchaseListWindow(kStudent); }},
        {QStringLiteral("教师授课记录"),
         [](Connection&) { return new TeacherLessonRecordsWindow(kTeacher); }},
        {QStringLiteral("学生上课签到"), [](Connection&) { return new StudentLessonSignInWindow(kLesson); }},
        {QStringLiteral("教师教学登记"), [](Connection&) { return new TeacherLessonSignInWindow(kLesson); }},
        {QStringLiteral("学生班级"),
         [](Connection& db) { return new StudentClassMembershipWindow(db, kStudent); }},
        {QStringLiteral("周课编辑"),
         [](Connection&) {
             // New mode with a plan and an empty last member, where the other editor in this table
             // opens an existing class to modify.
             return new WeeklyLessonEditWindow({app::EditMode::New, kPlan, {}});
         }},
        {QStringLiteral("教学班编辑"),
         [](Connection&) {
             return new TeachingClassEditWindow(app::EditMode::Modify, QStringLiteral("B2026050001"));
         }},
        {QStringLiteral("管理机构设置"), [](Connection& db) { return new InstitutionManagementWindow(db); }},
        {QStringLiteral("课程信息管理"),
         [](Connection& db) { return new ReferenceDataWindow(db, ReferenceKind::Course); }},
        {QStringLiteral("教学时段管理"),
         [](Connection& db) { return new ReferenceDataWindow(db, ReferenceKind::TimeSlot); }},
    };
    return windows;
}

// Shown and active, so that keys go where the focus is.
bool ShowActive(QWidget& window) {
    // Qt gives keyboard focus only within the active window. Without the wait focusWidget() could
    // still be null, and FocusWalk would stop before its first key press.
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

bool Seed(Connection& db) {
    // The steps are joined with &&, so they run in this order and stop at the first failure.
    // Reference data and the plan come before the lesson and students that use them. The rows are
    // chosen to fill grids: a deleted student and a deleted teacher for the two lists of deleted
    // people, and two top-ups, charges and teaching records. A grid without data rows would be
    // passed over by the Tab test.
    return SeedReference(db) && AddPlan(db, {kPlan}) && AddLesson(db, kLesson, kPlan, "一", "S01") &&
           AddStudent(db, kStudent, QStringLiteral("王芳"), QStringLiteral("K01"),
                      QStringLiteral("110101201001010011")) &&
           AddStudent(db, QStringLiteral("2026030002"), QStringLiteral("李雷"), QStringLiteral("K02"),
                      QStringLiteral("110101201001010022")) &&
           AddStudent(db, QStringLiteral("2026030009"), QStringLiteral("韩梅"), QStringLiteral("K09"),
                      QStringLiteral("110101201001010099"), {}, {}, QStringLiteral("已删除")) &&
           Run(db, QStringLiteral("update 教师信息表 set 删除状态='已删除' where 教师编号='J202605003'")) &&
           AddMember(db, QStringLiteral("XQ002"), kStudent, QStringLiteral("B2026050001")) &&
           Run(db,
               QStringLiteral(
                   "insert into 充值记录表 (充值流水号, 充值人, 充值金额, 充值时间, 充值事由) values "
                   "('C202603010001', ?, 1000, '2026-03-01 09:00:00', '学费'), "
                   "('C202603010002', ?, 500, '2026-03-02 09:00:00', '学费')"),
               {kStudent, kStudent}) &&
           Run(db,
               QStringLiteral("insert into 消费记录表 (消费记录号, 消费人, 消费课程, 消费课时, 课时单价, "
                              "上课日期, 上课时段, 消费时间, 消费金额, 消费事由) values "
                              "('X202603090001', ?, ?, 1, 100, '2026-03-09', 'S01', "
                              "'2026-03-09 09:00:00', 100, '听课消费'), "
                              "('X202603090002', '2026030002', ?, 1, 100, '2026-03-09', 'S01', "
                              "'2026-03-09 09:01:00', 100, '听课消费')"),
               {kStudent, kPlan, kPlan}) &&
           Run(db,
               QStringLiteral(
                   "insert into 教师教学记录表 (教学记录号, 授课教师, 教学课程, 教学时数, 授课日期, "
                   "教学时段) values ('J202603090001', ?, ?, 1, '2026-03-09 09:00:00', 'S01'), "
                   "('J202603090002', ?, ?, 1, '2026-03-10 09:00:00', 'S01')"),
               {kTeacher, kPlan, kTeacher, kPlan});
}

// A push or tool button that runs a command, as the window shows it now (a button made for the mouse
// only, as a panel's fold button, is none).
bool IsCommand(QAbstractButton* button) {
    // The focus policy is tested as a bit: StrongFocus contains TabFocus, ClickFocus does not.
    // Names starting with "qt_" belong to widgets that Qt makes inside its own controls, and a
    // button without a name could not be reported usefully.
    return !qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button) && button->isVisible() &&
           button->isEnabled() && (button->focusPolicy() & Qt::TabFocus) && !button->objectName().isEmpty() &&
           !button->objectName().startsWith(QStringLiteral("qt_"));
}

// The widgets the focus visits when key is pressed again and again from where the focus is now.
QSet<QWidget*> FocusWalk(QWidget& window, Qt::KeyboardModifiers modifiers) {
    QSet<QWidget*> visited;
    // The number of presses is bounded because focus goes round in a circle. A window with 40
    // child widgets gets 2 * 40 + 10 = 90 presses, room for more than one round. The walk does not
    // stop at the first repeat, since a control may keep the focus for several presses.
    const int presses = 2 * static_cast<int>(window.findChildren<QWidget*>().size()) + 10;
    for (int i = 0; i < presses; ++i) {
        QWidget* focused = QApplication::focusWidget();
        // Ends the walk when the focus is lost or has gone to another window, where further keys
        // would say nothing about this one.
        if (!focused || focused->window() != &window) break;
        visited.insert(focused);
        // The key goes to the widget that has the focus at this moment. One that swallows Tab
        // therefore gets the remaining presses too, and the controls behind it stay out of the
        // set.
        QTest::keyClick(focused, Qt::Key_Tab, modifiers);
    }
    return visited;
}

}  // namespace

class KeyboardPathsTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        BeginTestSession(responder_);
        SetClockForTests([] { return kNow; });
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        // The state keeps a plain pointer, and db_ remains the owner. The database must therefore
        // live for as long as a window may use the state.
        app::state().MainConnection = db_.get();
        app::state().CurrentUserName = QStringLiteral("admin");
        app::state().SelectedStudentNumber = kStudent;
        QVERIFY(Seed(*db_));
    }
    void cleanup() {
        SetClockForTests(nullptr);
        EndTestSession();
        // The database goes last, after the session has ended, so that nothing ending there still
        // points at a destroyed connection.
        db_.reset();
    }

    // Tab and Shift+Tab go through every window to each of its enabled commands: no grid keeps them.
    void tabReachesEveryCommand_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("backwards");
        // Two rows for each window, one per direction, as a control can let Tab through and still
        // hold Shift+Tab.
        for (const auto& [name, maker] : Windows()) {
            QTest::newRow(qPrintable(name + QStringLiteral(" Tab"))) << name << false;
            QTest::newRow(qPrintable(name + QStringLiteral(" Shift+Tab"))) << name << true;
        }
    }
    void tabReachesEveryCommand() {
        QFETCH(QString, window);
        QFETCH(bool, backwards);
        // An unknown name gives an empty function, and the check turns that into a test failure
        // instead of an exception on the call.
        const WindowMaker maker = Maker(window);
        QVERIFY(maker);
        std::unique_ptr<QWidget> shown(maker(*db_));
        QVERIFY(ShowActive(*shown));
        // Start in a grid where there is one: that is where the trap was.
        const QList<ListGrid*> grids = shown->findChildren<ListGrid*>();
        // Takes the first visible grid that has data. Row 0 is the heading, so a count below 2
        // means an empty list, and cell (1, 1) would not exist.
        for (ListGrid* grid : grids) {
            if (!grid->isVisible() || grid->RowCount() < 2) continue;
            grid->setFocus(Qt::OtherFocusReason);
            grid->SetCurrentCell(1, 1);
            break;
        }
        // In a window without such a grid nothing may have the focus yet, and FocusWalk needs a
        // starting point inside the window.
        if (!QApplication::focusWidget()) shown->nextInFocusChain()->setFocus(Qt::TabFocusReason);
        const QSet<QWidget*> visited = FocusWalk(*shown, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        // Counted so that the test cannot pass on a window in which no button qualifies as a
        // command.
        int commands = 0;
        for (QAbstractButton* button : shown->findChildren<QAbstractButton*>()) {
            if (!IsCommand(button)) continue;
            ++commands;
            QVERIFY2(visited.contains(button),
                     qPrintable(button->objectName() + QStringLiteral(" not reached")));
        }
        QVERIFY(commands > 0);
        // The grids must be stops themselves, not merely let the focus out. Empty ones are left
        // out here by the same row limit as above.
        for (ListGrid* grid : grids)
            if (grid->isVisible() && grid->isEnabled() && grid->RowCount() >= 2)
                QVERIFY2(visited.contains(grid),
                         qPrintable(grid->objectName() + QStringLiteral(" not reached")));
    }

    // Tab goes row by row as the controls stand, whatever order they were made in.
    void tabOrderFollowsScreen_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("order");
        // The numbers in the names are no guide to the order: button 5 comes between 2 and 3, and
        // 4 is last.
        QTest::newRow("main window buttons")
            << QStringLiteral("main") << QStringList{"图形按钮1", "图形按钮2", "图形按钮5", "图形按钮3",
                                                     "图形按钮6", "图形按钮7", "图形按钮4"};
        QTest::newRow("plan editor") << QStringLiteral("plan")
                                     << QStringList{
                                            "日期框_开始日期", "组合框_学期选项", "日期框_结束日期",
                                            "组合框_授课对象", "编辑框_总课时数", "组合框_授课教师",
                                            "编辑框_课时酬金", "组合框_教学课程", "编辑框_课时学费",
                                            "组合框_授课类型", "编辑框_备注",     "按钮_保存授课计划"};
        // Each date has an edit box and a date box side by side, and the pair for the start must
        // be finished before the pair for the end.
        QTest::newRow("student date boxes")
            << QStringLiteral("学生管理") << QStringList{"组合框_日期类型",
                                                         "编辑框_起始日期",
                                                         "日期框_起始日期",
                                                         "编辑框_终止日期",
                                                         "日期框_终止日期",
                                                         "按钮_时段查询",
                                                         "按钮_时段和关键词组合查询",
                                                         "组合框_查询字段",
                                                         "编辑框_关键词",
                                                         "按钮_查询",
                                                         "按钮_刷新"};
        // Commands made after the grid below them.
        QTest::newRow("top-up history") << QStringLiteral("学生充值明细")
                                        << QStringList{"按钮_修改充值记录", "按钮_删除充值记录", "高级表格1"};
        QTest::newRow("financial sort row")
            << QStringLiteral("财务数据")
            << QStringList{"按钮_刷新",     "组合框_排序字段", "组合框_排序方式", "按钮_执行全选",
                           "按钮_清除全选", "树型框1",         "高级表格1"};
    }
    void tabOrderFollowsScreen() {
        QFETCH(QString, window);
        QFETCH(QStringList, order);
        std::unique_ptr<QWidget> shown;
        // The main window and the plan editor are not in the table of windows, so they are made
        // here under short names of their own.
        if (window == QStringLiteral("main")) {
            shown = std::make_unique<MainWindow>();
        } else if (window == QStringLiteral("plan")) {
            shown = std::make_unique<TeachingPlanEditWindow>(PlanEditorRequest{});
        } else {
            // The name must be one from the table; calling the empty function that Maker returns
            // for others would throw.
            shown.reset(Maker(window)(*db_));
        }
        shown->show();
        QStringList chain;
        // Keeps the listed names in the order the chain has them. A chain A, X, B against the list
        // A, B gives A, B and passes, so unlisted controls may stand between. B before A, or A
        // missing, makes the comparison fail.
        for (const QString& name : TabChain(*shown))
            if (order.contains(name)) chain.append(name);
        QCOMPARE(chain, order);
    }

    // A box the user only reads is no Tab stop.
    void readOnlyBoxesAreNoTabStops_data() {
        QTest::addColumn<QString>("window");
        for (const auto& [name, maker] : Windows()) QTest::newRow(qPrintable(name)) << name;
        QTest::newRow("plan editor") << QStringLiteral("plan");
    }
    void readOnlyBoxesAreNoTabStops() {
        QFETCH(QString, window);
        // The plan editor has no entry in the table and is built directly; the unique_ptr owns the
        // window in either case.
        std::unique_ptr<QWidget> shown(window == QStringLiteral("plan")
                                           ? new TeachingPlanEditWindow(PlanEditorRequest{})
                                           : Maker(window)(*db_));
        shown->show();
        const QStringList chain = TabChain(*shown);
        for (QLineEdit* box : shown->findChildren<QLineEdit*>()) {
            // Date and spin boxes hold an inner line edit with a "qt_" name. That is part of its
            // control and no box of the window's own.
            if (!box->isReadOnly() || box->objectName().startsWith(QStringLiteral("qt_"))) continue;
            QVERIFY2(!chain.contains(box->objectName()), qPrintable(box->objectName()));
        }
    }

    // Enter on the focused button presses it, in a plain window as in a dialog; Enter in a box presses
    // no button that had the focus before.
    void enterPressesTheFocusedButton_data() {
        // Both kinds are needed because QDialog handles Enter itself, by clicking a default
        // button, whereas a plain QWidget does nothing with it.
        QTest::addColumn<bool>("dialog");
        QTest::newRow("window") << false;
        QTest::newRow("dialog") << true;
    }
    void enterPressesTheFocusedButton() {
        QFETCH(bool, dialog);
        std::unique_ptr<QWidget> window(dialog ? new QDialog : new QWidget);
        auto* layout = new QVBoxLayout(window.get());
        // Button and box come from the program's own makers, since a bare QPushButton would show
        // only Qt's behaviour and not that of the real windows.
        QPushButton* button = MakeButton(QStringLiteral("按钮_一"), QStringLiteral("一"));
        QLineEdit* box = MakeEditBox(QStringLiteral("编辑框_一"));
        layout->addWidget(button);
        layout->addWidget(box);
        QVERIFY(ShowActive(*window));
        QSignalSpy pressed(button, &QPushButton::clicked);
        button->setFocus();
        // Return and the keypad's Enter are different key codes in Qt. One click for each gives 2,
        // and a key handled by both button and dialog would give more.
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(pressed.count(), 2);
        box->setFocus();
        // In a QDialog an auto-default button is pressed by Enter in a line edit. The count
        // staying at 2 shows that this does not happen.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(pressed.count(), 2);
    }

    // In a workspace window too: Enter on 执行全选 ticks every student.
    void enterRunsAWorkspaceCommand() {
        StudentManagementWindow window;
        QVERIFY(ShowActive(window));
        auto* tickAll = window.findChild<QPushButton*>(QStringLiteral("按钮_执行全选"));
        auto* grid = window.findChild<ListGrid*>(QStringLiteral("高级表格1"));
        QVERIFY(tickAll && grid);
        QVERIFY(grid->RowCount() >= 2);
        // The first row must be unticked beforehand, otherwise the ticks found later would not
        // prove that the key set them.
        QVERIFY(!grid->IsTicked(1, 0));
        tickAll->setFocus();
        QTest::keyClick(tickAll, Qt::Key_Return);
        for (int row = 1; row < grid->RowCount(); ++row) QVERIFY(grid->IsTicked(row, 0));
    }

    // The main window's picture buttons: a name a screen reader can say, Enter opens, and a focus mark
    // that stands out from the picture.
    void pictureButtonsNamedAndMarked() {
        MainWindow window;
        QVERIFY(ShowActive(window));
        // A set drops duplicates, so a size of 7 means that no two buttons share a spoken name.
        QSet<QString> names;
        for (int i = 1; i <= 7; ++i) {
            auto* button = window.findChild<QAbstractButton*>(QStringLiteral("图形按钮%1").arg(i));
            QVERIFY(button);
            QVERIFY(!button->accessibleName().isEmpty());
            names.insert(button->accessibleName());
        }
        QCOMPARE(names.size(), 7);

        auto* first = window.findChild<QAbstractButton*>(QStringLiteral("图形按钮1"));
        // Focus goes to the second button first, so the first is drawn without a mark and gives
        // the picture to compare with.
        window.findChild<QAbstractButton*>(QStringLiteral("图形按钮2"))->setFocus();
        const QImage plain = first->grab().toImage();
        first->setFocus();
        QVERIFY(first->hasFocus());
        const QImage marked = first->grab().toImage();
        // The loop below uses one pair of coordinates for both images, which is valid only when
        // their sizes agree.
        QCOMPARE(marked.size(), plain.size());
        int strong = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                const QColor a = plain.pixelColor(x, y), b = marked.pixelColor(x, y);
                // The change of a pixel is its largest difference in one colour channel. From
                // (200, 200, 200) to (200, 200, 90) it is 110 and counts; to (150, 150, 150) it is
                // 50 and does not, however many pixels change so faintly.
                const int change = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                             std::abs(a.blue() - b.blue())});
                if (change > 80) ++strong;
            }
        QVERIFY2(strong > 200, qPrintable(QString::number(strong)));

        int opened = 0;
        // A counting opener takes the place of the real one, so Enter opens no window and the
        // presses can be counted.
        RegisterOpener(QStringLiteral("图形按钮1"), [&opened](QWidget*) { ++opened; });
        QTest::keyClick(first, Qt::Key_Return);
        // The registry outlives this function and the lambda refers to a local counter. It is
        // cleared before the comparison, because a failing QCOMPARE returns at once.
        RegisterOpener(QStringLiteral("图形按钮1"), {});
        QCOMPARE(opened, 1);
    }

  private:
    static WindowMaker Maker(const QString& window) {
        // Names are compared exactly. The function is returned as a copy, or empty when no name
        // fits.
        for (const auto& [name, make] : Windows())
            if (name == window) return make;
        return {};
    }

    messages::TestResponder responder_;
    std::unique_ptr<Connection> db_;
};

// The tests show widgets, so they need the QApplication that this macro creates when Qt Widgets is
// in use.
QTEST_MAIN(KeyboardPathsTest)
#include "KeyboardPathsTest.moc"
