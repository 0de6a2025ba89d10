/*
 * Checks how the student import treats numbers that are already in the database, calling
 * ImportSheetRows directly with sheets built in memory. One test makes SQLite refuse to read a
 * column, so that the look-up of existing numbers fails, and expects the import to stop with
 * nothing written. The other lets the look-up work and expects only rows with a used number to be
 * refused. init stores the one student whose numbers both tests rely on.
 */
#include <sqlite3.h>

#include <QtTest>

#include "Database.h"
#include "ImportRows.h"
#include "TestDatabase.h"
#include "TestHelpers.h"
#include "Workbook.h"

namespace {

// The number is 0 and the moment is left empty, as a text cell is read through its text.
SheetCell TextCell(const QString& text) { return {CellKind::Text, text, 0, {}}; }

// Header 姓名 | 自定编号 | 身份证号, then one row per student.
WorkbookSheet StudentSheet(const QList<QStringList>& rows) {
    // Sheet rows and columns count from 1, hence c + 1. The first student goes to row 2, below the
    // header. A row with fewer entries leaves its remaining cells unset, which
    // failedLookupWritesNothing uses to give names alone.
    WorkbookSheet sheet(QStringLiteral("Sheet1"));
    const QStringList header = {QStringLiteral("姓名"), QStringLiteral("自定编号"),
                                QStringLiteral("身份证号")};
    for (int c = 0; c < header.size(); ++c) sheet.SetCell(1, c + 1, TextCell(header[c]));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) sheet.SetCell(r + 2, c + 1, TextCell(rows[r][c]));
    return sheet;
}

}  // namespace

// Each test gets its own database from init, so the authorizer and the rows of one test do not
// reach the next.
class ImportLookupTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        db_ = CreateTestDatabase();
        QVERIFY(db_);
        QVERIFY(db_->ExecuteStatement(
                       QStringLiteral("insert into 学生信息表 (学生编号, 姓名, 自定编号, 身份证号) "
                                      "values ('2024010001', '老生', 'A001', '110101200001011234')"))
                    .ok);
    }

    // The existing numbers are what the duplicate test compares with; a look-up that fails must not
    // pass every row as new.
    void failedLookupWritesNothing_data() {
        QTest::addColumn<QString>("column");
        QTest::newRow("自定编号") << QStringLiteral("自定编号");
        QTest::newRow("身份证号") << QStringLiteral("身份证号");
    }
    void failedLookupWritesNothing() {
        QFETCH(QString, column);
        // Reading the column is refused by the engine, while rows can still be written without it.
        deniedColumn_ = column.toUtf8();
        QVERIFY(db_->SqliteHandle());
        // SQLite asks this function while it prepares a statement. It keeps the bare pointer to
        // deniedColumn_, so the name is a member that outlives the call, and the guard removes the
        // function however the test ends.
        sqlite3_set_authorizer(db_->SqliteHandle(), &DenyColumn, &deniedColumn_);
        const auto lift = qScopeGuard([&] { sqlite3_set_authorizer(db_->SqliteHandle(), nullptr, nullptr); });
        const WorkbookSheet sheet = StudentSheet({{QStringLiteral("新生甲")}, {QStringLiteral("新生乙")}});
        ImportRequest request;
        request.drawNumbers = true;
        request.lastRow = sheet.LastRow();
        // Only the name is paired. The refused column takes no part in the pairs, yet its look-up
        // must still stop the import.
        request.pairs = {{QStringLiteral("姓名"), {1}}};
        const ImportSummary summary = ImportSheetRows(*db_, sheet, request);
        QVERIFY(!summary.ok);
        QVERIFY2(summary.failure.startsWith(QStringLiteral("无法读取已有的%1，没有导入任何数据").arg(column)),
                 qPrintable(summary.failure));
        // The refusal is still in force here, but count(*) names no column and passes. The one row
        // is the student from init.
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from 学生信息表")), 1);
        QVERIFY(!db_->InTransaction());
    }

    // With the look-up in the write transaction, numbers in the database are refused as before.
    void existingNumbersRefused() {
        // 甲 repeats the stored A001 and 乙 the stored identity number, so each is refused for a
        // different column. 丙 brings the new number A002 and is the one row written.
        const WorkbookSheet sheet =
            StudentSheet({{QStringLiteral("甲"), QStringLiteral("A001"), QString()},
                          {QStringLiteral("乙"), QString(), QStringLiteral("110101200001011234")},
                          {QStringLiteral("丙"), QStringLiteral("A002"), QString()}});
        ImportRequest request;
        request.drawNumbers = true;
        request.lastRow = sheet.LastRow();
        request.pairs = {{QStringLiteral("姓名"), {1}},
                         {QStringLiteral("自定编号"), {2}},
                         {QStringLiteral("身份证号"), {3}}};
        const ImportSummary summary = ImportSheetRows(*db_, sheet, request);
        QVERIFY2(summary.ok, qPrintable(summary.failure));
        QCOMPARE(summary.written, 1);
        QCOMPARE(summary.refused.size(), 2);
        QCOMPARE(Count(*db_, QStringLiteral("select count(*) from 学生信息表 where 自定编号 = 'A001'")), 1);
    }

  private:
    // For a read, SQLite passes the table and then the column; for other actions these may be
    // null, so they are tested before the comparison. A denied read makes the whole statement fail
    // to prepare, while inserts that do not read the column go through.
    static int DenyColumn(void* column, int action, const char* table, const char* name, const char*,
                          const char*) {
        const bool denied = action == SQLITE_READ && table && name && qstrcmp(table, "学生信息表") == 0 &&
                            *static_cast<QByteArray*>(column) == name;
        return denied ? SQLITE_DENY : SQLITE_OK;
    }

    std::unique_ptr<Connection> db_;
    QByteArray deniedColumn_;
};

QTEST_MAIN(ImportLookupTest)
#include "ImportLookupTest.moc"
