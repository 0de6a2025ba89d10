#pragma once

// The fixed description of a person table (学生信息表 / 教师信息表): every table and column name the
// person pieces put into a statement comes from here or is checked against the table's own columns,
// never from input.

#include <QString>
#include <QStringList>

struct PersonTable {
    QString table;               // 学生信息表
    QString keyColumn;           // 学生编号: always the first column of a list
    QString personWord;          // "学生" / "教师", for the messages
    QString categoryColumn;      // 类别: holds a code of the category table
    QString categoryTable;       // 学生类别表
    QString categoryCode;        // 学生类别号
    QString categoryName;        // 学生类别名
    QString birthColumn;         // 出生日期: what 年龄 is computed from
    QStringList searchColumns;   // by the index of the keyword field combo
    QStringList dateColumns;     // by the index of the date type combo
    QStringList sortColumns;     // by the index of the sort field combo
    QStringList defaultColumns;  // the list of a tab without a saved one
    QStringList hiddenColumns;   // columns no list shows (学生ID)
    QStringList bytesColumns;    // shown as empty cells; their bytes are not read for a list (照片)
    QString columnListSection;   // settings section of the per-tab column lists; "" when fixed
    QString columnWidthSection;  // settings section of the per-tab column widths
};

namespace persons {
const PersonTable& Students();
const PersonTable& Teachers();
}  // namespace persons
