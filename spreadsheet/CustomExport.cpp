/*
 * Supplies the column names for the custom student export and turns a choice of them into a select
 * with bound values. BuildCustomExportQuery admits a column only when it is in offered, quotes it
 * in the manner of the dialect, and stops at the first refusal with a message and no sql.
 */
#include "CustomExport.h"

#include "Database.h"
#include "TextRoutines.h"

QStringList StudentExportColumns(Connection& connection) {
    Recordset recordset(connection);
    QStringList names;
    // One row is enough, as only the field names are read.
    if (!recordset.OpenQuery(
            connection.Dialect().FirstRow(QStringLiteral("*"), QStringLiteral("from 学生信息表"))))
        return names;
    for (int f = 0; f < recordset.FieldCount(); ++f) {
        if (recordset.FieldName(f) != QStringLiteral("照片")) names.append(recordset.FieldName(f));
    }
    return names;
}

const QStringList& CustomExportSearchItems() {
    static const QStringList items = {"所在年级", "所在班", "姓名",     "身份证号", "性别",
                                      "民族",     "籍贯",   "家庭住址", "联系电话", "在读状态"};
    return items;
}

CustomExportQuery BuildCustomExportQuery(const QStringList& columns, const QStringList& offered, bool narrow,
                                         int searchIndex, const QString& keyword, const SqlDialect& dialect) {
    CustomExportQuery query;
    if (columns.isEmpty()) {
        query.message = QStringLiteral("请加入要导出的字段！");
        return query;
    }
    QStringList quoted;
    for (const QString& column : columns) {
        if (!offered.contains(column)) {
            query.message = QStringLiteral("学生信息表中没有【%1】字段！").arg(column);
            return query;
        }
        quoted.append(dialect.QuoteIdentifier(column));
    }
    // A comparison with null is not true in SQL, so without the second half students with no 删除状态
    // would drop out. The brackets keep the or apart from the keyword condition joined on with
    // and.
    QString condition = QStringLiteral("(删除状态 <> '已删除' or 删除状态 is null)");
    if (narrow) {
        if (keyword.isEmpty()) {
            query.message = QStringLiteral("你选择了附加查询条件，请输入查询关键词！");
            return query;
        }
        // value() gives an empty string for an index out of range, such as -1 when nothing is
        // chosen, and that is refused below.
        const QString field = CustomExportSearchItems().value(searchIndex);
        if (field.isEmpty() || !offered.contains(field)) {
            query.message = QStringLiteral("学生信息表中没有【%1】字段，不能按它查询！").arg(field);
            return query;
        }
        condition +=
            QStringLiteral(" and %1 like ?").arg(dialect.QuoteIdentifier(field)) + SqlDialect::LikeEscape();
        // Fills the one marker in the condition; without narrowing, values stays empty.
        query.values.append(LikeContains(keyword));
    }
    query.sql = QStringLiteral("select %1 from 学生信息表 where %2")
                    .arg(quoted.join(QStringLiteral(", ")), condition);
    return query;
}
