#pragma once

// Ordinary users of 用户权限信息表: listing, numbering, saving with a password hash, deleting.
// The built-in "admin" lives in 管理员表 and is never handled here.

#include <QList>
#include <QString>

#include "AppState.h"
#include "Messages.h"

class Connection;

struct UserListEntry {
    QString number;  // 用户编号, the key
    QString name;
    QString position;
    // 用户编号-用户名称(用户职位), the text of the user list.
    QString ItemText() const;
};

// Every row of 用户权限信息表 in the order the database returns them; ok false when the query failed.
QList<UserListEntry> ListUsers(Connection& connection, bool* ok = nullptr);

// One user as the editor shows it; the stored password hash is never handed out.
struct UserDetails {
    bool found = false;
    QString number;
    QString name;
    QString position;
    UserRightFlags rights;
};
UserDetails LoadUser(Connection& connection, const QString& userNumber);

// "YH" + at least 3 digits continuing the greatest 用户编号 of that form (YH1000 follows YH999); a longer
// key with a leading zero is passed over. "" when the numbers could not be read.
QString NextUserNumber(Connection& connection);

// True for "YH" followed by 3 to 8 digits (the column holds 10 characters).
bool IsUserNumberForm(const QString& number);

struct UserInput {
    QString number;  // used when adding only
    QString name;
    QString password;  // empty on modify keeps the stored password
    QString position;
    UserRightFlags rights;
};

// What a save or delete ends with; message is empty on success.
struct UserResult {
    bool ok = false;
    QString message;
};

// Checks and writes one user. editMode app::EditMode::New adds input.number; app::EditMode::Modify
// changes the row of selectedNumber.
UserResult SaveUser(Connection& connection, app::EditMode editMode, const QString& selectedNumber,
                    const UserInput& input);

// Deletes exactly the row of userNumber.
UserResult DeleteUser(Connection& connection, const QString& userNumber);

namespace usertexts {
inline const QString NothingSelected = messages::NothingSelectedText;
inline const QString NameRequired = QStringLiteral("用户名称必须填写！");
inline const QString NameReserved = QStringLiteral("admin是系统保留名称，不可再使用！");
inline const QString NameTaken = QStringLiteral("当前用户名称在系统中已经存在，请更换用户名称！");
inline const QString NumberForm = QStringLiteral("用户编号必须由YH和3至8位数字组成，例如YH001！");
inline const QString NumberTaken = QStringLiteral("当前用户编号在系统中已经存在，请更换用户编号！");
inline const QString PasswordRequired = QStringLiteral("请设置用户密码！");
inline const QString SaveFailed = messages::SaveFailedText;
inline const QString DeleteFailed = messages::DeleteFailedText;
inline const QString ConfirmDelete = QStringLiteral("确定要删除当前选中的用户么？");
}  // namespace usertexts
