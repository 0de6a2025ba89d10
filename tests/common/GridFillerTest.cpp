/*
 * Drives FillGridFromRecordset against a real test database and checks the ListGrid it leaves
 * behind, then checks the money text helpers on their own. Before each test a new database with
 * one sample table is made; a test adds rows, runs a query through a Recordset, hands it to the
 * filler and reads cells back. Grid row 0 is the header, records start at row 1, and a totals row
 * may follow them. The grid's Qt model has no header row, so model row r is grid row r + 1. Field
 * columns start at 2 with a check column and at 1 without.
 */
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "Database.h"
#include "GridFiller.h"
#include "ListGrid.h"
#include "TestDatabase.h"

namespace {

// One column of each type the filler tells apart, plus two it does not list.
const char* kSampleTable =
    "create table 样本账目 (编号 nvarchar(20), 金额 money, 时刻 datetime, 标志 bit, 次数 int, 比例 float, "
    "长文 ntext, 短数 smallint)";
// The field order here fixes the column numbers used below. With the check column: 0 tick, 1
// index, 2 编号, 3 金额, 4 时刻, 5 标志, 6 次数, 7 比例, 8 长文, 9 短数. Without it each field moves one to the
// left. The order by makes the grid rows follow the N1, N2, … numbering.
const char* kSampleQuery =
    "select 编号, 金额, 时刻, 标志, 次数, 比例, 长文, 短数 from 样本账目 order by 编号";
// Must equal the number of fields in kSampleQuery; the expected column counts and column widths
// are computed from it.
constexpr int kFields = 8;

}  // namespace

// Each private slot is a test. A slot with the same name plus _data supplies its rows, and the
// test then runs once for each row, reading the values with QFETCH.
class GridFillerTest : public QObject {
    Q_OBJECT

  private:
    // Owned by the fixture and replaced before each test run. Recordsets and transactions are
    // built on *db_, so they stay local to a test and are gone before cleanup() drops the
    // connection.
    std::unique_ptr<Connection> db_;

