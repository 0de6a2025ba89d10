#pragma once

// Changing the logged-in user's own password: the old one unlocks, the new one is stored as a hash.

#include <QString>

class Connection;

// True when typed is the logged-in account's password (verified against CurrentUserPasswordCipher).
bool OldPasswordMatches(const QString& typed);

struct PasswordChangeResult {
    bool ok = false;
    QString message;  // always set: a refusal, the failure or the success text
};

// Checks the entries, then stores the hash of newPassword in the logged-in account's one row
// (管理员表 for "admin", 用户权限信息表 otherwise). On success CurrentUserPasswordCipher becomes the new
// hash.
PasswordChangeResult ChangeCurrentUserPassword(Connection& connection, bool unlocked,
                                               const QString& newPassword, const QString& confirmation);
