// The student and teacher workspaces behave alike where they share their body: the folding panes, the
// date boxes, the reload after a search, a list that cannot be read, and the admin-only wipe.

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "AppState.h"
#include "Clock.h"
#include "ListGrid.h"
#include "Messages.h"
#include "StudentManagementWindow.h"
#include "TeacherManagementWindow.h"
#include "TeacherTestSupport.h"
#include "TestDatabase.h"
#include "TestSession.h"

namespace {

// What differs between the two workspaces, as the tests see it.
struct Workspace {
    QString table;
    QString basicBox;
    QString wipeButton;
    QString wipeRefusal;
    QString listFailed;
    QString from;  // a date search that finds the first person alone
    QString to;
    QString first;
};

Workspace Describe(const QString& kind) {
    if (kind == QStringLiteral("student"))
        return {QStringLiteral("学生信息表"),
                QStringLiteral("分组框_人员基本信息"),
                QStringLiteral("超级按钮_清空学生数据"),
                QStringLiteral("此操作 属危险操作，只能由具有最高管理权的 admin账户来操作！"),
                QStringLiteral("学生列表读取失败！"),
                QStringLiteral("2024-01-01"),
                QStringLiteral("2024-01-31"),
                QStringLiteral("2024010001")};
    return {QStringLiteral("教师信息表"),
            QStringLiteral("分组框_教师基本信息"),
            QStringLiteral("超级按钮_清空教师数据"),
            QStringLiteral("此操作 属危险操作，只能由具有最高管理权的 admin账户来操作！"),
            QStringLiteral("教师列表查询失败！"),
            QStringLiteral("1990-01-01"),
            QStringLiteral("1990-12-31"),
            QStringLiteral("J202403001")};
}

std::unique_ptr<QWidget> Open(const QString& kind) {
    if (kind == QStringLiteral("student")) return std::make_unique<StudentManagementWindow>();
    return std::make_unique<TeacherManagementWindow>();
}

void Press(QWidget* window, const QString& name) {
    QTest::mouseClick(Find<QPushButton>(window, name.toUtf8().constData()), Qt::LeftButton);
}

QStringList ListedKeys(QWidget* window) {
    const ListGrid* grid = Find<ListGrid>(window, "高级表格1");
    QStringList keys;
    for (int row = 1; row < grid->RowCount(); ++row) keys.append(grid->CellText(row, 2));
    return keys;
}

}  // namespace

class PersonWorkspaceTest : public QObject {
    Q_OBJECT

    messages::TestResponder responder_;
    std::unique_ptr<Connection> db_;
    std::unique_ptr<TestProgramDirectory> programDir_;

