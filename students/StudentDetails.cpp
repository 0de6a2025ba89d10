#include "StudentDetails.h"

#include "Database.h"

bool ReadStudentDetails(Connection& connection, const QString& studentNumber, StudentDetails& details) {
    // Cleared first, so a caller that reuses the struct does not see the previous student after a
    // failure.
    details = {};
    Recordset recordset(connection);
    if (!recordset.OpenQuery(QStringLiteral("select 身份证号, 手机号码, 备用电话, 家长姓名, 家长联系方式, "
                                            "家庭住址, 照片 from 学生信息表 where 学生编号 = ?"),
                             {studentNumber}) ||
        recordset.RecordCount() == 0)
        return false;
    // Filled by position: the select list and the members of StudentDetails must keep the same
    // order.
    details = {recordset.ReadText(0), recordset.ReadText(1), recordset.ReadText(2), recordset.ReadText(3),
               recordset.ReadText(4), recordset.ReadText(5), recordset.ReadBytes(6)};
    recordset.CloseRecordset();
    return true;
}

// The slash stays when a number is missing: "123" without a second phone gives "123/".
QString StudentPhoneText(const StudentDetails& details) {
    return details.mobile + QLatin1Char('/') + details.secondPhone;
}

QString StudentParentText(const StudentDetails& details) {
    return details.parentName + QLatin1Char('(') + details.parentContact + QLatin1Char(')');
}

bool OpenRecentStudentTopUps(Recordset& recordset, const QString& studentNumber) {
    Connection* connection = recordset.AttachedConnection();
    if (!connection) return false;
    const QString columns = QStringLiteral("充值流水号, 充值时间, 充值金额, 充值事由");
    const QString rest =
        QStringLiteral("from 充值记录表 where 充值人 = ? order by 充值时间 desc, 充值流水号 desc");
    const QString sql = connection->Dialect().FirstRows(10, columns, rest);
    return recordset.OpenQuery(sql, {studentNumber});
}

bool OpenStudentTeachingPlans(Recordset& recordset, const QString& studentNumber) {
    return recordset.OpenQuery(
        QStringLiteral(
            "select 排课计划表.排课ID, 排课计划表.排课号, 课程信息表.课程名称, 教师信息表.姓名 as 授课教师, "
            "教学班信息表.班名 as 教学班, 授课类型选项表.类型名 as 授课类型, 排课计划表.课时学费 "
            "from 学生与班级关系表 "
            "join 排课计划表 on 排课计划表.授课对象 = 学生与班级关系表.教学班 "
            "and 排课计划表.所属学期 = 学生与班级关系表.所属学期 "
            "left join 教师信息表 on 教师信息表.教师编号 = 排课计划表.授课教师 "
            "left join 课程信息表 on 课程信息表.课程编号 = 排课计划表.课程 "
            "left join 授课类型选项表 on 授课类型选项表.类型号 = 排课计划表.授课类型 "
            "left join 教学班信息表 on 教学班信息表.班号 = 排课计划表.授课对象 "
            "where 学生与班级关系表.学生号 = ? order by 排课计划表.排课号"),
        {studentNumber});
}

// An already empty table counts as success, since the number of deleted rows is not looked at.
bool ClearAllStudents(Connection& connection) {
    return connection.ExecuteStatement(QStringLiteral("delete from 学生信息表")).ok;
}
