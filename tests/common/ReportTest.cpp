/*
 * Runs reports from template through rows to finished PDF and checks what was printed with the
 * command line tools pdftotext, pdfinfo, pdftoppm and zbarimg. The helpers in the unnamed
 * namespace turn a PDF into text, a page count or a list of barcodes; the test slots compare these
 * with the rows they inserted. Around each test, init and cleanup set up and take down a session,
 * a database, a program directory and a fixed clock. Messages meant for the user are collected in
 * the shared responder, so tests can compare the complete list shown. Slots whose names end in
 * _data supply the rows for the slot of the same name without that ending.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "AppState.h"
#include "Clock.h"
#include "Database.h"
#include "GridFiller.h"
#include "LoadProgressWindow.h"
#include "Paths.h"
#include "Report.h"
#include "ReportPrinting.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "TestSession.h"

namespace {

// The PDF's text and its barcodes are read back with poppler and zbar, not with our own code.
QString RunTool(const QString& program, const QStringList& arguments) {
    // A tool that cannot start, runs past 60 seconds or crashes yields a marker text naming it, so
    // a failed comparison points at the tool. A nonzero exit code is not treated as a failure
    // here; whatever reached standard output is returned.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<%1 did not run>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Page 0 means the whole document. Any positive page is passed as both first and last page, which
// limits the output to that one; the final "-" sends the text to standard output, where RunTool
// picks it up.
QString PdfText(const QString& pdf, int page = 0) {
    QStringList arguments = {QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    return RunTool(QStringLiteral("pdftotext"), arguments << pdf << QStringLiteral("-"));
}

// Returns -1 when pdfinfo gives no page count, a value that no comparison with a real count can
// match.
int PdfPages(const QString& pdf) {
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The barcodes zbarimg finds on one page printed at 300 dpi, sorted.
QStringList BarcodesOnPage(const QString& pdf, int page, const QString& folder) {
    // With -singlefile, pdftoppm writes exactly stem.png without a page number, so the image's
    // name is known in advance. The next call with the same folder overwrites it, which is fine
    // because the codes are read before this function returns.
    const QString stem = QDir(folder).filePath(QStringLiteral("page"));
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), pdf, stem});
    QStringList codes =
        RunTool(QStringLiteral("zbarimg"),
                {QStringLiteral("--quiet"), QStringLiteral("--raw"), stem + QStringLiteral(".png")})
            .split(u'\n', Qt::SkipEmptyParts);
    // The order in which zbarimg reports codes need not follow the cards. Callers must therefore
    // compare with a sorted list.
    codes.sort();
    return codes;
}

// Collapses the blanks of pdftotext's layout so texts can be looked for across cells. Nothing else is
// folded: the text layer must carry the very characters printed.
QString Squeezed(const QString& text) {
    // The copy is needed because remove() changes the string it is called on. "2024-03-05 9:7:3"
    // becomes "2024-03-059:7:3", which is why some expected texts below are written without the
    // blank.
    return QString(text).remove(QRegularExpression(QStringLiteral("\\s+")));
}

// Both sides are squeezed, so the expected text may be written with or without blanks.
// Neighbouring cells run together as well, which lets one text such as "合计￥1,350.25" check a label
// and its value at once.
bool PdfHas(const QString& pdfText, const QString& expected) {
    return Squeezed(pdfText).contains(Squeezed(expected));
}

// The expected texts the PDF's text lacks.
QStringList Missing(const QString& pdfText, const QStringList& expected) {
    // Keeps the order of the expected texts. An empty result means all were found, so tests
    // compare it with an empty QStringList.
    QStringList missing;
    for (const QString& text : expected) {
        if (!PdfHas(pdfText, text)) missing.append(text);
    }
    return missing;
}

// The XML declaration must be the very first characters, hence no line break after the opening of
// the raw string. The detail's markup sits in CDATA because elements placed directly in a section
// are refused. The static 单位 is declared before the detail uses it. The damaged-template cases
// also take the first half of this text.
const QByteArray kCardTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report format="1" kind="cards" title="样卡">
  <page size="A4"/>
  <cards columns="2" rows="3" spacing="4" border="yes"/>
  <static name="单位">本校</static>
  <detail><![CDATA[<p>{{编号}} {{static:单位}}</p>{{barcode:编号}}]]></detail>
</report>)";

}  // namespace

// Qt Test calls the private slots by itself, with init before and cleanup after each test
// function, and once per row where there is a _data slot. Helpers that are not tests must stay
// outside the slots section, or they would be run as tests.
class ReportTest : public QObject {
    Q_OBJECT

  private:
    // Owns the connection. The application state receives just the raw pointer, so this has to
    // stay alive until the session has ended.
    std::unique_ptr<Connection> db_;
    std::unique_ptr<TestProgramDirectory> program_;
    // One object serves all tests. Many of them compare its whole list of shown messages, so a
    // message shown twice, or an unexpected extra one, fails the test.
    messages::TestResponder responder_;
    // One folder for the life of the test object, removed with it. PDFs from earlier tests and
    // rows stay in it, so a test that expects no file needs a name that nobody else writes.
    QTemporaryDir out_;

    QString OutFile(const QString& name) const { return out_.filePath(name); }

    // A failed QVERIFY in here returns from this helper alone: the test is recorded as failed, yet
    // the caller carries on with its next line.
    void AddStudent(const QString& number, const QString& name, const QString& sex,
                    const QString& institution) {
        QVERIFY(db_->ExecuteStatement(
                       QStringLiteral(
                           "insert into 学生信息表 (学生编号, 姓名, 性别, 所属机构) values (?, ?, ?, ?)"),
                       {number, name, sex, institution})
                    .ok);
    }

    // The student is given by number, not by name. TopUpQuery looks up the name when the rows are
    // read, so the matching student must be added for a name to print.
    void AddTopUp(const QString& number, const QString& student, const QDateTime& moment, double amount) {
        QVERIFY(
            db_->ExecuteStatement(
                   QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值时间, 充值金额, "
                                  "充值事由, 经手人) values (?, ?, ?, ?, ?, ?)"),
                   {number, student, moment, amount, QStringLiteral("预交学费"), QStringLiteral("王会计")})
                .ok);
    }

    // The statement of the top-up tab, as the financial data window runs it.
    static QString TopUpQuery() {
        // The table's 充值人 holds a student number; the join replaces it with the student's name
        // under the same column name. Being a left join, it keeps top-ups whose student is not in
        // the table.
        return QStringLiteral(
            "select 充值流水号, 学生信息表.姓名 as 充值人, 充值时间, 充值金额, 充值事由, 经手人 from "
            "充值记录表 "
            "left join 学生信息表 on 学生信息表.学生编号 = 充值记录表.充值人 where 充值记录表.充值ID > 0");
    }

  private slots:
    // The connection must exist before its pointer goes into the application state. The clock is
    // pinned to 2 September 2024, 10:00, so a printed current date can be compared with a
    // constant. The program directory is made anew for each test, as some tests overwrite or
    // delete a template file.
    void init() {
        BeginTestSession(responder_);
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        app::state().MainConnection = db_.get();
        program_ = std::make_unique<TestProgramDirectory>();
        SetClockForTests([] { return QDateTime(QDate(2024, 9, 2), QTime(10, 0)); });
    }

    // Runs after failed tests too. The preview hook goes first because the tests' hooks capture
    // local variables by reference, which no longer exist once the test has returned. The notice
    // delay is put back for the test that sets it to 0. The connection is destroyed last, after
    // the session that used it.
    void cleanup() {
        SetReportPreviewHook({});
        SetLoadNoticeDelayMs(500);
        SetClockForTests(nullptr);
        program_.reset();
        EndTestSession();
        db_.reset();
    }

    // Each row gives a template's base name, whether it prints cards rather than a list, and the
    // complete list of static texts it declares.
    void shippedTemplatesLoad_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("cards");
        QTest::addColumn<QStringList>("statics");
        QTest::newRow("student cards") << "xstm" << true << QStringList();
        QTest::newRow("teacher labels") << "jstm" << true << QStringList();
        QTest::newRow("lesson-hour sheet") << "ksd" << true << QStringList{QStringLiteral("落款单位")};
        QTest::newRow("top-ups") << "czmx" << false << QStringList();
        QTest::newRow("charges") << "xfmx" << false << QStringList{QStringLiteral("报表标题")};
    }

    void shippedTemplatesLoad() {
        QFETCH(QString, base);
        QFETCH(bool, cards);
        QFETCH(QStringList, statics);
        Report report;
        QVERIFY2(report.Load(base), qPrintable(report.ErrorText()));
        // Compares two bools: false in the data means any kind other than Cards. The static names
        // are then compared as a whole list, so an added, lost or reordered one is noticed.
        QCOMPARE(report.Template().kind == ReportTemplate::Kind::Cards, cards);
        QCOMPARE(report.Template().staticNames, statics);
    }

    // Each fault names the file and keeps the report from printing.
    void damagedTemplates_data() {
        QTest::addColumn<QByteArray>("content");
        const QByteArray page = R"(<page size="A4"/>)";
        // Wraps the inner part in a correct root element, so the root cannot be the reason a case
        // is refused.
        const auto cards = [&](const QByteArray& inner) {
            return R"(<report format="1" kind="cards">)" + inner + "</report>";
        };
        QTest::newRow("not XML") << QByteArray("这不是模板");
        QTest::newRow("empty file") << QByteArray();
        // Half the template ends before the root element is closed.
        QTest::newRow("cut short") << kCardTemplate.left(kCardTemplate.size() / 2);
        QTest::newRow("other root") << QByteArray(R"(<layout format="1" kind="cards"/>)");
        QTest::newRow("format version")
            << QByteArray(R"(<report format="2" kind="cards"><page/><detail/></report>)");
        QTest::newRow("kind") << QByteArray(R"(<report format="1" kind="chart"><page/></report>)");
        QTest::newRow("no page") << cards("<detail>x</detail>");
        QTest::newRow("no detail") << cards(page);
        QTest::newRow("unknown element") << cards(page + "<detail>x</detail><logo/>");
        QTest::newRow("unknown attribute") << cards(R"(<page size="A4" colour="red"/><detail>x</detail>)");
        QTest::newRow("paper size") << cards(R"(<page size="A9"/><detail>x</detail>)");
        QTest::newRow("margins") << cards(R"(<page margins="1 2"/><detail>x</detail>)");
        QTest::newRow("columns zero") << cards(page + R"(<cards columns="0"/><detail>x</detail>)");
        QTest::newRow("columns fraction") << cards(page + R"(<cards columns="1.5"/><detail>x</detail>)");
        QTest::newRow("border word") << cards(page + R"(<cards border="maybe"/><detail>x</detail>)");
        // The same placeholder form works in kCardTemplate; here no static element declares the
        // name it uses.
        QTest::newRow("unknown static") << cards(page + "<detail>{{static:落款单位}}</detail>");
        QTest::newRow("static twice")
            << cards(page + R"(<static name="a"/><static name="a"/><detail>x</detail>)");
        QTest::newRow("unclosed placeholder") << cards(page + "<detail>{{姓名</detail>");
        QTest::newRow("stray close") << cards(page + "<detail>姓名}}</detail>");
        QTest::newRow("unknown format") << cards(page + "<detail>{{金额:euro}}</detail>");
        // Page numbers and row fields each have their place: {{page}} is refused in a detail, and
        // the next case refuses a field in a page header.
        QTest::newRow("page number in detail") << cards(page + "<detail>{{page}}</detail>");
        QTest::newRow("field in page header")
            << cards(page + "<page-header>{{姓名}}</page-header><detail>x</detail>");
        // Markup placed directly in a section counts as XML elements. A template has to wrap it in
        // CDATA, as kCardTemplate does.
        QTest::newRow("element in section") << cards(page + "<detail><b>x</b></detail>");
        QTest::newRow("text after root") << cards(page + "<detail>x</detail>") + "<report/>";
        // A list is described by its columns; a detail belongs to the cards kind.
        QTest::newRow("list with detail")
            << QByteArray(R"(<report format="1" kind="list"><page/><detail>x</detail></report>)");
        QTest::newRow("column without field") << QByteArray(
            R"(<report format="1" kind="list"><page/><columns><column title="金额"/></columns></report>)");
    }

    void damagedTemplates() {
        QFETCH(QByteArray, content);
        // The damaged content replaces the shipped template. It is parsed directly first to obtain
        // the full message, then loaded by base name to see how a Report behaves with it.
        const QString path = ReportTemplatePath(QStringLiteral("xstm"));
        WriteBytes(path, content);
        const ReportTemplateResult parsed = LoadReportTemplate(path);
        QVERIFY(!parsed.ok);
        // Just the start of the message is fixed: the general text and the path in the platform's
        // notation. What follows depends on the fault.
        QVERIFY2(parsed.message.startsWith(reporttexts::DamagedTemplate + QDir::toNativeSeparators(path)),
                 qPrintable(parsed.message));

        Report report;
        QVERIFY(!report.Load(QStringLiteral("xstm")));
        // Rows are supplied by hand as column names, column types and values, so a lack of data
        // cannot be the reason for refusing to print.
        report.SetRows(ReportRows{{QStringLiteral("学生编号")}, {0}, {{QStringLiteral("S1")}}});
        const QString pdf = OutFile(QStringLiteral("damaged.pdf"));
        QVERIFY(!report.WritePdf(pdf));
        // All rows of this test use the same file name, so a PDF written for one fault would also
        // fail the rows after it.
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!report.PrintPreview(nullptr));
        // Load, WritePdf and PrintPreview have all failed by now, yet the message was shown once.
        // Loading and writing report through their result and ErrorText; the preview is what puts
        // the message before the user.
        QCOMPARE(responder_.shown, QStringList{parsed.message});
    }

    void wellFormedTemplateReadsItsSettings() {
        // Parses bytes already in memory, so no file of the given name is needed. border="yes" has
        // to arrive as true, and the static's element text as its initial value.
        const ReportTemplateResult parsed = ParseReportTemplate(kCardTemplate, QStringLiteral("样卡.grf"));
        QVERIFY2(parsed.ok, qPrintable(parsed.message));
        QCOMPARE(parsed.report.title, QStringLiteral("样卡"));
        QCOMPARE(parsed.report.cardColumns, 2);
        QCOMPARE(parsed.report.cardRows, 3);
        QVERIFY(parsed.report.cardBorder);
        QCOMPARE(parsed.report.staticTexts.value(QStringLiteral("单位")), QStringLiteral("本校"));
    }

    void missingTemplateSaysSo() {
        // Checking the result of remove() also proves that the template was there before.
        QVERIFY(QFile::remove(ReportTemplatePath(QStringLiteral("jstm"))));
        Report report;
        QVERIFY(!report.Load(QStringLiteral("jstm")));
        const QString expected = reporttexts::MissingTemplate +
                                 QDir::toNativeSeparators(ReportTemplatePath(QStringLiteral("jstm")));
        QCOMPARE(report.ErrorText(), expected);
        // Without a loaded template there are no declared statics, so setting one is refused.
        QVERIFY(!report.SetStaticText(QStringLiteral("落款单位"), QStringLiteral("x")));
        QVERIFY(!report.PrintPreview(nullptr));
        QCOMPARE(responder_.shown, QStringList{expected});
    }

    // Cards come in the order of the ticked keys, not the table's; a key with a quote is a plain value.
    void studentCardsInTickedOrder() {
        const QStringList numbers = {QStringLiteral("S2024001"), QStringLiteral("S2024002"),
                                     QStringLiteral("S2024'03"), QStringLiteral("S2024004")};
        AddStudent(numbers[0], QStringLiteral("张晓明"), QStringLiteral("男"), QStringLiteral("总校初中部"));
        AddStudent(numbers[1], QStringLiteral("李 <b>&"), QStringLiteral("女"), QStringLiteral("东区"));
        AddStudent(numbers[2], QStringLiteral("王芳"), QStringLiteral("女"), QStringLiteral("西区"));
        AddStudent(numbers[3], QStringLiteral("赵四"), QStringLiteral("男"), QStringLiteral("西区"));
        // Neither the table's order nor the key index's.
        const QStringList ticked = {numbers[3], numbers[0], QStringLiteral("S9999999"), numbers[2]};

        // S9999999 belongs to no student. Its card is left out without an error as long as other
        // ticked keys are found; when none is found, preparing fails, as tickedRowsGone checks.
        Report report;
        QVERIFY(PrepareStudentCards(report, ticked));
        QStringList printed;
        for (int r = 0; r < report.Rows().Count(); ++r)
            printed.append(report.Rows().Value(r, QStringLiteral("学生编号")).toString());
        // Three cards remain from four ticked keys, in ticked order: S2024004, S2024001, S2024'03.
        QCOMPARE(printed, (QStringList{numbers[3], numbers[0], numbers[2]}));

        const QString pdf = OutFile(QStringLiteral("cards.pdf"));
        QVERIFY2(report.WritePdf(pdf), qPrintable(report.ErrorText()));
        QCOMPARE(PdfPages(pdf), 1);
        const QString text = PdfText(pdf);
        QCOMPARE(Missing(text, QStringList{QStringLiteral("学生证"), QStringLiteral("王芳"),
                                           QStringLiteral("总校初中部"), QStringLiteral("S2024'03"),
                                           QStringLiteral("性别：女")}),
                 QStringList());
        QVERIFY(!PdfHas(text, QStringLiteral("李")));  // not ticked
        // Cards are laid out left to right, top to bottom, in that order.
        const QString flat = Squeezed(text);
        // Needed before the comparisons below: indexOf gives -1 for a text not found, and -1 would
        // pass as "comes before".
        QVERIFY(flat.indexOf(numbers[3]) >= 0);
        QVERIFY(flat.indexOf(numbers[3]) < flat.indexOf(numbers[0]));
        QVERIFY(flat.indexOf(numbers[0]) < flat.indexOf(numbers[2]));
        // The apostrophe sorts before the digits, so S2024'03 comes first, ahead of S2024001 and
        // S2024004.
        QCOMPARE(BarcodesOnPage(pdf, 1, out_.path()),
                 (QStringList{numbers[2], numbers[0], numbers[3]}));  // sorted
    }

    // Ten cards fill a page; the eleventh starts the next, and every barcode on a page reads back.
    void cardsFlowOntoFurtherPages() {
        QStringList numbers;
        for (int i = 1; i <= 11; ++i) {
            // Padding to four digits, T0001 to T0011, makes text order equal number order. The
            // sorted barcodes can then be compared directly with parts of this list.
            numbers.append(QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0')));
            QVERIFY(
                db_->ExecuteStatement(
                       QStringLiteral("insert into 教师信息表 (教师编号, 姓名, 所属机构) values (?, ?, ?)"),
                       {numbers.last(), QStringLiteral("教师%1").arg(i), QStringLiteral("总校")})
                    .ok);
        }
        Report report;
        QVERIFY(PrepareTeacherLabels(report, numbers));
        // The page count is available before any PDF is written, and the PDF must then have the
        // same number of pages.
        QCOMPARE(report.PageCount(), 2);
        const QString pdf = OutFile(QStringLiteral("labels.pdf"));
        QVERIFY(report.WritePdf(pdf));
        QCOMPARE(PdfPages(pdf), 2);
        QCOMPARE(BarcodesOnPage(pdf, 1, out_.path()), numbers.mid(0, 10));
        // mid(10) is everything after the first ten, here just T0011.
        QCOMPARE(BarcodesOnPage(pdf, 2, out_.path()), numbers.mid(10));
        QVERIFY(PdfHas(PdfText(pdf, 2), QStringLiteral("教师11")));
    }

    void fieldTheRowsLackIsNamed() {
        Report report;
        QVERIFY(report.Load(QStringLiteral("xstm")));
        // The query leaves out 性别, which the template prints. Opening the rows still succeeds; the
        // lack is found when the report is to be written, and the message ends with the field's
        // name.
        QVERIFY(report.OpenRows(QStringLiteral("select 学生编号, 姓名, 所属机构 from 学生信息表")));
        QVERIFY(!report.WritePdf(OutFile(QStringLiteral("lacking.pdf"))));
        QCOMPARE(report.ErrorText(), reporttexts::UnknownField + QStringLiteral("性别"));
        QVERIFY(!report.PrintPreview(nullptr));
        QCOMPARE(responder_.Last(), reporttexts::UnknownField + QStringLiteral("性别"));
    }

    void failedQueryPrintsNothing() {
        Report report;
        QVERIFY(report.Load(QStringLiteral("xstm")));
        QVERIFY(!report.OpenRows(QStringLiteral("select 学生编号 from 没有这张表")));
        QVERIFY(!report.PrintPreview(nullptr));
        // The failed OpenRows and the refused preview together show a single message.
        QCOMPARE(responder_.shown, QStringList{reporttexts::QueryFailed});
    }

    // The sheet's static 落款单位 carries the school's name; the plan's money and dates in their forms.
    void lessonHourSheetShowsTheSchool() {
        // The numbers are chosen so that each leaves its own trace: 40 hours less 28.5 remaining
        // gives 11.5 completed, and the rates 80.0 and 45.5 have to print with two decimals.
        QVERIFY(
            db_->ExecuteStatement(
                   QStringLiteral(
                       "insert into 排课计划表 (排课号, 开始日期, 结束日期, 总课时数, 剩余时数, 课时酬金, "
                       "课时学费, 状态) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {QStringLiteral("P202409001"), QDate(2024, 9, 1), QDate(2025, 1, 15), 40, 28.5, 80.0, 45.5,
                    QStringLiteral("执行中")})
                .ok);
        Report report;
        // The query has to deliver the fields the template prints, since a field the rows lack
        // stops the report. 完成时数 is computed by the query itself, and the plan number is bound as
        // a parameter.
        QVERIFY(PrepareLessonHourSheet(
            report,
            QStringLiteral(
                "select 排课号, '' as 教学班, '' as 授课人, '' as 身份证号, '' as 课程名称, '' as 授课类型, "
                "开始日期, 结束日期, 总课时数, 剩余时数, 总课时数 - 剩余时数 as 完成时数, 课时酬金, "
                "课时学费, "
                "状态 from 排课计划表 where 排课号 = ?"),
            {QStringLiteral("P202409001")}, QStringLiteral("星辰培训学校")));
        QCOMPARE(report.StaticText(QStringLiteral("落款单位")), QStringLiteral("星辰培训学校"));
        // The template declares 落款单位 as its one static, so any other name is refused and not
        // added.
        QVERIFY(!report.SetStaticText(QStringLiteral("单位名称"), QStringLiteral("x")));
        const QString pdf = OutFile(QStringLiteral("sheet.pdf"));
        QVERIFY2(report.WritePdf(pdf), qPrintable(report.ErrorText()));
        const QString text = PdfText(pdf);
        // 2024-09-02 occurs nowhere in the inserted plan; it comes from the clock set in init.
        // "完成时数11.5" checks that label and value stand next to each other.
        QCOMPARE(Missing(text, QStringList{QStringLiteral("星辰培训学校"), QStringLiteral("P202409001"),
                                           QStringLiteral("2024-09-01"), QStringLiteral("2025-01-15"),
                                           QStringLiteral("完成时数11.5"), QStringLiteral("￥80.00"),
                                           QStringLiteral("￥45.50"), QStringLiteral("2024-09-02")}),
                 QStringList());
    }

    // The top-up list ends in a totals row exact to the cent; long lists repeat the column titles.
    void topUpListTotals() {
        AddStudent(QStringLiteral("S1"), QStringLiteral("张晓明"), QStringLiteral("男"),
                   QStringLiteral("总校"));
        const QDateTime moment(QDate(2024, 3, 5), QTime(9, 7, 3));
        // 0.1 and 0.2 have no exact binary form, which makes the sum a test of rounding: 0.10 +
        // 0.20 + 1,000.00 + 349.95 = 1,350.25.
        const double amounts[] = {0.1, 0.2, 1000.0, 349.95};
        for (int i = 0; i < 4; ++i)
            AddTopUp(QStringLiteral("C2024030500%1").arg(i + 1), QStringLiteral("S1"), moment, amounts[i]);

        Report report;
        QVERIFY(PrepareFinancialList(report, 0, QStringLiteral("学生充值明细"), TopUpQuery(), {},
                                     {QStringLiteral("充值金额")}));
        const QString pdf = OutFile(QStringLiteral("topups.pdf"));
        QVERIFY2(report.WritePdf(pdf), qPrintable(report.ErrorText()));
        const QString text = PdfText(pdf);
        // C2024030500 is the common beginning of the four top-up numbers. Hours, minutes and
        // seconds print without leading zeros, and the blank after the date is squeezed out.
        QCOMPARE(Missing(text, QStringList{QStringLiteral("学生充值明细"), QStringLiteral("充值流水号"),
                                           QStringLiteral("C2024030500"), QStringLiteral("2024-03-059:7:3"),
                                           QStringLiteral("￥0.10"), QStringLiteral("￥349.95"),
                                           QStringLiteral("合计￥1,350.25"), QStringLiteral("第1页，共1页")}),
                 QStringList());

        // Adds 76 top-ups of 1.00 to the four above, so the total grows from 1,350.25 to 1,426.25.
        for (int i = 5; i <= 80; ++i)
            AddTopUp(QStringLiteral("C20240305%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("S1"),
                     moment, 1.0);
        // Loaded by base name, without PrepareFinancialList and without SetColumns: this template
        // brings its own columns and its own total.
        Report longList;
        QVERIFY(longList.Load(QStringLiteral("czmx")));
        QVERIFY(longList.OpenRows(TopUpQuery()));
        const int pages = longList.PageCount();
        QVERIFY(pages > 1);
        QVERIFY(longList.WritePdf(pdf));
        QCOMPARE(PdfPages(pdf), pages);
        const QString last = PdfText(pdf, pages);
        QVERIFY(PdfHas(last, QStringLiteral("充值流水号")));
        QVERIFY2(PdfHas(last, QStringLiteral("合计￥1,426.25")), qPrintable(last));
        QVERIFY(PdfHas(last, QStringLiteral("第%1页，共%1页").arg(pages)));
        // The total belongs to the end of the list, not to the foot of each page.
        QVERIFY(!PdfHas(PdfText(pdf, 1), QStringLiteral("合计")));
        // A row never breaks across pages: its number, name and amount stand on one line of one page.
        const QRegularExpression number(QStringLiteral("C20240305\\d{4}"));
        for (int page = 1; page <= pages; ++page) {
            for (const QString& line : PdfText(pdf, page).split(u'\n')) {
                // Titles, totals and page numbers carry no top-up number and are passed over.
                if (!number.match(line).hasMatch()) continue;
                QVERIFY2(line.contains(QStringLiteral("1.00")) || line.contains(QStringLiteral("0.")) ||
                             line.contains(QStringLiteral("349.95")) ||
                             line.contains(QStringLiteral("1,000")),
                         qPrintable(QStringLiteral("page %1: %2").arg(page).arg(line)));
                QVERIFY2(PdfHas(line, QStringLiteral("张晓明")),
                         qPrintable(QStringLiteral("page %1: %2").arg(page).arg(line)));
            }
        }
    }

    // A tab without a template of its own prints its own columns under its caption.
    void listFromTheTabsColumns() {
        AddStudent(QStringLiteral("S1"), QStringLiteral("张晓明"), QStringLiteral("男"),
                   QStringLiteral("总校"));
        // Quantities 1, 2 and 3 at 12.50 give amounts of 12.50, 25.00 and 37.50, so the totals are
        // 6 and 75.00. The time is midnight, so the date prints alone.
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(db_->ExecuteStatement(
                           QStringLiteral("insert into 学生非课程消费记录表 (消费记录号, 消费时间, 消费人, "
                                          "消费商品, 消费数量, 商品单价, 商品总价, 优惠金额, 消费金额, "
                                          "消费事由) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {QStringLiteral("F2024030500%1").arg(i), QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                            QStringLiteral("S1"), QStringLiteral("练习册"), i, 12.5, 12.5 * i, 0.0, 12.5 * i,
                            QStringLiteral("购书")})
                        .ok);
        }
        Report report;
        // The query's parameter is a search pattern, bound together with its percent signs. The
        // last argument names the columns to be totalled.
        QVERIFY(PrepareFinancialList(
            report, 3, QStringLiteral("学生非课消费明细"),
            QStringLiteral(
                "select 消费记录号, 消费时间, 学生信息表.姓名 as 消费学生, 消费商品, 消费数量, 商品单价, "
                "商品总价, 优惠金额, "
                "消费金额, 消费事由 from 学生非课程消费记录表 left join 学生信息表 on 学生信息表.学生编号 = "
                "学生非课程消费记录表.消费人 where 学生非课程消费记录表.ID > 0 and 消费商品 like ?"),
            {QStringLiteral("%练习%")}, {QStringLiteral("消费金额"), QStringLiteral("消费数量")}));
        const QString pdf = OutFile(QStringLiteral("purchases.pdf"));
        QVERIFY2(report.WritePdf(pdf), qPrintable(report.ErrorText()));
        const QString text = PdfText(pdf);
        QCOMPARE(Missing(text, QStringList{QStringLiteral("学生非课消费明细"), QStringLiteral("消费学生"),
                                           QStringLiteral("F20240305003"), QStringLiteral("2024-03-05"),
                                           QStringLiteral("练习册"), QStringLiteral("￥37.50"),
                                           QStringLiteral("合计")}),
                 QStringList());
        // The columns between these two have no total and are blank in that row, so squeezing
        // brings the two sums together.
        QVERIFY(PdfHas(text, QStringLiteral("6￥75.00")));  // totals of 消费数量 and 消费金额 side by side

        Report empty;
        QVERIFY(empty.Load(QStringLiteral("xfmx")));
        QVERIFY(empty.OpenRows(QStringLiteral("select 消费记录号, 消费金额 from 消费记录表")));
        // The columns are derived from the rows, so OpenRows has to come first. With no records
        // the list is still written, but without a totals row.
        empty.SetColumns(ReportColumnsFromRows(empty.Rows(), {QStringLiteral("消费金额")}));
        QVERIFY(empty.WritePdf(pdf));
        QVERIFY(!PdfHas(PdfText(pdf), QStringLiteral("合计")));

        // Unlike czmx, this template has no columns of its own, so a report that was never given
        // any refuses to print.
        Report noColumns;
        QVERIFY(noColumns.Load(QStringLiteral("xfmx")));
        QVERIFY(!noColumns.WritePdf(pdf));
        QCOMPARE(noColumns.ErrorText(), reporttexts::NoColumns);
    }

    // The text layer holds the characters printed, not the radicals that share their glyphs.
    void textLayerCarriesThePrintedCharacters_data() {
        QTest::addColumn<bool>("cards");
        QTest::newRow("student cards") << true;
        QTest::newRow("top-up list") << false;
    }

    void textLayerCarriesThePrintedCharacters() {
        QFETCH(bool, cards);
        // Characters such as 马 and 龙 have look-alikes among Unicode's radicals. A font can draw
        // both with one glyph, and a PDF may then hand back the wrong one as text.
        const QStringList names = {QStringLiteral("马丽"), QStringLiteral("黄小马"), QStringLiteral("龙飞")};
        for (int i = 0; i < names.size(); ++i) {
            AddStudent(QStringLiteral("S%1").arg(i + 1), names[i], QStringLiteral("女"),
                       QStringLiteral("青少年学生部"));
            AddTopUp(QStringLiteral("C2024030500%1").arg(i + 1), QStringLiteral("S%1").arg(i + 1),
                     QDateTime(QDate(2024, 3, 5), QTime(9, 0)), 10.0);
        }
        Report report;
        QVERIFY(cards ? PrepareStudentCards(report, {"S1", "S2", "S3"})
                      : PrepareFinancialList(report, 0, QStringLiteral("学生充值明细"), TopUpQuery(), {},
                                             {QStringLiteral("充值金额")}));
        const QString pdf = OutFile(QStringLiteral("text.pdf"));
        QVERIFY2(report.WritePdf(pdf), qPrintable(report.ErrorText()));
        const QString text = PdfText(pdf);
        QStringList expected = names;
        expected << (cards ? QStringLiteral("学生证") : QStringLiteral("学生充值明细"))
                 << (cards ? QStringLiteral("青少年学生部") : QStringLiteral("第1页，共1页"));
        QCOMPARE(Missing(text, expected), QStringList());
        QString radicals;
        // The range covers the CJK Radicals Supplement and the Kangxi Radicals, 0x2E80 to 0x2FDF.
        // Scanning the whole text also catches a radical outside the expected strings, and
        // collecting the characters makes a failure show which ones appeared.
        for (const QChar c : text)
            if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) radicals.append(c);
        QCOMPARE(radicals, QString());
    }

    // On every page the first line under the column titles starts a record, numbers and money stay on
    // one line, and the total prints whole.
    void listRowsMoveWhole_data() {
        // tallEvery says which rows get a long reason: 0 none, 1 all, 7 each seventh. reasonLength
        // is that reason's length in characters and has no effect when tallEvery is 0.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("reasonLength");
        QTest::addColumn<int>("tallEvery");
        QTest::newRow("short rows past 1,000") << 1100 << 4 << 0;
        QTest::newRow("every row wraps") << 150 << 60 << 1;
        QTest::newRow("every seventh row tall") << 300 << 90 << 7;
    }

    void listRowsMoveWhole() {
        QFETCH(int, rows);
        QFETCH(int, reasonLength);
        QFETCH(int, tallEvery);
        AddStudent(QStringLiteral("S1"), QStringLiteral("张晓明"), QStringLiteral("男"),
                   QStringLiteral("总校"));
        {
            // One transaction holds all the inserts, up to 1,100. The surrounding braces end it
            // before the report runs its query.
            Transaction transaction(*db_);
            for (int i = 1; i <= rows; ++i) {
                // The test for tallEvery > 0 must stand first, because a remainder by 0 is
                // undefined. The long reason repeats a two-character word, hence the halved
                // length: 90 gives 45 repeats.
                const bool tall = tallEvery > 0 && i % tallEvery == 0;
                QVERIFY(
                    db_->ExecuteStatement(
                           QStringLiteral("insert into 充值记录表 (充值流水号, 充值人, 充值时间, 充值金额, "
                                          "充值事由, 经手人) values (?, ?, ?, ?, ?, ?)"),
                           {QStringLiteral("C2024%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("S1"),
                            QDateTime(QDate(2024, 3, 5), QTime(19, 37, 34)), 4816.83,
                            tall ? QStringLiteral("学费").repeated(reasonLength / 2) : QStringLiteral("续费"),
                            QStringLiteral("王会计")})
                        .ok);
            }
            QVERIFY(transaction.Commit());
        }
        Report report;
        QVERIFY(PrepareFinancialList(report, 0, QStringLiteral("学生充值明细"), TopUpQuery(), {},
                                     {QStringLiteral("充值金额")}));
        const QString pdf = OutFile(QStringLiteral("rows.pdf"));
        QVERIFY2(report.WritePdf(pdf), qPrintable(report.ErrorText()));
        // pdftotext ends each page with a form feed, so the split leaves an extra piece after the
        // last page. The loop below therefore counts with PdfPages and not with the size of this
        // list.
        const QStringList pages = PdfText(pdf).split(u'\f');
        QVERIFY(PdfPages(pdf) > 1);
        // Matches the line on which a record starts: its running number, then the top-up number,
        // whose last eight digits were set to the same value. A running number printed with a
        // separator, as in 1,000, or split over two lines would not match.
        const QRegularExpression record(QStringLiteral("^\\s*(\\d+)\\s+C2024(\\d{8})\\s"));
        // Carries on across pages, so a record that is lost, repeated or out of order breaks the
        // sequence.
        int expected = 1;
        for (int page = 0; page < PdfPages(pdf); ++page) {
            const QStringList lines = pages.value(page).split(u'\n');
            qsizetype title = -1;
            // Stops at the first line holding the column title; title stays -1 on a page without
            // one, and the check below then names that page.
            for (qsizetype i = 0; i < lines.size() && title < 0; ++i)
                if (lines[i].contains(QStringLiteral("充值流水号"))) title = i;
            QVERIFY2(title >= 0, qPrintable(QStringLiteral("page %1").arg(page + 1)));
            qsizetype first = title + 1;
            while (first < lines.size() && lines[first].trimmed().isEmpty()) ++first;
            // value() returns an empty string past the end, so a page with nothing under its
            // titles fails the next check and causes no access out of range. 合计 is accepted
            // because the total may land alone on the last page.
            const QString firstLine = lines.value(first);
            QVERIFY2(record.match(firstLine).hasMatch() || firstLine.contains(QStringLiteral("合计")),
                     qPrintable(QStringLiteral("page %1: %2").arg(page + 1).arg(firstLine)));
            for (const QString& line : lines) {
                const QRegularExpressionMatch m = record.match(line);
                // The further lines of a wrapped reason do not start a record and are skipped.
                if (!m.hasMatch()) continue;
                QCOMPARE(m.captured(1).toInt(), expected);
                QCOMPARE(m.captured(2).toInt(), expected);
                // Amount and time must stand complete on the record's first line, with the blank
                // between date and time; this text is not squeezed.
                QVERIFY2(line.contains(QStringLiteral("￥4,816.83")) &&
                             line.contains(QStringLiteral("2024-03-05 19:37:34")),
                         qPrintable(line));
                ++expected;
            }
        }
        // expected is one ahead of the last record found, so this proves that the last inserted
        // row was printed too.
        QCOMPARE(expected, rows + 1);
        const QString total = FormatMoneyText(4816.83 * rows);
        // For 150 rows the total is ￥722,524.50. It is escaped because its decimal point would
        // otherwise match any character, and it is looked for in unsqueezed text, so an amount
        // broken in the middle does not pass.
        QVERIFY2(
            PdfText(pdf, PdfPages(pdf))
                .contains(QRegularExpression(QStringLiteral("合计\\s+") + QRegularExpression::escape(total))),
            qPrintable(total));
    }

    // However long a value, the card keeps its number under a whole barcode: the value gives way.
    void cardValuesFitTheirCard_data() {
        // Both lengths are in characters. 200 is the longest institution the test can build from
        // its repeated text.
        QTest::addColumn<int>("institutionLength");
        QTest::addColumn<int>("nameLength");
        QTest::newRow("short") << 6 << 3;
        QTest::newRow("30 character institution") << 30 << 3;
        QTest::newRow("60 character institution") << 60 << 3;
        QTest::newRow("200 character institution") << 200 << 3;
        QTest::newRow("long name too") << 60 << 40;
    }

    void cardValuesFitTheirCard() {
        QFETCH(int, institutionLength);
        QFETCH(int, nameLength);
        QStringList numbers;
        for (int i = 1; i <= 10; ++i) {
            numbers.append(QStringLiteral("2024%1").arg(i, 6, 10, QLatin1Char('0')));
            // Each text is repeated to at least the wanted length and then cut: a name of 3
            // becomes 欧阳欧. The institution has five characters repeated 40 times, 200 in all, so a
            // longer case would need more repeats.
            AddStudent(numbers.last(), QStringLiteral("欧阳").repeated(nameLength).left(nameLength),
                       QStringLiteral("女"),
                       QStringLiteral("总校初中部").repeated(40).left(institutionLength));
        }
        Report report;
        QVERIFY(PrepareStudentCards(report, numbers));
        const QString pdf = OutFile(QStringLiteral("fit.pdf"));
        QVERIFY2(report.WritePdf(pdf), qPrintable(report.ErrorText()));
        QCOMPARE(PdfPages(pdf), 1);
        // The zero-padded numbers are already in sorted order, as BarcodesOnPage needs. Ten
        // readable codes on the single page show that long values neither pushed a card onto a
        // second page nor covered a barcode.
        QCOMPARE(BarcodesOnPage(pdf, 1, out_.path()), numbers);
        // The number in the card's table and again under its barcode.
        const QString flat = Squeezed(PdfText(pdf));
        for (const QString& number : numbers) QCOMPARE(flat.count(number), 2);
    }

    // A number Code 128 cannot carry still prints, says on its card that it has no barcode, and the print
    // names it before the preview.
    void cardWithoutBarcodeSaysSo() {
        AddStudent(QStringLiteral("学2024001"), QStringLiteral("王芳"), QStringLiteral("女"),
                   QStringLiteral("西区"));
        AddStudent(QStringLiteral("2024002"), QStringLiteral("赵四"), QStringLiteral("男"),
                   QStringLiteral("西区"));
        Report report;
        QVERIFY(PrepareStudentCards(report, {QStringLiteral("学2024001"), QStringLiteral("2024002")}));
        // The failures are known as soon as the cards are prepared, before any layout or preview.
        QCOMPARE(report.BarcodeFailures(), QStringList{QStringLiteral("学2024001")});
        const QString pdf = OutFile(QStringLiteral("nobarcode.pdf"));
        // The hook is handed the report during PrintPreview, and the test writes its PDF from
        // there. It captures local variables, which is why cleanup has to remove it.
        SetReportPreviewHook([&](Report& shown) { QVERIFY(shown.WritePdf(pdf)); });
        QVERIFY(report.PrintPreview(nullptr));
        // The message is a notice, not a refusal: the preview went on and returned true.
        QCOMPARE(responder_.shown, QStringList{reporttexts::NoBarcodeCards + QStringLiteral("学2024001")});
        const QString text = PdfText(pdf);
        QCOMPARE(Missing(text, {QStringLiteral("学2024001"), reporttexts::NoBarcodeOnCard,
                                QStringLiteral("2024002")}),
                 QStringList());
        QCOMPARE(BarcodesOnPage(pdf, 1, out_.path()), QStringList{QStringLiteral("2024002")});
    }

    // Ticked rows deleted since the list was shown: the print says so instead of a blank page.
    void tickedRowsGone_data() {
        QTest::addColumn<bool>("students");
        QTest::newRow("student cards") << true;
        QTest::newRow("teacher labels") << false;
    }

    void tickedRowsGone() {
        QFETCH(bool, students);
        Report report;
        const QStringList gone = {QStringLiteral("X404"), QStringLiteral("X405")};
        // With none of the keys left, preparing returns false and leaves its reason in ErrorText.
        // Nothing has been shown to the user until the preview is asked for.
        QVERIFY(!(students ? PrepareStudentCards(report, gone) : PrepareTeacherLabels(report, gone)));
        const QString message = students ? reporttexts::StudentsGone : reporttexts::TeachersGone;
        QCOMPARE(report.ErrorText(), message);
        QVERIFY(!report.PrintPreview(nullptr));
        QCOMPARE(responder_.shown, QStringList{message});
        QVERIFY(!report.WritePdf(OutFile(QStringLiteral("gone.pdf"))));
    }

    // A long layout runs once under a notice with 取消, shared by the preview and its PDFs; 取消 stops it.
    void layoutOnceUnderACancellableNotice() {
        AddStudent(QStringLiteral("S1"), QStringLiteral("张晓明"), QStringLiteral("男"),
                   QStringLiteral("总校"));
        for (int i = 1; i <= 30; ++i)
            AddTopUp(QStringLiteral("C202403%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("S1"),
                     QDateTime(QDate(2024, 3, 5), QTime(9, 0)), 1.0);
        // Without a delay the notice appears even for a layout as short as this one.
        SetLoadNoticeDelayMs(0);
        // Gathers the distinct notice windows seen with the layout text. The pointers are counted
        // and never followed, so it does not matter that a window may be gone by then.
        QSet<QObject*> layoutNotices;
        bool cancel = false;
        QTimer watch;
        // An interval of 0 fires whenever the event loop is free. The timer can thus see a notice
        // only while the running work lets events through, which is also what a click on 取消
        // depends on.
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* notice = qobject_cast<LoadProgressWindow*>(widget);
                if (!notice || !notice->isVisible()) continue;
                auto* label = notice->findChild<QLabel*>(QStringLiteral("标签_提示"));
                // Notices with any other text are not counted; the click below goes to any visible
                // notice, which is why cancel must be set at the right moment.
                if (label && label->text() == reporttexts::LayingOut) layoutNotices.insert(notice);
                if (cancel) notice->findChild<QPushButton*>(QStringLiteral("按钮_取消"))->click();
            }
        });
        watch.start();

        Report report;
        QVERIFY(PrepareFinancialList(report, 0, QStringLiteral("学生充值明细"), TopUpQuery(), {},
                                     {QStringLiteral("充值金额")}));
        int written = 0;
        // Each successful WritePdf adds 1. Two PDFs from within the preview, with one layout
        // notice in total, show that the layout was reused.
        SetReportPreviewHook([&](Report& shown) {
            written += shown.WritePdf(OutFile(QStringLiteral("once1.pdf")));
            written += shown.WritePdf(OutFile(QStringLiteral("once2.pdf")));
        });
        QVERIFY(report.PrintPreview(nullptr));
        QCOMPARE(written, 2);
        QCOMPARE(layoutNotices.size(), 1);
        QVERIFY(PdfHas(PdfText(OutFile(QStringLiteral("once2.pdf"))), QStringLiteral("合计￥30.00")));

        Report cancelled;
        QVERIFY(PrepareFinancialList(cancelled, 0, QStringLiteral("学生充值明细"), TopUpQuery(), {},
                                     {QStringLiteral("充值金额")}));
        // Set after preparing, so the layout is cancelled and not the loading of the rows.
        cancel = true;
        written = 0;
        QVERIFY(!cancelled.PrintPreview(nullptr));
        QVERIFY(cancelled.Cancelled());
        // The hook from above is still installed and would have raised this count; 0 means the
        // cancelled preview never reached it.
        QCOMPARE(written, 0);
        // Cancelling is the user's own choice and brings up no message. Cancelled() is how a
        // caller tells it from a failure.
        QVERIFY(responder_.shown.isEmpty());
    }

    void valueTexts_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        // Auto lets the column's type decide the form. The rows with type 0 name a format instead.
        // Formats travel as int and are cast back in the test.
        const int automatic = int(ReportFormat::Auto);
        QTest::newRow("money column")
            << QVariant(1234.5) << FieldTypes::Currency << automatic << "￥1,234.50";
        // Half a cent is rounded away from zero, and the minus sign stands before the currency
        // sign.
        QTest::newRow("money format") << QVariant(-0.005) << 0 << int(ReportFormat::Money) << "-￥0.01";
        QTest::newRow("midnight") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0)))
                                  << FieldTypes::DateTime << automatic << "2024-03-05";
        QTest::newRow("moment") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)))
                                << FieldTypes::DateTime << automatic << "2024-03-05 9:7:3";
        // An explicit date format drops the time of day that Auto would print.
        QTest::newRow("date format of a moment") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)))
                                                 << 0 << int(ReportFormat::Date) << "2024-03-05";
        // A date stored as text is recognised and printed as a date when the format asks for one.
        QTest::newRow("stored text as date") << QVariant(QStringLiteral("2024-03-05 00:00:00")) << 0
                                             << int(ReportFormat::Date) << "2024-03-05";
        // NoDate() is a value that stands for "no date"; it prints as nothing, like null.
        QTest::newRow("no date") << QVariant(NoDate()) << FieldTypes::DateTime << automatic << "";
        QTest::newRow("null") << QVariant() << FieldTypes::Currency << automatic << "";
        QTest::newRow("hours") << QVariant(28.5) << FieldTypes::Double << automatic << "28.5";
        QTest::newRow("whole number") << QVariant(40.0) << 0 << int(ReportFormat::Number) << "40";
        QTest::newRow("text") << QVariant(QStringLiteral("A'01")) << FieldTypes::VarWChar << automatic
                              << "A'01";
    }

    void valueTexts() {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QFETCH(int, format);
        QFETCH(QString, text);
        QCOMPARE(ReportValueText(value, type, ReportFormat(format)), text);
    }

    // The preview opens modally with its pages, and its own button saves them as a PDF. Values are
    // printed as typed, never read as markup.
    void previewSavesPdf() {
        AddStudent(QStringLiteral("S1"), QStringLiteral("张<b>晓明</b> & 子"), QStringLiteral("男"),
                   QStringLiteral("总校"));
        Report report;
        QVERIFY(PrepareStudentCards(report, {QStringLiteral("S1")}));
        const QString pdf = OutFile(QStringLiteral("saved.pdf"));
        // Answers the request for a file name, so no file dialog waits for input.
        responder_.chooseFile = [&](const QString&) { return pdf; };
        bool sawPreview = false;
        // Has to be queued before PrintPreview, which blocks in the dialog's own event loop; the
        // timer fires inside that loop. No hook is set in this test, so the real dialog opens.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            sawPreview = true;
            QAction* save = dialog->findChild<QAction*>(QStringLiteral("动作_保存为PDF"));
            if (save) save->trigger();
            // Closes the dialog so that PrintPreview can return. It still returns true, since the
            // preview was shown.
            dialog->reject();
        });
        QVERIFY(report.PrintPreview(nullptr));
        // Without this check the test could pass even if the timer had found no preview.
        QVERIFY(sawPreview);
        QCOMPARE(responder_.shown, QStringList{reporttexts::PdfSaved + QDir::toNativeSeparators(pdf)});
        QVERIFY(PdfHas(PdfText(pdf), QStringLiteral("张<b>晓明</b> & 子")));
    }
};

QTEST_MAIN(ReportTest)
#include "ReportTest.moc"
