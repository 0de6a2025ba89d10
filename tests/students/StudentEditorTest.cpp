/*
 * Tests the saving of a student on two levels: first SaveStudent called directly with a filled
 * StudentSaveInput, then StudentEditWindow worked through its controls. Both end in the same
 * table, which the helpers read and write with plain SQL, so the expected values do not depend on
 * the code under test. Each test and each data row starts with an empty database and a clock fixed
 * in March 2024, which makes the drawn student numbers predictable. Failing writes are produced by
 * triggers that the test creates in its own database.
 */
#include <QBuffer>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "AppState.h"
#include "Clock.h"
#include "Database.h"
#include "Messages.h"
#include "PersonPieces.h"
#include "StudentEditWindow.h"
#include "StudentRecords.h"
#include "StudentTestSupport.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"

namespace {

// Inserts a row past all checks of the editor, so a test can set up states such as a deleted
// student. The birth date is 1899-12-30, the value that stands for no date. A refused insert marks
// the test as failed, but QVERIFY2 returns only from this helper and the calling test goes on.
void AddStudent(Connection& db, const QString& number, const QString& name, const QString& customNumber = {},
                const QString& idNumber = {}, const QVariant& deleted = {}) {
    const StatementResult r = db.ExecuteStatement(
        "insert into 学生信息表 (学生编号, 姓名, 自定编号, 身份证号, 删除状态, 出生日期, 优惠方式, 优惠值) "
        "values (?, ?, ?, ?, ?, '1899-12-30', '比例', 0)",
        {number, name, customNumber, idNumber, deleted});
    QVERIFY2(r.ok, qPrintable(r.error));
}

// The column name is put into the SQL text because a placeholder can stand only for a value; the
// number is bound.
QString Text(Connection& db, const QString& column, const QString& number) {
    Recordset rs(db);
    rs.OpenQuery(QStringLiteral("select %1 from 学生信息表 where 学生编号 = ?").arg(column), {number});
    return rs.ReadText(0);
}

// Returns the stored bytes unchanged, so tests can compare a photo byte for byte. Empty means that
// no photo is stored.
QByteArray Photo(Connection& db, const QString& number) {
    Recordset rs(db);
    rs.OpenQuery("select 照片 from 学生信息表 where 学生编号 = ?", {number});
    return rs.ReadBytes(0);
}

// A new student that passes every check as long as the name does, so a test changes only the
// fields it is about. Tests of an update set isNew to false and add loadedNumber, which picks the
// row to change.
StudentSaveInput NewInput(const QString& name) {
    StudentSaveInput input;
    input.isNew = true;
    input.fields.name = name;
    input.fields.enrolmentDate = QDate(2024, 3, 1);
    input.fields.sex = QStringLiteral("男");
    input.fields.discountKind = QStringLiteral("比例");
    input.fields.discountText = QStringLiteral("0");
    return input;
}

// Has to give the same bytes on each call: one test writes a file from one call and compares the
// stored photo with another.
QByteArray PngBytes() { return ImageBytes("PNG"); }

}  // namespace

class StudentEditorTest : public QObject {
    Q_OBJECT

    messages::TestResponder responder_;
    // Owns the connection. The application state holds only a bare pointer to it, so cleanup()
    // releases it after the session has ended.
    std::unique_ptr<Connection> db_;

