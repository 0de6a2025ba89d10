/*
 * Runs the teacher save path against a database rebuilt for each test function and each data row.
 * Most tests fill a TeacherSaveInput, pass it to SaveTeacher, and compare both the returned
 * message or drawn number and the rows then stored. The last test drives the same path through the
 * edit window, with file choice and messages answered by the shared responder. The clock is fixed
 * in March 2024 before the two starting teachers go in, so the drawn numbers and row counts
 * expected below depend on init having run.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "AppState.h"
#include "Clock.h"
#include "Messages.h"
#include "PersonPieces.h"
#include "TeacherEditWindow.h"
#include "TeacherRecords.h"
#include "TeacherTestSupport.h"
#include "TestDatabase.h"
#include "TestSession.h"

namespace {

// Fills in only the name and sex, so a test sets just the field it is about. The loaded values
// stay at their defaults; a new teacher's number is read from the save result.
TeacherSaveInput NewInput(const QString& name) {
    TeacherSaveInput input;
    input.isNew = true;
    input.fields.name = name;
    input.fields.sex = QStringLiteral("男");
    return input;
}

// A modify of the teacher as the editor loads him.
TeacherSaveInput LoadedInput(const TeacherFields& fields, const QString& number) {
    // The custom number and ID number go in twice, as loaded values and inside fields. Tests then
    // edit input.fields, which leaves the loaded copies as the baseline of what the teacher had
    // before.
    TeacherSaveInput input;
    input.isNew = false;
    input.loadedNumber = number;
    input.loadedCustomNumber = fields.customNumber;
    input.loadedIdNumber = fields.idNumber;
    input.fields = fields;
    return input;
}

// The column name is spliced into the statement because a placeholder can stand only for a value,
// not for an identifier. Callers must therefore pass fixed column names; the teacher number is
// bound.
QString Text(Connection& db, const QString& column, const QString& number) {
    Recordset rs(db);
    rs.OpenQuery(QStringLiteral("select %1 from 教师信息表 where 教师编号 = ?").arg(column), {number});
    return rs.ReadText(0);
}

}  // namespace

class TeacherEditorTest : public QObject {
    Q_OBJECT

    messages::TestResponder responder_;
    // Owns the connection; app::state().MainConnection holds a bare pointer to it, so it must
    // outlive every window a test opens.
    std::unique_ptr<Connection> db_;

  private slots:
    // Qt Test calls this before each test function and before each data row, so no row sees what
    // an earlier one saved. If a QVERIFY here fails, the test function itself is skipped.
    void init() {
        BeginTestSession(responder_);
        // Numbers drawn by a save take their year and month from this clock: J, 202403, then three
        // digits.
        SetClockForTests([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        app::state().MainConnection = db_.get();
        // One live and one deleted teacher, each with a custom number and an ID number. They
        // occupy 001 and 002, so the next free number is J202403003, and a refused save must leave
        // the count at 2.
        AddTeacher(*db_, "J202403001", "张老师", {}, "T-01", "110101199001011234");
        AddTeacher(*db_, "J202403002", "李老师", QStringLiteral("已删除"), "T-02", "110101198502021238");
    }
    // The clock override is set through a free function and would otherwise last into the next
    // test. The connection goes last, after the session that used it has ended.
    void cleanup() {
        SetClockForTests({});
        EndTestSession();
        db_.reset();
    }

    // What the teacher's table adds to the person checks: the pay standards, and uniqueness against
    // live and deleted teachers. A refused save writes nothing.
    void refusals_data() {
        // Each row breaks one rule and leaves the other inputs empty or valid, so the message can
        // come only from the field the row names.
        QTest::addColumn<QString>("customNumber");
        QTest::addColumn<QString>("idNumber");
        QTest::addColumn<QString>("salary");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("message");
        QTest::newRow("salary with a comma") << ""
                                             << ""
                                             << "12,5"
                                             << "" << SalaryNotANumberText;
        QTest::newRow("salary text") << ""
                                     << ""
                                     << "abc"
                                     << "" << SalaryNotANumberText;
        // The salary is valid here, so the fee is the field that must be refused.
        QTest::newRow("fee text") << ""
                                  << ""
                                  << "3000"
                                  << "80元" << LessonFeeNotANumberText;
        QTest::newRow("custom number of a live teacher") << "T-01"
                                                         << ""
                                                         << ""
                                                         << "" << CustomNumberTakenText;
        // A soft delete leaves the row in the table, and its custom number stays taken.
        QTest::newRow("custom number of a deleted teacher") << "T-02"
                                                            << ""
                                                            << ""
                                                            << "" << CustomNumberTakenText;
        QTest::newRow("id number of a deleted teacher") << ""
                                                        << "110101198502021238"
                                                        << ""
                                                        << "" << IdNumberTakenText;
    }
    void refusals() {
        QFETCH(QString, customNumber);
        QFETCH(QString, idNumber);
        QFETCH(QString, salary);
        QFETCH(QString, fee);
        QFETCH(QString, message);
        // Guards the comparison below: an empty expected text would match a save that gives no
        // message.
        QVERIFY(!message.isEmpty());
        TeacherSaveInput input = NewInput("王老师");
        input.fields.customNumber = customNumber;
        input.fields.idNumber = idNumber;
        input.fields.salaryText = salary;
        input.fields.lessonFeeText = fee;
        const TeacherSaveResult result = SaveTeacher(*db_, input);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        // Still the two teachers from init, so the refused save added no row.
        QCOMPARE(Count(*db_, "select count(*) from 教师信息表"), 2);
    }

    // A pay standard reads as a ledger amount does: at most two decimals as written, finite and bounded.
    void payStandards_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<double>("value");
        // The message begins with the label that payStandards passes to PayStandardProblem, so
        // both must use the same wording.
        const QString decimals = QStringLiteral("课时费标准最多只能有两位小数！");
        // An empty box is no error and reads as 0.
        QTest::newRow("empty") << ""
                               << "" << 0.0;
        // Blanks around the number are ignored.
        QTest::newRow("whole") << " 4500 "
                               << "" << 4500.0;
        QTest::newRow("cents") << "85.55"
                               << "" << 85.55;
        // Full-width digits and the full-width stop, as a Chinese input method types them, read
        // like their ASCII forms.
        QTest::newRow("full-width") << "８５．５"
                                    << "" << 85.5;
        QTest::newRow("third decimal") << "85.555" << decimals << 0.0;
        // The decimals are counted in the text. As a double, 1.005 lies slightly below its written
        // value, so a check based on rounding could go either way.
        QTest::newRow("a half cent") << "1.005" << decimals << 0.0;
        // The excess is only 0.0000000001, which a comparison of values with a tolerance could let
        // through; counting the written decimals does not.
        QTest::newRow("tenth decimal") << "1.0000000001" << decimals << 0.0;
        QTest::newRow("comma") << "12,5" << LessonFeeNotANumberText << 0.0;
        QTest::newRow("infinite") << "inf" << LessonFeeNotANumberText << 0.0;
        QTest::newRow("not a number") << "nan" << LessonFeeNotANumberText << 0.0;
        // 1e307 is still a finite double, so the upper bound must refuse it, not the check for
        // infinity.
        QTest::newRow("huge") << "1e307"
                              << "课时费标准不能超过99999999.99！" << 0.0;
    }
    void payStandards() {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QFETCH(double, value);
        // Starts at -1 so that the empty row proves 0 was really written to the output and not
        // just left there.
        double read = -1;
        QCOMPARE(PayStandardProblem(text, QStringLiteral("课时费标准"), &read), problem);
        // The value column means something only for accepted text; refused rows carry a filler
        // 0.0.
        if (problem.isEmpty()) QCOMPARE(read, value);
        // The same text now goes through the whole save, which must give the same message as the
        // direct check, or an empty one when it is accepted.
        TeacherSaveInput input = NewInput("王老师");
        input.fields.lessonFeeText = text;
        const TeacherSaveResult saved = SaveTeacher(*db_, input);
        QCOMPARE(saved.message, problem);
        if (problem.isEmpty()) QCOMPARE(Text(*db_, "课时费标准", saved.teacherNumber).toDouble(), value);
    }

    // A modify that leaves the boxes as loaded keeps the stored standards exactly; a box changed is read
    // as typed.
    void modifyKeepsStoredStandards() {
        // Written by SQL because the editor would refuse both values as typed: each has three
        // decimals.
        Run(*db_,
            "update 教师信息表 set 月薪标准 = 3333.333, 课时费标准 = 1.005 where 教师编号 = 'J202403001'");
        TeacherFields fields;
        QVERIFY(LoadTeacherFields(*db_, "J202403001", fields));
        TeacherSaveInput input = LoadedInput(fields, "J202403001");
        // Only the remarks differ from what was loaded. The save must succeed although 3333.333
        // would be refused if someone typed it.
        input.fields.remarks = "只改备注";
        const TeacherSaveResult kept = SaveTeacher(*db_, input);
        QVERIFY2(kept.ok, qPrintable(kept.message));
        Recordset rs(*db_);
        QVERIFY(
            rs.OpenQuery("select 月薪标准, 课时费标准, 备注 from 教师信息表 where 教师编号 = 'J202403001'"));
        // QCOMPARE allows doubles a relative difference of about 1e-12, so a value rounded to
        // 3333.33 would fail here.
        QCOMPARE(rs.ReadReal(0), 3333.333);
        QCOMPARE(rs.ReadReal(1), 1.005);
        QCOMPARE(rs.ReadText(2), QString("只改备注"));
        // Ends the read before the next saves write to the same table over the same connection.
        rs.CloseRecordset();

        // One digit differs from the stored value, so the box counts as changed and the
        // two-decimal rule applies.
        input.fields.salaryText = "3333.334";
        QCOMPARE(SaveTeacher(*db_, input).message, QString("月薪标准最多只能有两位小数！"));
        // The salary is replaced while the fee box is still as loaded, so 1.005 must survive this
        // save too. The rule works for each box on its own.
        input.fields.salaryText = "3400";
        QVERIFY(SaveTeacher(*db_, input).ok);
        QCOMPARE(Text(*db_, "月薪标准", "J202403001").toDouble(), 3400.0);
        QCOMPARE(Text(*db_, "课时费标准", "J202403001").toDouble(), 1.005);
    }

    // The month's last teacher number is J…999: the next save is refused with a message, not given an
    // eleventh character.
    void numbersUsedUp() {
        // With 998 taken, the next save gets 999, the last number that fits in three digits. J,
        // six digits of year and month, and three more make ten characters; 1000 would make
        // eleven.
        AddTeacher(*db_, "J202403998", "甲", {}, {}, {});
        TeacherSaveInput input = NewInput("第999位");
        const TeacherSaveResult last = SaveTeacher(*db_, input);
        QVERIFY2(last.ok, qPrintable(last.message));
        QCOMPARE(last.teacherNumber, QString("J202403999"));
        input.fields.name = "第1000位";
        const TeacherSaveResult refused = SaveTeacher(*db_, input);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.message, QString("本月的教师编号已用完，数据没有保存！"));
        // Two teachers from init, the added 998 and the saved 999; the refused one is not among
        // them.
        QCOMPARE(Count(*db_, "select count(*) from 教师信息表"), 4);
        QCOMPARE(Count(*db_, "select count(*) from 教师信息表 where length(教师编号) <> 10"), 0);
    }

    // The number is drawn at save and passes over numbers that plans and teaching records still hold.
    void numberDrawnAtSaveSkipsHeldNumbers() {
        // Neither 003 nor 004 has a row in the teacher table: one is held only by a plan, the
        // other only by a teaching record. Reusing either would hand old plans or records to a new
        // teacher, so the draw must reach 005.
        AddPlan(*db_, "P202403001", "J202403003", 10, 10);
        AddRecord(*db_, "J202403100001", "J202403004", "P202403001", 2);
        TeacherSaveInput input = NewInput("王老师");
        input.fields.salaryText = "4500";
        input.fields.birthText = "1990-07-15";
        const TeacherSaveResult result = SaveTeacher(*db_, input);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.teacherNumber, QString("J202403005"));
        QCOMPARE(Text(*db_, "月薪标准", "J202403005").toDouble(), 4500.0);
        // Only the first ten characters are compared, so a time part after the date does not
        // matter.
        QCOMPARE(Text(*db_, "出生日期", "J202403005").left(10), QString("1990-07-15"));
        QVERIFY(Text(*db_, "删除状态", "J202403005").isEmpty());
    }

    // The update goes to the loaded number, keeps the teacher's own unique values, and changes one row.
    void updateOfTheLoadedTeacher() {
        TeacherFields fields;
        QVERIFY(LoadTeacherFields(*db_, "J202403001", fields));
        QCOMPARE(fields.birthText, QString());  // 1899-12-30: no birth date
        TeacherSaveInput input = LoadedInput(fields, "J202403001");
        input.fields.name = "张老师改";
        // The custom number and ID number are unchanged and already in the table, on this
        // teacher's own row. The uniqueness check must not count that row as a clash.
        QVERIFY(SaveTeacher(*db_, input).ok);
        QCOMPARE(Text(*db_, "姓名", "J202403001"), QString("张老师改"));
        QCOMPARE(Text(*db_, "姓名", "J202403002"), QString("李老师"));

        // No row has this number, so the update has nothing to change; that must come back as a
        // failed save and not as a silent success.
        input.loadedNumber = "J209912999";  // gone meanwhile
        const TeacherSaveResult gone = SaveTeacher(*db_, input);
        QVERIFY(!gone.ok);
        QCOMPARE(gone.message, messages::SaveFailedText);
    }

    // The window: a refused salary keeps the edit state; a save shows the drawn number; 新增 clears the
    // photo; a stored category the list lacks is kept.
    void windowEntersTeachers() {
        // The list needs one category; the new teacher is later expected to have code 01 without
        // the test choosing it.
        Run(*db_, "insert into 教师类别表 (教师类别号, 教师类别名) values ('01', '专职')");
        const QByteArray picture = ImageBytes("PNG");
        QTemporaryDir dir;
        const QString path = dir.filePath("p.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(picture);
        // Closing flushes the bytes to disk before the window reads the file by its path.
        file.close();
        // Takes the place of the file dialog, so the photo button gets this path at once.
        responder_.chooseFile = [&](const QString&) { return path; };

        TeacherEditWindow window(app::EditMode::New, {});
        window.show();
        QVERIFY(Find<QPushButton>(&window, "按钮_修改")->isHidden());
        Find<QLineEdit>(&window, "编辑框_姓名")->setText("赵老师");
        Find<QLineEdit>(&window, "编辑框_月薪标准")->setText("12,5");
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_选择照片"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_保存"), Qt::LeftButton);
        QCOMPARE(responder_.Last(), SalaryNotANumberText);
        // Save stays enabled, so the entry can be corrected and sent again; after a successful
        // save the button is disabled, as the end of this test checks.
        QVERIFY(Find<QPushButton>(&window, "按钮_保存")->isEnabled());
        QCOMPARE(Count(*db_, "select count(*) from 教师信息表"), 2);

        Find<QLineEdit>(&window, "编辑框_月薪标准")->setText("12.5");
        // QComboBox emits activated for a user's pick but not for setCurrentIndex, so the test
        // emits the signal itself.
        emit Find<QComboBox>(&window, "组合框_当前学历")->activated(1);  // the user's choice
        // Return in the name box saves just as the button does.
        QTest::keyClick(Find<QLineEdit>(&window, "编辑框_姓名"), Qt::Key_Return);
        // The refused attempt used up no number: the first free one, 003, is still given.
        QCOMPARE(Find<QLineEdit>(&window, "编辑框_教师编号")->text(), QString("J202403003"));
        QCOMPARE(Text(*db_, "当前学历", "J202403003"), QString("本科"));
        QCOMPARE(Text(*db_, "类别", "J202403003"), QString("01"));
        // The photo was chosen before the refused save, so finding its exact bytes shows that the
        // refusal did not drop it.
        QCOMPARE(Count(*db_, "select count(*) from 教师信息表 where 照片 = ?", {picture}), 1);
        QVERIFY(!Find<QWidget>(&window, "分组框_基本信息区")->isEnabled());

        QTest::mouseClick(Find<QPushButton>(&window, "按钮_新增"), Qt::LeftButton);
        QVERIFY(Find<PhotoBox>(&window, "图片框_照片")->Bytes().isEmpty());
        QVERIFY(Find<QLineEdit>(&window, "编辑框_月薪标准")->text().isEmpty());

        // No category has code 77. The window must still show it, and saving without touching the
        // box must write 77 back instead of replacing it with a listed code.
        Run(*db_, "update 教师信息表 set 类别 = '77' where 教师编号 = 'J202403001'");
        TeacherEditWindow modify(app::EditMode::Modify, "J202403001");
        QVERIFY(Find<QComboBox>(&modify, "组合框_教师类别")->currentText().startsWith("77"));
        QCOMPARE(Find<QLineEdit>(&modify, "编辑框_自定编号")->text(), QString("T-01"));
        QTest::mouseClick(Find<QPushButton>(&modify, "按钮_保存"), Qt::LeftButton);
        QCOMPARE(Text(*db_, "类别", "J202403001"), QString("77"));
        QVERIFY(!Find<QPushButton>(&modify, "按钮_保存")->isEnabled());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(TeacherEditorTest)
#include "TeacherEditorTest.moc"