    static void bothWorkspaces_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("student") << QStringLiteral("student");
        QTest::newRow("teacher") << QStringLiteral("teacher");
    }

  private slots:
    void init() {
        BeginTestSession(responder_);
        SetClockForTests([] { return QDateTime(QDate(2024, 5, 1), QTime(9, 0)); });
        programDir_ = std::make_unique<TestProgramDirectory>();
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        app::state().MainConnection = db_.get();
        app::state().CurrentUserName = QStringLiteral("admin");
        Run(*db_,
            "insert into 学生信息表 (学生编号, 姓名, 出生日期, 入学日期) values "
            "('2024010001', '王芳', '2010-05-01 00:00:00', '2024-01-10 00:00:00'), "
            "('2024010002', '李雷', '2011-02-28 00:00:00', '2024-03-01 00:00:00')");
        AddTeacher(*db_, "J202403001", "王老师", {}, {}, {}, {}, {}, "1990-07-15");
        AddTeacher(*db_, "J202403002", "李老师", {}, {}, {}, {}, {}, "1985-01-01");
    }
    void cleanup() {
        EndTestSession();
        db_.reset();
        programDir_.reset();
        SetClockForTests(nullptr);
    }

    // A press folds a pane and the next one opens it again; a folded pane keeps only its button in view.
    void foldingPanes_data() { bothWorkspaces_data(); }
    void foldingPanes() {
        QFETCH(QString, kind);
        const Workspace workspace = Describe(kind);
        const std::unique_ptr<QWidget> window = Open(kind);
        auto* left = Find<QGroupBox>(window.get(), "分组框_左侧目录区");
        auto* right = Find<QGroupBox>(window.get(), "分组框_右侧附属区");
        auto* leftFold = Find<QPushButton>(window.get(), "按钮_左伸缩");
        auto* rightFold = Find<QPushButton>(window.get(), "按钮_右伸缩");
        const QList<QWidget*> leftParts = {Find<QTreeWidget>(window.get(), "树型框1"),
                                           Find<QLabel>(window.get(), "标签_左侧栏标题")};
        const QList<QWidget*> rightParts = {
            Find<QGroupBox>(window.get(), workspace.basicBox.toUtf8().constData()),
            Find<QLabel>(window.get(), "标签_右侧栏标题")};
        const int rightOpen = right->x();
        QCOMPARE(left->x(), 2);
        for (int press = 1; press <= 2; ++press) {
            const bool folded = press == 1;
            Press(window.get(), QStringLiteral("按钮_左伸缩"));
            Press(window.get(), QStringLiteral("按钮_右伸缩"));
            QCOMPARE(leftFold->text(), folded ? QStringLiteral(">>") : QStringLiteral("<<"));
            QCOMPARE(rightFold->text(), folded ? QStringLiteral("<<") : QStringLiteral(">>"));
            QCOMPARE(left->x() < 0, folded);
            QCOMPARE(right->x() > rightOpen, folded);
            for (QWidget* part : leftParts + rightParts) QCOMPARE(part->isVisibleTo(window.get()), !folded);
            // Only the fold button stays in view.
            QCOMPARE(left->x() + leftFold->geometry().right() >= 0, true);
        }
    }

    // The search area keeps its designed height, and each of its controls still gets its size hint, at
    // the designed size and at the main window's default size.
    void searchAreaFits_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        for (const QString& kind : {QStringLiteral("student"), QStringLiteral("teacher")}) {
            QTest::newRow(qPrintable(kind + QStringLiteral(" main window default")))
                << kind << QSize(1108, 662);
            QTest::newRow(qPrintable(kind + QStringLiteral(" designed"))) << kind << QSize(1280, 760);
        }
    }
    void searchAreaFits() {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        const std::unique_ptr<QWidget> window = Open(kind);
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* area = Find<QGroupBox>(window.get(), "分组框1");
        QCOMPARE(area->height(), 90);
        int checked = 0;
        for (QWidget* control : area->findChildren<QWidget*>()) {
            if (!control->isVisible() || control->objectName().isEmpty() ||
                control->objectName().startsWith(QStringLiteral("qt_")))
                continue;
            const QSize hint = control->sizeHint();
            QVERIFY2(control->width() >= hint.width() && control->height() >= hint.height(),
                     qPrintable(QStringLiteral("%1 %2x%3 < %4x%5")
                                    .arg(control->objectName())
                                    .arg(control->width())
                                    .arg(control->height())
                                    .arg(hint.width())
                                    .arg(hint.height())));
            QVERIFY2(area->rect().contains(QRect(control->mapTo(area, QPoint(0, 0)), control->size())),
                     qPrintable(control->objectName()));
            ++checked;
        }
        QVERIFY(checked >= 14);
    }

    // The date boxes: a day chosen in the picker is written as date text, a typed date moves the picker,
    // and the picker is a Tab stop right after its box.
    void dateBoxes_data() { bothWorkspaces_data(); }
    void dateBoxes() {
        QFETCH(QString, kind);
        const std::unique_ptr<QWidget> window = Open(kind);
        for (const auto& [boxName, pickerName] : {std::pair{"编辑框_起始日期", "日期框_起始日期"},
                                                  std::pair{"编辑框_终止日期", "日期框_终止日期"}}) {
            auto* box = Find<QLineEdit>(window.get(), boxName);
            auto* picker = Find<QDateEdit>(window.get(), pickerName);
            picker->setDate(QDate(2024, 1, 5));
            QCOMPARE(box->text(), QStringLiteral("2024-01-05"));
            box->setText(QStringLiteral("2023-02-03"));
            QCOMPARE(picker->date(), QDate(2023, 2, 3));
            QVERIFY(picker->focusPolicy() & Qt::TabFocus);
            QWidget* next = box->nextInFocusChain();
            while (next != box && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
            QCOMPARE(next, static_cast<QWidget*>(picker));
        }
    }

    // A reload after a search runs on the conditions the search button checked, whatever the boxes
    // hold by then: a command's reload never runs on an unchecked date.
    void reloadKeepsTheCheckedSearch_data() { bothWorkspaces_data(); }
    void reloadKeepsTheCheckedSearch() {
        QFETCH(QString, kind);
        const Workspace workspace = Describe(kind);
        const std::unique_ptr<QWidget> window = Open(kind);
        auto* from = Find<QLineEdit>(window.get(), "编辑框_起始日期");
        auto* to = Find<QLineEdit>(window.get(), "编辑框_终止日期");
        from->setText(workspace.from);
        to->setText(workspace.to);
        Press(window.get(), QStringLiteral("按钮_时段查询"));
        QCOMPARE(ListedKeys(window.get()), QStringList{workspace.first});
        from->setText(QStringLiteral("no date"));
        to->setText(QStringLiteral("1900-01-01"));
        responder_.shown.clear();
        static_cast<PersonWorkspaceWindow*>(window.get())->ReloadPersonList();
        QCOMPARE(ListedKeys(window.get()), QStringList{workspace.first});
        QCOMPARE(responder_.shown, QStringList());
    }

    // A list that cannot be read says so and shows no rows: the rows of the last list would be taken for
    // the ones asked for, and the commands would act on them.
    void failedListShowsNothing_data() { bothWorkspaces_data(); }
    void failedListShowsNothing() {
        QFETCH(QString, kind);
        const Workspace workspace = Describe(kind);
        const std::unique_ptr<QWidget> window = Open(kind);
        QCOMPARE(ListedKeys(window.get()).size(), 2);
        Run(*db_, QStringLiteral("alter table %1 rename to 旧表").arg(workspace.table));
        Press(window.get(), QStringLiteral("按钮_刷新"));
        QCOMPARE(responder_.Last(), workspace.listFailed);
        QCOMPARE(Find<ListGrid>(window.get(), "高级表格1")->RowCount(), 1);
        QCOMPARE(Find<QLabel>(window.get(), "透明标签_汇总显示")->text(), QStringLiteral("当前数据条数：0"));
    }

    // The list follows the tree's current item, however it became current (a click, the arrow keys).
    void treeChoiceFilters_data() { bothWorkspaces_data(); }
    void treeChoiceFilters() {
        QFETCH(QString, kind);
        const Workspace workspace = Describe(kind);
        Run(*db_,
            "insert into 管理机构信息表 (本ID, 父ID, 机构名称, TreeCode) values (1, 0, '总部', '0>1'), "
            "(2, 1, '一分校', '0>1>2')");
        Run(*db_,
            QStringLiteral("update %1 set 所属机构 = '总部一分校' where %2 = ?")
                .arg(workspace.table, kind == QStringLiteral("student") ? QStringLiteral("学生编号")
                                                                        : QStringLiteral("教师编号")),
            {workspace.first});
        const std::unique_ptr<QWidget> window = Open(kind);
        auto* tree = Find<QTreeWidget>(window.get(), "树型框1");
        QCOMPARE(ListedKeys(window.get()).size(), 2);
        QTreeWidgetItem* branch = tree->findItems(QStringLiteral("一分校"), Qt::MatchRecursive).value(0);
        QVERIFY(branch);
        tree->setCurrentItem(branch);
        QCOMPARE(ListedKeys(window.get()), QStringList{workspace.first});
        tree->setCurrentItem(tree->topLevelItem(0));
        QCOMPARE(ListedKeys(window.get()).size(), 2);
    }

    // The wipe is admin's alone; after it the list no longer shows the persons it removed.
    void wipeIsAdminsAndReloads_data() { bothWorkspaces_data(); }
    void wipeIsAdminsAndReloads() {
        QFETCH(QString, kind);
        const Workspace workspace = Describe(kind);
        const std::unique_ptr<QWidget> window = Open(kind);
        app::state().CurrentUserName = QStringLiteral("clerk");
        Press(window.get(), workspace.wipeButton);
        QCOMPARE(responder_.shown, QStringList{workspace.wipeRefusal});
        QCOMPARE(ListedKeys(window.get()).size(), 2);

        app::state().CurrentUserName = QStringLiteral("admin");
        Press(window.get(), workspace.wipeButton);
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from %1").arg(workspace.table)), 0);
        QCOMPARE(ListedKeys(window.get()), QStringList());
        QCOMPARE(Find<QLabel>(window.get(), "透明标签_汇总显示")->text(), QStringLiteral("当前数据条数：0"));
    }
};

QTEST_MAIN(PersonWorkspaceTest)
#include "PersonWorkspaceTest.moc"
