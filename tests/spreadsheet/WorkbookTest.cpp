/*
 * Qt Test suite that drives a spreadsheet reader and writer from outside and checks what comes
 * back: cell kinds, texts, used range, sheet names, error messages. Input reaches ReadWorkbook by
 * four roads: files made by WorkbookWriter, xlsx parts put together by hand and zipped, stored
 * fixtures, and damaged or mutated bytes. Tests share one temporary folder and reuse file names in
 * it, so a test writes its file before it reads it. The test of cut-short writes also changes
 * process-wide state, a file size limit and a signal handler, and has to put both back before its
 * checks can end it.
 */
#include <sys/resource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "BiffRecords.h"
#include "Workbook.h"
#include "WorkbookFiles.h"
#include "WorkbookWriter.h"

namespace {

// QFINDTESTDATA returns an empty string when the fixture is not found, so a missing file shows up
// as a failed read or an empty byte array in the caller, not here.
QString Fixture(const QString& name) { return QFINDTESTDATA(QStringLiteral("fixtures/") + name); }

}  // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, whose rows it replays one by one. The object lives for the whole run, so dir_ and the
// files in it stay until the last test is over.
class WorkbookTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // The same name gives the same file in every test. Rows that share a name therefore overwrite
    // one another's file, and a test that needs the file absent must remove it first.
    QString Path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    // Letters count in base 26 without a zero digit, which is why the rows sit around the points
    // where a letter is added: 702 is ZZ and 703 is AAA (676 + 26 + 1). XFD is 24*676 + 6*26 + 4 =
    // 16384.
    void columnLetters_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("letters");
        QTest::newRow("first") << 1 << "A";
        QTest::newRow("26th") << 26 << "Z";
        QTest::newRow("27th") << 27 << "AA";
        QTest::newRow("52nd") << 52 << "AZ";
        QTest::newRow("53rd") << 53 << "BA";
        QTest::newRow("104th, the old last") << 104 << "CZ";
        QTest::newRow("105th, past the old last") << 105 << "DA";
        QTest::newRow("702nd") << 702 << "ZZ";
        QTest::newRow("703rd") << 703 << "AAA";
        QTest::newRow("sheet's last") << 16384 << "XFD";
        // Numbers outside 1 to 16384 are expected to give an empty text, not a clamped or wrapped
        // column.
        QTest::newRow("zero") << 0 << "";
        QTest::newRow("past the sheet") << 16385 << "";
    }
    void columnLetters() {
        QFETCH(int, column);
        QFETCH(QString, letters);
        QCOMPARE(ColumnLetters(column), letters);
        // The way back is checked with the same row. Column 16385 has no letters, and the empty
        // text must give 0, not 16385, hence the special case.
        QCOMPARE(ColumnNumber(letters), letters.isEmpty() ? 0 : column);
    }

    void columnNumberRefusesOtherText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("small letter") << "a";
        QTest::newRow("digit") << "A1";
        QTest::newRow("Chinese") << "甲";
        // XFE would be 16385, one past the last column, so three capital letters alone are not
        // enough to be accepted.
        QTest::newRow("past XFD") << "XFE";
        QTest::newRow("four letters") << "AAAA";
    }
    void columnNumberRefusesOtherText() {
        QFETCH(QString, text);
        QCOMPARE(ColumnNumber(text), 0);
    }

    // What the writer puts down comes back cell by cell with its kind.
    void writtenCellsReadBack_data() {
        QTest::addColumn<bool>("constantMemory");
        QTest::newRow("constant memory") << true;
        QTest::newRow("in memory") << false;
    }
    void writtenCellsReadBack() {
        QFETCH(bool, constantMemory);
        const QString path = Path(QStringLiteral("written.xlsx"));
        // Longer than a cell may hold, to show that the writer cuts such a text down and still
        // succeeds.
        const QString longText(40000, QChar(u'长'));
        {
            // The inner block destroys the writer before the file is read, so nothing it holds can
            // still be open or unflushed by then.
            WorkbookWriter writer(path, QStringLiteral("导出"), constantMemory);
            QVERIFY(writer.IsOpen());
            // These four texts look like a formula or numbers. They must come back as text,
            // character for character: 00123 keeps its zeros and +86 its sign.
            writer.WriteText(1, 1, QStringLiteral("=1+1"));
            writer.WriteText(1, 2, QStringLiteral("+8613800138000"));
            writer.WriteText(1, 3, QStringLiteral("00123"));
            writer.WriteText(1, 4, QStringLiteral("13800138000"));
            writer.WriteText(1, 5, longText);
            // A lone cell far to the right. It makes the last used column 105, while columns 6 to
            // 104 of the row stay empty.
            writer.WriteText(1, 105, QStringLiteral("第105列"));
            // Too large for a 32-bit integer, and long enough that a short number format would
            // show an exponent. The text read back must be the plain eleven digits.
            writer.WriteNumber(2, 1, 13800138000.0);
            writer.WriteNumber(2, 2, 1234.5, CellStyle::Money);
            writer.WriteMoment(2, 3, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), true);
            writer.WriteMoment(2, 4, QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)), false);
            // Midnight of 1899-12-30 is day 0 of the 1900 date system. The check below expects
            // this cell to come back as empty, not as a date.
            writer.WriteMoment(2, 5, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), true);
            writer.WriteNumber(2, 6, -0.25);
            // Close comes before any reading, and its result is checked with Error as the message,
            // so a failed write is reported here and not as a puzzling read error.
            QVERIFY2(writer.Close(), qPrintable(writer.Error()));
        }
        const WorkbookReadResult read = ReadWorkbook(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.workbook.SheetNames(), QStringList{QStringLiteral("导出")});
        const WorkbookSheet& sheet = read.workbook.sheets[0];
        QCOMPARE(sheet.FirstRow(), 1);
        QCOMPARE(sheet.LastRow(), 2);
        QCOMPARE(sheet.LastColumn(), 105);
        const QStringList texts = {"=1+1", "+8613800138000", "00123", "13800138000"};
        // Cells count from 1 and the list from 0, hence texts[c - 1].
        for (int c = 1; c <= texts.size(); ++c) {
            QCOMPARE(sheet.Kind(1, c), CellKind::Text);
            QCOMPARE(sheet.Text(1, c), texts[c - 1]);
        }
        QCOMPARE(sheet.Text(1, 5), longText.left(WorkbookWriter::MaxTextLength));
        QCOMPARE(sheet.Text(1, 105), QStringLiteral("第105列"));
        QCOMPARE(sheet.Kind(2, 1), CellKind::Number);
        QCOMPARE(sheet.Text(2, 1), QStringLiteral("13800138000"));
        // QCOMPARE compares doubles with a small relative tolerance, so the stored decimal need
        // not give back the very same bits.
        QCOMPARE(sheet.Cell(2, 2).number, 1234.5);
        QCOMPARE(sheet.Kind(2, 3), CellKind::Date);
        QCOMPARE(sheet.Cell(2, 3).moment, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QCOMPARE(sheet.Text(2, 4), QStringLiteral("2024-03-05 09:07:03"));
        QCOMPARE(sheet.Kind(2, 5), CellKind::Empty);
        QCOMPARE(sheet.Text(2, 6), QStringLiteral("-0.25"));
        // No cell became a formula.
        for (const auto& part : ReadZipParts(path)) QVERIFY(!part.second.contains("<f>"));
    }

    // Cells C5 and E7 span rows 5 to 7 and columns 3 to 5, so both counts are 3. D6 lies inside
    // that range but was never written and must read as empty. Row and column arguments stay sheet
    // positions, not offsets into the range.
    void usedRangeStartsWhereTheCellsStart() {
        const QString path = Path(QStringLiteral("offset.xlsx"));
        {
            WorkbookWriter writer(path);
            writer.WriteText(5, 3, QStringLiteral("姓名"));
            writer.WriteText(7, 5, QStringLiteral("末"));
            QVERIFY(writer.Close());
        }
        const WorkbookReadResult read = ReadWorkbook(path);
        QVERIFY(read.ok);
        const WorkbookSheet& sheet = read.workbook.sheets[0];
        QCOMPARE(sheet.FirstRow(), 5);
        QCOMPARE(sheet.FirstColumn(), 3);
        QCOMPARE(sheet.RowCount(), 3);
        QCOMPARE(sheet.ColumnCount(), 3);
        QCOMPARE(sheet.Text(5, 3), QStringLiteral("姓名"));
        QCOMPARE(sheet.Kind(6, 4), CellKind::Empty);
    }

    // Files written by another program, as .xlsx and as .xls (see fixtures/students-libreoffice.fods).
    void otherProgramsWorkbooks_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("formulaValue");
        QTest::newRow("xlsx") << "students-libreoffice.xlsx" << true;
        // FreeXL passes formula cells over; the records give the result the file stores.
        QTest::newRow("xls") << "students-libreoffice.xls" << true;
    }
    // Both formats must satisfy the same expectations, so a difference between the xlsx and the
    // xls path shows up as one failing row. The table starts at B3, which also checks that
    // positions are not shifted to A1.
    void otherProgramsWorkbooks() {
        QFETCH(QString, file);
        QFETCH(bool, formulaValue);
        const WorkbookReadResult read = ReadWorkbook(Fixture(file));
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.workbook.SheetNames(),
                 (QStringList{QStringLiteral("学生名单"), QStringLiteral("Sheet2")}));
        const WorkbookSheet* sheet = read.workbook.SheetNamed(QStringLiteral("学生名单"));
        // QVERIFY leaves the test when the pointer is null, before the lines below dereference it.
        QVERIFY(sheet);
        QCOMPARE(sheet->FirstRow(), 3);
        QCOMPARE(sheet->FirstColumn(), 2);
        QCOMPARE(sheet->LastRow(), 5);
        QCOMPARE(sheet->LastColumn(), 6);
        QCOMPARE(sheet->Text(3, 2), QStringLiteral("姓名"));
        QCOMPARE(sheet->Kind(4, 3), CellKind::Text);
        // The leading zero survives only because the cell is text; as a number it would be lost.
        QCOMPARE(sheet->Text(4, 3), QStringLiteral("013800138000"));
        QCOMPARE(sheet->Kind(4, 4), CellKind::Date);
        QCOMPARE(sheet->Cell(4, 4).moment.date(), QDate(2010, 3, 5));
        QCOMPARE(sheet->Cell(4, 5).number, 0.85);
        if (formulaValue) {
            QCOMPARE(sheet->Cell(4, 6).number, 1.7);  // a formula gives its value
            QVERIFY(sheet->Cell(4, 6).formula);
        } else {
            QCOMPARE(sheet->Kind(4, 6), CellKind::Empty);
        }
        QCOMPARE(sheet->Text(5, 2), QStringLiteral("李四合并"));
        QCOMPARE(sheet->Kind(5, 3), CellKind::Empty);  // the rest of a merged area
        QCOMPARE(sheet->Text(5, 5), QStringLiteral("13800138000"));
        QCOMPARE(sheet->Cell(5, 4).moment.date(), QDate(1999, 12, 31));
        // Sheet names are found regardless of case. This check of the pointer also guards the
        // dereference on the next line.
        QVERIFY(read.workbook.SheetNamed(QStringLiteral("SHEET2")));
        QCOMPARE(read.workbook.SheetNamed(QStringLiteral("sheet2"))->Text(1, 1), QStringLiteral("second"));
    }

    // The xlsx cell forms, one per case: sheet data (and shared strings / styles) → cell A1 kind and text.
    void cellForms_data() {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<QByteArray>("sharedStrings");
        QTest::addColumn<QByteArray>("styles");
        QTest::addColumn<QByteArray>("workbookProperties");
        // The kind travels as int because QFETCH needs exactly the type given to addColumn; the
        // test casts the kind it reads to int as well.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // The s attribute of a cell is a zero-based index into cellXfs, not a format number: s="1"
        // leads to built-in date format 14, s="2" to custom format 164, s="3" to 165 and s="4" to
        // the text format 49. Reordering the xf entries changes the meaning of the rows below.
        const QByteArray dateStyles =
            "<numFmts><numFmt numFmtId=\"164\" "
            "formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
            "<numFmt numFmtId=\"165\" formatCode=\"[Red]0.00;&quot;day&quot;\"/></numFmts>"
            "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
            "<xf numFmtId=\"49\"/></cellXfs>";
        // Index 1 picks the second shared string. Its text is the runs joined, 张 and 三, while the
        // phonetic run zhang must not be added.
        QTest::newRow("rich shared string without its phonetic run")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>")
            << QByteArray(
                   "<si><t>x</t></si><si><r><t>张</t></r><r><rPr/><t>三</t></r><rPh><t>zhang</t></rPh></si>")
            << QByteArray() << QByteArray() << int(CellKind::Text) << "张三";
        // Text that starts with an equals sign stays text, because the cell type decides and not
        // the first character.
        QTest::newRow("inline string")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>=SUM(A2)</t></is></c></row>")
            << QByteArray() << QByteArray() << QByteArray() << int(CellKind::Text) << "=SUM(A2)";
        // The text comes from the stored value in v; the formula in f is not evaluated.
        QTest::newRow("formula giving a text")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"str\"><f>A2&amp;\"x\"</f><v>yx</v></c></row>")
            << QByteArray() << QByteArray() << QByteArray() << int(CellKind::Text) << "yx";
        QTest::newRow("formula giving a number")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c></row>") << QByteArray()
            << QByteArray() << QByteArray() << int(CellKind::Number) << "2";
        QTest::newRow("boolean") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c></row>")
                                 << QByteArray() << QByteArray() << QByteArray() << int(CellKind::Boolean)
                                 << "TRUE";
        QTest::newRow("error") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c></row>")
                               << QByteArray() << QByteArray() << QByteArray() << int(CellKind::Error)
                               << "#DIV/0!";
        QTest::newRow("ISO date cell")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-03-05T09:07:03</v></c></row>")
            << QByteArray() << QByteArray() << QByteArray() << int(CellKind::Date) << "2024-03-05 09:07:03";
        // Day 45356 is 2024-03-05: 45292 is the first of January 2024, and 64 days follow. The
        // text is in the ISO form and, with no fraction of a day, shows no time.
        QTest::newRow("built-in date format")
            << QByteArray("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45356</v></c></row>") << QByteArray()
            << dateStyles << QByteArray() << int(CellKind::Date) << "2024-03-05";
        // The half day in 45356.5 gives 12:00. The text shows the time because of the fraction,
        // although the cell's format names only year, month and day.
        QTest::newRow("custom date format with quoted Chinese")
            << QByteArray("<row r=\"1\"><c r=\"A1\" s=\"2\"><v>45356.5</v></c></row>") << QByteArray()
            << dateStyles << QByteArray() << int(CellKind::Date) << "2024-03-05 12:00:00";
        // Format 165 has a d in [Red] and the letters of "day" in quotes. Both must be left out
        // when a format is searched for date letters, or a plain amount would turn into a date.
        QTest::newRow("colour and quoted day are no date")
            << QByteArray("<row r=\"1\"><c r=\"A1\" s=\"3\"><v>45356</v></c></row>") << QByteArray()
            << dateStyles << QByteArray() << int(CellKind::Number) << "45356";
        // The kind follows the stored value, not the format: a number in a text-formatted cell has
        // already lost any leading zeros, so it is still reported as a number.
        QTest::newRow("text format keeps a number a number")
            << QByteArray("<row r=\"1\"><c r=\"A1\" s=\"4\"><v>13800138000</v></c></row>") << QByteArray()
            << dateStyles << QByteArray() << int(CellKind::Number) << "13800138000";
        // With date1904 set, day 0 is 1904-01-01 and a real date, unlike day 0 of the 1900 system,
        // which the written-cells test expects to be empty.
        QTest::newRow("1904 date system")
            << QByteArray("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c></row>") << QByteArray() << dateStyles
            << QByteArray("<workbookPr date1904=\"1\"/>") << int(CellKind::Date) << "1904-01-01";
        // XML parsers turn a raw carriage return into a line feed, so it is stored as _x000D_.
        // Only the carriage return is escaped here; the line feed after it is a real one.
        QTest::newRow("escaped carriage return in a shared string")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")
            << QByteArray("<si><t>北京市_x000D_\n海淀区</t></si>") << QByteArray() << QByteArray()
            << int(CellKind::Text) << "北京市\r\n海淀区";
        // _x005F_ stands for the underscore. Decoding must go over the text once: the result
        // _x0041_ looks like an escape itself, and a second pass would turn it into A.
        QTest::newRow("escaped underscore keeps an escape-like text")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")
            << QByteArray("<si><t>代码_x005F_x0041_结束</t></si>") << QByteArray() << QByteArray()
            << int(CellKind::Text) << "代码_x0041_结束";
        // _x0041_ gives A and _x0009_ a tab, each with underscores of its own although they touch.
        // The tail _x00 has too few digits and no closing underscore, so it stays as it is.
        QTest::newRow("escapes in an inline string")
            << QByteArray(
                   "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>_x0041__x0009_b_x00</t></is></c></row>")
            << QByteArray() << QByteArray() << QByteArray() << int(CellKind::Text) << "A\tb_x00";
        QTest::newRow("escape in a formula's text")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"str\"><f>A2</f><v>a_x000A_b</v></c></row>")
            << QByteArray() << QByteArray() << QByteArray() << int(CellKind::Text) << "a\nb";
        // Without r attributes the position comes from the order, so the first cell of the first
        // row is A1.
        QTest::newRow("cells and rows without references")
            << QByteArray("<row><c t=\"inlineStr\"><is><t>a</t></is></c></row>") << QByteArray()
            << QByteArray() << QByteArray() << int(CellKind::Text) << "a";
    }
    void cellForms() {
        QFETCH(QByteArray, sheetData);
        QFETCH(QByteArray, sharedStrings);
        QFETCH(QByteArray, styles);
        QFETCH(QByteArray, workbookProperties);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const QString path = Path(QStringLiteral("forms.xlsx"));
        // The same file is written anew for each row, and the write is checked so that an earlier
        // row's file cannot be read by mistake.
        QVERIFY(WriteZip(path, XlsxParts(sheetData, sharedStrings, styles, workbookProperties)));
        const WorkbookReadResult read = ReadWorkbook(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(int(read.workbook.sheets[0].Kind(1, 1)), kind);
        QCOMPARE(read.workbook.sheets[0].Text(1, 1), text);
    }

    // Control characters and texts that look like escapes come back exactly as written.
    void escapedTextsRoundTrip_data() {
        QTest::addColumn<bool>("constantMemory");
        QTest::newRow("constant memory") << true;
        QTest::newRow("in memory") << false;
    }
    void escapedTextsRoundTrip() {
        QFETCH(bool, constantMemory);
        // Holds the characters U+0001 to U+001F, most of which XML 1.0 does not allow in any form.
        // They survive only if the writer escapes them and the reader undoes it.
        QString controls;
        for (char16_t c = 1; c < 32; ++c) controls.append(QChar(c));
        // The literal escape-like texts need their own underscore escaped, or reading would decode
        // them: _x0041_ would come back as A and _x005F_ as a single underscore. The last entry
        // sets a literal escape with a small letter next to a real carriage return.
        const QStringList texts = {controls,
                                   QStringLiteral("北京市\r\n海淀区"),
                                   QStringLiteral("代码_x0041_结束"),
                                   QStringLiteral("_x005F_"),
                                   QStringLiteral("a_x00"),
                                   QStringLiteral("_x000d_\r")};
        const QString path = Path(QStringLiteral("escapes.xlsx"));
        {
            WorkbookWriter writer(path, QStringLiteral("Sheet1"), constantMemory);
            for (int i = 0; i < texts.size(); ++i) writer.WriteText(i + 1, 1, texts[i]);
            QVERIFY2(writer.Close(), qPrintable(writer.Error()));
        }
        const WorkbookReadResult read = ReadWorkbook(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        for (int i = 0; i < texts.size(); ++i) QCOMPARE(read.workbook.sheets[0].Text(i + 1, 1), texts[i]);
    }

    // One LibreOffice sheet saved as .xls and as .xlsx (fixtures/students-formulas.fods): empty text cells,
    // formulas giving texts, numbers, booleans, errors and the empty text, a long number.
    void libreOfficeCellsAndFormulas_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls with empty texts, which FreeXL refuses") << "students-formulas.xls";
        QTest::newRow("xlsx") << "students-formulas.xlsx";
    }
    void libreOfficeCellsAndFormulas() {
        QFETCH(QString, file);
        const WorkbookReadResult read = ReadWorkbook(Fixture(file));
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.workbook.SheetNames(), (QStringList{QStringLiteral("学生"), QStringLiteral("其他")}));
        const WorkbookSheet& sheet = read.workbook.sheets[0];
        // One expected cell. The position goes into the failure message, and formula tells whether
        // the value came from a formula, which the kind alone does not show.
        struct Expected {
            int row, column;
            CellKind kind;
            const char* text;
            bool formula;
        };
        // Two empty-looking cases differ: D2 holds an empty text and counts as empty, while B4 is
        // a formula whose result is the empty text and stays a text cell. C2 and C3 show the cost
        // of storing a long number: as text it keeps all 18 digits, as a number it comes out with
        // an exponent.
        const Expected cells[] = {
            {1, 1, CellKind::Text, "学生编号", false}, {2, 3, CellKind::Text, "110101201107010011", false},
            {2, 4, CellKind::Empty, "", false},        {2, 5, CellKind::Number, "0.85", true},
            {3, 2, CellKind::Text, "李四", true},      {3, 3, CellKind::Number, "1.1010120110701e+17", false},
            {3, 4, CellKind::Boolean, "TRUE", true},   {4, 2, CellKind::Text, "", true},
            {5, 1, CellKind::Empty, "", false},        {6, 3, CellKind::Number, "12345", false},
            {6, 4, CellKind::Error, "#DIV/0!", true},
        };
        for (const Expected& e : cells) {
            const SheetCell cell = sheet.Cell(e.row, e.column);
            // Gives the cell a name such as B4 for the message; without it a failure in this loop
            // would not say which entry it was.
            const QString at = ColumnLetters(e.column) + QString::number(e.row);
            QVERIFY2(cell.kind == e.kind, qPrintable(at));
            QVERIFY2(cell.Text() == QString::fromUtf8(e.text), qPrintable(at + u' ' + cell.Text()));
            QVERIFY2(cell.formula == e.formula, qPrintable(at));
        }
        QCOMPARE(sheet.LastRow(), 6);
        QCOMPARE(read.workbook.sheets[1].Text(1, 1), QStringLiteral("second"));
    }

    // A LibreOffice .xls of 400 rows whose shared strings run over several records, Chinese and Latin texts
    // alternating: our reading of the records gives every cell FreeXL gives.
    void recordsAgreeWithFreeXl() {
        const QString path = Fixture(QStringLiteral("many-strings.xls"));
        const QByteArray bytes = ReadBytes(path);
        // Calls the record reader directly, with a callback that returns true whatever it is
        // given. ReadWorkbook below goes through the ordinary entry point, and the two results are
        // then compared.
        const BiffReadResult own = ReadBiffWorkbook(
            bytes, [](const QString&, int) { return true; }, 1000000);
        QCOMPARE(int(own.status), int(BiffStatus::Ok));
        const WorkbookReadResult read = ReadWorkbook(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(own.workbook.SheetNames(), read.workbook.SheetNames());
        const WorkbookSheet& ours = own.workbook.sheets[0];
        const WorkbookSheet& theirs = read.workbook.sheets[0];
        // 400 rows of 4 cells. Equal counts matter because the loop below walks only the cells of
        // theirs and would not notice an extra cell in ours.
        QCOMPARE(ours.CellCount(), 1600);
        QCOMPARE(theirs.CellCount(), ours.CellCount());
        // Matches are counted and checked once after the loop, since a failing QCOMPARE inside the
        // lambda would return from the lambda only and not from the test.
        int compared = 0;
        theirs.ForEachCell([&](int row, int column, const SheetCell& cell) {
            if (ours.Text(row, column) == cell.Text() && ours.Kind(row, column) == cell.kind) ++compared;
        });
        QCOMPARE(compared, 1600);
        // Fixed samples from both ends of the file, in both scripts. Agreement between two readers
        // alone would not show a mistake that they share, and late strings lie behind the breaks
        // between records.
        QCOMPARE(ours.Text(1, 1), QStringLiteral("学生1号"));
        QCOMPARE(ours.Text(3, 1), QStringLiteral("student-3-abcdefghij"));
        QCOMPARE(ours.Text(399, 2), QStringLiteral("北京市海淀区某某路399号院8楼"));
        QCOMPARE(ours.Text(400, 2), QStringLiteral("Room 400, Building 9, Some Road"));
        QCOMPARE(ours.Text(400, 4), QStringLiteral("400007"));
    }

    // Only the chosen sheet is read: a broken second sheet does not stop the first from being imported.
    void onlyTheChosenSheetIsRead_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("name");
        // Holds only the start of the expected error, which is compared with startsWith.
        QTest::addColumn<QString>("message");  // "" when the first sheet is read
        QTest::newRow("every sheet") << int(SheetChoice::AllSheets) << ""
                                     << "EXCEL文档已损坏";
        QTest::newRow("the first") << int(SheetChoice::FirstOnly) << ""
                                   << "";
        // GOOD must find the sheet called good, and the name reported afterwards is the one in the
        // file.
        QTest::newRow("by name") << int(SheetChoice::ByName) << "GOOD"
                                 << "";
        QTest::newRow("a name the file lacks") << int(SheetChoice::ByName) << "nope"
                                               << "EXCEL文档中没有名为“nope”的工作表！";
    }
    void onlyTheChosenSheetIsRead() {
        QFETCH(int, which);
        QFETCH(QString, name);
        QFETCH(QString, message);
        ZipParts parts = XlsxParts("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>好</t></is></c></row>");
        // A second sheet needs three matching entries: its r:id rId2 in the workbook, a
        // relationship with that Id, and a part at the path the relationship's Target names.
        // QByteArray::replace changes nothing when the text is not found, so these edits depend on
        // the exact markup and part order that XlsxParts gives.
        parts[0].second.replace("<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>",
                                "<sheet name=\"good\" sheetId=\"1\" r:id=\"rId1\"/>"
                                "<sheet name=\"huge\" sheetId=\"2\" r:id=\"rId2\"/>");
        parts[1].second.replace(
            "</Relationships>",
            "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/"
            "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
            "</Relationships>");
        // The c and row elements are left open, so parsing this sheet must fail if it is read at
        // all.
        parts.append(
            {QStringLiteral("xl/worksheets/sheet2.xml"), SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v>")});
        const QString path = Path(QStringLiteral("two.xlsx"));
        QVERIFY(WriteZip(path, parts));
        const WorkbookReadResult read = ReadWorkbook(path, {SheetChoice::Which(which), name});
        if (!message.isEmpty()) {
            QVERIFY(!read.ok);
            QVERIFY2(read.error.startsWith(message), qPrintable(read.error));
            // Rows that expect an error end here; what follows holds only for the rows that read
            // the first sheet.
            return;
        }
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.workbook.SheetNames(), QStringList{QStringLiteral("good")});
        QCOMPARE(read.workbook.sheets[0].Text(1, 1), QStringLiteral("好"));

        // The same choice by name must work for the xls format, again ignoring case and returning
        // that one sheet alone.
        const WorkbookReadResult xls =
            ReadWorkbook(Fixture(QStringLiteral("students-libreoffice.xls")), SheetChoice::Named("SHEET2"));
        QVERIFY2(xls.ok, qPrintable(xls.error));
        QCOMPARE(xls.workbook.SheetNames(), QStringList{QStringLiteral("Sheet2")});
    }

    // A text longer than a cell holds is a damaged file, wherever it sits; memory stays bounded.
    void overlongTexts_data() {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<QByteArray>("sharedStrings");
        // One character more than the 32767 that the huge-sheet test reads successfully, so the
        // two tests fix the limit from both sides.
        const QByteArray longText(32768, 'x');
        // Cell A1 is a plain number and refers to no shared string. The file must be refused all
        // the same, so the length check cannot wait until a string is used.
        QTest::newRow("shared string, unused") << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")
                                               << "<si><t>" + longText + "</t></si>";
        QTest::newRow("inline string")
            << "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText + "</t></is></c></row>"
            << QByteArray();
        QTest::newRow("formula text")
            << "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>A2</f><v>" + longText + "</v></c></row>"
            << QByteArray();
        // A text of 8 MiB, far beyond the limit and not just one character over it.
        QTest::newRow("huge shared string") << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")
                                            << "<si><t>" + QByteArray(8 << 20, 'y') + "</t></si>";
    }
    void overlongTexts() {
        QFETCH(QByteArray, sheetData);
        QFETCH(QByteArray, sharedStrings);
        const QString path = Path(QStringLiteral("long.xlsx"));
        QVERIFY(WriteZip(path, XlsxParts(sheetData, sharedStrings)));
        const WorkbookReadResult read = ReadWorkbook(path);
        QVERIFY(!read.ok);
        QVERIFY2(read.error.startsWith(QStringLiteral("EXCEL文档已损坏")), qPrintable(read.error));
    }

    // The writer reports temporary writes cut short (a file size limit stands in for a full disk), never a
    // broken workbook as written.
    void writerFailuresAreReported_data() {
        QTest::addColumn<bool>("constantMemory");
        QTest::newRow("constant memory") << true;
        QTest::newRow("in memory") << false;
    }
    void writerFailuresAreReported() {
        QFETCH(bool, constantMemory);
        const QString path = Path(QStringLiteral("cut.xlsx"));
        // Both rows use this name. A file left by the first row could otherwise answer the last
        // check in place of the second row's output.
        QFile::remove(path);
        // The library's temporary files go here.
        WorkbookWriter::SetTemporaryFolderForTests(dir_.path());
        // The limit belongs to the whole process and so reaches every later test. The old values
        // are kept here to be put back.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that the writer can report.
        const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        // Starts as true, so the check for failure below can only pass if Close really returned
        // false.
        bool closed = true;
        QString error;
        {
            WorkbookWriter writer(path, QStringLiteral("Sheet1"), constantMemory);
            rlimit limit = saved;
            // Only the soft limit is lowered, to 256 KiB. The hard limit stays as it was, so the
            // process may raise the soft one again without extra rights.
            limit.rlim_cur = 256 * 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            // 25000 different texts, so that repeated strings cannot shrink the output below the
            // limit.
            for (int r = 1; r <= 5000; ++r) {
                for (int c = 1; c <= 5; ++c)
                    writer.WriteText(r, c, QStringLiteral("第%1行第%2列的文字").arg(r).arg(c));
            }
            // The results are taken out of the block before the writer is destroyed. The limit is
            // still in force while its destructor runs.
            closed = writer.Close();
            error = writer.Error();
        }
        // The limit, the handler and the temporary folder are all reset before the first QVERIFY.
        // A failing check returns at once and would otherwise leave the later tests with a 256 KiB
        // limit on their files.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedSignal);
        WorkbookWriter::SetTemporaryFolderForTests(QString());
        QVERIFY(!closed);
        QVERIFY2(!error.isEmpty(), qPrintable(error));
        // What the disk holds is indeed no whole workbook.
        QVERIFY(!ReadWorkbook(path).ok);
    }

    // The writer's check that a file is a whole workbook.
    void wholeWorkbookCheck_data() {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a&gt;b</t></is></c></row>")
            << true;
        // The zip itself is intact here; only the XML inside stops in the middle of a text. A
        // check of the container alone would let it pass.
        QTest::newRow("a row cut off before the sheet's end")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a") << false;
        // A raw > inside a quoted attribute value is legal XML and must not be taken for the end
        // of the tag.
        QTest::newRow("quoted angle bracket") << QByteArray("<row r=\"1\" spans=\"1>2\"/>") << true;
    }
    void wholeWorkbookCheck() {
        QFETCH(QByteArray, sheetData);
        QFETCH(bool, whole);
        const QString path = Path(QStringLiteral("whole.xlsx"));
        QVERIFY(WriteZip(path, XlsxParts(sheetData)));
        // WorkbookFileDamage returns an empty text for a whole file and a description otherwise.
        QCOMPARE(WorkbookFileDamage(path).isEmpty(), whole);
        const QByteArray bytes = ReadBytes(path);
        // A zip ends with a directory record of at least 22 bytes, so cutting 30 bytes destroys
        // it. Whatever the row expected above, the file must now count as damaged.
        QVERIFY(WriteBytes(path, bytes.left(bytes.size() - 30)));
        QVERIFY(!WorkbookFileDamage(path).isEmpty());
    }

    // Bad files: a clear message and no workbook.
    void badFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray good = ReadBytes(Fixture(QStringLiteral("students-libreoffice.xlsx")));
        QByteArray fakeEncrypted("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        fakeEncrypted += QByteArray(504, '\0');
        const QString stream = QStringLiteral("EncryptedPackage");
        // Compound files store names as UTF-16, so the 16 characters are added as 32 raw bytes and
        // not as Latin letters.
        fakeEncrypted += QByteArray(reinterpret_cast<const char*>(stream.utf16()), stream.size() * 2);
        fakeEncrypted += QByteArray(1024, '\0');
        QTest::newRow("empty file") << "empty.xlsx" << QByteArray() << "所选文件不是EXCEL工作簿";
        QTest::newRow("text renamed")
            << "notes.xlsx" << QByteArray("姓名,电话\n张三,1\n") << "所选文件不是EXCEL工作簿";
        // The first half still begins like a zip but has lost the directory at its end. It is
        // therefore reported as damaged, not as something other than a workbook.
        QTest::newRow("truncated") << "cut.xlsx" << good.left(good.size() / 2) << "EXCEL文档已损坏";
        QTest::newRow("password protected") << "secret.xlsx" << fakeEncrypted << "EXCEL文档设有打开密码";
        const QByteArray formulas = ReadBytes(Fixture(QStringLiteral("students-formulas.xls")));
        QTest::newRow("xls FreeXL cannot parse, cut short")
            << "cut.xls" << formulas.left(formulas.size() - 1024) << "EXCEL文档已损坏";
        // The right signature followed by filler: recognised by its first bytes, then refused as
        // damaged because nothing in it can be read.
        QTest::newRow("compound file that is no workbook")
            << "other.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(2048, '\x01')
            << "EXCEL文档已损坏";
    }
    void badFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = Path(name);
        QVERIFY(WriteBytes(path, bytes));
        const WorkbookReadResult read = ReadWorkbook(path);
        QVERIFY(!read.ok);
        QVERIFY2(read.error.startsWith(message), qPrintable(read.error));
        // The path closes the message, so the user can see which file was meant.
        QVERIFY(read.error.endsWith(path));
        QVERIFY(read.workbook.sheets.isEmpty());
    }

    // These rows carry only a key, and the test body builds the matching parts. A new row needs a
    // branch there too, or it would be tested with an empty list of parts.
    void badParts_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("zip without a workbook") << "nobook"
                                                << "所选文件不是EXCEL工作簿";
        QTest::newRow("shared string out of range") << "sst"
                                                    << "EXCEL文档已损坏";
        QTest::newRow("column past XFD") << "wide"
                                         << "EXCEL文档已损坏";
        QTest::newRow("row past the last") << "tall"
                                           << "EXCEL文档已损坏";
        QTest::newRow("broken XML") << "xml"
                                    << "EXCEL文档已损坏";
    }
    void badParts() {
        QFETCH(QString, what);
        QFETCH(QString, message);
        ZipParts parts;
        if (what == "nobook") parts = {{"word/document.xml", "<w/>"}};
        // The table holds one string, so index 0 is the only valid one and index 7 must be
        // refused, not read as an empty text.
        if (what == "sst")
            parts = XlsxParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>", "<si><t>a</t></si>");
        // Column XFE is 16385 and row 1048577 is 2^20 + 1, each one past the last of a sheet.
        if (what == "wide") parts = XlsxParts("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>");
        if (what == "tall") parts = XlsxParts("<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>");
        // The row is closed while its cell is still open, which makes the XML not well-formed.
        if (what == "xml") parts = XlsxParts("<row r=\"1\"><c r=\"A1\"><v>1</v></row>");
        const QString path = Path(QStringLiteral("bad.xlsx"));
        QVERIFY(WriteZip(path, parts));
        const WorkbookReadResult read = ReadWorkbook(path);
        QVERIFY(!read.ok);
        QVERIFY2(read.error.startsWith(message), qPrintable(read.error));
    }

    void missingOrGoneFiles() {
        const WorkbookReadResult missing = ReadWorkbook(Path(QStringLiteral("nowhere.xlsx")));
        QVERIFY(!missing.ok);
        QVERIFY(missing.error.startsWith(QStringLiteral("找不到EXCEL文档")));
        // A folder exists but cannot be opened as a file, so it gets a different message from a
        // missing path.
        const WorkbookReadResult folder = ReadWorkbook(dir_.path());
        QVERIFY(!folder.ok);
        QVERIFY(folder.error.startsWith(QStringLiteral("无法打开EXCEL文档")));
    }

    // The format comes from the first bytes: an .xls under an .xlsx name is read as .xls, and back.
    void formatFromFirstBytes() {
        const QString asXlsx = Path(QStringLiteral("really-xls.xlsx"));
        const QString asXls = Path(QStringLiteral("really-xlsx.xls"));
        // QFile::copy does not overwrite and returns false if the target exists. These two names
        // are therefore used by this test alone.
        QVERIFY(QFile::copy(Fixture(QStringLiteral("students-libreoffice.xls")), asXlsx));
        QVERIFY(QFile::copy(Fixture(QStringLiteral("students-libreoffice.xlsx")), asXls));
        for (const QString& path : {asXlsx, asXls}) {
            const WorkbookReadResult read = ReadWorkbook(path);
            QVERIFY2(read.ok, qPrintable(read.error));
            QCOMPARE(read.workbook.sheets[0].Text(4, 3), QStringLiteral("013800138000"));
        }
        QCOMPARE(DetectWorkbookFormat(ReadBytes(asXlsx)), WorkbookFormat::Xls);
        QCOMPARE(DetectWorkbookFormat(ReadBytes(asXls)), WorkbookFormat::Xlsx);
    }

    // A sheet of a million formatted empty rows and a cell of the longest text a cell holds: read quickly,
    // range of the values.
    void hugeFormattedSheet() {
        QByteArray data;
        // Room is set aside up front because about a million short pieces are appended, and
        // growing the array step by step would copy it again and again.
        data.reserve(60 << 20);
        data += "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(32767, 'x') +
                "</t></is></c></row>";
        // Each of these 999999 rows has a style and a cell in column B without a value. A reader
        // that counted formatting as content would report a range of a million rows and two
        // columns.
        for (int r = 2; r <= 1000000; ++r)
            data += "<row r=\"" + QByteArray::number(r) + "\" s=\"1\" customFormat=\"1\"><c r=\"B" +
                    QByteArray::number(r) + "\" s=\"1\"/></row>";
        const QString path = Path(QStringLiteral("huge.xlsx"));
        QVERIFY(WriteZip(
            path, XlsxParts(data, {}, "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"49\"/></cellXfs>")));
        // Drops this copy of the sheet data before the read starts, so the test itself takes up
        // less memory. The timer starts later still and measures only reading.
        data.clear();
        QElapsedTimer timer;
        timer.start();
        const WorkbookReadResult read = ReadWorkbook(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
        // Only A1 holds a value, so the used range is a single cell however many formatted rows
        // follow.
        QCOMPARE(read.workbook.sheets[0].RowCount(), 1);
        QCOMPARE(read.workbook.sheets[0].ColumnCount(), 1);
        QCOMPARE(read.workbook.sheets[0].Text(1, 1).size(), 32767);
    }

    // Mutated workbooks: every read ends with a workbook or a message; none hangs or crashes.
    void fuzzedFiles() {
        const QString written = Path(QStringLiteral("base-written.xlsx"));
        {
            WorkbookWriter writer(written, QStringLiteral("Sheet1"), false);
            // The row number doubles as day and minute, so it has to stay a valid day of January;
            // 20 rows do.
            for (int r = 1; r <= 20; ++r) {
                writer.WriteText(r, 1, QStringLiteral("学生%1").arg(r));
                writer.WriteNumber(r, 2, r * 1.5, CellStyle::Money);
                writer.WriteMoment(r, 3, QDateTime(QDate(2020, 1, r), QTime(8, r, 0)), r % 2);
                writer.WriteText(r, 4, QStringLiteral("0%1").arg(r));
            }
            QVERIFY(writer.Close());
        }
        const QList<QByteArray> zips = {ReadBytes(written),
                                        ReadBytes(Fixture(QStringLiteral("students-libreoffice.xlsx")))};
        // The same two workbooks once as packed bytes and once as unpacked parts, in the same
        // order, so that index i % 2 means the same workbook in both lists.
        const QList<ZipParts> partSets = {ReadZipParts(written),
                                          ReadZipParts(Fixture(QStringLiteral("students-libreoffice.xlsx")))};
        const QByteArray xls = ReadBytes(Fixture(QStringLiteral("students-libreoffice.xls")));
        // A missing fixture would give empty input, and the loop below draws random positions from
        // the sizes of these arrays, so it stops here instead.
        QVERIFY(!zips[0].isEmpty() && !zips[1].isEmpty() && !xls.isEmpty());
        QVERIFY(!partSets[0].isEmpty() && !partSets[1].isEmpty());

        // The fixed seed gives the same sequence on every run, so a failing iteration can be
        // repeated. Adding or removing a draw anywhere changes all the files after it.
        QRandomGenerator random(20261221);
        // Takes its argument by value, so the base data stay intact and one mutation does not
        // build on the last. The kind is drawn before the test for emptiness, so even empty input
        // uses up one random number.
        auto mutate = [&](QByteArray bytes) {
            const int kind = random.bounded(4);
            if (bytes.isEmpty()) return bytes;
            if (kind == 0) {  // flip a few bytes
                // The upper bound is exclusive, which gives 1 to 11 changes; a byte may be hit
                // twice or get the value it already had.
                for (int i = random.bounded(1, 12); i > 0; --i)
                    bytes[random.bounded(bytes.size())] = char(random.bounded(256));
            } else if (kind == 1) {  // cut
                // The new length is at most one less than the old, so something is always lost,
                // and it may be 0.
                bytes.truncate(random.bounded(bytes.size()));
            } else if (kind == 2) {  // repeat a stretch
                const int at = random.bounded(bytes.size());
                const int length = random.bounded(1, 200);
                // The stretch, up to 199 bytes and shorter near the end, is put in front of
                // itself. Offsets and lengths recorded elsewhere in the file then no longer fit.
                bytes.insert(at, bytes.mid(at, length));
            } else {  // plant a large or odd number
                // Among them are one past the last row, one past the last column, characters that
                // break markup, a character reference XML forbids, and a number beyond the range
                // of double.
                static const QList<QByteArray> odd = {"99999999", "-1", "1048577", "XFE",
                                                      "\"",       "<",  "&#0;",    "1e309"};
                bytes.insert(random.bounded(bytes.size()), odd[random.bounded(odd.size())]);
            }
            return bytes;
        };

        QElapsedTimer timer;
        timer.start();
        const QString path = Path(QStringLiteral("fuzz.xlsx"));
        int read = 0, refused = 0;
        // Three kinds take turns, 1200 files each. As 2 and 3 share no factor, both base workbooks
        // occur within the first two kinds.
        for (int i = 0; i < 3600; ++i) {
            if (i % 3 == 0) {
                QVERIFY(WriteBytes(path, mutate(zips[i % 2])));
            } else if (i % 3 == 1) {
                // Damage is done to one unpacked part of a local copy, which is then zipped again.
                // The container stays valid, so the read gets as far as the XML, which flipped
                // bytes in packed data seldom allow.
                ZipParts parts = partSets[i % 2];
                auto& part = parts[random.bounded(parts.size())];
                part.second = mutate(part.second);
                QVERIFY(WriteZip(path, parts));
            } else {
                // Within this branch i % 5 == 2 holds for every fifth file (2, 17, 32 and so on),
                // which is cut at a random point; the four between go through mutate. The xlsx
                // name does not matter, since the first bytes decide the format.
                QVERIFY(WriteBytes(path, i % 5 == 2 ? xls.left(random.bounded(xls.size())) : mutate(xls)));
            }
            const WorkbookReadResult result = ReadWorkbook(path);
            if (result.ok) {
                ++read;
                // A mutated file may still be read, and its contents are then unknown. Only the
                // bounds of the used range are checked, and empty sheets are left out because they
                // have no range.
                for (const WorkbookSheet& sheet : result.workbook.sheets)
                    QVERIFY(sheet.IsEmpty() ||
                            (sheet.FirstRow() >= 1 && sheet.LastColumn() <= WorkbookSheet::MaxColumns));
            } else {
                ++refused;
                QVERIFY(!result.error.isEmpty());
            }
        }
        // The limit covers writing and reading all 3600 files, about 8 ms each. It is checked only
        // after the loop, so it catches slow reads, while an endless one would never get here.
        QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
        // Both outcomes occur: the mutations reach the parsers, not only the zip checks.
        QVERIFY(read > 0);
        QVERIFY(refused > 0);
    }
};

// Creates a main function with a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(WorkbookTest)
#include "WorkbookTest.moc"