  private slots:
    void init() {
        BeginTestSession(responder_);
        // Numbers drawn under this clock begin with 202403, followed by a four-digit counter: the
        // first in an empty table is 2024030001.
        SetClockForTests([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        // Needed by the windows, which take no connection; SaveStudent gets it as an argument.
        app::state().MainConnection = db_.get();
    }
    void cleanup() {
        SetClockForTests(nullptr);
        EndTestSession();
        db_.reset();
    }

    // The save's checks in their order: each row breaks its own check and every later one, so only the
    // order decides which message comes; nothing is written after a refusal.
    void checksInOrder_data() {
        // The columns are the input fields in the order they are checked, then the message
        // expected. Going down the rows, one more field at a time is made valid, so the next check
        // is the first to fail.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("customNumber");
        QTest::addColumn<QString>("idNumber");
        QTest::addColumn<QString>("birthText");
        QTest::addColumn<QString>("discountKind");
        QTest::addColumn<QString>("discountText");
        QTest::addColumn<QString>("message");
        // Must match the identity number that checksInOrder() gives its stored student, or the row
        // that uses it no longer collides.
        const QString takenId = "110101200001011234";
        // A name of one space counts as no name.
        QTest::newRow("name first") << " "
                                    << "Z1"
                                    << "123"
                                    << "2024-02-30"
                                    << "比例"
                                    << "x" << NameRequiredText;
        // Z1 belongs to the stored student, who is marked 已删除: a deleted student's own number
        // stays taken.
        QTest::newRow("own number of a deleted student") << "李四"
                                                         << "Z1"
                                                         << "123"
                                                         << "2024-02-30"
                                                         << "比例"
                                                         << "x" << CustomNumberTakenText;
        // The own number is empty here, which passes its check even though it is not unique, and
        // lets the identity check speak.
        QTest::newRow("identity number of a deleted student") << "李四"
                                                              << "" << takenId << "2024-02-30"
                                                              << "比例"
                                                              << "x" << IdNumberTakenText;
        // 2024 is a leap year, so 29 February would exist and the 30th does not.
        QTest::newRow("birth date 30 February") << "李四"
                                                << ""
                                                << ""
                                                << "2024-02-30"
                                                << "比例"
                                                << "x" << BirthDateProblemText;
        // The same impossible day in the form the window writes when it derives the date from an
        // identity number. That form gets no exemption from the check.
        QTest::newRow("derived text for 30 February") << "李四"
                                                      << ""
                                                      << ""
                                                      << "2024年02月30日"
                                                      << "比例"
                                                      << "x" << BirthDateProblemText;
        QTest::newRow("birth date that is no date") << "李四"
                                                    << ""
                                                    << ""
                                                    << "前年"
                                                    << "比例"
                                                    << "x" << BirthDateProblemText;
        // A real calendar day, refused for its year alone. The no-date value 1899-12-30 also lies
        // before 1900, so it is not something a user can type as a birth date.
        QTest::newRow("birth date before 1900") << "李四"
                                                << ""
                                                << ""
                                                << "1899-05-01"
                                                << "比例"
                                                << "x" << BirthDateProblemText;
        // The birth date is valid now, so the check of the discount is reached.
        QTest::newRow("discount not a number") << "李四"
                                               << ""
                                               << ""
                                               << "2010-05-01"
                                               << "数额"
                                               << "八折" << DiscountNotANumberText;
        // Just above the limit; a ratio of exactly 1 is accepted, as acceptedValues_data() shows.
        QTest::newRow("ratio above 1") << "李四"
                                       << ""
                                       << ""
                                       << ""
                                       << "比例"
                                       << "1.01" << DiscountRatioText;
    }
    void checksInOrder() {
        QFETCH(QString, name);
        QFETCH(QString, customNumber);
        QFETCH(QString, idNumber);
        QFETCH(QString, birthText);
        QFETCH(QString, discountKind);
        QFETCH(QString, discountText);
        QFETCH(QString, message);
        // Holds both values that the rows collide with, and is marked deleted to show that the
        // uniqueness checks include such students.
        AddStudent(*db_, "2024020001", "张三", "Z1", "110101200001011234", "已删除");
        StudentSaveInput input = NewInput(name);
        input.fields.customNumber = customNumber;
        input.fields.idNumber = idNumber;
        input.fields.birthText = birthText;
        input.fields.discountKind = discountKind;
        input.fields.discountText = discountText;
        const StudentSaveResult result = SaveStudent(*db_, input);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        // Only the student added above is there, so the refused one was not written.
        QCOMPARE(Count(*db_, "select count(*) from 学生信息表"), 1);
    }

    // Values the checks let through, and what is stored for them.
    void acceptedValues_data() {
        // The first three columns are what the user enters, the last two what the table must hold
        // afterwards.
        QTest::addColumn<QString>("birthText");
        QTest::addColumn<QString>("discountKind");
        QTest::addColumn<QString>("discountText");
        QTest::addColumn<QString>("storedBirth");
        QTest::addColumn<double>("storedDiscount");
        // An empty birth date is stored as 1899-12-30, not as NULL.
        QTest::newRow("no birth date") << ""
                                       << "比例"
                                       << "0"
                                       << "1899-12-30" << 0.0;
        QTest::newRow("derived text") << "2008年07月05日"
                                      << "比例"
                                      << "0.85"
                                      << "2008-07-05" << 0.85;
        // A ratio has an upper limit of 1, but a negative one is let through.
        QTest::newRow("picker text") << "2008-07-05"
                                     << "比例"
                                     << "-0.2"
                                     << "2008-07-05" << -0.2;
        // Month and day need no leading zero, and the spaces around the discount are ignored. An
        // amount of 30 is fine because the limit of 1 applies to ratios only.
        QTest::newRow("short date") << "2008-7-5"
                                    << "数额"
                                    << " 30 "
                                    << "2008-07-05" << 30.0;
        // A discount of spaces alone is stored as 0 and not refused as text that is no number.
        QTest::newRow("empty discount") << ""
                                        << "数额"
                                        << " "
                                        << "1899-12-30" << 0.0;
        QTest::newRow("ratio of 1: free lessons") << ""
                                                  << "比例"
                                                  << "1"
                                                  << "1899-12-30" << 1.0;
        // Digits and point as a Chinese input method types them are read as 12.5.
        QTest::newRow("full-width digits") << ""
                                           << "数额"
                                           << "１２．５"
                                           << "1899-12-30" << 12.5;
        // Slashes are accepted between the parts of the date and stored as hyphens.
        QTest::newRow("negative amount") << "2008/07/05"
                                         << "数额"
                                         << "-15.5"
                                         << "2008-07-05" << -15.5;
    }
    void acceptedValues() {
        QFETCH(QString, birthText);
        QFETCH(QString, discountKind);
        QFETCH(QString, discountText);
        QFETCH(QString, storedBirth);
        QFETCH(double, storedDiscount);
        StudentSaveInput input = NewInput("王五");
        input.fields.birthText = birthText;
        input.fields.discountKind = discountKind;
        input.fields.discountText = discountText;
        const StudentSaveResult result = SaveStudent(*db_, input);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.studentNumber, QString("2024030001"));
        // The first ten characters are the date, whether or not a time follows.
        QCOMPARE(Text(*db_, "出生日期", result.studentNumber).left(10), storedBirth);
        Recordset rs(*db_);
        rs.OpenQuery("select 优惠值, 删除状态 from 学生信息表 where 学生编号 = ?", {result.studentNumber});
        QCOMPARE(rs.ReadReal(0), storedDiscount);
        QVERIFY(rs.IsNull(1));  // the editor never marks a student
    }

    // The number is drawn when the student is saved, continuing the month; a number another
    // workstation took meanwhile is drawn again instead of failing the save.
    void numberDrawnAtSave() {
        // The next number follows the highest of the current month: 0041 gives 0042. The February
        // student below has the counter 9999, which must not affect March.
        AddStudent(*db_, "2024030041", "甲");
        AddStudent(*db_, "2024029999", "乙");
        StudentSaveResult result = SaveStudent(*db_, NewInput("丙"));
        QVERIFY(result.ok);
        QCOMPARE(result.studentNumber, QString("2024030042"));

        int draws = 0;
        // Stands in for another workstation: the first draw returns the number 甲 already has,
        // later draws ask the real function. By then 0041 and 0042 are in use, so the second draw
        // gives 0043.
        const KeyDrawer firstTaken = [&draws](Recordset& rs) {
            return ++draws == 1 ? QString("2024030041") : NextStudentNumber(rs);
        };
        result = SaveStudent(*db_, NewInput("丁"), firstTaken);
        QVERIFY2(result.ok, qPrintable(result.message));
        // One refused draw and one good one; the save stops drawing as soon as the insert
        // succeeds.
        QCOMPARE(draws, 2);
        QCOMPARE(result.studentNumber, QString("2024030043"));
        // The collision was refused by the table and did not overwrite the student who holds the
        // number.
        QCOMPARE(Text(*db_, "姓名", "2024030041"), QString("甲"));
        QCOMPARE(Text(*db_, "姓名", "2024030043"), QString("丁"));
    }

    // The month's last number is …9999; after it the save is refused with a message saying so.
    void numbersUsedUp() {
        // Adding 1 to 2024039999 would give 2024040000, which reads as a number of April, so the
        // counter may not run over.
        AddStudent(*db_, "2024039999", "甲");
        const StudentSaveResult result = SaveStudent(*db_, NewInput("乙"));
        QVERIFY(!result.ok);
        QCOMPARE(result.message, QString("本月的学生编号已用完，数据没有保存！"));
        Recordset rs(*db_);
        QVERIFY(rs.OpenQuery("select count(*) from 学生信息表"));
        QCOMPARE(rs.ReadInteger(0), 1);
    }

    // A failed insert that is no collision is reported at once and leaves nothing behind; so does a failed
    // photo write, which belongs to the same transaction as the row.
    void failedWritesLeaveNothing_data() {
        // Each row holds the SQL of a trigger, created before the save, that makes one of its
        // writes fail.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("row refused")
            << "create trigger t before insert on 学生信息表 begin select raise(abort,'x'); end";
        // Fires only on an update of 照片. It can stop a new student's save because the photo is
        // written by an update after the row's insert, and the row must then be taken back.
        QTest::newRow("photo refused")
            << "create trigger t before update of 照片 on 学生信息表 begin select raise(abort,'x'); end";
    }
    void failedWritesLeaveNothing() {
        QFETCH(QString, trigger);
        QVERIFY(db_->ExecuteStatement(trigger).ok);
        StudentSaveInput input = NewInput("戊");
        // Without a photo there would be no update of 照片, and the second trigger would never fire.
        input.photo = PngBytes();
        int draws = 0;
        const StudentSaveResult result = SaveStudent(*db_, input, [&draws](Recordset& rs) {
            ++draws;
            return NextStudentNumber(rs);
        });
        QVERIFY(!result.ok);
        QCOMPARE(result.message, messages::SaveFailedText);
        // A new number is drawn only when the old one is taken. The abort is another kind of
        // error, so repeating the draw would not help.
        QCOMPARE(draws, 1);
        QCOMPARE(Count(*db_, "select count(*) from 学生信息表"), 0);
    }

    // The update goes to the loaded number and must change that row; its uniqueness tests pass over the
    // student's own row even when the loaded values are no longer his (a second save after a change).
    void updateOfTheLoadedStudent() {
        // Two students, so the test can see both that the right row changes and that the other
        // does not.
        AddStudent(*db_, "2024030001", "甲", "Z1", "110101200001011234");
        AddStudent(*db_, "2024030002", "乙", "Z2");
        StudentSaveInput input = NewInput("甲改");
        input.isNew = false;
        input.loadedNumber = "2024030001";
        // The loaded values Z0 and empty no longer match the row, which holds Z1 and the identity
        // number. Comparing the input with the loaded values would report both as changed and
        // taken, so the student's own row has to be left out by its number.
        input.loadedCustomNumber = "Z0";  // loaded before the first save changed it
        input.loadedIdNumber = "";
        input.fields.customNumber = "Z1";
        input.fields.idNumber = "110101200001011234";
        StudentSaveResult result = SaveStudent(*db_, input);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(Text(*db_, "姓名", "2024030001"), QString("甲改"));
        QCOMPARE(Text(*db_, "姓名", "2024030002"), QString("乙"));
        // The input has no photo set, so the save writes none.
        QVERIFY(Photo(*db_, "2024030001").isEmpty());

        input.fields.customNumber = "Z2";  // another student's
        // The exemption covers the student's own row only: Z2 belongs to 乙 and is refused.
        result = SaveStudent(*db_, input);
        QCOMPARE(result.message, CustomNumberTakenText);

        // Gone meanwhile: no row changes, and the save says so.
        input.fields.customNumber = "Z1";
        // With Z1 back in the input the uniqueness checks pass, so the save gets as far as the
        // update.
        QVERIFY(db_->ExecuteStatement("delete from 学生信息表 where 学生编号 = '2024030001'").ok);
        result = SaveStudent(*db_, input);
        QVERIFY(!result.ok);
        // An update that matches no row is no SQL error, so the save has to look at the number of
        // changed rows to notice it.
        QCOMPARE(result.message, messages::SaveFailedText);
        // The missing student is not inserted again in place of the update.
        QCOMPARE(Count(*db_, "select count(*) from 学生信息表 where 姓名 = '甲改'"), 0);
    }

    // A photo left unset in the input means keep the stored one; a photo that is set replaces it
    // in the same transaction as the other fields.
    void photoKeptOrReplacedOnUpdate() {
        AddStudent(*db_, "2024030001", "甲");
        const QByteArray first = PngBytes();
        QVERIFY(WritePersonPhoto(*db_, persons::Students(), "2024030001", first));
        StudentSaveInput input = NewInput("甲");
        input.isNew = false;
        input.loadedNumber = "2024030001";
        // input.photo has not been touched, so the bytes stored above must survive this update.
        QVERIFY(SaveStudent(*db_, input).ok);
        QCOMPARE(Photo(*db_, "2024030001"), first);

        QVERIFY(
            db_->ExecuteStatement(
                   "create trigger t before update of 照片 on 学生信息表 begin select raise(abort,'x'); end")
                .ok);
        input.fields.name = "甲二";
        // Setting a photo makes the save write 照片, which is where the trigger stops it. The name
        // was changed as well, so the row shows whether its part was undone.
        input.photo = QByteArray("\x89PNG other");
        QVERIFY(!SaveStudent(*db_, input).ok);
        QCOMPARE(Text(*db_, "姓名", "2024030001"), QString("甲"));  // the row's update went back too
    }

    // ---------------------------------------------------------------- the window

    // A new student typed in: the identity box takes digits and X only and fills birth date and sex;
    // the number appears when saved; 新增 starts the next one without the photo.
    void windowEntersNewStudents() {
        QTemporaryDir dir;
        const QString picture = dir.filePath("p.png");
        {
            // The inner block closes the file, which writes its contents to disk before the window
            // reads it.
            QFile file(picture);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(PngBytes());
        }
        // Answers the file dialog of 按钮_选择照片 with the picture just written.
        responder_.chooseFile = [&](const QString&) { return picture; };
        StudentEditWindow window(app::EditMode::New, QString());
        // Without show() no child would count as visible, and the check that 修改 is not visible
        // would prove nothing.
        window.show();
        auto* number = Find<QLineEdit>(&window, "编辑框_学生编号");
        auto* id = Find<QLineEdit>(&window, "编辑框_身份证号");
        auto* save = Find<QPushButton>(&window, "按钮_保存");
        auto* addNew = Find<QPushButton>(&window, "按钮_新增");
        QVERIFY(number && id && save && addNew);
        QVERIFY(number->text().isEmpty());
        QVERIFY(!Find<QPushButton>(&window, "按钮_修改")->isVisible());

        Find<QLineEdit>(&window, "编辑框_姓名")->setText("赵六");
        // Typed key by key, so the box can reject single characters as they arrive. The x, a and /
        // are dropped, which leaves 11010, 1 and 20080715.
        QTest::keyClicks(id, "11010x1a/20080715");
        QCOMPARE(id->text(), QString("11010120080715"));
        // Completes the 18 characters. Positions 7 to 14 give the birth date 20080715, and
        // position 17 gives the sex: it is 3, odd, so 男.
        QTest::keyClicks(id, "1234");
        QCOMPARE(Find<QLineEdit>(&window, "编辑框_出生日期")->text(), QString("2008年07月15日"));
        QCOMPARE(Find<QComboBox>(&window, "组合框_性别")->currentText(), QString("男"));
        // Removes 3 and 4; typing 4X then makes position 17 a 4, even, so 女. The sex follows a
        // corrected number and is not fixed by the first one.
        QTest::keyClick(id, Qt::Key_Backspace);
        QTest::keyClick(id, Qt::Key_Backspace);
        QTest::keyClicks(id, "4X");
        QCOMPARE(Find<QComboBox>(&window, "组合框_性别")->currentText(), QString("女"));
        Find<QComboBox>(&window, "组合框_民族")->setEditText("回族");
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_选择照片"), Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);

        QCOMPARE(responder_.shown, QStringList());
        QCOMPARE(number->text(), QString("2024030001"));
        // The box shows 2008年07月15日, but the date is stored in the form with hyphens.
        QCOMPARE(Text(*db_, "出生日期", "2024030001").left(10), QString("2008-07-15"));
        QCOMPARE(Text(*db_, "性别", "2024030001"), QString("女"));
        QCOMPARE(Text(*db_, "民族", "2024030001"), QString("回族"));
        QCOMPARE(Photo(*db_, "2024030001"), PngBytes());
        // After a save the form is locked, so the same student cannot be saved twice as new; 新增
        // unlocks it.
        QVERIFY(!save->isEnabled());
        QVERIFY(!Find<QWidget>(&window, "分组框_基本信息区")->isEnabled());

        // Clears what belongs to one person, such as number, identity number and photo, and keeps
        // the ethnic group for the next entry.
        QTest::mouseClick(addNew, Qt::LeftButton);
        QVERIFY(save->isEnabled());
        QVERIFY(number->text().isEmpty());
        QVERIFY(id->text().isEmpty());
        QVERIFY(Find<PhotoBox>(&window, "图片框_照片")->Bytes().isEmpty());
        QCOMPARE(Find<QComboBox>(&window, "组合框_民族")->currentText(), QString("回族"));  // carried over
        Find<QLineEdit>(&window, "编辑框_姓名")->setText("钱七");
        QTest::keyClick(Find<QLineEdit>(&window, "编辑框_姓名"), Qt::Key_Return);  // Enter saves
        QCOMPARE(number->text(), QString("2024030002"));
        // The first student's photo did not pass to the second.
        QVERIFY(Photo(*db_, "2024030002").isEmpty());
    }

    // A refused save keeps the edit state and the input; a file that is no picture is refused when chosen.
    void windowRefusals() {
        // The file is named like a JPEG but holds plain text, so it can be refused only by looking
        // at its contents.
        QTemporaryDir dir;
        const QString notAPicture = dir.filePath("x.jpg");
        {
            QFile file(notAPicture);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("just text");
        }
        responder_.chooseFile = [&](const QString&) { return notAPicture; };
        StudentEditWindow window(app::EditMode::New, QString());
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_选择照片"), Qt::LeftButton);
        QCOMPARE(responder_.Last(), QString("所选文件不是JPG、BMP或PNG图片，请重新选择！"));
        // The refused file leaves the photo box empty, so a later save would not store it.
        QVERIFY(Find<PhotoBox>(&window, "图片框_照片")->Bytes().isEmpty());

        Find<QLineEdit>(&window, "编辑框_姓名")->setText("孙八");
        // The only fault in the form, so the message below must come from the birth date check.
        Find<QLineEdit>(&window, "编辑框_出生日期")->setText("2024-02-30");
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_保存"), Qt::LeftButton);
        QCOMPARE(responder_.Last(), BirthDateProblemText);
        QVERIFY(Find<QPushButton>(&window, "按钮_保存")->isEnabled());
        QCOMPARE(Find<QLineEdit>(&window, "编辑框_姓名")->text(), QString("孙八"));
        QCOMPARE(Count(*db_, "select count(*) from 学生信息表"), 0);
    }

    // Modify shows the stored student, keeps a category that has no entry any more and the stored photo,
    // and writes back to the loaded number.
    void windowModifiesLoadedStudent() {
        // The student below gets category 99, which is not in this table.
        QVERIFY(db_->ExecuteStatement("insert into 学生类别表 values ('01', '小学'), ('02', '初中')").ok);
        AddStudent(*db_, "2024030007", "周九", "", "110101201001011234");
        // Sets by SQL the fields that AddStudent leaves alone or fills with defaults.
        QVERIFY(db_->ExecuteStatement("update 学生信息表 set 类别 = '99', 性别 = '女', 所属机构 = '总校', "
                                      "优惠方式 = '数额', 优惠值 = 12.5, 入学日期 = '2023-09-01' "
                                      "where 学生编号 = '2024030007'")
                    .ok);
        const QByteArray stored = PngBytes();
        QVERIFY(WritePersonPhoto(*db_, persons::Students(), "2024030007", stored));

        StudentEditWindow window(app::EditMode::Modify, "2024030007");
        // isHidden() is used because the window is never shown in this test; isVisible() would be
        // false for every button.
        QVERIFY(Find<QPushButton>(&window, "按钮_新增")->isHidden());
        QCOMPARE(Find<QLineEdit>(&window, "编辑框_学生编号")->text(), QString("2024030007"));
        QCOMPARE(Find<QLineEdit>(&window, "编辑框_姓名")->text(), QString("周九"));
        // The no-date value appears as an empty box. The identity number contains 20100101 and
        // could supply a date, but loading must not fill in what the record does not have.
        QCOMPARE(Find<QLineEdit>(&window, "编辑框_出生日期")->text(), QString());
        // Also as stored: position 17 of the identity number is 3, which would give 男 if loading
        // derived the sex.
        QCOMPARE(Find<QComboBox>(&window, "组合框_性别")->currentText(), QString("女"));
        QCOMPARE(Find<QLineEdit>(&window, "编辑框_优惠方式")->text(), QString("数额"));
        QCOMPARE(Find<QLineEdit>(&window, "编辑框_优惠值")->text(), QString("12.5"));
        QCOMPARE(Find<QDateEdit>(&window, "日期框_入学日期")->date(), QDate(2023, 9, 1));
        // The box gets an entry for the unknown code, so the save has 99 to write back instead of
        // some other category.
        QVERIFY(Find<QComboBox>(&window, "组合框_学生类别")->currentText().startsWith("99*"));

        Find<QLineEdit>(&window, "编辑框_姓名")->setText("周九九");
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_保存"), Qt::LeftButton);
        QCOMPARE(responder_.shown, QStringList());
        QCOMPARE(Text(*db_, "姓名", "2024030007"), QString("周九九"));
        QCOMPARE(Text(*db_, "类别", "2024030007"), QString("99"));
        QCOMPARE(Text(*db_, "性别", "2024030007"), QString("女"));
        // The empty box goes back to the table as the no-date value, so a save without changes
        // here leaves the date as it was.
        QCOMPARE(Text(*db_, "出生日期", "2024030007").left(10), QString("1899-12-30"));
        QCOMPARE(Photo(*db_, "2024030007"), stored);
        // The save ends the edit state, and 修改 can start it again.
        QVERIFY(Find<QPushButton>(&window, "按钮_修改")->isEnabled());
    }

    // A student without an enrolment date (the no-date value or NULL) keeps none when only 备注 changes;
    // the box shows no date, and a date the user picks is saved.
    void windowKeepsNoEnrolmentDate_data() {
        // The text goes into the UPDATE as SQL, because NULL must stand there without quotes while
        // the date needs them.
        QTest::addColumn<QString>("stored");  // SQL of the stored 入学日期
        QTest::newRow("no-date value") << "'1899-12-30'";
        QTest::newRow("NULL") << "NULL";
    }
    void windowKeepsNoEnrolmentDate() {
        QFETCH(QString, stored);
        AddStudent(*db_, "2024030009", "郑十一");
        QVERIFY(db_->ExecuteStatement(
                       QStringLiteral("update 学生信息表 set 入学日期 = %1 where 学生编号 = '2024030009'")
                           .arg(stored))
                    .ok);
        {
            // This window lives in its own block, so it is gone before the second one opens and
            // loads the student from the table again.
            StudentEditWindow window(app::EditMode::Modify, "2024030009");
            auto* enrolment = Find<QDateEdit>(&window, "日期框_入学日期");
            // Trimmed because a box showing no date may still hold blanks.
            QCOMPARE(enrolment->text().trimmed(), QString());
            Find<QLineEdit>(&window, "编辑框_备注")->setText("转来的学生");
            QTest::mouseClick(Find<QPushButton>(&window, "按钮_保存"), Qt::LeftButton);
            QCOMPARE(responder_.shown, QStringList());
            QCOMPARE(Text(*db_, "备注", "2024030009"), QString("转来的学生"));
            // A stored NULL also becomes 1899-12-30 here; both mean that there is no enrolment
            // date. What must not appear is a real day, such as today's.
            QCOMPARE(Text(*db_, "入学日期", "2024030009").left(10), QString("1899-12-30"));
        }
        StudentEditWindow window(app::EditMode::Modify, "2024030009");
        auto* enrolment = Find<QDateEdit>(&window, "日期框_入学日期");
        // The date is still absent after the first save, so the one set next is clearly the
        // user's.
        QCOMPARE(enrolment->text().trimmed(), QString());
        enrolment->setDate(QDate(2024, 2, 26));
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_保存"), Qt::LeftButton);
        QCOMPARE(Text(*db_, "入学日期", "2024030009").left(10), QString("2024-02-26"));
    }

    // An imported sex outside the box's two entries survives a save of the other fields.
    void windowKeepsAnImportedSex() {
        // 性别 is written by SQL below because the window's list offers no M.
        AddStudent(*db_, "2024030008", "吴十", "", "");
        QVERIFY(db_->ExecuteStatement("update 学生信息表 set 性别 = 'M' where 学生编号 = '2024030008'").ok);
        StudentEditWindow window(app::EditMode::Modify, "2024030008");
        // The box has to show the stored text even though it is not in its list. If it fell back
        // to 男 or 女, the save below would overwrite M.
        QCOMPARE(Find<QComboBox>(&window, "组合框_性别")->currentText(), QString("M"));
        Find<QLineEdit>(&window, "编辑框_姓名")->setText("吴十一");
        QTest::mouseClick(Find<QPushButton>(&window, "按钮_保存"), Qt::LeftButton);
        QCOMPARE(responder_.shown, QStringList());
        QCOMPARE(Text(*db_, "姓名", "2024030008"), QString("吴十一"));
        QCOMPARE(Text(*db_, "性别", "2024030008"), QString("M"));
    }

    // The institution picker writes the chosen node's path; the ethnic-group list is read when it drops down.
    void windowPickers() {
        // Three levels, each node naming its parent; TreeCode is the path of ids, so 少儿班 has
        // 0>1>2>3.
        QVERIFY(db_->ExecuteStatement(
                       "insert into 管理机构信息表 (本ID, 父ID, 机构名称, TreeCode) values "
                       "(1, 0, '总校', '0>1'), (2, 1, '一分部', '0>1>2'), (3, 2, '少儿班', '0>1>2>3')")
                    .ok);
        StudentEditWindow window(app::EditMode::New, QString());
        // The tree is clicked by position further down, and visibility is tested, so the window
        // must be on screen.
        window.show();
        auto* button = Find<QPushButton>(&window, "按钮_选择机构");
        auto* tree = Find<QTreeWidget>(&window, "树型框1");
        QVERIFY(tree->isHidden());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(tree->isVisible());
        QCOMPARE(button->text(), QString("关闭"));
        // Goes down from 总校 through 一分部 to 少儿班.
        QTreeWidgetItem* leaf = tree->topLevelItem(0)->child(0)->child(0);
        QVERIFY(leaf);
        // Opens the branches above the item and brings it into view. An item in a closed branch
        // has no rectangle to click.
        tree->scrollToItem(leaf);
        // visualItemRect() uses the coordinates of the viewport, so the click goes there and not
        // to the tree itself.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(leaf).center());
        // The names on the path are joined without a separator: 总校, 一分部, 少儿班.
        QCOMPARE(Find<QLineEdit>(&window, "编辑框_所属机构")->text(), QString("总校一分部少儿班"));
        // Choosing a node also closes the tree, and the button goes back from 关闭 to 选择.
        QVERIFY(tree->isHidden());
        QCOMPARE(button->text(), QString("选择"));

        TestProgramDirectory programDirectory;
        auto* ethnic = Find<QComboBox>(&window, "组合框_民族");
        // Typed before the list is read and not one of its entries. Filling a combo box can change
        // its text, so the check after the popup makes sure that what the user typed remains.
        ethnic->setEditText("穿青人");
        ethnic->showPopup();
        QCOMPARE(ethnic->count(), 56);
        QCOMPARE(ethnic->itemText(0), QString("汉族"));
        QCOMPARE(ethnic->currentText(), QString("穿青人"));
        ethnic->hidePopup();
    }
};

// Runs the private slots one after another, with init() before and cleanup() after every test and
// every data row. Slots ending in _data supply the rows and do not run as tests.
QTEST_MAIN(StudentEditorTest)
#include "StudentEditorTest.moc"
