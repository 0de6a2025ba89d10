/*
 * Verifies a typed password against the cipher in app::state() and replaces that cipher by the
 * hash of a new password, first in the account's row and then in memory. ChangeCurrentUserPassword
 * relies on its caller for the unlocked flag, and refuses bad entries before it starts a
 * transaction. The cipher in memory changes only after the commit, so OldPasswordMatches then goes
 * by the new password.
 */
#include "PasswordChange.h"

#include "AppState.h"
#include "Authentication.h"
#include "Cipher.h"
#include "Database.h"

bool OldPasswordMatches(const QString& typed) {
    return VerifyPassword(app::state().CurrentUserPasswordCipher, typed);
}

PasswordChangeResult ChangeCurrentUserPassword(Connection& connection, bool unlocked,
                                               const QString& newPassword, const QString& confirmation) {
    if (!unlocked) return {false, QStringLiteral("请输入原密码解锁后再输入新密码！")};
    if (newPassword.isEmpty()) return {false, QStringLiteral("新密码不能为空，请输入字母或数字作为新密码！")};
    if (newPassword != confirmation) return {false, QStringLiteral("两次输入的密码不一致，请重新输入！")};

    const PasswordChangeResult failed{false, QStringLiteral("密码修改失败！")};
    const QString hash = HashPassword(newPassword);
    if (hash.isEmpty()) return failed;

    const QString userName = app::state().CurrentUserName;
    const bool isAdmin = userName == QStringLiteral("admin");
    Transaction transaction(connection);
    if (!transaction.IsActive()) return failed;
    // The account's key: admin's name, or the 用户编号 of the row the login checked (the first row
    // with exactly this name). A collation that ignores case or trailing blanks would widen a name match.
    QString key = userName;
    if (!isAdmin) {
        const std::optional<QString> number = LoginUserNumber(connection, userName);
        if (!number || number->isEmpty()) return failed;
        key = *number;
    }
    const QString sql = isAdmin ? QStringLiteral("update 管理员表 set 用户密码 = ? where 用户名称 = ?")
                                : QStringLiteral("update 用户权限信息表 set 用户密码 = ? where 用户编号 = ?");
    const StatementResult result = connection.ExecuteStatement(sql, {hash, key});
    // Exactly one row must have changed: 0 means no row has this key, 2 or more that the key is
    // not unique. Either way the method leaves before Commit.
    if (!result.ok || result.rowsAffected != 1 || !transaction.Commit()) return failed;

    app::state().CurrentUserPasswordCipher = hash;
    return {true, QStringLiteral("密码修改成功，请牢记新密码！")};
}
