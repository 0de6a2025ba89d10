/*
 * Checks the building blocks shared by the student and teacher editors: facts read from identity
 * numbers, birth date texts, photo files, the list of ethnic groups, the filter on the identity
 * box, institution paths, and the identity checks and purge. Most tests call one function directly
 * with a table of inputs and need no window. Those that save or purge persons create a database of
 * their own, so their rows never meet. Messages and file choices go through the responder, which
 * init connects and cleanup releases around each run.
 */
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "AppState.h"
#include "Database.h"
#include "Messages.h"
#include "Paths.h"
#include "PersonPieces.h"
#include "PersonRecords.h"
#include "PersonTable.h"
#include "StudentRecords.h"
#include "StudentTestSupport.h"
#include "TeacherRecords.h"
#include "TestDatabase.h"
#include "TestSession.h"

namespace {

// The path is returned even if the file could not be opened, and the reader then fails on it. The
// file is closed on return, so its bytes are on disk before the caller reads them.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
}

// A new person named 甲 with the identity number, saved; its number, or "" with the refusal told.
template <typename Input, typename Result, typename Save>
QString SaveNewPerson(Connection& db, const QString& idNumber, Save save, QString Result::*number) {
    // Input must be named by the caller, while Result and Save are deduced from the arguments. The
    // member pointer tells which field of the result holds the new number, so one template serves
    // both editors.
    Input input;
    input.isNew = true;
    input.fields.name = QStringLiteral("甲");
    input.fields.idNumber = idNumber;
    const Result saved = save(db, input, {});
    // Puts the reason into the test log, as the caller sees just an empty number.
    if (!saved.ok) qWarning("not saved: %s", qPrintable(saved.message));
    return saved.ok ? saved.*number : QString();
}

}  // namespace

// The responder is a member, so it outlives each init and cleanup pair that uses it.
class PersonPiecesTest : public QObject {
    Q_OBJECT

    messages::TestResponder responder_;

  private slots:
    void init() { BeginTestSession(responder_); }
    void cleanup() { EndTestSession(); }

    // Birth date and sex only from a valid 18-character number naming a calendar date from 1900 on;
    // any other number tells nothing (and is saved all the same, see identityNumbersSaved).
    void derivation_data() {
        QTest::addColumn<QString>("idNumber");
        QTest::addColumn<bool>("derived");
        QTest::addColumn<QString>("birthText");
        QTest::addColumn<QString>("sex");
        // Characters 7 to 14 are the date, here 19900715, and the 17th tells the sex: 1 is odd and
        // gives 男, while the 2 in the next row gives 女.
        QTest::newRow("odd 17th digit") << "110101199007151214" << true << "1990年07月15日"
                                        << "男";
        QTest::newRow("even 17th digit") << "110101199007151224" << true << "1990年07月15日"
                                         << "女";
        // The first seventeen characters are those of the first row, which ends in 4. Both are
        // accepted, so the last character is tested for its form and not computed from the others.
        QTest::newRow("check character X") << "11010119900715121X" << true << "1990年07月15日"
                                           << "男";
        // 2000 is divisible by 400 and so has a 29 February; 1900, used further down, is divisible
        // by 100 but not by 400 and has none.
        QTest::newRow("29 February of a leap year") << "110101200002291214" << true << "2000年02月29日"
                                                    << "男";
        // The earliest day accepted; 31 December 1899 below is refused.
        QTest::newRow("first day of 1900") << "110101190001011234" << true << "1900年01月01日"
                                           << "男";
        QTest::newRow("29 February of another year") << "110101190002291214" << false << ""
                                                     << "";
        QTest::newRow("30 February") << "110101202402301234" << false << ""
                                     << "";
        QTest::newRow("before 1900") << "110101189912311234" << false << ""
                                     << "";
        QTest::newRow("year 1752") << "110101175201011234" << false << ""
                                   << "";
        QTest::newRow("month 00") << "110101200000151234" << false << ""
                                  << "";
        QTest::newRow("month 13") << "110101200013151234" << false << ""
                                  << "";
        QTest::newRow("day 00") << "110101200012001234" << false << ""
                                << "";
        QTest::newRow("day 32") << "110101200012321234" << false << ""
                                << "";
        // X may stand in the last place only, so it is refused within the date and as the 17th
        // character.
        QTest::newRow("X in the year") << "1101012X0012151234" << false << ""
                                       << "";
        QTest::newRow("X as 17th") << "1101012000121512X4" << false << ""
                                   << "";
        // Only the capital X counts. The number is not converted, and nothing is derived from it.
        QTest::newRow("lower-case x") << "11010119900715121x" << false << ""
                                      << "";
        // This row and the next lie one character to either side of the required 18.
        QTest::newRow("17 characters") << "11010119900715121" << false << ""
                                       << "";
        QTest::newRow("19 characters") << "1101011990071512145" << false << ""
                                       << "";
        QTest::newRow("old 15 digits") << "110101900715121" << false << ""
                                       << "";
    }
    void derivation() {
        QFETCH(QString, idNumber);
        QFETCH(bool, derived);
        QFETCH(QString, birthText);
        QFETCH(QString, sex);
        // Without a valid number both texts stay empty, so a caller never gets a date without a
        // sex or the reverse.
        const IdNumberFacts facts = DeriveFromIdNumber(idNumber);
        QCOMPARE(facts.derived, derived);
        QCOMPARE(facts.birthText, birthText);
        QCOMPARE(facts.sex, sex);
    }

