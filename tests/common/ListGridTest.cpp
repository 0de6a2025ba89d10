/*
 * Checks a ListGrid from two sides: through its own calls, which count the header as row 0, and
 * through the Qt model behind it, whose row 0 is the first data row, so grid row r is model row r
 * - 1. Each test makes its own grid, so no cells, widths or colours pass from one test to the
 * next. A slot ending in _data supplies rows, and the slot with the same name without the ending
 * runs once per row. The printing tests write a PDF into a temporary directory and read it back.
 */
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "GridFiller.h"
#include "ListGrid.h"
#include "ResultTable.h"

class ListGridTest : public QObject {
    Q_OBJECT

  private:
    // A grid of the given size whose data cells hold "r,c".
    static void Fill(ListGrid& grid, int rows, int columns) {
        // The size comes first because SetCell ignores cells outside the grid. Fill(grid, 4, 3)
        // gives the headers H0 to H2 and the data rows 1 to 3.
        grid.SetColumnCount(columns);
        grid.SetRowCount(rows);
        for (int c = 0; c < columns; ++c) grid.SetCell(0, c, CellKindPlain, QStringLiteral("H%1").arg(c));
        for (int r = 1; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                grid.SetCell(r, c, CellKindPlain, QStringLiteral("%1,%2").arg(r).arg(c));
    }

  private slots:
    // Four grid rows are one header and three data rows, so the model reports 3. Model index (0,
    // 2) is grid cell (1, 2) and reads "1,2".
    void headerRowIsRowZeroAndDataRowsFollow() {
        ListGrid grid;
        Fill(grid, 4, 3);
        QCOMPARE(grid.RowCount(), 4);
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("H1"));
        QCOMPARE(grid.CellValue(0, 1).toString(), QStringLiteral("H1"));
        QCOMPARE(grid.model()->index(0, 2).data().toString(), QStringLiteral("1,2"));
        QCOMPARE(grid.CellText(3, 0), QStringLiteral("3,0"));
        // Outside the grid nothing is written and nothing is read.
        grid.SetCell(4, 0, CellKindPlain, QStringLiteral("x"));
        // Column 3 is one past the last of three columns, just as row 4 is one past the last of
        // four rows. The counts below show that such a write does not grow the grid either.
        grid.SetCell(1, 3, CellKindPlain, QStringLiteral("x"));
        QCOMPARE(grid.RowCount(), 4);
        QCOMPARE(grid.ColumnCount(), 3);
        QVERIFY(!grid.CellValue(4, 0).isValid());
        QVERIFY(!grid.CellValue(1, -1).isValid());
    }

    void growAndShrinkKeepTheRemainingCells() {
        ListGrid grid;
        Fill(grid, 3, 2);
        // Set while the grid has three rows. Rows 3 and 4, added by SetRowCount(5), then show that
        // the kind belongs to the column and not just to the cells present now.
        grid.SetColumnType(1, CellKindCheck);
        grid.SetColumnCount(4);
        grid.SetRowCount(5);
        QCOMPARE(grid.CellText(2, 0), QStringLiteral("2,0"));
        QCOMPARE(grid.CellText(0, 1), QStringLiteral("H1"));
        QCOMPARE(grid.CellText(4, 3), QString());
        // Rows added later take their column's kind.
        QCOMPARE(grid.CellKind(4, 1), CellKindCheck);
        // A new check cell starts as a real false, not as an invalid value, while a new plain cell
        // reads as empty text.
        QCOMPARE(grid.CellValue(4, 1), QVariant(false));
        QCOMPARE(grid.CellKind(4, 0), CellKindPlain);

        // Shrinking cuts from the right and from the bottom: "1,0" stays, and row 2 now counts as
        // outside, so its value is invalid.
        grid.SetColumnCount(1);
        grid.SetRowCount(2);
        QCOMPARE(grid.ColumnCount(), 1);
        QCOMPARE(grid.model()->columnCount(), 1);
        QCOMPARE(grid.CellText(1, 0), QStringLiteral("1,0"));
        QVERIFY(!grid.CellValue(2, 0).isValid());

        // The header row cannot be removed: asking for 0 rows leaves 1. ClearGrid also drops the
        // columns, and the model is then left with no rows.
        grid.SetRowCount(0);
        QCOMPARE(grid.RowCount(), 1);
        grid.ClearGrid();
        QCOMPARE(grid.RowCount(), 1);
        QCOMPARE(grid.ColumnCount(), 0);
        QCOMPARE(grid.model()->rowCount(), 0);
    }

