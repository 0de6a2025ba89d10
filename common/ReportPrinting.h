#pragma once

// The reports the windows print. Each prepares a Report from its template and rows on the program's
// MainConnection (or the connection given); the window then calls report.PrintPreview(this), which shows
// the first failure instead of the preview. False when something failed.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Connection;
class Report;

// 打印证卡: report/xstm.grf, one card per student number, in the order of the numbers.
bool PrepareStudentCards(Report& report, const QStringList& studentNumbers, Connection* connection = nullptr);

// 条码打印: report/jstm.grf, one label per teacher number, in the order of the numbers.
bool PrepareTeacherLabels(Report& report, const QStringList& teacherNumbers,
                          Connection* connection = nullptr);

// 打印课时单: report/ksd.grf with the rows of the sheet's bound query and 落款单位 set to the school's name.
bool PrepareLessonHourSheet(Report& report, const QString& sql, const QVariantList& values,
                            const QString& organisationName, Connection* connection = nullptr);

// 打印表单 of the financial data window: tab 0 through report/czmx.grf; tabs 1 to 3 through
// report/xfmx.grf with the columns of the tab's query, its caption as title and totalColumns summed.
// fieldTypes (field index, FieldTypes code) type the computed columns the database cannot, as the grid
// does, so money prints as money.
bool PrepareFinancialList(Report& report, int tab, const QString& caption, const QString& sql,
                          const QVariantList& values, const QStringList& totalColumns,
                          Connection* connection = nullptr, const QList<QPair<int, int>>& fieldTypes = {});