    // Only uniqueness is asked of an identity number: both editors save a 15-digit number and an
    // 18-character one whose date is none, as typed, with the birth date the box gives.
    void identityNumbersSaved_data() {
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<QString>("idNumber");
        // Five numbers for each of the two editors give ten rows. The prefix keeps the row names
        // apart, so a failure tells which editor it came from.
        for (const bool teacher : {false, true}) {
            const char* who = teacher ? "teacher" : "student";
            QTest::addRow("%s, 15 digits", who) << teacher << "110101900715121";
            QTest::addRow("%s, 30 February", who) << teacher << "110101202402301234";
            QTest::addRow("%s, month 13", who) << teacher << "110101199013151214";
            QTest::addRow("%s, before 1900", who) << teacher << "110101189912311214";
            QTest::addRow("%s, 17 characters", who) << teacher << "11010119900715121";
        }
    }
    void identityNumbersSaved() {
        QFETCH(bool, teacher);
        QFETCH(QString, idNumber);
        auto db = CreateTestDatabase();
        QVERIFY(db);
        // The save functions differ in their input and result types, so the choice between them is
        // made here and just the new number is carried on.
        const QString number = teacher ? SaveNewPerson<TeacherSaveInput>(*db, idNumber, &SaveTeacher,
                                                                         &TeacherSaveResult::teacherNumber)
                                       : SaveNewPerson<StudentSaveInput>(*db, idNumber, &SaveStudent,
                                                                         &StudentSaveResult::studentNumber);
        QVERIFY(!number.isEmpty());
        // The table description supplies the table and key column. These are names and cannot be
        // bound as values, so they go into the text, while the number is bound.
        const PersonTable& table = teacher ? persons::Teachers() : persons::Students();
        Recordset rs(*db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select 身份证号, 出生日期 from %1 where %2 = ?")
                                 .arg(table.table, table.keyColumn),
                             {number}));
        QCOMPARE(rs.ReadText(0), idNumber);
        // The input gave no birth date, so the stored day is the one that stands for none, and no
        // date was worked out from the number.
        QCOMPARE(rs.ReadDate(1).date(), NoBirthDate());
        // The same number a second time is still refused.
        PersonIdentityInput again;
        // A second new person with another name, so the identity number is all that can clash.
        again.isNew = true;
        again.name = QStringLiteral("乙");
        again.idNumber = idNumber;
        QCOMPARE(CheckPersonIdentity(*db, table, again).message, IdNumberTakenText);
    }

    void dateTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("birthDate");  // invalid: refused
        // An empty text is accepted and read as 1899-12-30, a day that marks a missing birth date.
        // The same day typed out is refused below as earlier than 1900, so a typed date cannot be
        // mistaken for the mark.
        QTest::newRow("empty is no birth date") << "" << QDate(1899, 12, 30);
        QTest::newRow("blanks are no birth date") << "  " << QDate(1899, 12, 30);
        QTest::newRow("picker text") << "2024-03-05" << QDate(2024, 3, 5);
        // The form that DeriveFromIdNumber produces, so a derived birth date can be read back from
        // the box.
        QTest::newRow("derived text") << "2008年07月15日" << QDate(2008, 7, 15);
        QTest::newRow("short") << "2008-7-5" << QDate(2008, 7, 5);
        QTest::newRow("slashes") << "2008/07/05" << QDate(2008, 7, 5);
        // The right form is not enough: the day must exist in the calendar, whichever of the two
        // forms is used.
        QTest::newRow("30 February") << "2024-02-30" << QDate();
        QTest::newRow("derived 30 February") << "2024年02月30日" << QDate();
        QTest::newRow("month 13") << "2024-13-01" << QDate();
        QTest::newRow("before 1900") << "1899-12-30" << QDate();
        QTest::newRow("words") << "去年" << QDate();
        QTest::newRow("two-digit year") << "24-03-05" << QDate();
        // The whole text must match; a good date at its start is not accepted.
        QTest::newRow("trailing junk") << "2024-03-05x" << QDate();
    }
    void dateTexts() {
        QFETCH(QString, text);
        QFETCH(QDate, birthDate);
        // Starts from a known day, so the check below can tell that a refused text leaves the
        // caller's value untouched.
        QDate read(2000, 1, 1);
        QCOMPARE(ReadBirthDateText(text, &read), birthDate.isValid());
        QCOMPARE(read, birthDate.isValid() ? birthDate : QDate(2000, 1, 1));
        // What the box shows of a stored date reads back as the same day.
        if (birthDate.isValid() && birthDate.year() >= 1900) {
            // The mark for a missing birth date lies before 1900 and is left out of this round
            // trip.
            QDate again;
            QVERIFY(ReadBirthDateText(BirthDateBoxText(QDateTime(birthDate, QTime(0, 0))), &again));
            QCOMPARE(again, birthDate);
        }
    }

    // Photos are JPG, BMP or PNG of at most 5 MB, kept byte for byte; anything else is refused with a
    // message.
    void photoFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString notAPicture = "所选文件不是JPG、BMP或PNG图片，请重新选择！";
        QTest::newRow("jpg") << "a.jpg" << ImageBytes("JPG") << "";
        QTest::newRow("bmp") << "a.bmp" << ImageBytes("BMP") << "";
        QTest::newRow("png") << "a.png" << ImageBytes("PNG") << "";
        // The contents decide, not the file's extension.
        QTest::newRow("png named jpg") << "b.jpg" << ImageBytes("PNG") << "";
        QTest::newRow("text named jpg") << "c.jpg" << QByteArray("hello") << notAPicture;
        QTest::newRow("empty file") << "d.png" << QByteArray() << notAPicture;
        // A PNG signature and header chunk take 33 bytes, so at 40 bytes the picture's size can
        // still be read but its pixels cannot. Checking the header alone would let this file
        // through.
        QTest::newRow("cut-off png") << "e.png" << ImageBytes("PNG").left(40) << notAPicture;
        QTest::newRow("gif") << "f.gif" << QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 19)
                             << notAPicture;
        // A readable bitmap followed by zeros up to just over the limit, so the refusal must come
        // from the file's length and carry the message about size.
        QByteArray large = ImageBytes("BMP");
        large.append(QByteArray(MaxPhotoBytes, '\0'));
        QTest::newRow("over 5 MB") << "g.bmp" << large << "照片文件不能大于5MB，请重新选择！";
    }
    void photoFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const PhotoFileResult result = ReadPhotoFile(WriteFile(dir, name, bytes));
        QCOMPARE(result.message, message);
        QCOMPARE(result.ok, message.isEmpty());
        // A refused file hands back no bytes, so a caller cannot store them by mistake.
        QCOMPARE(result.bytes, result.ok ? bytes : QByteArray());
        // A file that does not exist is refused as well.
        QVERIFY(!ReadPhotoFile(dir.filePath("missing.png")).ok);
    }

    // Large pictures: a phone's 48-megapixel JPEG and a small PNG that decodes to 100 MB are taken and
    // stored scaled down to StoredPhotoSide; a picture above MaxPhotoPixels is refused as too large (read
    // from its header), not as "not a picture".
    void largePhotos_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QByteArray>("storedFormat");
        // Just reorders the arguments, so that each row reads as size, pixel format and file type.
        const auto encode = [](QSize size, QImage::Format format, const char* as) {
            return ImageBytes(as, size, format);
        };
        // The longer side is brought to 1600 and the shape is kept: 8000 × 6000 divided by 5 gives
        // 1600 × 1200. A JPEG stays a JPEG.
        QTest::newRow("48-megapixel JPEG")
            << "phone.jpg" << encode({8000, 6000}, QImage::Format_RGB888, "JPG") << "" << QSize(1600, 1200)
            << QByteArray("jpeg");
        // 5000 × 5000 pixels of 4 bytes each make 100 million bytes in memory, though the file
        // itself stays within the limit.
        QTest::newRow("PNG of 100 MB decoded")
            << "wide.png" << encode({5000, 5000}, QImage::Format_ARGB32, "PNG") << "" << QSize(1600, 1600)
            << QByteArray("png");
        // 2000 × 1000 is scaled by 0.8. The scaled picture is written anew as PNG, so a bitmap
        // changes its format here.
        QTest::newRow("BMP above the stored side")
            << "scan.bmp" << encode({2000, 1000}, QImage::Format_Mono, "BMP") << "" << QSize(1600, 800)
            << QByteArray("png");
        // At one bit per pixel this takes just 12.5 million bytes decoded, so it is the number of
        // pixels that is refused and not the memory needed.
        QTest::newRow("100 megapixels") << "huge.png" << encode({10000, 10000}, QImage::Format_Mono, "PNG")
                                        << PhotoTooLargeText << QSize() << QByteArray();
    }
    void largePhotos() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QSize, stored);
        QFETCH(QByteArray, storedFormat);
        // A file over the byte limit would be refused for its length and never reach the pixel
        // rules tested here. An empty array would mean that the picture could not be encoded.
        QVERIFY(!bytes.isEmpty() && bytes.size() <= MaxPhotoBytes);
        QTemporaryDir dir;
        const PhotoFileResult result = ReadPhotoFile(WriteFile(dir, name, bytes));
        QCOMPARE(result.message, message);
        QCOMPARE(result.ok, message.isEmpty());
        // The refused row has no stored picture to look into.
        if (!result.ok) return;
        // QBuffer needs a byte array it may change, and the result is const. The copy has to live
        // as long as the buffer and the reader.
        QByteArray copy = result.bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), storedFormat);
        QCOMPARE(reader.size(), stored);
        // Shown from one bounded decode.
        QCOMPARE(DecodePhoto(result.bytes, QSize(120, 160)).size(),
                 stored.scaled(120, 160, Qt::KeepAspectRatio));
    }

    // The photo box keeps what it took; a refused file leaves the earlier photo.
    void photoBox() {
        QTemporaryDir dir;
        const QString good = WriteFile(dir, "p.png", ImageBytes("PNG"));
        const QString bad = WriteFile(dir, "q.png", "nope");
        PhotoBox box;
        // Answers the file dialog with a path, so ChooseFile runs through without a user.
        responder_.chooseFile = [&](const QString&) { return good; };
        QVERIFY(box.ChooseFile(nullptr));
        QCOMPARE(box.Bytes(), ImageBytes("PNG"));
        responder_.chooseFile = [&](const QString&) { return bad; };
        QVERIFY(!box.ChooseFile(nullptr));
        QCOMPARE(responder_.Last(), QString("所选文件不是JPG、BMP或PNG图片，请重新选择！"));
        QCOMPARE(box.Bytes(), ImageBytes("PNG"));
        // An empty path is what a cancelled dialog gives: nothing is taken, and the earlier photo
        // stays.
        responder_.chooseFile = [](const QString&) { return QString(); };
        QVERIFY(!box.ChooseFile(nullptr));
        QCOMPARE(box.Bytes(), ImageBytes("PNG"));
    }

    void ethnicGroups() {
        {
            // The program directory lasts for this block, and the list is read from a file in it.
            TestProgramDirectory directory;
            const QStringList groups = ReadEthnicGroups();
            QCOMPARE(groups.size(), 56);
            QCOMPARE(groups.first(), QString("汉族"));
            QCOMPARE(groups.last(), QString("基诺族"));
            // With 56 entries, 56 different ones mean that none is repeated.
            QCOMPARE(QSet<QString>(groups.begin(), groups.end()).size(), 56);
            QVERIFY(QFile::remove(EthnicGroupFilePath()));
            // The file was there a moment ago and the list is now empty, so each call reads the
            // file again and no built-in list steps in.
            QVERIFY(ReadEthnicGroups().isEmpty());
        }
    }

    // The identity box's filter on typed keys; a loaded text of another form stays, and deleting works.
    void identityBoxFilter() {
        QLineEdit id;
        QLineEdit birth;
        QComboBox sex;
        sex.addItems({"男", "女"});
        new IdNumberFilter(&id, &birth, &sex);
        // The x, the blank, the a, the slash and the hyphen are dropped, which leaves 15 digits.
        // An x is refused here because it is not in the last place.
        QTest::keyClicks(&id, "1101x01 19a9/0-07151");
        QCOMPARE(id.text(), QString("110101199007151"));
        QVERIFY(birth.text().isEmpty());
        // These keys complete the 18 characters, with X allowed as the last. The birth date and
        // sex are filled at that moment; the 17th digit is 2, hence 女.
        QTest::keyClicks(&id, "22X");
        QCOMPARE(id.text(), QString("11010119900715122X"));
        QCOMPARE(birth.text(), QString("1990年07月15日"));
        QCOMPARE(sex.currentText(), QString("女"));
        QTest::keyClicks(&id, "5");  // a 19th character is not taken
        QCOMPARE(id.text(), QString("11010119900715122X"));

        // Emptied so that a date derived from the next text would be noticed.
        birth.clear();
        // The text has 18 characters and an odd 17th digit, so deriving from it would have changed
        // the sex to 男; the lower-case x prevents that.
        id.setText("11010119900715111x");  // loaded as stored: shown, nothing derived
        QCOMPARE(id.text(), QString("11010119900715111x"));
        QVERIFY(birth.text().isEmpty());
        QCOMPARE(sex.currentText(), QString("女"));
        // Moves the cursor behind the last character without selecting, so that Backspace removes
        // just the x.
        id.end(false);
        QTest::keyClick(&id, Qt::Key_Backspace);
        QCOMPARE(id.text(), QString("11010119900715111"));
    }

    void institutionPath() {
        QTreeWidget tree;
        // Each item belongs to its parent and the first to the tree, which frees them all when it
        // goes out of scope.
        auto* top = new QTreeWidgetItem(&tree, QStringList{"总校"});
        auto* middle = new QTreeWidgetItem(top, QStringList{"一分部"});
        auto* leaf = new QTreeWidgetItem(middle, QStringList{"少儿班"});
        QCOMPARE(InstitutionPath(top), QString("总校"));
        // The texts are joined from the top down to the node with no separator between them.
        QCOMPARE(InstitutionPath(leaf), QString("总校一分部少儿班"));
    }

    // The same checks and purge serve the teacher table: its own numbers, its teaching records.
    void teacherTableUsesTheSamePieces() {
        auto db = CreateTestDatabase();
        QVERIFY(db);
        // The first teacher is marked as deleted and holds T1 and the identity number; the second
        // is live. The checks are made for the second one.
        QVERIFY(db->ExecuteStatement(
                      "insert into 教师信息表 (教师编号, 姓名, 自定编号, 身份证号, 删除状态) values "
                      "('J202403001', '甲', 'T1', '110101199007151214', '已删除'), "
                      "('J202403002', '乙', 'T2', '', NULL)")
                    .ok);
        QVERIFY(
            db->ExecuteStatement("insert into 教师教学记录表 (教学记录号, 授课教师) values ('J202403150001', "
                                 "'J202403001'), ('J202403150002', 'J202403002')")
                .ok);
        PersonIdentityInput input;
        input.isNew = false;
        // The key of the row being edited, which lets the check leave that row out when it looks
        // for the same numbers.
        input.loadedKey = "J202403002";
        input.name = "乙";
        input.customNumber = "T1";
        // T1 belongs to the deleted teacher, so the numbers of deleted persons stay taken until
        // they are purged.
        QCOMPARE(CheckPersonIdentity(*db, persons::Teachers(), input).message, CustomNumberTakenText);
        input.customNumber = "T2";
        // T0 differs from T2, so the custom number counts as changed. T2 is found on the person's
        // own row only, which is no clash, and the check goes on to the identity number.
        input.loadedCustomNumber = "T0";
        input.idNumber = "110101199007151214";
        QCOMPARE(CheckPersonIdentity(*db, persons::Teachers(), input).message, IdNumberTakenText);
        // An empty identity number is not tested for being unique.
        input.idNumber.clear();
        QVERIFY(CheckPersonIdentity(*db, persons::Teachers(), input).ok);

        // Names the table whose rows go with the person and the column in it that holds the
        // person's number.
        const QList<KeyColumn> records{{"教师教学记录表", "授课教师"}};
        const PersonsOutcome outcome =
            PurgePersons(*db, persons::Teachers(), {"J202403001", "J202403002"}, records);
        // Just the person marked as deleted is purged; a live one in the same call is reported
        // back and does not stop the others.
        QCOMPARE(outcome.done, QStringList{"J202403001"});
        QCOMPARE(outcome.notDone, QStringList{"J202403002"});  // live: untouched
        Recordset rs(*db);
        rs.OpenQuery("select count(*) from 教师教学记录表");
        // The purged teacher's record is gone and the live teacher's is still there.
        QCOMPARE(rs.ReadInteger(0), 1);
        rs.OpenQuery("select count(*) from 教师信息表");
        QCOMPARE(rs.ReadInteger(0), 1);
    }
};

// Supplies main with an application object, which the line edits, the combo box and the tree in
// these tests need.
QTEST_MAIN(PersonPiecesTest)
#include "PersonPiecesTest.moc"
