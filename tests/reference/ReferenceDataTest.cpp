/*
 * Puts the small code tables, such as semesters, time slots and classrooms, through one common set
 * of checks: drawing the next code, saving, deleting, and editing in the window. A ReferenceKind
 * selects the table, and Member supplies its table and column names, from which the helpers build
 * their SQL. Most tests are fed by data slots that repeat a case for many kinds. The window tests
 * work through the named controls and then read the table itself, so that the screen and the
 * stored rows are both checked.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include "AppState.h"
#include "Database.h"
#include "ListGrid.h"
#include "Messages.h"
#include "ReferenceData.h"
#include "ReferenceDataWindow.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"

// Lets a ReferenceKind travel in a QVariant, which the test data columns and QFETCH need. It must
// stand outside any namespace and before the first such use.
Q_DECLARE_METATYPE(ReferenceKind)

namespace {

// Inserts directly, past SaveReferenceRow, so codes of any form can be planted, including ones
// that do not fit the kind's pattern. The name is derived from the code, for example 名称S01;
// further columns are not set.
bool Seed(Connection& db, ReferenceKind kind, const QStringList& codes) {
    const ReferenceMember& member = Member(kind);
    for (const QString& code : codes) {
        // Table and column names cannot be bound as parameters, so they are put into the text,
        // while the values are bound.
        const StatementResult result =
            db.ExecuteStatement(QStringLiteral("insert into %1 (%2, %3) values (?, ?)")
                                    .arg(member.table, member.codeColumn, member.nameColumn),
                                {code, QStringLiteral("名称") + code});
        if (!result.ok) return false;
    }
    return true;
}

// The stored row of a code: name and further columns; empty when there is none.
QStringList StoredRow(Connection& db, ReferenceKind kind, const QString& code) {
    const ReferenceMember& member = Member(kind);
    Recordset rs(db);
    // The name comes first and the further columns follow in the member's order, so the result
    // compares directly with QStringList{name} + extras.
    const QStringList columns = QStringList{member.nameColumn} + member.extraColumns;
    if (!rs.OpenQuery(QStringLiteral("select %1 from %2 where %3 = ?")
                          .arg(columns.join(", "), member.table, member.codeColumn),
                      {code}) ||
        rs.RecordCount() == 0) {
        return {};
    }
    QStringList values;
    for (int i = 0; i < rs.FieldCount(); ++i) values.append(rs.ReadText(i));
    return values;
}

// A row of another table that holds code in table.column; its other required columns get unique texts.
bool HoldCode(Connection& db, const QString& table, const QString& column, const QString& code) {
    // Counts on across calls, so the filler texts T1, T2 and so on do not repeat within a run and
    // cannot collide in a unique column.
    static int serial = 0;
    QStringList columns{column};
    QVariantList values{code};
    Recordset info(db);
    if (!info.OpenQuery(QStringLiteral("pragma table_info(%1)").arg(table))) return false;
    for (; !info.AtEnd(); info.MoveNext()) {
        const QString name = info.ReadText(1);
        // Skips the column that gets the code, columns that may be null and columns with a
        // default. What remains would make the insert fail if left out. Reading this from the
        // schema saves the test from listing each table's required columns.
        if (name == column || info.ReadInteger(3) == 0 || !info.ReadText(4).isEmpty()) continue;
        columns.append(name);
        values.append(QStringLiteral("T%1").arg(++serial));
    }
    info.CloseRecordset();
    QStringList marks;
    // One marker per column; columns and values grow together above, so the three lists have the
    // same length.
    for (qsizetype i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
    return db
        .ExecuteStatement(QStringLiteral("insert into %1 (%2) values (%3)")
                              .arg(table, columns.join(", "), marks.join(", ")),
                          values)
        .ok;
}

// Counts stored rows only. The RowCount of the grid is a different figure, as it includes the
// header row.
int RowCount(Connection& db, ReferenceKind kind) {
    Recordset rs(db);
    rs.OpenQuery(QStringLiteral("select count(*) from %1").arg(Member(kind).table));
    return rs.ReadInteger(0);
}

}  // namespace

// responder_ collects the messages of the windows under test. The tests read them through Last()
// and shown, and an empty shown means that nothing was refused or asked.
class ReferenceDataTest : public QObject {
    Q_OBJECT

    messages::TestResponder responder_;

  private slots:
    void init() { BeginTestSession(responder_); }
    void cleanup() { EndTestSession(); }

    // The code table alone, and a code another table still holds after its row was deleted (drawn
    // again it would hand the plans, memberships and charges to the new row).
    void nextCode_data() {
        QTest::addColumn<ReferenceKind>("kind");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("holder");  // table.column, or empty
        QTest::addColumn<QString>("held");
        const struct {
            ReferenceKind kind;
            const char* name;
            QString prefix;
            // The least number of digits, not a limit: with 2, the codes run from S01 to S99 and
            // go on with S100.
            int width;
            // Columns elsewhere that can hold a code of this kind, written as table.column and
            // split again in nextCode. A code found in one of them counts as used even if its own
            // row is gone.
            QStringList holders;
        } members[] = {
            {ReferenceKind::StudentCategory, "student category", "XL", 2, {"学生信息表.类别"}},
            {ReferenceKind::TeacherCategory, "teacher category", "JL", 2, {"教师信息表.类别"}},
            {ReferenceKind::Semester,
             "semester",
             "X",
             3,
             {"排课计划表.所属学期", "学生与班级关系表.所属学期", "学生非课程消费记录表.消费学期",
              "教师教学记录表.授课学期", "充值记录表.充值学期"}},
            {ReferenceKind::TimeSlot,
             "time slot",
             "S",
             2,
             {"每周课程安排表.教学时段", "消费记录表.上课时段", "教师教学记录表.教学时段"}},
            {ReferenceKind::Course, "course", "KC", 4, {"排课计划表.课程"}},
            {ReferenceKind::Classroom, "classroom", "K", 3, {"每周课程安排表.所在教室", "排课计划表.课室"}},
            {ReferenceKind::TeachingType, "teaching type", "LX", 2, {"排课计划表.授课类型"}},
        };
        const QString none;
        for (const auto& m : members) {
            // Pads with zeros to the width: 7 becomes S07 with width 2 and KC0007 with width 4.
            auto code = [&](int n) {
                return m.prefix + QStringLiteral("%1").arg(n, m.width, 10, QLatin1Char('0'));
            };
            // The three codes around the change of length; for S with width 2 they are S99, S100
            // and S101.
            const QString full = m.prefix + QString(m.width, u'9');
            const QString over = m.prefix + QStringLiteral("1") + QString(m.width, u'0');
            const QString afterOver = m.prefix + QStringLiteral("1") + QString(m.width - 1, u'0') + "1";
            QTest::addRow("%s: empty table", m.name) << m.kind << QStringList{} << code(1) << none << none;
            // Codes 1 and 7 give 8; the gap from 2 to 6 is not filled.
            QTest::addRow("%s: greatest counts, gaps stay", m.name)
                << m.kind << QStringList{code(1), code(7)} << code(8) << none << none;
            QTest::addRow("%s: full width goes on", m.name)
                << m.kind << QStringList{code(3), full} << over << none << none;
            // Compared as text, S99 ranks above S100, and S100 would be drawn a second time.
            // Compared as numbers, 100 is the greatest and S101 follows. S50 comes last to show
            // that insertion order does not matter.
            QTest::addRow("%s: past the width, compared as numbers", m.name)
                << m.kind << QStringList{full, over, code(50)} << afterOver << none << none;
            // For S these strays are S9 with too few digits, SZ99 with a letter and Q999 with
            // another prefix. None of them counts, so S04 leads to S05.
            QTest::addRow("%s: strays of another form ignored", m.name)
                << m.kind
                << QStringList{code(4), m.prefix + QStringLiteral("9"), m.prefix + QStringLiteral("Z99"),
                               QStringLiteral("Q") + QString(m.width + 1, u'9')}
                << code(5) << none << none;
            // The holder goes into the row name, which keeps the names apart where a kind has
            // several holders.
            for (const QString& holder : m.holders) {
                const QByteArray name = holder.toUtf8();
                // The table ends at 2 but another table still holds 5, so the next code is 6: the
                // greatest over both places counts.
                QTest::addRow("%s: deleted greatest", name.constData())
                    << m.kind << QStringList{code(1), code(2)} << code(6) << holder << code(5);
                // An empty table does not restart at 1 while code 3 is still held elsewhere.
                QTest::addRow("%s: table empty", name.constData())
                    << m.kind << QStringList{} << code(4) << holder << code(3);
                QTest::addRow("%s: past the width", name.constData())
                    << m.kind << QStringList{full} << afterOver << holder << over;
                // A held code below the table's greatest changes nothing: 7 in the table and 2
                // elsewhere give 8.
                QTest::addRow("%s: lower held code", name.constData())
                    << m.kind << QStringList{code(7)} << code(8) << holder << code(2);
                // The pattern applies to held codes too: S9Z is ignored and S01 leads to S02.
                QTest::addRow("%s: stray form", name.constData())
                    << m.kind << QStringList{code(1)} << code(2) << holder << m.prefix + QStringLiteral("9Z");
            }
        }
    }
    void nextCode() {
        QFETCH(ReferenceKind, kind);
        QFETCH(QStringList, existing);
        QFETCH(QString, holder);
        QFETCH(QString, held);
        QFETCH(QString, expected);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(Seed(*db, kind, existing));
        // Without a holder the split yields a single empty part, so parts[1] may only be touched
        // behind the check for an empty holder.
        const QStringList parts = holder.split(u'.');
        if (!holder.isEmpty()) QVERIFY(HoldCode(*db, parts[0], parts[1], held));
        QCOMPARE(NextReferenceCode(*db, kind), expected);
    }

    // New row, modify, delete for every member; names with apostrophes come back as typed.
    void saveAndDeleteRoundTrip_data() {
        QTest::addColumn<ReferenceKind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("extras");
        QTest::addColumn<QStringList>("changedExtras");
        QTest::newRow("student category")
            << ReferenceKind::StudentCategory << "XL01" << QStringList{} << QStringList{};
        QTest::newRow("teacher category")
            << ReferenceKind::TeacherCategory << "JL01" << QStringList{} << QStringList{};
        QTest::newRow("semester") << ReferenceKind::Semester << "X001" << QStringList{} << QStringList{};
        // The times are stored as typed, without padding: 10:0 must come back as 10:0.
        QTest::newRow("time slot") << ReferenceKind::TimeSlot << "S01" << QStringList{"8:30", "10:0"}
                                   << QStringList{"13:15", "14:45"};
        QTest::newRow("course") << ReferenceKind::Course << "KC0001" << QStringList{} << QStringList{};
        QTest::newRow("classroom") << ReferenceKind::Classroom << "K001" << QStringList{"三楼 O'Neil 厅"}
                                   << QStringList{"二楼"};
        QTest::newRow("teaching type")
            << ReferenceKind::TeachingType << "LX01" << QStringList{} << QStringList{};
    }
    void saveAndDeleteRoundTrip() {
        QFETCH(ReferenceKind, kind);
        QFETCH(QString, code);
        QFETCH(QStringList, extras);
        QFETCH(QStringList, changedExtras);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        // An apostrophe would end a text literal if the name were pasted into the SQL, so this
        // name passes only when the value is bound or escaped. The blank in it must survive as
        // well.
        const QString name = QStringLiteral("O'Brien's 一对一");

        QVERIFY(SaveReferenceRow(*db, kind, app::EditMode::New, {code, name, extras}).ok);
        QCOMPARE(StoredRow(*db, kind, code), QStringList{name} + extras);

        // The same code again is refused and the first row stays as it was.
        const ReferenceWriteResult duplicate =
            SaveReferenceRow(*db, kind, app::EditMode::New, {code, "别的", extras});
        QVERIFY(!duplicate.ok);
        QCOMPARE(duplicate.message, QStringLiteral("数据保存失败！"));
        QCOMPARE(StoredRow(*db, kind, code), QStringList{name} + extras);

        // In a modify the code finds the row, and the name and further columns are overwritten.
        // The count of 1 that follows shows that no second row was added.
        QVERIFY(SaveReferenceRow(*db, kind, app::EditMode::Modify, {code, "改名'", changedExtras}).ok);
        QCOMPARE(StoredRow(*db, kind, code), QStringList{"改名'"} + changedExtras);
        QCOMPARE(RowCount(*db, kind), 1);

        QVERIFY(DeleteReferenceRow(*db, kind, code).ok);
        QCOMPARE(RowCount(*db, kind), 0);

        // Gone meanwhile: neither a modify nor a second delete reports success.
        const ReferenceWriteResult modify =
            SaveReferenceRow(*db, kind, app::EditMode::Modify, {code, "x", extras});
        QVERIFY(!modify.ok);
        QCOMPARE(modify.message, QStringLiteral("数据保存失败！"));
        const ReferenceWriteResult again = DeleteReferenceRow(*db, kind, code);
        QVERIFY(!again.ok);
        QCOMPARE(again.message, QStringLiteral("删除失败！"));
        // A modify that fell back to inserting the lost row would leave one row here.
        QCOMPARE(RowCount(*db, kind), 0);
    }

    void saveRefusesEmptyBoxes_data() {
        QTest::addColumn<ReferenceKind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // The message depends on the kind, since it names the box as that window labels it. A
        // single empty box per row leaves no doubt about which check answered.
        QTest::newRow("student category name") << ReferenceKind::StudentCategory << "XL01"
                                               << ""
                                               << "请输入类别名！";
        // Blanks alone count as empty.
        QTest::newRow("semester name") << ReferenceKind::Semester << "X001"
                                       << "  "
                                       << "请输入学期名！";
        QTest::newRow("time slot name") << ReferenceKind::TimeSlot << "S01"
                                        << ""
                                        << "请输入时段名！";
        QTest::newRow("course name") << ReferenceKind::Course << "KC0001"
                                     << ""
                                     << "请输入课程名称！";
        QTest::newRow("classroom name") << ReferenceKind::Classroom << "K001"
                                        << ""
                                        << "请输入课室名称！";
        QTest::newRow("teaching type name") << ReferenceKind::TeachingType << "LX01"
                                            << ""
                                            << "请输入类别名！";
        QTest::newRow("course code") << ReferenceKind::Course << " "
                                     << "数学"
                                     << "请输入课程编号！";
        QTest::newRow("teaching type code") << ReferenceKind::TeachingType << ""
                                            << "讲授"
                                            << "请输入类型号！";
    }
    void saveRefusesEmptyBoxes() {
        QFETCH(ReferenceKind, kind);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        // No further columns are passed, not even for time slots and classrooms, and the message
        // must still be the one about the code or the name.
        const ReferenceWriteResult result = SaveReferenceRow(*db, kind, app::EditMode::New, {code, name, {}});
        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        QCOMPARE(RowCount(*db, kind), 0);
    }

    void timeText_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("8:30") << "8:30"
                              << "8"
                              << "30";
        QTest::newRow("only the first colon splits") << "8:30:15"
                                                     << "8"
                                                     << "30:15";
        // Without a colon the whole text goes to the hours and the minutes stay empty.
        QTest::newRow("no colon") << "830"
                                  << "830"
                                  << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void timeText() {
        QFETCH(QString, stored);
        QFETCH(QString, hours);
        QFETCH(QString, minutes);
        QCOMPARE(SplitTimeText(stored), (QStringList{hours, minutes}));
        // The way back is checked only for text with exactly one colon, the form that consists of
        // one hour and one minute part.
        if (stored.count(u':') == 1) QCOMPARE(JoinTimeText(hours, minutes), stored);
    }

    // The time-slot window through its controls: new, save, reselect, modify with a fixed code, delete.
    void timeSlotWindow() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(Seed(*db, ReferenceKind::TimeSlot, {"S01"}));
        ReferenceDataWindow window(*db, ReferenceKind::TimeSlot);
        QCOMPARE(window.objectName(), QStringLiteral("TimeSlotManagementWindow"));
        QCOMPARE(window.windowTitle(), QStringLiteral("教学时段管理"));
        auto* grid = Find<ListGrid>(window, "高级表格1");
        auto* code = Find<QLineEdit>(window, "编辑框_时段号");
        auto* name = Find<QLineEdit>(window, "编辑框_时段名");
        // The header is row 0 of the grid and is counted, so one stored row gives 2. The first
        // stored row is chosen on opening and fills the boxes.
        QCOMPARE(grid->RowCount(), 2);
        QCOMPARE(code->text(), QStringLiteral("S01"));
        // The boxes are locked until 新增 or 修改 starts an edit.
        QVERIFY(!Find<QWidget>(window, "分组框_编辑区")->isEnabled());

        Click(window, "按钮_新增");
        // The window proposes the code after S01, and in a new row it may still be changed. The
        // list is locked meanwhile, so the chosen row cannot change under the edit.
        QCOMPARE(code->text(), QStringLiteral("S02"));
        QVERIFY(!code->isReadOnly());
        QVERIFY(!grid->isEnabled());
        name->setText("上午'一");
        Find<QLineEdit>(window, "编辑框_起始时")->setText("8");
        Find<QLineEdit>(window, "编辑框_起始分")->setText("30");
        Find<QLineEdit>(window, "编辑框_截止时")->setText("10");
        Find<QLineEdit>(window, "编辑框_截止分")->setText("5");
        Click(window, "按钮_保存");
        // No message means the save was accepted; if it was not, the collected texts are printed.
        QVERIFY2(responder_.shown.isEmpty(), qPrintable(responder_.shown.join('|')));
        QCOMPARE(StoredRow(*db, ReferenceKind::TimeSlot, "S02"), (QStringList{"上午'一", "8:30", "10:5"}));
        QCOMPARE(grid->RowCount(), 3);
        QVERIFY(grid->isEnabled());

        // Row 0 is the header and row 1 is S01, so row 2 is the new S02. Choosing it has to split
        // the stored times again into the four boxes.
        grid->SetCurrentCell(2, 1);
        QCOMPARE(code->text(), QStringLiteral("S02"));
        QCOMPARE(Find<QLineEdit>(window, "编辑框_起始分")->text(), QStringLiteral("30"));
        QCOMPARE(Find<QLineEdit>(window, "编辑框_截止时")->text(), QStringLiteral("10"));

        Click(window, "按钮_修改");
        // The code identifies the row to be changed, so it is fixed during a modify.
        QVERIFY(code->isReadOnly());
        name->setText("");
        Click(window, "按钮_保存");
        QCOMPARE(responder_.Last(), QStringLiteral("请输入时段名！"));
        // A refused save leaves the edit open, so the name can be corrected and saved again
        // without starting over.
        QVERIFY(Find<QPushButton>(window, "按钮_保存")->isEnabled());
        name->setText("上午");
        Click(window, "按钮_保存");
        // value(0) gives an empty text when no row is found, so the comparison fails cleanly
        // instead of reading past the end of the list.
        QCOMPARE(StoredRow(*db, ReferenceKind::TimeSlot, "S02").value(0), QStringLiteral("上午"));

        // Deleted on another workstation meanwhile: the modify is a failure, not a success.
        grid->SetCurrentCell(2, 1);
        Click(window, "按钮_修改");
        // The row disappears while its edit is open. The save then finds nothing to change, must
        // say so, and must not bring S02 back; S01 is the one row left.
        QVERIFY(db->ExecuteStatement("delete from 时间段信息表 where 时段号 = 'S02'").ok);
        name->setText("晚上");
        Click(window, "按钮_保存");
        QCOMPARE(responder_.Last(), QStringLiteral("数据保存失败！"));
        QCOMPARE(RowCount(*db, ReferenceKind::TimeSlot), 1);
    }

    // Enter saves an edited row; after the save the focus is on the list and no key deletes a row.
    // 删除, clicked, keeps no focus for the next key either.
    void noKeyDeletesAfterSave_data() {
        QTest::addColumn<ReferenceKind>("kind");
        QTest::addColumn<bool>("byEnter");  // the save by Enter in the name box, else a click on 保存
        // Takes the kinds from ReferenceMembers, so a kind added there is tested here without
        // further work.
        for (const ReferenceMember& member : ReferenceMembers()) {
            const QByteArray name = member.windowName.toUtf8();
            QTest::addRow("%s, Enter", name.constData()) << member.kind << true;
            QTest::addRow("%s, click", name.constData()) << member.kind << false;
        }
    }
    void noKeyDeletesAfterSave() {
        QFETCH(ReferenceKind, kind);
        QFETCH(bool, byEnter);
        const ReferenceMember& member = Member(kind);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        // The first code is drawn and not written out, because the prefix differs from kind to
        // kind.
        const QString first = NextReferenceCode(*db, kind);
        QVERIFY(Seed(*db, kind, {first}));
        ReferenceDataWindow window(*db, kind);
        window.show();
        // Keys go to the focus widget and a default button answers Enter, so the window has to be
        // active before either can be judged.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* save = Find<QPushButton>(window, "按钮_保存");
        auto* remove = Find<QPushButton>(window, "按钮_删除");
        auto* name = Find<QLineEdit>(window, member.nameBox);
        QVERIFY(!save->isDefault());

        QTest::mouseClick(Find<QPushButton>(window, "按钮_新增"), Qt::LeftButton);
        // Starting an edit makes 保存 the default button, which is how Enter in the name box reaches
        // it. Outside an edit no default may remain, as checked before the click and again after
        // the save.
        QVERIFY(save->isDefault());
        QVERIFY(!remove->isDefault());
        QTest::keyClicks(name, QStringLiteral("Evening"));
        if (byEnter)
            QTest::keyClick(name, Qt::Key_Return);
        else
            QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY2(responder_.shown.isEmpty(), qPrintable(responder_.shown.join('|')));
        QCOMPARE(RowCount(*db, kind), 2);
        QVERIFY(!save->isEnabled());
        QVERIFY(!save->isDefault());
        // The save disables the button that was just used, and Qt would otherwise be free to pass
        // the focus on to a neighbour such as 删除, where the next Space would delete a row.
        QCOMPARE(window.focusWidget(), Find<ListGrid>(window, "高级表格1"));
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(window.focusWidget(), key);
        QCOMPARE(RowCount(*db, kind), 2);

        // This delete is wanted and takes one of the two rows. The keys sent afterwards must leave
        // the other one alone.
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(RowCount(*db, kind), 1);
        QVERIFY(window.focusWidget() != remove);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) QTest::keyClick(window.focusWidget(), key);
        QCOMPARE(RowCount(*db, kind), 1);
    }

    // Every column of the list is in view beside the scroll bar of a long list.
    void listFitsTheWindow_data() {
        QTest::addColumn<ReferenceKind>("kind");
        for (const ReferenceMember& member : ReferenceMembers())
            QTest::addRow("%s", member.windowName.toUtf8().constData()) << member.kind;
    }
    void listFitsTheWindow() {
        QFETCH(ReferenceKind, kind);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        // Thirty rows are more than the list can show at once, which forces the vertical scroll
        // bar and takes its width away from the columns.
        for (int i = 0; i < 30; ++i) {
            const QString code = NextReferenceCode(*db, kind);
            // The same two further values are passed for every kind, including kinds that store
            // fewer; the save is expected to succeed regardless.
            QVERIFY(
                SaveReferenceRow(*db, kind, app::EditMode::New, {code, "上午第一节", {"10:30", "11:45"}}).ok);
        }
        ReferenceDataWindow window(*db, kind);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* grid = Find<ListGrid>(window, "高级表格1");
        // Thirty rows and the header.
        QCOMPARE(grid->RowCount(), 31);
        QVERIFY(grid->verticalScrollBar()->isVisible());
        // A maximum of 0 means there is nothing to scroll sideways, so all columns fit beside the
        // vertical bar.
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    }

    // In the edit state the disabled list is still readable: its text stands out from the silver of the
    // second row (dark text, not the style's light grey).
    void disabledListReadable() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        for (const char* name : {"一年级全科辅导", "二年级全科辅导"})
            QVERIFY(SaveReferenceRow(*db, ReferenceKind::StudentCategory, app::EditMode::New,
                                     {NextReferenceCode(*db, ReferenceKind::StudentCategory), name, {}})
                        .ok);
        ReferenceDataWindow window(*db, ReferenceKind::StudentCategory);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Starting a modify disables the list, the state whose colours are measured here.
        Click(window, "按钮_修改");
        auto* grid = Find<ListGrid>(window, "高级表格1");
        QVERIFY(!grid->isEnabled());
        // The model counts its rows from 0 without the header, so model row 1 is row 2 of the
        // grid. The rectangle is in viewport coordinates, which is why the viewport is grabbed
        // below and not the grid.
        const QRect cell = grid->visualRect(grid->model()->index(1, 2));  // row 2, the silver one
        const QImage shot = grid->viewport()->grab(cell).toImage();
        // Starts at white and keeps the lowest grey value of all pixels in the cell. The strokes
        // of dark text fall below the limit of 110, while pale text on the silver background would
        // stay above it.
        int darkest = 255;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        QVERIFY2(darkest < 110, qPrintable(QString::number(darkest)));
    }

    // The last row deleted: the list and the boxes are empty, and commands refuse.
    void classroomWindowDeletesToEmpty() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        QVERIFY(
            SaveReferenceRow(*db, ReferenceKind::Classroom, app::EditMode::New, {"K001", "一号", {"三楼"}})
                .ok);
        ReferenceDataWindow window(*db, ReferenceKind::Classroom);
        auto* location = Find<QLineEdit>(window, "编辑框_课室位置");
        // The only row is chosen on opening, so its location is already in the box and the delete
        // has a row to work on.
        QCOMPARE(location->text(), QStringLiteral("三楼"));
        Click(window, "按钮_删除");
        // Deleting here asks no question: the click alone removes the row and no message appears.
        QVERIFY(responder_.shown.isEmpty());
        QCOMPARE(RowCount(*db, ReferenceKind::Classroom), 0);
        // Only the header row is left.
        QCOMPARE(Find<ListGrid>(window, "高级表格1")->RowCount(), 1);
        QVERIFY(Find<QLineEdit>(window, "编辑框_课室编号")->text().isEmpty());
        QVERIFY(location->text().isEmpty());
        Click(window, "按钮_删除");
        QCOMPARE(responder_.Last(), QStringLiteral("当前没有数据被选择，不能执行此操作！"));
        Click(window, "按钮_修改");
        // The second message comes from 修改, refused just like 删除 because no row is chosen; the
        // boxes must therefore stay locked.
        QCOMPARE(responder_.shown.size(), 2);
        QVERIFY(!Find<QWidget>(window, "分组框_编辑区")->isEnabled());
    }
};

// Creates the QApplication and runs the slots of the class. The moc output is included after it
// because the class is declared in this source file and not in a header.
QTEST_MAIN(ReferenceDataTest)
#include "ReferenceDataTest.moc"