    // The arguments follow the column order of the sample table; the last two columns, 长文 and 短数,
    // get fixed non-empty values so that an empty cell there proves the filler skipped the type. A
    // failing QVERIFY leaves only this helper: the failure is recorded, but the calling test
    // carries on.
    void AddRow(const QString& number, const QVariant& amount, const QVariant& moment, bool flag, int count,
                double ratio) {
        QVERIFY(db_->ExecuteStatement(QStringLiteral("insert into 样本账目 values (?, ?, ?, ?, ?, ?, ?, ?)"),
                                      {number, amount, moment, flag, count, ratio, QStringLiteral("长"), 7})
                    .ok);
    }
    // Rows whose amounts are given; 次数 is 1, 2, …; 比例 0.1, 0.2, ….
    void AddRows(const QVariantList& amounts) {
        // The flag alternates, starting with true for row 1. For i = 2 the row is N3 with flag
        // true, count 3 and ratio 0.1 * 3, which as a double is slightly more than 0.3.
        for (int i = 0; i < amounts.size(); ++i)
            AddRow(QStringLiteral("N%1").arg(i + 1), amounts[i], QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)),
                   i % 2 == 0, i + 1, 0.1 * (i + 1));
    }
    // Runs the sample query and fills the grid from it. Pass a recordset in out when the test has
    // to look at its state after the fill; otherwise a local one is used and dropped on return.
    void Fill(ListGrid& grid, const QStringList& sumColumns, bool withCheckColumn, Recordset* out = nullptr) {
        Recordset local(*db_);
        Recordset& recordset = out ? *out : local;
        QVERIFY(recordset.OpenQuery(QString::fromUtf8(kSampleQuery)));
        FillGridFromRecordset(grid, sumColumns, recordset, withCheckColumn);
    }

  private slots:
    // QtTest calls this before every test function and every data row, so rows added by one run
    // are never seen by the next.
    void init() {
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        QVERIFY(db_->ExecuteStatement(QString::fromUtf8(kSampleTable)).ok);
    }
    void cleanup() { db_.reset(); }

    void layout_data() {
        QTest::addColumn<bool>("withCheckColumn");
        QTest::newRow("with check column") << true;
        QTest::newRow("without check column") << false;
    }
    void layout() {
        QFETCH(bool, withCheckColumn);
        AddRows({1.0, 2.0, 3.0});
        ListGrid grid;
        // The size has to be set before the fill, because the expected field width is derived from
        // it: 800 / 8 fields = 100.
        grid.resize(800, 300);
        Recordset recordset(*db_);
        Fill(grid, {}, withCheckColumn, &recordset);
        // The filler closes the recordset it was given, so the caller need not.
        QVERIFY(!recordset.IsOpen());

        // With the check column the index is column 1 and the fields start at 2, giving 10
        // columns; without it they are 0 and 1, giving 9.
        const int index = withCheckColumn ? 1 : 0;
        const int first = index + 1;
        // One header row and three records. No sum columns were asked for, so there is no totals
        // row.
        QCOMPARE(grid.RowCount(), 4);
        QCOMPARE(grid.ColumnCount(), kFields + first);
        QCOMPARE(grid.CellText(0, index), QStringLiteral("序号"));
        QCOMPARE(grid.CellText(0, first), QStringLiteral("编号"));
        QCOMPARE(grid.CellText(0, first + kFields - 1), QStringLiteral("短数"));
        for (int row = 1; row <= 3; ++row) {
            QCOMPARE(grid.CellValue(row, index).toInt(), row);
            QCOMPARE(grid.CellText(row, first), QStringLiteral("N%1").arg(row));
        }
        QCOMPARE(grid.ColumnWidth(index), 50);
        QCOMPARE(grid.ColumnWidth(first), 800 / kFields);
        QCOMPARE(grid.DefaultColumnWidth(), 800 / kFields);
        // Only the check boxes stay editable (without them, only the index column).
        QAbstractItemModel* model = grid.model();
        // These are model positions: model row 0 is the first record, not the header.
        QVERIFY(!(model->index(0, first).flags() & Qt::ItemIsEditable));
        QVERIFY(!(model->index(0, first + 3).flags() & Qt::ItemIsUserCheckable));  // the bit column
        if (withCheckColumn) {
            QCOMPARE(grid.CellText(0, 0), QStringLiteral("选择"));
            QCOMPARE(grid.ColumnType(0), CellKindCheck);
            QCOMPARE(grid.ColumnWidth(0), 30);
            // Check cells start as a real false, not as an empty value, and QVariant comparison
            // would tell the two apart.
            QCOMPARE(grid.CellValue(2, 0), QVariant(false));
            QVERIFY(model->index(1, 0).flags() & Qt::ItemIsUserCheckable);
            QVERIFY(!(model->index(1, 1).flags() & Qt::ItemIsEditable));
        } else {
            QCOMPARE(grid.ColumnType(0), CellKindPlain);
            QVERIFY(model->index(1, 0).flags() & Qt::ItemIsEditable);
        }
        // Records alternate between white and grey, beginning with white for the first one.
        QCOMPARE(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
        QCOMPARE(model->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(192, 192, 192));
    }

    void cellsByFieldType() {
        AddRow(QStringLiteral("A"), 1234.5, QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)), true, 42, 12.5);
        // Binds a QDate where row A binds a QDateTime: the cell then shows the day alone, without
        // a 00:00:00 behind it. The negative amount checks that the minus goes before the currency
        // sign.
        AddRow(QStringLiteral("B"), -0.5, QDate(2024, 3, 6), false, -3, 0.25);
        ListGrid grid;
        Fill(grid, {}, true);
        QCOMPARE(grid.CellText(1, 3), QStringLiteral("￥1,234.50"));
        QCOMPARE(grid.CellText(2, 3), QStringLiteral("-￥0.50"));
        QCOMPARE(grid.CellText(1, 4), QStringLiteral("2024-03-05 09:07:03"));
        QCOMPARE(grid.CellText(2, 4), QStringLiteral("2024-03-06"));
        // A bit field becomes a check column of its own, holding a bool, separate from the tick
        // column 0.
        QCOMPARE(grid.ColumnType(5), CellKindCheck);
        QCOMPARE(grid.CellValue(1, 5), QVariant(true));
        QCOMPARE(grid.CellValue(2, 5), QVariant(false));
        // Integers and reals keep their number type in CellValue, while money and dates are held
        // as formatted text, so only their text is compared above.
        QCOMPARE(grid.CellValue(1, 6), QVariant(42));
        QCOMPARE(grid.CellText(2, 6), QStringLiteral("-3"));
        QCOMPARE(grid.CellValue(1, 7), QVariant(12.5));
        QCOMPARE(grid.CellText(1, 7), QStringLiteral("12.5"));
        QCOMPARE(grid.CellText(2, 7), QStringLiteral("0.25"));
        // Long text and small integers are not among the listed types.
        QCOMPARE(grid.CellText(1, 8), QString());
        QCOMPARE(grid.CellText(1, 9), QString());
    }

    void undatedMomentsShowEmpty_data() {
        QTest::addColumn<QVariant>("moment");
        QTest::newRow("null") << QVariant();
        QTest::newRow("1899-12-30 date") << QVariant(QDate(1899, 12, 30));
        QTest::newRow("1899-12-30 moment") << QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        QTest::newRow("1899-12-31 23:59:59") << QVariant(QDateTime(QDate(1899, 12, 31), QTime(23, 59, 59)));
    }
    void undatedMomentsShowEmpty() {
        QFETCH(QVariant, moment);
        AddRow(QStringLiteral("A"), 1.0, moment, false, 1, 1.0);
        // The first day that is shown. Together with the 23:59:59 case it pins the limit exactly
        // between 1899 and 1900.
        AddRow(QStringLiteral("B"), 1.0, QDate(1900, 1, 1), false, 1, 1.0);
        ListGrid grid;
        Fill(grid, {}, false);
        // Column 3 is 时刻 here, since the grid is filled without the check column.
        QCOMPARE(grid.CellText(1, 3), QString());
        QCOMPARE(grid.CellText(2, 3), QStringLiteral("1900-01-01"));
    }

    void totals_data() {
        QTest::addColumn<QStringList>("sumColumns");
        QTest::addColumn<QVariantList>("amounts");
        QTest::addColumn<QString>("moneyTotal");
        QTest::addColumn<QVariant>("countTotal");
        QTest::addColumn<QVariant>("ratioTotal");
        const QString none;
        // A cell without a total holds an empty string, not an invalid QVariant. The totals are
        // compared as QVariants, so the type matters as well as the value.
        const QVariant empty = QString();
        QTest::newRow("three of 1234.50")
            << QStringList{"金额"} << QVariantList{1234.5, 1234.5, 1234.5} << "￥3,703.50" << empty << empty;
        QTest::newRow("no drift") << QStringList{"金额"} << QVariantList{0.1, 0.2} << "￥0.30" << empty
                                  << empty;
        QTest::newRow("negative last row")
            << QStringList{"金额"} << QVariantList{10.0, -25.5} << "-￥15.50" << empty << empty;
        // A null amount is shown as ￥0.00 and adds nothing, but its record still counts as a row.
        QTest::newRow("null amount counts 0")
            << QStringList{"金额"} << QVariantList{QVariant(), 2.25} << "￥2.25" << empty << empty;
        // The counts are 1 + 2 + 3 = 6. The total of an int column is expected as a qlonglong.
        QTest::newRow("integers as plain number")
            << QStringList{"次数"} << QVariantList{1.0, 1.0, 1.0} << none << QVariant(qlonglong(6)) << empty;
        // The ratios are 0.1, 0.2 and 0.1 * 3, shown "0.3": the total is what the cells show.
        QTest::newRow("reals as plain number")
            << QStringList{"比例"} << QVariantList{1.0, 1.0, 1.0} << none << empty << QVariant(0.6);
        // The names are deliberately not in column order: totals are matched by header name.
        // Amounts give 5 + 6 = 11, counts 1 + 2 = 3, ratios 0.1 + 0.2 = 0.3.
        QTest::newRow("several columns") << QStringList{"比例", "金额", "次数"} << QVariantList{5.0, 6.0}
                                         << "￥11.00" << QVariant(qlonglong(3)) << QVariant(0.3);
        // Each 1.005 is shown as ￥1.01, so the total is 2.02. Adding first and rounding afterwards
        // would give 2.01, which would not match the column above it.
        QTest::newRow("money sums the shown cents")
            << QStringList{"金额"} << QVariantList{1.005, 1.005} << "￥2.02" << empty << empty;
        // The cells show -0.01, -0.01 and 0.00, hence -0.02. The raw sum is -0.006, which would
        // round to -0.01.
        QTest::newRow("money halves below zero")
            << QStringList{"金额"} << QVariantList{-0.005, -0.005, 0.004} << "-￥0.02" << empty << empty;
        // Asking for any sum column is enough to get the totals row; a name that matches no field
        // leaves it with the label only.
        QTest::newRow("unknown name adds only the label")
            << QStringList{"没有这列"} << QVariantList{5.0} << none << empty << empty;
        // 序号 is the filler's own index column and not a field of the query, so naming it must not
        // put 1 + 2 = 3 anywhere.
        QTest::newRow("index header is not totalled")
            << QStringList{"序号"} << QVariantList{5.0, 6.0} << none << empty << empty;
    }
    void totals() {
        QFETCH(QStringList, sumColumns);
        QFETCH(QVariantList, amounts);
        QFETCH(QString, moneyTotal);
        QFETCH(QVariant, countTotal);
        QFETCH(QVariant, ratioTotal);
        AddRows(amounts);
        ListGrid grid;
        Fill(grid, sumColumns, true);
        const int rows = static_cast<int>(amounts.size());
        // Header, records and totals row, which makes the totals row number rows + 1.
        QCOMPARE(grid.RowCount(), rows + 2);
        const int last = rows + 1;
        QCOMPARE(grid.CellText(last, 1), QStringLiteral("合计"));
        QCOMPARE(grid.CellText(last, 2), QString());
        QCOMPARE(grid.CellText(last, 3), moneyTotal);
        QCOMPARE(grid.CellValue(last, 6), countTotal);
        QCOMPARE(grid.CellValue(last, 7), ratioTotal);
        QCOMPARE(grid.CellText(last, 4), QString());
        // The totals row is no record: nothing in it can be ticked or edited, and it shows no tick box in
        // the check column nor in the bit column (标志).
        for (int column : {0, 5}) {
            QCOMPARE(grid.CellKind(last, column), CellKindPlain);
            // Model row last - 1 is the totals row itself, as the model does not count the header.
            // An invalid check state is what keeps Qt from drawing a box.
            QVERIFY(!grid.model()->index(last - 1, column).data(Qt::CheckStateRole).isValid());
            QVERIFY(!(grid.model()->index(last - 1, column).flags() &
                      (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)));
        }
        // Here last - 1 is a grid row, the last record, which must keep its check cells although
        // the row below has none.
        QCOMPARE(grid.CellKind(last - 1, 0), CellKindCheck);
        QCOMPARE(grid.CellKind(last - 1, 5), CellKindCheck);
    }

    // Ten thousand hours of 0.10 total 1000, not 1000.00000000016.
    void decimalColumnTotalsWithoutDrift() {
        {
            // The inserts share one transaction, which is committed and destroyed at the end of
            // this block, before the grid runs its query.
            Transaction transaction(*db_);
            for (int i = 0; i < 10000; ++i)
                QVERIFY(db_->ExecuteStatement(
                               QStringLiteral("insert into 样本账目 (编号, 金额, 比例) values (?, ?, ?)"),
                               {QStringLiteral("N%1").arg(i, 5, 10, QChar(u'0')), 0.1, 0.10})
                            .ok);
            QVERIFY(transaction.Commit());
        }
        ListGrid grid;
        Fill(grid, {"比例", "金额"}, false);
        // 10000 records plus header and totals row, so the totals are in row 10001. Without the
        // check column 金额 is column 2 and 比例 is column 6.
        QCOMPARE(grid.RowCount(), 10002);
        QCOMPARE(grid.CellText(10001, 6), QStringLiteral("1000"));
        QCOMPARE(grid.CellValue(10001, 6), QVariant(1000.0));
        QCOMPARE(grid.CellText(10001, 2), QStringLiteral("￥1,000.00"));
    }

    // The grid holds the loaded rows and makes each cell when it is read: every field type reads as the
    // filler wrote it in advance before.
    void tiedRowsReadByFieldType_data() {
        // The four columns are the SQL type of the field, the value inserted, the expected
        // CellValue and the expected CellText. The last two differ where the cell keeps a number
        // or bool.
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("text");
        QTest::newRow("nvarchar") << "nvarchar(20)" << QVariant(QStringLiteral("张三"))
                                  << QVariant(QStringLiteral("张三")) << "张三";
        QTest::newRow("nvarchar holding digits")
            << "nvarchar(20)" << QVariant(QStringLiteral("007")) << QVariant(QStringLiteral("007")) << "007";
        QTest::newRow("int") << "int" << QVariant(-42) << QVariant(-42) << "-42";
        QTest::newRow("bigint") << "bigint" << QVariant(qlonglong(9000000000LL))
                                << QVariant(qlonglong(9000000000LL)) << "9000000000";
        // The value keeps the full double, a little above 0.3, while the text drops that noise.
        QTest::newRow("float") << "float" << QVariant(0.1 * 3) << QVariant(0.1 * 3) << "0.3";
        QTest::newRow("real, whole") << "real" << QVariant(12.0) << QVariant(12.0) << "12";
        QTest::newRow("decimal") << "decimal(10,2)" << QVariant(1.5) << QVariant(1.5) << "1.5";
        QTest::newRow("money") << "money" << QVariant(1234567.891)
                               << QVariant(QStringLiteral("￥1,234,567.89")) << "￥1,234,567.89";
        // A null in a money field reads as zero money, whereas a null in a date field reads as
        // empty.
        QTest::newRow("money null") << "money" << QVariant() << QVariant(QStringLiteral("￥0.00"))
                                    << "￥0.00";
        QTest::newRow("datetime") << "datetime" << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)))
                                  << QVariant(QStringLiteral("2024-03-05 09:07:03")) << "2024-03-05 09:07:03";
        QTest::newRow("date") << "date" << QVariant(QDate(2024, 3, 6))
                              << QVariant(QStringLiteral("2024-03-06")) << "2024-03-06";
        QTest::newRow("no date") << "datetime" << QVariant(QDate(1899, 12, 30)) << QVariant(QString()) << "";
        QTest::newRow("bit yes") << "bit" << QVariant(true) << QVariant(true) << "1";
        QTest::newRow("bit no") << "bit" << QVariant(false) << QVariant(false) << "0";
        QTest::newRow("ntext, not listed")
            << "ntext" << QVariant(QStringLiteral("长")) << QVariant(QString()) << "";
        QTest::newRow("smallint, not listed") << "smallint" << QVariant(7) << QVariant(QString()) << "";
        QTest::newRow("varbinary, not listed")
            << "varbinary" << QVariant(QByteArray("\x01\x02")) << QVariant(QString()) << "";
    }
    void tiedRowsReadByFieldType() {
        QFETCH(QString, declared);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, cell);
        QFETCH(QString, text);
        // The type name is put into the statement text because a bound parameter can stand for a
        // value only, not for a column type.
        QVERIFY(
            db_->ExecuteStatement(QStringLiteral("create table 各型 (键 nvarchar(10), 值 %1)").arg(declared))
                .ok);
        for (const char* key : {"k1", "k2", "k3"})
            QVERIFY(db_->ExecuteStatement(QStringLiteral("insert into 各型 values (?, ?)"),
                                          {QString::fromLatin1(key), stored})
                        .ok);
        ListGrid grid;
        Recordset recordset(*db_);
        QVERIFY(recordset.OpenQuery(QStringLiteral("select 键, 值 from 各型 order by 键")));
        FillGridFromRecordset(grid, {}, recordset, true);
        QVERIFY(!recordset.IsOpen());
        QCOMPARE(grid.RowCount(), 4);
        // The columns are tick, index, 键, 值, so the value under test is column 3. Three equal
        // records show that each row is read the same way, not just the first.
        for (int row = 1; row <= 3; ++row) {
            QCOMPARE(grid.CellValue(row, 3), cell);
            QCOMPARE(grid.CellText(row, 3), text);
            // A bool cell has no display text, since its tick box shows the value, yet CellText
            // still gives "1" or "0" for it.
            QCOMPARE(grid.model()->index(row - 1, 3).data(Qt::DisplayRole).toString(),
                     cell.metaType().id() == QMetaType::Bool ? QString() : text);
        }
        // Ticks and the keys of ticked rows, as the list windows read them.
        grid.SetCell(2, 0, CellKindCheck, true);
        // Ticks the next record through the model, the way a click by the user does: model row 2
        // is grid row 3, the one with key k3. The line above ticked grid row 2 through the grid.
        QVERIFY(grid.model()->setData(grid.model()->index(2, 0), Qt::Checked, Qt::CheckStateRole));
        QStringList ticked;
        for (int row = 1; row < grid.RowCount(); ++row)
            if (grid.IsTicked(row, 0)) ticked.append(grid.CellValue(row, 2).toString());
        QCOMPARE(ticked, (QStringList{"k2", "k3"}));
        // A cell written over the loaded rows keeps its new value; its neighbours keep theirs.
        grid.SetCell(1, 2, CellKindPlain, QStringLiteral("改"));
        QCOMPARE(grid.CellText(1, 2), QStringLiteral("改"));
        QCOMPARE(grid.CellText(2, 2), QStringLiteral("k2"));
        // The index column is also unaffected by the write: row 3 still reads 3.
        QCOMPARE(grid.CellValue(3, 1), QVariant(3));
    }

    // A load cancelled at its notice leaves the list as it was.
    void cancelledLoadLeavesTheGridUnchanged() {
        AddRows({1.0, 2.0, 3.0});
        ListGrid grid;
        Fill(grid, {"金额"}, true);
        // The key of the second record and the money total in row 4, 1 + 2 + 3 = ￥6.00. Together
        // they show whether either the records or the totals row were touched.
        const QString before = grid.CellText(2, 2) + grid.CellText(4, 3);
        // The delay is a program-wide setting. With 0 the notice is due at once, so the test does
        // not have to wait for it.
        SetLoadNoticeDelayMs(0);
        int noticesSeen = 0;
        QTimer presser;
        // OpenQuery blocks this function, so the button can only be pressed from a timer that
        // fires while the load handles events. If no notice ever appeared, noticesSeen would stay
        // 0 and the test would fail below.
        connect(&presser, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != u"LoadProgressWindow" || !w->isVisible()) continue;
                ++noticesSeen;
                if (auto* cancel = w->findChild<QPushButton*>(QStringLiteral("按钮_取消"))) cancel->click();
            }
        });
        presser.start(5);
        Recordset recordset(*db_);
        // Twenty million generated rows keep the load busy long enough for the 5 ms timer to find
        // the notice and cancel it.
        const bool opened = recordset.OpenQuery(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000000) "
            "select i as 编号, i * 0.5 as 金额 from n"));
        presser.stop();
        // Put back before the first QVERIFY: a failing check returns at once and would leave the
        // zero delay in force for the tests that follow.
        SetLoadNoticeDelayMs(500);
        QVERIFY(!opened);
        QVERIFY(recordset.WasCancelled());
        QVERIFY(noticesSeen > 0);
        // Handing a cancelled recordset to the filler must be harmless, so callers can fill
        // without first asking whether the load went through.
        FillGridFromRecordset(grid, {"金额"}, recordset, true);
        QCOMPARE(grid.RowCount(), 5);
        QCOMPARE(grid.CellText(2, 2) + grid.CellText(4, 3), before);
        QCOMPARE(grid.CellText(4, 3), QStringLiteral("￥6.00"));
        // The next load runs as usual.
        QVERIFY(recordset.OpenQuery(QString::fromUtf8(kSampleQuery)));
        QVERIFY(!recordset.WasCancelled());
    }

    void emptyResult_data() {
        QTest::addColumn<QStringList>("sumColumns");
        QTest::addColumn<bool>("withCheckColumn");
        QTest::newRow("no totals") << QStringList{} << true;
        QTest::newRow("totals asked") << QStringList{"金额"} << true;
        QTest::newRow("totals asked, no check column") << QStringList{"金额"} << false;
    }
    void emptyResult() {
        QFETCH(QStringList, sumColumns);
        QFETCH(bool, withCheckColumn);
        ListGrid grid;
        Recordset recordset(*db_);
        Fill(grid, sumColumns, withCheckColumn, &recordset);
        QVERIFY(!recordset.IsOpen());
        // Only the header remains. With no records there is no totals row, even when sums were
        // asked for.
        QCOMPARE(grid.RowCount(), 1);
        QCOMPARE(grid.ColumnCount(), kFields + (withCheckColumn ? 2 : 1));
        QCOMPARE(grid.CellText(0, withCheckColumn ? 2 : 1), QStringLiteral("编号"));
    }

    void refillReplacesThePreviousList() {
        AddRows({1.0, 2.0, 3.0});
        ListGrid grid;
        Fill(grid, {"金额"}, true);
        // A width of 0 and a tick are left over on purpose; the refill has to undo both, as well
        // as drop the old rows, columns and totals.
        grid.SetColumnWidth(2, 0);
        grid.SetCell(1, 0, CellKindCheck, true);
        Recordset recordset(*db_);
        QVERIFY(recordset.OpenQuery(QStringLiteral("select 编号 from 样本账目 where 编号 = ?"), {"N2"}));
        FillGridFromRecordset(grid, {}, recordset, true);
        QCOMPARE(grid.RowCount(), 2);
        // Check column, index and the single field 编号.
        QCOMPARE(grid.ColumnCount(), 3);
        QCOMPARE(grid.CellText(1, 2), QStringLiteral("N2"));
        QCOMPARE(grid.CellValue(1, 0), QVariant(false));
        QVERIFY(grid.ColumnWidth(2) > 0);
    }

    void moneyText_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "￥0.00";
        // An amount that comes out as zero carries no minus sign; "rounds to zero" below checks
        // the same for -0.004.
        QTest::newRow("negative zero") << -0.0 << "￥0.00";
        QTest::newRow("small") << 5.0 << "￥5.00";
        QTest::newRow("grouping") << 1234.5 << "￥1,234.50";
        QTest::newRow("millions, rounded down") << 1234567.891 << "￥1,234,567.89";
        QTest::newRow("half a cent rounds up") << 0.005 << "￥0.01";
        // The double nearest to 1.005 lies slightly below it, so rounding the binary value would
        // give 1.00. The expected text follows the number as written.
        QTest::newRow("written half rounds up") << 1.005 << "￥1.01";
        QTest::newRow("below half") << 0.0049 << "￥0.00";
        QTest::newRow("carry into thousands") << 999.995 << "￥1,000.00";
        QTest::newRow("negative") << -1234.5 << "-￥1,234.50";
        QTest::newRow("negative half away from zero") << -0.005 << "-￥0.01";
        QTest::newRow("rounds to zero") << -0.004 << "￥0.00";
        QTest::newRow("exactly three digits") << 100.0 << "￥100.00";
        QTest::newRow("large") << 123456789012.34 << "￥123,456,789,012.34";
    }
    void moneyText() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(FormatMoneyText(amount), text);
        // Formatted text must be recognised as money and survive a round trip: 1234567.891 becomes
        // ￥1,234,567.89, is read as 1234567.89 and formats to the same text again.
        QVERIFY(IsMoneyText(text));
        // What is shown reads back as the amount rounded to the cent.
        QCOMPARE(FormatMoneyText(ParseCurrencyText(text)), text);
    }

    void parseCurrencyText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("money") << "￥1,234,567.89" << 1234567.89;
        QTest::newRow("negative money") << "-￥1,234.50" << -1234.5;
        // The minus is accepted on either side of the currency sign, though FormatMoneyText writes
        // it in front. Both the wide and the narrow sign are read, and grouping commas are
        // ignored.
        QTest::newRow("sign then minus") << "￥-1,234.50" << -1234.5;
        QTest::newRow("narrow sign") << "¥12.30" << 12.3;
        QTest::newRow("plain number") << "1,000" << 1000.0;
        QTest::newRow("zero") << "￥0.00" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("not a number") << "￥abc" << 0.0;
        // Not finite numbers are no amounts.
        QTest::newRow("nan") << "nan" << 0.0;
        QTest::newRow("inf") << "inf" << 0.0;
        QTest::newRow("money nan") << "￥nan" << 0.0;
        QTest::newRow("money inf") << "￥inf" << 0.0;
        QTest::newRow("negative infinity") << "-￥infinity" << 0.0;
        // Too large for a double, so it is treated like the infinities above and gives 0 instead
        // of an endless amount.
        QTest::newRow("overflow") << "1e999" << 0.0;
    }
    void parseCurrencyText() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(ParseCurrencyText(text), value);
    }
};

// Supplies main() with the application object that the widgets need and runs the slots. The moc
// include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(GridFillerTest)
#include "GridFillerTest.moc"
