/*
 * Reads, numbers, saves and deletes the user accounts kept in 用户权限信息表. Rights are handled by
 * position: RightColumnNames gives the column names and RightFlag the flag of the same index, so
 * loading and saving must both follow that order. SaveUser makes its checks before it writes, and
 * a write counts as done only when exactly one row was affected. Failures come back as a message
 * or an empty result.
 */
#include "UserAdministration.h"

#include "Cipher.h"
#include "Database.h"
#include "Numbering.h"

namespace {

const QString kUserTable = QStringLiteral("用户权限信息表");
const QString kUserPrefix = QStringLiteral("YH");
constexpr int kUserDigits = 3;
constexpr int kUserMaxDigits = 8;  // 用户编号 holds 10 characters

// The 用户编号 of every row whose name is exactly name (the comparison is done here, so a server
// collation that ignores case or trailing blanks does not decide it); ok false when the query failed.
QStringList NumbersOfName(Connection& connection, const QString& name, bool* ok) {
    Recordset rs(connection);
    *ok = rs.OpenQuery(QStringLiteral("select 用户编号, 用户名称 from 用户权限信息表 where 用户名称 = ?"),
                       {name});
    QStringList numbers;
    for (; *ok && !rs.AtEnd(); rs.MoveNext()) {
        // The server may return "li" for "Li"; only the exact spelling counts as the same name.
        if (rs.ReadText(1) == name) numbers.append(rs.ReadText(0));
    }
    return numbers;
}

// 1 when the number is held, 0 when free, -1 when the query failed.
int NumberHeld(Connection& connection, const QString& number) {
    Recordset rs(connection);
    if (!rs.OpenQuery(QStringLiteral("select count(*) from 用户权限信息表 where 用户编号 = ?"), {number}))
        return -1;
    // An aggregate without grouping yields one row even for an empty table, so the value can be
    // read without testing for the end.
    return rs.ReadInteger(0) > 0 ? 1 : 0;
}

UserResult Refused(const QString& message) { return {false, message}; }

}  // namespace

// Number YH001, name Li and position Clerk give "YH001-Li(Clerk)".
QString UserListEntry::ItemText() const { return number + u'-' + name + u'(' + position + u')'; }

QList<UserListEntry> ListUsers(Connection& connection, bool* ok) {
    QList<UserListEntry> users;
    Recordset rs(connection);
    const bool opened =
        rs.OpenQuery(QStringLiteral("select 用户编号, 用户名称, 用户职位 from 用户权限信息表"));
    // Lets a caller tell a failed query from a table without users, as both return an empty list.
    if (ok) *ok = opened;
    for (; opened && !rs.AtEnd(); rs.MoveNext())
        users.append({rs.ReadText(0), rs.ReadText(1), rs.ReadText(2)});
    return users;
}

// found stays false for an empty number, a failed query and an unknown user alike; the other
// fields then keep their defaults.
UserDetails LoadUser(Connection& connection, const QString& userNumber) {
    UserDetails details;
    if (userNumber.isEmpty()) return details;
    Recordset rs(connection);
    if (!rs.OpenQuery(QStringLiteral("select * from 用户权限信息表 where 用户编号 = ?"), {userNumber}) ||
        rs.RecordCount() == 0)
        return details;
    details.found = true;
    details.number = rs.ReadText(QStringLiteral("用户编号"));
    details.name = rs.ReadText(QStringLiteral("用户名称"));
    details.position = rs.ReadText(QStringLiteral("用户职位"));
    const QStringList& columns = RightColumnNames();
    // Read by column name, so the column order that "select *" delivers does not matter.
    for (int i = 0; i < columns.size(); ++i) RightFlag(details.rights, i) = rs.ReadBool(columns[i]);
    return details;
}

// Looks at each key length from three to eight digits separately and takes the greatest number
// among them. An empty result means a query failed.
QString NextUserNumber(Connection& connection) {
    const QList<KeyColumn> column = {{kUserTable, QStringLiteral("用户编号")}};
    // Past YH999 the numbers grow a digit; a longer key counts only without a leading zero (YH1000,
    // not YH0099), so that it is the number the sequence itself would have given.
    qint64 greatest = 0;
    qint64 smallestOfLength = 1;
    // smallestOfLength is 1 for one digit, 100 for three and 1000 for four. It is multiplied in
    // the loop header, so the lengths skipped by continue still advance it.
    for (int digits = 1; digits <= kUserMaxDigits; ++digits, smallestOfLength *= 10) {
        if (digits < kUserDigits) continue;
        const qint64 found = GreatestSequence(connection, column, kUserPrefix, digits);
        if (found < 0) return {};
        // With YH042 and YH0099 held, length three gives 42 and length four gives 99; 99 is below
        // 1000 and is dropped, so greatest stays 42.
        if (digits == kUserDigits || found >= smallestOfLength) greatest = qMax(greatest, found);
    }
    return FormatSequenceCode(kUserPrefix, kUserDigits, greatest);
}

