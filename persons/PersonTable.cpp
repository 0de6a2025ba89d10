#include "PersonTable.h"

namespace {

QStringList Names(const char* joined) { return QString::fromUtf8(joined).split(u','); }

}  // namespace

namespace persons {

const PersonTable& Students() {
    static const PersonTable table{
        .table = QStringLiteral("学生信息表"),
        .keyColumn = QStringLiteral("学生编号"),
        .personWord = QStringLiteral("学生"),
        .categoryColumn = QStringLiteral("类别"),
        .categoryTable = QStringLiteral("学生类别表"),
        .categoryCode = QStringLiteral("学生类别号"),
        .categoryName = QStringLiteral("学生类别名"),
        .birthColumn = QStringLiteral("出生日期"),
        .searchColumns = Names("学生编号,姓名,性别"),
        .dateColumns = Names("出生日期,入学日期"),
        .sortColumns = Names("学生编号,姓名"),
        .defaultColumns =
            Names("学生编号,姓名,性别,出生日期,民族,充值余额,文化基础,手机号码,家庭电话,家长姓名,"
                  "家长联系方式,家庭住址"),
        .hiddenColumns = Names("学生ID"),
        .bytesColumns = Names("照片"),
        .columnListSection = QStringLiteral("学生管理界面表单项目"),
        .columnWidthSection = QStringLiteral("学生信息管理表单配置"),
    };
    return table;
}

const PersonTable& Teachers() {
    static const PersonTable table{
        .table = QStringLiteral("教师信息表"),
        .keyColumn = QStringLiteral("教师编号"),
        .personWord = QStringLiteral("教师"),
        .categoryColumn = QStringLiteral("类别"),
        .categoryTable = QStringLiteral("教师类别表"),
        .categoryCode = QStringLiteral("教师类别号"),
        .categoryName = QStringLiteral("教师类别名"),
        .birthColumn = QStringLiteral("出生日期"),
        .searchColumns = Names("教师编号,自定编号,姓名"),
        .dateColumns = Names("出生日期"),
        .sortColumns = Names("教师编号,姓名"),
        .defaultColumns =
            Names("教师编号,姓名,性别,出生日期,民族,当前学历,当前学位,手机号码,家庭电话,现居住地"),
        .hiddenColumns = {},
        .bytesColumns = Names("照片"),
        .columnListSection = {},
        .columnWidthSection = QStringLiteral("教师信息管理表单配置"),
    };
    return table;
}

}  // namespace persons
