#pragma once

// The custom student export: chosen columns of 学生信息表 in the chosen order, live students only,
// optionally narrowed to one column containing a keyword.

#include <QString>
#include <QStringList>
#include <QVariantList>

class Connection;
class SqlDialect;

// The columns offered, in table order: every column of 学生信息表 but 照片. Empty when the table cannot be
// read.
QStringList StudentExportColumns(Connection& connection);
// The items of the search-column box, in order.
const QStringList& CustomExportSearchItems();

struct CustomExportQuery {
    QString sql;
    QVariantList values;
    QString message;  // the refusal to show; sql is empty then
};

// columns: the chosen ones (each must be one of offered); searchIndex: the index in
// CustomExportSearchItems().
CustomExportQuery BuildCustomExportQuery(const QStringList& columns, const QStringList& offered, bool narrow,
                                         int searchIndex, const QString& keyword, const SqlDialect& dialect);
