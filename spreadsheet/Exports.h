#pragma once

// Exports of what the user sees into new workbooks: the ticked rows of a list grid, a whole grid, an open
// record set. Each writes a new .xlsx file into the documents folder under a name that says what and when
// ("学生信息_20261221_153012.xlsx") and never overwrites a file; opening it is the caller's business.

#include <QString>
#include <QVector>
#include <functional>

class ListGrid;
class Recordset;
class Connection;

// The two progress bars of the export notice, positions 0..100 (whole numbers, cut toward zero).
struct ExportProgress {
    std::function<void(int)> bar1;
    std::function<void(int)> bar2;
};

struct ExportResult {
    bool ok = false;
    QString path;     // the file written
    QString message;  // what to show when not ok
};

// The documents folder, or the folder tests set ("" restores the documents folder).
QString ExportFolder();
void SetExportFolderForTests(const QString& folder);
// A new file name in ExportFolder(): what + "_" + yyyyMMdd_HHmmss of CurrentMoment() + ".xlsx", with
// "_2", "_3" … before the extension while the name is taken.
QString NewExportPath(const QString& what);

// Header row 1; each ticked data row j in workbook row j + 1 (unticked rows stay empty). The check
// column exports empty under its header "选择".
ExportResult ExportCheckedGridRowsToExcel(const ListGrid& grid, const QString& what,
                                          const ExportProgress& progress = {});
// Every grid row g (header, data, totals) in workbook row g + 2; row 1 stays empty; check columns empty.
ExportResult ExportGridToExcel(const ListGrid& grid, const QString& what,
                               const ExportProgress& progress = {});
// Field names in row 1, record r in row r + 1, each field by its type: texts as text, numbers and money as
// numbers, dates of 1900 or later as dates; other types (bits, bytes) are left out. The record set stays
// open.
ExportResult ExportRecordsetToExcel(Recordset& recordset, const QString& what,
                                    const ExportProgress& progress = {});
// The custom student export's twin of ExportRecordsetToExcel.
ExportResult ExportStudentRecordsetToExcel(Recordset& recordset, const QString& what,
                                           const ExportProgress& progress = {});

// The refused rows of an import: "EXCEL行号" and "拒绝原因" in row 1, one refused row per workbook row.
struct RefusedRow;
ExportResult ExportRefusedRows(const QVector<RefusedRow>& refused, const QString& what);

// Opens every column of every student, soft-deleted ones included, in 学生编号 order (从数据库导出).
bool OpenAllStudentsForExport(Recordset& recordset);

// The failure text when the file cannot be written.
QString ExportFailedText(const QString& path, const QString& reason);
