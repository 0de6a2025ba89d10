/*
 * Checks the shell of the application: which commands a user may run, where the main window places
 * its parts, and how its menus, buttons and dialogs behave. Table-driven tests call GateRefusal
 * and LayoutMainWindow directly, and the others build a real window and press its controls by
 * object name. The window tests meet the code through app::state(), which carries the user name,
 * the rights and the database connection, and through responder_, which records messages and
 * answers questions. Building a MainWindow points app::state() at that window's own connection, so
 * a test that needs a test database sets MainConnection after the window exists.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QWindow>
#include <QtTest>

#include "AboutWindow.h"
#include "AppState.h"
#include "Gates.h"
#include "MainLayout.h"
#include "MainWindow.h"
#include "Messages.h"
#include "Openers.h"
#include "OrganisationSettingsWindow.h"
#include "TestDatabase.h"
#include "TestSession.h"

namespace {

// How a control is guarded: a right column (0..11, the order of RightColumnNames) or one of these.
constexpr int kNoRule = -1;
// Stays below zero like kNoRule, so neither can be taken for a flag index; gateTable branches on
// both before it treats the number as a flag.
constexpr int kAdminOnly = -2;

// Expected for both 数据备份 and 数据恢复, although each has its own flag (2 and 3). The text speaks of
// admin alone, yet gateTable also expects a holder of the flag to pass.
const QString kBackupRefusal = QStringLiteral("对不起，只有系统管理员admin有此权限！");
// Shared by 使用单位设置 and the eight items under 基础信息管理, which all hang on flag 0.
const QString kSettingsRefusal = QStringLiteral("对不起，你没有系统设置权，请联系统管理员授予！");

// Puts the name of the right between the brackets: 用户管理权 gives 具有【用户管理权】的用户. The narrow literal is
// read as UTF-8, so this source must stay saved in that encoding.
QString RightRefusal(const char* right) {
    return QStringLiteral("对不起，只有系统管理员admin或具有【%1】的用户才能操作此项！")
        .arg(QString::fromUtf8(right));
}

// Passing -1 sets all twelve flags, because i never equals it; the admin-only checks use that as
// "every right there is". With 2, flags 0, 1 and 3 to 11 are set and only 2 is clear.
UserRightFlags AllRightsExcept(int index) {
    UserRightFlags rights;
    for (int i = 0; i < 12; ++i) RightFlag(rights, i) = i != index;
    return rights;
}

// A negative index leaves the default flags as they are, so kNoRule or kAdminOnly can be passed
// without indexing out of range.
UserRightFlags OnlyRight(int index) {
    UserRightFlags rights;
    if (index >= 0) RightFlag(rights, index) = true;
    return rights;
}

}  // namespace

// Qt Test runs the private slots as tests, apart from init and cleanup and the slots ending in
// _data, which supply the rows for the slot of the same name.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test and each data row, and cleanup after it. Several tests compare
    // responder_.shown as a whole list, so a message left over from an earlier row would make them
    // fail.
    void init() { BeginTestSession(responder_); }
    void cleanup() { EndTestSession(); }

    // One row per guarded or free control. The row name is the control's own name, so a failure
    // tells at once which gate is wrong. A new menu item or button needs a row here as well as in
    // menuBarOrder or windowFrame.
    void gateTable_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("refusal");
        // These numbers must follow the order of RightColumnNames. Index 4 is left out on purpose:
        // it is the 系统初始化 flag, and that command is expected to ignore flags and go by the name
        // admin.
        const int settings = 0, users = 1, backup = 2, restore = 3, students = 5, teachers = 6, classes = 7,
                  plans = 8, signIn = 9, review = 10, finance = 11;
        auto row = [](const char* control, int right, const QString& refusal) {
            QTest::newRow(control) << QString::fromUtf8(control) << right << refusal;
        };
        row("数据备份", backup, kBackupRefusal);
        row("数据恢复", restore, kBackupRefusal);
        row("用户密码修改", kNoRule, QString());
        row("退出系统", kNoRule, QString());
        row("系统初始化", kAdminOnly, QStringLiteral("对不起，只有系统管理员admin才能操作此项！"));
        row("使用单位设置", settings, kSettingsRefusal);
        row("系统用户管理", users, RightRefusal("用户管理权"));
        for (const char* item : {"管理机构设置", "学生类别设置", "教师类别设置", "学期管理", "教学时段管理",
                                 "课程信息管理", "授课教室管理", "授课类型管理"}) {
            row(item, settings, kSettingsRefusal);
        }
        row("关于软件", kNoRule, QString());
        row("图形按钮1", students, RightRefusal("学生管理权"));
        row("图形按钮2", teachers, RightRefusal("教师管理权"));
        row("图形按钮3", plans, RightRefusal("授课计划管理权"));
        row("图形按钮4", finance, RightRefusal("财务数据管理权"));
        row("图形按钮5", classes, RightRefusal("教学班管理权"));
        row("图形按钮6", signIn, RightRefusal("课堂签到管理权"));
        row("图形按钮7", review, RightRefusal("课时复核管理权"));
    }

    // GateRefusal answers with the text to show, and an empty string means the command may run.
    // Each row is therefore tried from both sides: who gets in, and the exact words for who does
    // not.
    void gateTable() {
        QFETCH(QString, control);
        QFETCH(int, right);
        QFETCH(QString, refusal);
        const QString clerk = QStringLiteral("clerk");

        // admin passes every gate, with no flag at all.
        QCOMPARE(GateRefusal(control, QStringLiteral("admin"), UserRightFlags()), QString());

        if (right == kNoRule) {
            QCOMPARE(GateRefusal(control, clerk, UserRightFlags()), QString());
            return;
        }
        // Has to return before the flag checks below: OnlyRight(-2) sets nothing, and the first of
        // those checks would then expect clerk to pass.
        if (right == kAdminOnly) {
            // Even the 系统初始化 flag, or every flag, does not admit another name.
            QCOMPARE(GateRefusal(control, clerk, OnlyRight(4)), refusal);
            QCOMPARE(GateRefusal(control, clerk, AllRightsExcept(-1)), refusal);
            QCOMPARE(GateRefusal(control, QStringLiteral("Admin"), AllRightsExcept(-1)), refusal);
            return;
        }
        // The holder of the flag passes; a user holding every other flag is refused.
        QCOMPARE(GateRefusal(control, clerk, OnlyRight(right)), QString());
        QCOMPARE(GateRefusal(control, clerk, AllRightsExcept(right)), refusal);
        // The name compares exactly: "Admin" is an ordinary user.
        QCOMPARE(GateRefusal(control, QStringLiteral("Admin"), UserRightFlags()), refusal);
    }

    // A name outside the table is let through, even for a user with no rights. A control that
    // needs guarding must therefore be known to GateRefusal under its exact name; a misspelt one
    // would be open to everybody.
    void unknownControlAlwaysPasses() {
        QCOMPARE(GateRefusal(QStringLiteral("不存在的菜单"), QStringLiteral("clerk"), UserRightFlags()),
                 QString());
    }

    void layoutNumbers_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("versionWidth");
        QTest::addColumn<int>("versionLeft");
        QTest::addColumn<QList<int>>("lefts");  // 图形按钮1..7
        QTest::addColumn<QList<int>>("tops");
        // v = H - 20, A = whole part of 3v/4, D = v - A - 50, B = A / 4; row tops D + B - 100 and D + 3B -
        // 100; lefts W / (n + 1) * i - 100; first row 1, 2, 5; second row 3, 6, 7, 4; whole parts. 1108 x
        // 662: v 642, A 481, D 111, B 120.25 -> tops 131, 371; W/4 = 277, W/5 = 221.6.
        QTest::newRow("1108x662") << 1108 << 662 << 120 << 494
                                  << QList<int>{177, 454, 121, 786, 731, 343, 564}
                                  << QList<int>{131, 131, 371, 371, 131, 371, 371};
        // 1280 x 800: v 780, A 585, D 145, B 146.25 -> tops 191, 483; W/4 = 320, W/5 = 256.
        QTest::newRow("1280x800") << 1280 << 800 << 120 << 580
                                  << QList<int>{220, 540, 156, 924, 860, 412, 668}
                                  << QList<int>{191, 191, 483, 483, 191, 483, 483};
        // 1001 x 601: v 581, A 435, D 96, B 108.75 -> tops 104, 322; W/4 = 250.25, W/5 = 200.2;
        // version 500.5 - 60.5 = 440.
        QTest::newRow("1001x601") << 1001 << 601 << 121 << 440
                                  << QList<int>{150, 400, 100, 700, 650, 300, 500}
                                  << QList<int>{104, 104, 322, 322, 104, 322, 322};
    }

    // Feeds the pure layout function, so no window is needed and the result does not depend on
    // fonts or screen.
    void layoutNumbers() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, versionWidth);
        QFETCH(int, versionLeft);
        QFETCH(QList<int>, lefts);
        QFETCH(QList<int>, tops);
        MainLayoutInput input;
        input.width = width;
        input.height = height;
        // The odd left edge and width are there to be replaced: the banner must come back at x 0
        // and as wide as the window, keeping only its top 14 and height 56.
        input.banner = QRect(37, 14, 500, 56);
        // Only the left edge may change, to centre the label: for 1108 and a width of 120 that is
        // 554 - 60 = 494. Starting at 3 shows that the old position has no influence.
        input.version = QRect(3, 70, versionWidth, 24);
        // Half of this size is the 100 subtracted in the expected numbers, so changing it means
        // working out both lists again.
        input.buttons.fill(QSize(200, 200));
        const MainLayoutResult placed = LayoutMainWindow(input);
        QCOMPARE(placed.banner, QRect(0, 14, width, 56));
        QCOMPARE(placed.version, QRect(versionLeft, 70, versionWidth, 24));
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(placed.buttons[i], QRect(lefts[i], tops[i], 200, 200));
        }
    }

    void windowFrame() {
        MainWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Corvanta1.0"));
        QCOMPARE(window.size(), QSize(1108, 662));
        // The constructor publishes its own connection and recordset in app::state(), replacing
        // whatever was there before.
        QCOMPARE(app::state().MainConnection, &window.MainConnection());
        QCOMPARE(app::state().MainRecordset, &window.MainRecordset());
        QCOMPARE(window.MainRecordset().AttachedConnection(), &window.MainConnection());
        QVERIFY(window.findChild<QStatusBar*>(QStringLiteral("状态条1")));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("透明标签2"))->text(), QStringLiteral("V1.0"));
        for (int i = 1; i <= 7; ++i) {
            auto* button = window.findChild<QAbstractButton*>(QStringLiteral("图形按钮%1").arg(i));
            QVERIFY(button);
            QCOMPARE(button->size(), QSize(200, 200));
            QVERIFY(button->text().isEmpty());
        }
    }

    // Compares whole lists, so a missing, extra or reordered item fails, and so does a separator,
    // which would appear as an empty text.
    void menuBarOrder() {
        MainWindow window;
        const QList<QPair<QString, QStringList>> expected = {
            {QStringLiteral("系统功能"),
             {QStringLiteral("数据备份"), QStringLiteral("数据恢复"), QStringLiteral("用户密码修改"),
              QStringLiteral("退出系统"), QStringLiteral("系统初始化")}},
            {QStringLiteral("系统设置"), {QStringLiteral("使用单位设置"), QStringLiteral("系统用户管理")}},
            {QStringLiteral("基础信息管理"),
             {QStringLiteral("管理机构设置"), QStringLiteral("学生类别设置"), QStringLiteral("教师类别设置"),
              QStringLiteral("学期管理"), QStringLiteral("教学时段管理"), QStringLiteral("课程信息管理"),
              QStringLiteral("授课教室管理"), QStringLiteral("授课类型管理")}},
            {QStringLiteral("系统帮助"), {QStringLiteral("关于软件")}},
        };
        const QList<QAction*> top = window.menuBar()->actions();
        // Must come before the loop: it ends the test when a menu is missing, so top[m] cannot run
        // past the end.
        QCOMPARE(top.size(), expected.size());
        for (int m = 0; m < expected.size(); ++m) {
            QCOMPARE(top[m]->text(), expected[m].first);
            QMenu* menu = top[m]->menu();
            QVERIFY(menu);
            QStringList texts, names;
            for (QAction* item : menu->actions()) {
                texts << item->text();
                names << item->objectName();
            }
            QCOMPARE(texts, expected[m].second);
            // Object names equal the visible texts because the gate table and the other tests look
            // actions up by that name. Changing only the caption would leave the two apart.
            QCOMPARE(names, expected[m].second);
        }
    }

    void guardedCommandsRefuseAndOpenNothing_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("menu 数据备份") << QStringLiteral("数据备份") << 2 << kBackupRefusal;
        QTest::newRow("menu 学期管理") << QStringLiteral("学期管理") << 0 << kSettingsRefusal;
        QTest::newRow("button 图形按钮1") << QStringLiteral("图形按钮1") << 5 << RightRefusal("学生管理权");
        QTest::newRow("button 图形按钮4")
            << QStringLiteral("图形按钮4") << 11 << RightRefusal("财务数据管理权");
    }

    void guardedCommandsRefuseAndOpenNothing() {
        QFETCH(QString, control);
        QFETCH(int, right);
        QFETCH(QString, refusal);
        MainWindow window;
        int opened = 0;
        // Replaces the real opener with a counter, so the test sees whether the command got
        // through without opening its window.
        RegisterOpener(control, [&opened](QWidget*) { ++opened; });
        // Finds the control among the menu actions first and then among the buttons, so one test
        // body serves both kinds of row.
        auto press = [&] {
            if (auto* action = window.findChild<QAction*>(control)) {
                action->trigger();
            } else {
                auto* button = window.findChild<QAbstractButton*>(control);
                QVERIFY(button);
                button->click();
            }
        };

        app::state().CurrentUserName = QStringLiteral("clerk");
        // The user holds the eleven other rights, which shows that the command asks for this
        // particular one.
        app::state().UserRights = AllRightsExcept(right);
        press();
        QCOMPARE(responder_.shown, QStringList{refusal});
        QCOMPARE(opened, 0);

        app::state().UserRights = OnlyRight(right);
        press();
        // The list is not emptied between the presses, so a size still at 1 means that the second
        // press showed no message.
        QCOMPARE(responder_.shown.size(), 1);
        QCOMPARE(opened, 1);
        // The counter refers to a local variable, so it must be taken out before this function
        // returns.
        RegisterOpener(control, {});
    }

    // Each workspace button opens its window owned by the main window (the window manager keeps it above
    // it) and modeless; pressed again, it brings the same window forward.
    void workspaceWindowsOwnedAndModeless_data() {
        QTest::addColumn<QString>("button");
        for (int i = 1; i <= 7; ++i)
            QTest::newRow(qPrintable(QStringLiteral("图形按钮%1").arg(i)))
                << QStringLiteral("图形按钮%1").arg(i);
    }

    void workspaceWindowsOwnedAndModeless() {
        QFETCH(QString, button);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        TestProgramDirectory program;
        MainWindow window;
        // Set after the window is built, since the constructor has just put its own connection
        // there. db is declared before window and so outlives it.
        app::state().MainConnection = db.get();
        app::state().CurrentUserName = QStringLiteral("admin");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Counts visible top-level windows that are direct children of the main window; the menu
        // bar and status bar are children too, but not windows.
        const auto openWindows = [&window] {
            QList<QWidget*> open;
            for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isWindow() && child->isVisible()) open.append(child);
            return open;
        };
        window.findChild<QAbstractButton*>(button)->click();
        const QList<QWidget*> open = openWindows();
        QCOMPARE(open.size(), 1);
        QWidget* workspace = open.first();
        QCOMPARE(workspace->windowType(), Qt::Dialog);
        QCOMPARE(workspace->windowModality(), Qt::NonModal);
        QVERIFY(workspace->windowHandle());
        QCOMPARE(workspace->windowHandle()->transientParent(), window.windowHandle());
        QVERIFY(workspace->windowFlags() & Qt::WindowMinMaxButtonsHint);
        QVERIFY(window.isEnabled() && !QApplication::activeModalWidget());

        window.findChild<QAbstractButton*>(button)->click();
        // Compares pointers, so a second window, or a new one in place of the first, would fail.
        QCOMPARE(openWindows(), open);
        delete workspace;
        app::state().MainConnection = nullptr;
    }

    void commandWithoutOpenerDoesNothing() {
        MainWindow window;
        RegisterOpener(QStringLiteral("授课类型管理"), {});
        // As admin the command passes its gate and gets as far as the missing opener; a user
        // without the right would stop at a refusal and prove nothing about it.
        app::state().CurrentUserName = QStringLiteral("admin");
        window.findChild<QAction*>(QStringLiteral("授课类型管理"))->trigger();
        QVERIFY(responder_.shown.isEmpty());
    }

    void exitAsksFirst() {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        app::state().CurrentUserName = QStringLiteral("clerk");
        responder_.confirm = [](const QString&) { return false; };
        window.findChild<QAction*>(QStringLiteral("退出系统"))->trigger();
        QCOMPARE(responder_.shown, QStringList{QStringLiteral("确定要退出系统么？")});
        // The question has to be listed here too, meaning it was asked with cancel as the default
        // answer, so a careless Enter does not quit.
        QCOMPARE(responder_.cancelByDefault, responder_.shown);
        QVERIFY(window.isVisible());

        responder_.confirm = [](const QString&) { return true; };
        window.findChild<QAction*>(QStringLiteral("退出系统"))->trigger();
        QVERIFY(!window.isVisible());
    }

    void resizingMovesTheRows() {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.findChild<QAbstractButton*>(QStringLiteral("图形按钮1"))->pos(), QPoint(177, 131));
        QCOMPARE(window.findChild<QAbstractButton*>(QStringLiteral("图形按钮4"))->pos(), QPoint(786, 371));
        window.resize(1280, 800);
        // Resize events may arrive later, through the event loop, so the first check after the
        // resize waits for its value; the ones below can then read directly.
        QTRY_COMPARE(window.findChild<QAbstractButton*>(QStringLiteral("图形按钮5"))->pos(),
                     QPoint(860, 191));
        QCOMPARE(window.findChild<QAbstractButton*>(QStringLiteral("图形按钮6"))->pos(), QPoint(412, 483));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("透明标签1"))->geometry().left(), 0);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("透明标签1"))->width(), 1280);
    }

    void startUpFinishAndBannerRefresh() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        // The name must be stored before FinishStartUp, which is what reads it into app::state(),
        // the banner and the status bar.
        QVERIFY(db->ExecuteStatement(QStringLiteral("insert into 使用单位 (使用单位) values (?)"),
                                     {QStringLiteral("阳光培训学校")})
                    .ok);
        MainWindow window;
        app::state().MainConnection = db.get();
        app::state().CurrentUserName = QStringLiteral("admin");
        window.FinishStartUp();

        auto* banner = window.findChild<QLabel*>(QStringLiteral("透明标签1"));
        QCOMPARE(app::state().ImportTableNames,
                 (QStringList{QStringLiteral("学生信息表"), QStringLiteral("教师信息表")}));
        QCOMPARE(app::state().OrganisationName, QStringLiteral("阳光培训学校"));
        QCOMPARE(banner->text(), QStringLiteral("阳光培训学校Corvanta"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("状态条1_当前用户"))->text(),
                 QStringLiteral("当前用户：admin"));
        auto* pane = window.findChild<QLabel*>(QStringLiteral("状态条1_使用单位"));
        QVERIFY(pane);
        QCOMPARE(pane->width(), 200);
        QCOMPARE(pane->text(), QStringLiteral("阳光培训学校"));

        // A saved name changes the banner at once; the status-bar pane keeps the name read at start-up.
        OrganisationSettingsWindow settings(&window);
        settings.findChild<QLineEdit*>(QStringLiteral("编辑框_使用单位"))
            ->setText(QStringLiteral("星光艺术学校"));
        settings.findChild<QPushButton*>(QStringLiteral("按钮_确定"))->click();
        // Saving succeeds silently; a message here would mean the click ended in a refusal or an
        // error.
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(banner->text(), QStringLiteral("星光艺术学校Corvanta"));
        QCOMPARE(pane->text(), QStringLiteral("阳光培训学校"));
    }

    void aboutWindowCloses_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("picture") << QStringLiteral("图片框1");
        QTest::newRow("close button") << QStringLiteral("图形按钮_关闭");
    }

    void aboutWindowCloses() {
        QFETCH(QString, target);
        AboutWindow about;
        QCOMPARE(about.windowTitle(), QStringLiteral("版本及作者信息"));
        QCOMPARE(about.size(), QSize(640, 441));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("透明标签_版本号"))->text(),
                 QStringLiteral("版本号：V1.2.1"));
        auto* picture = about.findChild<QWidget*>(QStringLiteral("图片框1"));
        QCOMPARE(picture->geometry(), QRect(0, 34, 640, 408));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // A right click on the picture leaves the window open.
        QTest::mouseClick(picture, Qt::RightButton);
        QVERIFY(about.isVisible());
        QTest::mouseClick(about.findChild<QWidget*>(target), Qt::LeftButton);
        QVERIFY(!about.isVisible());
    }

  private:
    // Shared by all tests of the class; init hands it to the session each time.
    messages::TestResponder responder_;
};

// The Q_OBJECT class is defined in a .cpp file, so the code moc generates for it has to be
// included below.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