    void cellValuesByKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expectedValue");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<QVariant>("checkState");
        // Marks a cell without a check box. For these rows the model must give no check state at
        // all, which is different from giving Qt::Unchecked.
        const QVariant none;
        QTest::newRow("text") << CellKindPlain << QVariant("张三") << QVariant("张三") << "张三" << none;
        QTest::newRow("integer") << CellKindPlain << QVariant(42) << QVariant(42) << "42" << none;
        QTest::newRow("real") << CellKindPlain << QVariant(12.5) << QVariant(12.5) << "12.5" << none;
        QTest::newRow("whole real") << CellKindPlain << QVariant(3.0) << QVariant(3.0) << "3" << none;
        // Ten digits are needed here. Qt's default of six significant digits would turn this
        // number into 1.23457e+06.
        QTest::newRow("long real") << CellKindPlain << QVariant(1234567.891) << QVariant(1234567.891)
                                   << "1234567.891" << none;
        // As a double, 0.1 + 0.2 is 0.30000000000000004. The text shown to the user must come out
        // as 0.3.
        QTest::newRow("sum drift") << CellKindPlain << QVariant(0.1 + 0.2) << QVariant(0.1 + 0.2) << "0.3"
                                   << none;
        // An invalid value put into a plain cell reads back as an empty string, so the cell can
        // still be told from one outside the grid, whose value is invalid.
        QTest::newRow("empty") << CellKindPlain << QVariant() << QVariant(QString()) << "" << none;
        QTest::newRow("ticked") << CellKindCheck << QVariant(true) << QVariant(true) << "1"
                                << QVariant(int(Qt::Checked));
        QTest::newRow("not ticked") << CellKindCheck << QVariant(false) << QVariant(false) << "0"
                                    << QVariant(int(Qt::Unchecked));
    }
    void cellValuesByKind() {
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expectedValue);
        QFETCH(QString, expectedText);
        QFETCH(QVariant, checkState);
        ListGrid grid;
        Fill(grid, 2, 2);
        grid.SetCell(1, 1, kind, value);
        QCOMPARE(grid.CellValue(1, 1), expectedValue);
        QCOMPARE(grid.CellText(1, 1), expectedText);
        QCOMPARE(grid.CellKind(1, 1), kind);
        // 42 and 12.5 also convert to true, so those rows show that a plain cell does not count as
        // ticked because of its value.
        QCOMPARE(grid.IsTicked(1, 1), kind == CellKindCheck && value.toBool());
        const QModelIndex index = grid.model()->index(0, 1);
        // Validity is compared first because an invalid variant converts to 0, the same number as
        // Qt::Unchecked. Comparing numbers alone would take a missing box for an empty one.
        QCOMPARE(index.data(Qt::CheckStateRole).isValid(), checkState.isValid());
        if (checkState.isValid()) QCOMPARE(index.data(Qt::CheckStateRole).toInt(), checkState.toInt());
    }

    void checkColumnTypeConvertsTheColumn() {
        ListGrid grid;
        Fill(grid, 3, 2);
        // Gives the column one empty text beside "2,0", so both results of the conversion are
        // seen: empty becomes false, other text becomes true.
        grid.SetCell(1, 0, CellKindPlain, QString());
        grid.SetColumnType(0, CellKindCheck);
        QCOMPARE(grid.ColumnType(0), CellKindCheck);
        QCOMPARE(grid.ColumnType(1), CellKindPlain);
        QCOMPARE(grid.CellValue(1, 0), QVariant(false));
        QCOMPARE(grid.CellValue(2, 0), QVariant(true));  // "2,0" is a non-empty text
        // Going back to plain takes the tick away: row 2 was ticked a moment ago, but IsTicked
        // also depends on the cell's kind.
        grid.SetColumnType(0, CellKindPlain);
        QCOMPARE(grid.CellKind(2, 0), CellKindPlain);
        QVERIFY(!grid.IsTicked(2, 0));
    }

    void readOnlyRangeBlocksEditing() {
        ListGrid grid;
        Fill(grid, 4, 3);
        grid.SetColumnType(0, CellKindCheck);
        // The order is top row, left column, bottom row, right column, with both ends included.
        // This call locks columns 1 and 2 in all four rows, header included, and the next one
        // locks the single cell (3, 0).
        grid.SetReadOnlyRange(0, 1, 3, 2, true);
        grid.SetReadOnlyRange(3, 0, 3, 0, true);
        QAbstractItemModel* model = grid.model();

        const QModelIndex text = model->index(0, 1);
        QVERIFY(!(text.flags() & Qt::ItemIsEditable));
        // The flags only tell a view not to open an editor. A direct setData call does not pass
        // through the view, so the model has to refuse it as well.
        QVERIFY(!model->setData(text, QStringLiteral("changed")));
        QCOMPARE(grid.CellText(1, 1), QStringLiteral("1,1"));

        // Model row 2 is grid row 3, the one cell of the check column that the second range
        // locked.
        const QModelIndex lockedCheck = model->index(2, 0);
        QVERIFY(!(lockedCheck.flags() & Qt::ItemIsUserCheckable));
        QVERIFY(!model->setData(lockedCheck, int(Qt::Checked), Qt::CheckStateRole));
        QVERIFY(grid.IsTicked(3, 0));  // kept its value ("3,0" reads yes)

        const QModelIndex openCheck = model->index(0, 0);
        QVERIFY(openCheck.flags() & Qt::ItemIsUserCheckable);
        // The text "1,0" became a tick when the column was converted, so unticking comes first.
        // That way both calls make a real change.
        QVERIFY(model->setData(openCheck, int(Qt::Unchecked), Qt::CheckStateRole));
        QVERIFY(!grid.IsTicked(1, 0));
        QVERIFY(model->setData(openCheck, int(Qt::Checked), Qt::CheckStateRole));
        QVERIFY(grid.IsTicked(1, 0));

        // Opens one cell in the middle of the locked block. The index taken earlier still points
        // at it, as no row or column was added or removed since.
        grid.SetReadOnlyRange(1, 1, 1, 1, false);
        QVERIFY(model->setData(text, QStringLiteral("changed")));
        QCOMPARE(grid.CellText(1, 1), QStringLiteral("changed"));
        // Typing a number into a numeric cell keeps it a number.
        grid.SetCell(1, 1, CellKindPlain, 5);
        // The editor hands over text, while the cell holds the integer 5. The result must be the
        // real 7.5: neither the text "7.5" nor a value cut to an integer.
        QVERIFY(model->setData(text, QStringLiteral("7.5")));
        QCOMPARE(grid.CellValue(1, 1), QVariant(7.5));
    }

    void spaceTogglesOnlyEditableCheckCells() {
        ListGrid grid;
        Fill(grid, 3, 2);
        grid.SetColumnType(0, CellKindCheck);
        // Both cells hold a tick from their converted texts "1,0" and "2,0". They are cleared so
        // that a working Space shows as a change from unticked to ticked.
        grid.SetCell(1, 0, CellKindCheck, false);
        grid.SetCell(2, 0, CellKindCheck, false);
        grid.SetReadOnlyRange(2, 0, 2, 0, true);
        grid.show();
        // The key clicks below go to a grid that is really on screen; the test stops here if the
        // window does not appear.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.SetCurrentCell(1, 0);
        QTest::keyClick(&grid, Qt::Key_Space);
        QVERIFY(grid.IsTicked(1, 0));
        grid.SetCurrentCell(2, 0);
        QTest::keyClick(&grid, Qt::Key_Space);
        QVERIFY(!grid.IsTicked(2, 0));
    }

    void columnWidthsRoundTripAndZeroHides() {
        ListGrid grid;
        Fill(grid, 2, 4);
        grid.SetColumnWidth(0, 30);
        // Width 0 hides the column and is written as 0 in the width text, so a hidden column stays
        // hidden when the text is restored into another grid.
        grid.SetColumnWidth(1, 0);
        grid.SetColumnWidth(2, 80);
        // Three pixels is narrower than the minimum section size a Qt header normally enforces, so
        // the grid has to allow it for 3 to be read back.
        grid.SetColumnWidth(3, 3);
        QVERIFY(grid.isColumnHidden(1));
        QCOMPARE(grid.ColumnWidth(1), 0);
        QCOMPARE(grid.ColumnWidth(3), 3);
        QCOMPARE(grid.ColumnWidthsText(), QStringLiteral("30|0|80|3"));

        ListGrid other;
        Fill(other, 2, 4);
        // The result is the number of columns that took a width. The hidden column counts too,
        // hence 4.
        QCOMPARE(other.RestoreColumnWidths(grid.ColumnWidthsText()), 4);
        QCOMPARE(other.ColumnWidthsText(), QStringLiteral("30|0|80|3"));
        // A width for a hidden column shows it again.
        other.SetColumnWidth(1, 45);
        QVERIFY(!other.isColumnHidden(1));
        QCOMPARE(other.ColumnWidth(1), 45);
    }

    // Parts are matched to columns by position. A part that cannot be used leaves its own column
    // as it was and does not shift the parts after it.
    void malformedWidthTextAppliesOnlyValidParts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("applied");
        QTest::addColumn<QString>("widths");
        // The grid starts as 50|60|70.
        QTest::newRow("empty") << "" << 0 << "50|60|70";
        QTest::newRow("garbage") << "abc" << 0 << "50|60|70";
        QTest::newRow("separators only") << "||" << 0 << "50|60|70";
        // Only 40 is usable: "x" is no number and -5 is negative. So one width is applied, and
        // columns 1 and 2 keep 60 and 70.
        QTest::newRow("some bad parts") << "40|x|-5" << 1 << "40|60|70";
        QTest::newRow("huge width") << "99999999|20|30" << 2 << "50|20|30";
        QTest::newRow("fewer parts") << "15" << 1 << "15|60|70";
        // With three columns the fourth and fifth parts have nowhere to go and are not counted.
        QTest::newRow("more parts") << "1|2|3|4|5" << 3 << "1|2|3";
        // Blanks around a part are ignored. Zero is a valid width that hides the column, so all
        // three parts count.
        QTest::newRow("spaces and zero") << " 25 | 0 |35" << 3 << "25|0|35";
    }
    void malformedWidthTextAppliesOnlyValidParts() {
        QFETCH(QString, text);
        QFETCH(int, applied);
        QFETCH(QString, widths);
        ListGrid grid;
        Fill(grid, 2, 3);
        // Sets the known start through the same call. Without it the expected texts would depend
        // on the default width.
        QCOMPARE(grid.RestoreColumnWidths(QStringLiteral("50|60|70")), 3);
        QCOMPARE(grid.RestoreColumnWidths(text), applied);
        QCOMPARE(grid.ColumnWidthsText(), widths);
    }

    void bulkFillResetsOldWidthsAndAppliesNewOnes() {
        ListGrid grid;
        Fill(grid, 3, 3);
        // One hidden and one very wide column are left over from before the refill. Neither may
        // show through afterwards, which is why 60|30|60 is expected.
        grid.SetColumnWidth(0, 0);
        grid.SetColumnWidth(2, 200);
        {
            // Lives until the closing brace, and the checks stand after that brace so that they
            // see the grid once the bulk update has ended.
            ListGrid::BulkUpdate bulk(grid);
            grid.ClearGrid();
            grid.SetRowCount(3);
            grid.SetColumnCount(3);
            // Comes after the columns are made and still reaches them. Column 1 then gets its own
            // width, which must win over the default.
            grid.SetDefaultColumnWidth(60);
            grid.SetColumnWidth(1, 30);
            grid.SetCell(2, 2, CellKindPlain, QStringLiteral("x"));
        }
        QCOMPARE(grid.ColumnWidthsText(), QStringLiteral("60|30|60"));
        QCOMPARE(grid.model()->rowCount(), 2);
        QCOMPARE(grid.model()->index(1, 2).data().toString(), QStringLiteral("x"));
        QCOMPARE(grid.DefaultColumnWidth(), 60);
    }

    void selectionChangedReportsTheCurrentRow() {
        ListGrid grid;
        Fill(grid, 5, 3);
        QSignalSpy spy(&grid, &ListGrid::SelectionChanged);
        // Row 0 is the header, which cannot be current, so 0 is free to mean that no data row is
        // current.
        QCOMPARE(grid.CurrentRow(), 0);

        grid.SetCurrentCell(2, 1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.last().at(0).toInt(), 2);
        QCOMPARE(spy.last().at(1).toInt(), 1);
        QCOMPARE(grid.CurrentRow(), 2);

        grid.SetCurrentCell(2, 1);  // no change, no signal
        QCOMPARE(spy.count(), 1);

        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Moving by keyboard must send the signal just as SetCurrentCell does: from row 2, Down
        // leads to row 3, counted as a grid row and not as a model row.
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(grid.CurrentRow(), 3);
        QCOMPARE(spy.last().at(0).toInt(), 3);

        grid.SetCurrentCell(0, 0);  // the header row is never current
        QCOMPARE(grid.CurrentRow(), 0);
        QCOMPARE(spy.last().at(0).toInt(), 0);

        grid.SetCurrentCell(4, 2);
        QCOMPARE(spy.last().at(0).toInt(), 4);
        // Clearing takes the current cell away, and listeners must hear of it. After (4, 2) the
        // last signal carries row 0 and column -1.
        grid.ClearGrid();
        QCOMPARE(grid.CurrentRow(), 0);
        QCOMPARE(spy.last().at(0).toInt(), 0);
        QCOMPARE(spy.last().at(1).toInt(), -1);
    }

    void rowColoursAlternate() {
        ListGrid grid;
        Fill(grid, 4, 1);
        QVERIFY(!grid.model()->index(0, 0).data(Qt::BackgroundRole).isValid());
        // The first colour belongs to the first data row, so the model rows 0, 1 and 2 come out
        // white, grey and white. Before this call the cells give no background at all.
        grid.SetRowColours(RowColouring::Alternating, Qt::white, QColor(192, 192, 192));
        QCOMPARE(grid.model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
        QCOMPARE(grid.model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(192, 192, 192));
        QCOMPARE(grid.model()->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    }

    void paintGridWritesEveryPageToPdf() {
        ListGrid grid;
        // One header and 300 data rows, enough to run over the end of a page. The check column and
        // the hidden column below take printing through those cases as well.
        Fill(grid, 301, 4);
        grid.SetColumnType(0, CellKindCheck);
        grid.SetCell(1, 0, CellKindCheck, true);
        grid.SetColumnWidth(2, 0);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("grid.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        QVERIFY(grid.PaintGrid(printer));
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The count below includes the character after "/Type /Page", because the page tree's own
        // entry, "/Type /Pages", would otherwise be counted as a page.
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // 300 rows do not fit on one page.
        const int pages = bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                          bytes.count("/Type /Page ") + bytes.count("/Type /Page/");
        QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
    }

    // Every line of a cell prints and shows: rows take the height their cells need, long texts wrap;
    // the header row too (the timetable's corner).
    void cellsKeepEveryLine_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("cell");
        QTest::newRow("one lesson") << QStringLiteral("一")
                                    << QStringLiteral("初中数学\n（张老师，101教室，初一(1)班)");
        QTest::newRow("two lessons in one cell")
            << QStringLiteral("二")
            << QStringLiteral(
                   "初中数学\n（张老师，101教室，初一(1)班)\n\n高中物理\n（李老师，202教室，高二(3)班)");
        // Six characters repeated twelve times make 72 without a space or line break, so in a
        // column 100 wide the text has to wrap between characters.
        QTest::newRow("long text wraps")
            << QStringLiteral("三") << QStringLiteral("周末加课安排").repeated(12);
        // Here the header is the tall cell. Its blanks and Windows line ends also show that these
        // do not make a line get lost.
        QTest::newRow("corner") << QStringLiteral("        星期  \r\n\r\n 时段        ")
                                << QStringLiteral("语文");
    }

    // Checks the screen through the row heights, then the paper by printing to a PDF and turning
    // it back into text with pdftotext. That program must be installed where the test runs.
    void cellsKeepEveryLine() {
        QFETCH(QString, header);
        QFETCH(QString, cell);
        ListGrid grid;
        grid.SetColumnCount(8);
        grid.SetRowCount(3);
        grid.SetDefaultColumnWidth(100);
        grid.SetDefaultRowHeight(30);
        grid.SetCell(0, 1, CellKindPlain, header);
        grid.SetCell(1, 1, CellKindPlain, cell);
        grid.SetCell(2, 1, CellKindPlain, QStringLiteral("末行"));

        grid.setWordWrap(true);
        grid.FitRowsToTexts();
        // As wide as the column less a small margin, and so tall that the height does not limit
        // the text. The bounding rectangle is then the height the wrapped text needs.
        const QRect room(0, 0, grid.columnWidth(1) - 7, 100000);
        QVERIFY(grid.rowHeight(0) > grid.fontMetrics().boundingRect(room, Qt::TextWordWrap, cell).height());
        // rowHeight belongs to the Qt view and counts model rows, so 0 is the row with the tall
        // cell and 1 is the last row. Its short text must leave it at the default of 30.
        QCOMPARE(grid.rowHeight(1), 30);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cells.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        QVERIFY(grid.PaintGrid(printer));
        QProcess process;
        // The final "-" sends the text to standard output, where it can be read without a second
        // file.
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        // Also returns false if the program could not be started, so a missing pdftotext fails
        // here and not later as a lost line.
        QVERIFY(process.waitForFinished(60000));
        // Wrapping puts line breaks inside a text, so white space is removed here and from the
        // expected lines. Just one column was given texts, so the pieces of a wrapped line follow
        // one another.
        const QString printed = QString::fromUtf8(process.readAllStandardOutput())
                                    .remove(QRegularExpression(QStringLiteral("\\s+")));
        for (const QString& line :
             (header + u'\n' + cell + QStringLiteral("\n末行")).split(u'\n', Qt::SkipEmptyParts)) {
            const QString squeezed = QString(line).remove(QRegularExpression(QStringLiteral("\\s+")));
            // A part holding just "\r" is not empty for split but squeezes to nothing, and an
            // empty string is found in any text.
            if (!squeezed.isEmpty())
                QVERIFY2(printed.contains(squeezed), qPrintable(squeezed + QStringLiteral(" in ") + printed));
        }
    }

    // A list shown page by page: rows the source adds go in before the totals row, which keeps its cells,
    // and take the check box and read-only cells of the rows before them; at the end nothing more is
    // asked for.
    void pagesGoInBeforeTheTotalsRow() {
        struct Source : MoreRowsSource {
            // Shared with the grid, which gets this same table below. FetchMore appends to it and
            // returns just the number of rows added.
            std::shared_ptr<ResultTable> rows = std::make_shared<ResultTable>(2);
            int pages = 0;
            void Add(int count) {
                for (int i = 0; i < count; ++i) {
                    // Taken before AppendRow raises the count. Numbering goes on across pages, so
                    // the source ends with R1 to R9.
                    const int n = rows->Rows() + 1;
                    rows->AppendRow();
                    const QByteArray text = "R" + QByteArray::number(n);
                    rows->AppendText(text.constData(), text.size());
                    rows->AppendInteger(n);
                }
            }
            bool HasMore() const override { return pages < 2; }
            int FetchMore() override {
                ++pages;
                Add(3);
                return 3;
            }
        };
        auto source = std::make_shared<Source>();
        // The first page must be in the table before the grid is filled from it; the two later
        // pages come through FetchMore.
        source->Add(3);
        ListGrid grid;
        FillGridFromPage(grid, {QStringLiteral("号"), QStringLiteral("数")}, {200, 3}, source->rows, true,
                         {QVariant(), QVariant(qlonglong(45))});
        grid.GridModel()->SetMoreRows(source);
        // Ticked before any page is fetched, to show later that inserting rows neither clears this
        // tick nor copies it to new rows.
        grid.SetCell(2, 0, CellKindCheck, true);
        // One header, three data rows and the totals row, which stands at row 4 for now.
        QCOMPARE(grid.RowCount(), 5);
        QCOMPARE(grid.CellText(4, 1), QStringLiteral("合计"));
        QVERIFY(grid.GridModel()->canFetchMore({}));
        grid.GridModel()->fetchMore({});
        grid.GridModel()->fetchMore({});
        QVERIFY(!grid.GridModel()->canFetchMore({}));
        // Nothing is left, and this call must not reach the source. The source counts its calls,
        // so a third one would make pages 3.
        grid.GridModel()->fetchMore({});
        QCOMPARE(source->pages, 2);
        // One header, nine data rows from three lots of three, and the totals row, now at row 10.
        QCOMPARE(grid.RowCount(), 11);
        for (int row = 1; row <= 9; ++row) {
            QCOMPARE(grid.CellText(row, 1), QString::number(row));
            QCOMPARE(grid.CellText(row, 2), QStringLiteral("R%1").arg(row));
            QCOMPARE(grid.CellValue(row, 3).toInt(), row);
            QCOMPARE(grid.CellKind(row, 0), CellKindCheck);
            QCOMPARE(grid.IsTicked(row, 0), row == 2);
            QVERIFY(!grid.IsReadOnly(row, 0));
            QVERIFY(grid.IsReadOnly(row, 2));
        }
        // The totals row moved from row 4 to row 10 with its cells unchanged. The 45 is the value
        // handed over at the start.
        QCOMPARE(grid.CellText(10, 1), QStringLiteral("合计"));
        QCOMPARE(grid.CellText(10, 3), QStringLiteral("45"));
        // In column 0 the totals row is locked and the data rows are open. The fetched rows must
        // therefore copy a data row, although they are inserted next to the totals.
        QVERIFY(grid.IsReadOnly(10, 0));
        grid.ClearGrid();
        QVERIFY(!grid.GridModel()->canFetchMore({}));
    }
};

// Starts a QApplication, which widgets such as the grid need. The .moc file is included below
// because a class with Q_OBJECT is defined in this source file itself.
QTEST_MAIN(ListGridTest)
#include "ListGridTest.moc"
