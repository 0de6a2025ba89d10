/*
 * Loads a template into a Report, runs a bound query for its rows and adds the texts or columns
 * that depend on the caller. The steps run in that order, and a load or query that fails ends the
 * function with false, so later steps see a loaded template and fresh rows. The Report carries the
 * error text onward to the preview.
 */
#include "ReportPrinting.h"

#include "Report.h"

namespace {
// Ticked rows may have been deleted since the list was shown: with none left there is nothing to print.
bool SomeLeft(Report& report, const QString& gone) {
    // Refuse always returns false, so an empty result both records the message and fails the
    // caller's chain.
    return report.Rows().Count() > 0 || report.Refuse(gone);
}
}  // namespace

bool PrepareStudentCards(Report& report, const QStringList& studentNumbers, Connection* connection) {
    return report.Load(QStringLiteral("xstm")) &&
           report.OpenRowsForKeys(QStringLiteral("select 学生编号, 姓名, 性别, 所属机构 from 学生信息表"),
                                  QStringLiteral("学生编号"), studentNumbers, connection) &&
           SomeLeft(report, reporttexts::StudentsGone);
}

bool PrepareTeacherLabels(Report& report, const QStringList& teacherNumbers, Connection* connection) {
    return report.Load(QStringLiteral("jstm")) &&
           report.OpenRowsForKeys(QStringLiteral("select 教师编号, 姓名, 所属机构 from 教师信息表"),
                                  QStringLiteral("教师编号"), teacherNumbers, connection) &&
           SomeLeft(report, reporttexts::TeachersGone);
}

bool PrepareLessonHourSheet(Report& report, const QString& sql, const QVariantList& values,
                            const QString& organisationName, Connection* connection) {
    if (!report.Load(QStringLiteral("ksd"))) return false;
    // The result is ignored on purpose of the flow: a template without this static still goes on
    // to print its rows.
    report.SetStaticText(QStringLiteral("落款单位"), organisationName);
    return report.OpenRows(sql, values, connection);
}

bool PrepareFinancialList(Report& report, int tab, const QString& caption, const QString& sql,
                          const QVariantList& values, const QStringList& totalColumns, Connection* connection,
                          const QList<QPair<int, int>>& fieldTypes) {
    if (!report.Load(tab == 0 ? QStringLiteral("czmx") : QStringLiteral("xfmx"))) return false;
    report.SetStaticText(QStringLiteral("报表标题"), caption);
    if (!report.OpenRows(sql, values, connection)) return false;
    if (!fieldTypes.isEmpty()) {
        // Rows() is read-only, so a copy is retyped and handed back. With five fields, a pair for
        // index 5 is skipped and types outside the pairs stay as the query gave them.
        ReportRows rows = report.Rows();
        for (const auto& [field, type] : fieldTypes)
            if (field >= 0 && field < rows.types.size()) rows.types[field] = type;
        report.SetRows(std::move(rows));
    }
    // Must follow SetRows, because the columns are derived from the rows as they stand at this
    // point.
    report.SetColumns(ReportColumnsFromRows(report.Rows(), totalColumns));
    return true;
}
