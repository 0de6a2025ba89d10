#pragma once

// One student row of 学生信息表 as the student editor loads and saves it, and the purge modes of the
// deleted-students window.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include "PersonRecords.h"

class Connection;
class Recordset;

// The editor's texts of one student, in the order the insert writes them (学生编号 apart).
struct StudentFields {
    QString customNumber;  // 自定编号
    QString name;
    QString idNumber;
    QString birthText;    // the birth box: "" for none, a date text otherwise
    QDate enrolmentDate;  // 入学日期; invalid for none (stored as the no-date value 1899-12-30)
    QString sex;
    QString ethnicGroup;    // 民族
    QString education;      // 文化基础
    QString sourceSchool;   // 来源学校
    QString category;       // 类别: the code of the category entry, "" for none
    QString mobile;         // 手机号码
    QString secondPhone;    // 备用电话
    QString homePhone;      // 家庭电话
    QString qq;             // QQ号码
    QString weChat;         // 微信账号
    QString email;          // 电子邮箱
    QString parentName;     // 家长姓名
    QString parentContact;  // 家长联系方式
    QString address;        // 家庭住址
    QString institution;    // 所属机构
    QString remarks;        // 备注
    QString discountKind;   // 优惠方式
    QString discountText;   // 优惠值 as typed
};

// Every column the editor shows of one student; false when the query failed or the student is gone.
bool LoadStudentFields(Connection& connection, const QString& studentNumber, StudentFields& fields);

using StudentSaveInput = PersonSaveInput<StudentFields>;

struct StudentSaveResult {
    bool ok = false;
    QString message;        // the refusal or failure to show
    QString studentNumber;  // the saved student's number
};

// Refusal texts of the discount value.
inline const QString DiscountNotANumberText = QStringLiteral("优惠值必须是数字！");
inline const QString DiscountRatioText = QStringLiteral("优惠方式为【比例】的，优惠值不能大于1！");

// 保存: the checks in order (name, 自定编号, 身份证号, birth date, discount value), then the row with its
// photo in one transaction. A new student gets the number drawn at this moment (NextStudentNumber unless
// the caller draws otherwise), drawn again when another workstation took it meanwhile; an update goes to
// the loaded number and must change exactly that row.
StudentSaveResult SaveStudent(Connection& connection, const StudentSaveInput& input,
                              const KeyDrawer& draw = {});

// The ledger rows each purge mode deletes with a student (the modes in PersonRecords.h).
// The full mode: 消费记录表 by 消费人, 充值记录表 by 充值人; any other mode text: none.
QList<KeyColumn> StudentPurgeDependents(const QString& modeText);