bool IsUserNumberForm(const QString& number) {
    const qsizetype digits = number.size() - kUserPrefix.size();
    // The length is tested first: "YH01" has two digits and fails, and text shorter than the
    // prefix gives a negative count and fails too.
    if (digits < kUserDigits || digits > kUserMaxDigits || !number.startsWith(kUserPrefix)) return false;
    for (qsizetype i = kUserPrefix.size(); i < number.size(); ++i) {
        // Compared with the ASCII digits directly, because QChar::isDigit would also accept digits
        // of other scripts.
        if (number[i] < u'0' || number[i] > u'9') return false;
    }
    return true;
}

UserResult SaveUser(Connection& connection, app::EditMode editMode, const QString& selectedNumber,
                    const UserInput& input) {
    const bool adding = editMode == app::EditMode::New;
    // Trimming serves this test only; the name is stored as it was typed.
    if (input.name.trimmed().isEmpty()) return Refused(usertexts::NameRequired);
    // The account "admin" has its password in 管理员表, so no row of this table may take that name.
    if (input.name == u"admin") return Refused(usertexts::NameReserved);
    if (!adding && selectedNumber.isEmpty()) return Refused(usertexts::NothingSelected);

    bool queried = false;
    const QStringList holders = NumbersOfName(connection, input.name, &queried);
    if (!queried) return Refused(usertexts::SaveFailed);
    // A name may be kept by its own user, but not taken from another one.
    for (const QString& holder : holders) {
        // While editing YH003, a holder YH003 is the user itself and passes, but YH005 is refused.
        // A new user has no row yet, so any holder refuses the name.
        if (adding || holder != selectedNumber) return Refused(usertexts::NameTaken);
    }

    if (adding) {
        if (!IsUserNumberForm(input.number)) return Refused(usertexts::NumberForm);
        const int held = NumberHeld(connection, input.number);
        if (held < 0) return Refused(usertexts::SaveFailed);
        if (held > 0) return Refused(usertexts::NumberTaken);
        // The login refuses an empty password, so a user without one could never log in.
        if (input.password.isEmpty()) return Refused(usertexts::PasswordRequired);
    }

    // Stays empty only when an existing user is edited with the password box left blank, which
    // means the old password is kept.
    QString hash;
    if (!input.password.isEmpty()) {
        hash = HashPassword(input.password);
        // An empty hash here is a failure. Going on would make an edit report success without
        // changing the password.
        if (hash.isEmpty()) return Refused(usertexts::SaveFailed);
    }

    const QStringList& rightColumns = RightColumnNames();
    QVariantList values;
    StatementResult written;
    if (adding) {
        // The order must match values below: these four columns first, then the rights in the
        // order of RightColumnNames.
        QStringList columns = {QStringLiteral("用户编号"), QStringLiteral("用户名称"),
                               QStringLiteral("用户密码"), QStringLiteral("用户职位")};
        columns += rightColumns;
        values = {input.number, input.name, hash, input.position};
        for (int i = 0; i < rightColumns.size(); ++i) values.append(RightFlag(input.rights, i));
        // One marker for each column: four fixed columns and two rights would give "?, ?, ?, ?, ?,
        // ?".
        const QString markers = QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        written = connection.ExecuteStatement(QStringLiteral("insert into 用户权限信息表 (%1) values (%2)")
                                                  .arg(columns.join(QStringLiteral(", ")), markers),
                                              values);
    } else {
        QStringList assignments = {QStringLiteral("用户名称 = ?"), QStringLiteral("用户职位 = ?")};
        values = {input.name, input.position};
        // The assignment and its value are added together, since the markers are filled by
        // position and one without the other would shift all that follow.
        if (!hash.isEmpty()) {
            assignments.append(QStringLiteral("用户密码 = ?"));
            values.append(hash);
        }
        for (int i = 0; i < rightColumns.size(); ++i) {
            assignments.append(rightColumns[i] + QStringLiteral(" = ?"));
            values.append(RightFlag(input.rights, i));
        }
        // Goes last because the marker of the where clause is the last one. The row is found by
        // selectedNumber; input.number is not used in an edit.
        values.append(selectedNumber);
        written =
            connection.ExecuteStatement(QStringLiteral("update 用户权限信息表 set %1 where 用户编号 = ?")
                                            .arg(assignments.join(QStringLiteral(", "))),
                                        values);
    }
    // No affected row means, for an edit, that the selected user is no longer there, which is
    // reported as a failed save.
    if (!written.ok || written.rowsAffected != 1) return Refused(usertexts::SaveFailed);
    return {true, {}};
}

UserResult DeleteUser(Connection& connection, const QString& userNumber) {
    if (userNumber.isEmpty()) return {false, usertexts::NothingSelected};
    const StatementResult deleted = connection.ExecuteStatement(
        QStringLiteral("delete from 用户权限信息表 where 用户编号 = ?"), {userNumber});
    // Deleting a number that no row holds is reported as a failure too, not as a success without
    // effect.
    if (!deleted.ok || deleted.rowsAffected != 1) return {false, usertexts::DeleteFailed};
    return {true, {}};
}
