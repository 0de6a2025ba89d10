#pragma once

// The login check: "admin" against 管理员表, every other name against 用户权限信息表. Names compare
// exactly and case-sensitively on both databases; passwords are verified against their stored hashes.

#include <QString>
#include <QStringList>
#include <optional>

#include "AppState.h"

class Connection;

inline constexpr char kAdministratorName[] = "admin";

struct LoginResult {
    bool ok = false;
    QString message;        // the refusal to show; empty on success
    QString userName;       // the account that logged in
    QString storedHash;     // its stored 用户密码
    UserRightFlags rights;  // the twelve flags of an ordinary user; all no for "admin"
};

// The checks of the login command in their order; nothing is changed in the database or settings.
LoginResult AuthenticateUser(Connection& connection, const QString& name, const QString& password);

// The 用户编号 of the 用户权限信息表 row the login checks for name: the first, in 用户编号 order, whose
// name is exactly name. "" when there is none; nullopt when the table cannot be read.
std::optional<QString> LoginUserNumber(Connection& connection, const QString& name);

// The names the login combo offers: "admin" first, then every user in the order the query returns them.
QStringList LoginNames(Connection& connection);

// Sets the program-wide login state from a successful result and remembers the name (section LOGIN,
// enciphered). False when the name could not be written; the login stands all the same.
bool ApplyLogin(const LoginResult& result);

// The name of the last successful login ("" when none is stored).
QString LastLoginName();
