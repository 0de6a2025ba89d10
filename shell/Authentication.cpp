/*
 * Checks a name and password against the database and carries an accepted login into the
 * program-wide state. AuthenticateUser only fills a LoginResult; the login takes effect when the
 * caller passes a successful one to ApplyLogin. That call also stores the name which LastLoginName
 * reads back.
 */
#include "Authentication.h"

#include "Cipher.h"
#include "Database.h"
#include "Settings.h"

namespace {

const QString kLoginSection = QStringLiteral("LOGIN");
const QString kLoginKey = QStringLiteral("username");

// Builds a fresh result, so a refusal never carries the hash or rights already read.
LoginResult Refuse(const QString& message) {
    LoginResult result;
    result.message = message;
    return result;
}

const QString kUnreadable = QStringLiteral("读取用户信息失败，请检查数据库连接！");
const QString kWrongPassword = QStringLiteral("密码不正确，请重新输入！");

}  // namespace

// The administrator and ordinary users take separate branches because they live in different
// tables, and only the latter have rights to read.
LoginResult AuthenticateUser(Connection& connection, const QString& name, const QString& password) {
    if (name.isEmpty()) return Refuse(QStringLiteral("请输入用户名称！"));
    if (password.isEmpty()) return Refuse(QStringLiteral("请输入用户密码！"));
    const QString admin = QString::fromLatin1(kAdministratorName);

    Recordset rs(connection);
    LoginResult result;
    if (name != admin) {
        const QString columns =
            QStringLiteral("用户名称, 用户密码, ") + RightColumnNames().join(QStringLiteral(", "));
        if (!rs.OpenQuery(QStringLiteral("select %1 from 用户权限信息表 where 用户名称 = ? order by 用户编号")
                              .arg(columns),
                          {name}))
            return Refuse(kUnreadable);
        // A case-insensitive collation may return "Admin" for "admin": only the exact name counts.
        while (!rs.AtEnd() && rs.ReadText(0) != name) rs.MoveNext();
        if (rs.AtEnd()) return Refuse(QStringLiteral("你输入的用户不存在，请重新输入！"));
        result.storedHash = rs.ReadText(1);
        if (!VerifyPassword(result.storedHash, password)) return Refuse(kWrongPassword);
        // Columns 0 and 1 are the name and the hash, so flag 0 comes from column 2, flag 1 from
        // column 3. The same name list builds the select, which keeps both orders equal.
        for (int i = 0; i < RightColumnNames().size(); ++i) RightFlag(result.rights, i) = rs.ReadBool(2 + i);
    } else {
        if (!rs.OpenQuery(QStringLiteral("select 用户名称, 用户密码 from 管理员表 where 用户名称 = ?"),
                          {admin}))
            return Refuse(kUnreadable);
        while (!rs.AtEnd() && rs.ReadText(0) != admin) rs.MoveNext();
        // An administrator row that is missing is thus reported as a wrong password, not as an
        // unknown user.
        result.storedHash = rs.ReadText(1);  // "" without the row, which never verifies
        if (!VerifyPassword(result.storedHash, password)) return Refuse(kWrongPassword);
    }
    rs.CloseRecordset();
    result.ok = true;
    result.userName = name;
    return result;
}

// Uses the same order and the same exact comparison as AuthenticateUser, so among duplicate names
// both settle on the same row.
std::optional<QString> LoginUserNumber(Connection& connection, const QString& name) {
    Recordset rs(connection);
    if (!rs.OpenQuery(
            QStringLiteral(
                "select 用户编号, 用户名称 from 用户权限信息表 where 用户名称 = ? order by 用户编号"),
            {name}))
        return std::nullopt;
    while (!rs.AtEnd() && rs.ReadText(1) != name) rs.MoveNext();
    const QString number = rs.AtEnd() ? QString() : rs.ReadText(0);
    rs.CloseRecordset();
    return number;
}

// If the query fails, the list still holds the administrator's name.
QStringList LoginNames(Connection& connection) {
    QStringList names{QString::fromLatin1(kAdministratorName)};
    Recordset rs(connection);
    if (rs.OpenQuery(QStringLiteral("select 用户编号, 用户名称 from 用户权限信息表"))) {
        for (; !rs.AtEnd(); rs.MoveNext()) names.append(rs.ReadText(1));
        rs.CloseRecordset();
    }
    return names;
}

bool ApplyLogin(const LoginResult& result) {
    app::State& state = app::state();
    state.CurrentUserName = result.userName;
    state.CurrentUserPasswordCipher = result.storedHash;
    state.UserRights = result.rights;
    // The state is set before this write, so its result tells only whether the name was
    // remembered.
    return WriteEncipheredSetting(kLoginSection, kLoginKey, result.userName);
}

QString LastLoginName() { return ReadEncipheredSetting(kLoginSection, kLoginKey); }
