#pragma once

// What the student window's detail panel reads of one student, and the clearing of every student.

#include <QByteArray>
#include <QString>
#include <QStringList>

class Connection;
class Recordset;

struct StudentDetails {
    QString identityNumber;  // 身份证号
    QString mobile;          // 手机号码
    QString secondPhone;     // 备用电话
    QString parentName;      // 家长姓名
    QString parentContact;   // 家长联系方式
    QString address;         // 家庭住址
    QByteArray photo;        // 照片
};

// False when the student is not there or the query failed (details then empty).
bool ReadStudentDetails(Connection& connection, const QString& studentNumber, StudentDetails& details);

// The detail panel's texts: 手机号码/备用电话 and 家长姓名(家长联系方式).
QString StudentPhoneText(const StudentDetails& details);
QString StudentParentText(const StudentDetails& details);

// 充值流水号, 充值时间, 充值金额, 充值事由 of the student's 10 newest top-ups.
bool OpenRecentStudentTopUps(Recordset& recordset, const QString& studentNumber);
// 排课ID, 排课号, 课程名称, 授课教师, 教学班, 授课类型, 课时学费 of the plans of the classes the
// student belongs to, each plan matched in the semester of the membership.
bool OpenStudentTeachingPlans(Recordset& recordset, const QString& studentNumber);

// Deletes every row of 学生信息表, live and soft-deleted; nothing else. False when it failed.
bool ClearAllStudents(Connection& connection);
