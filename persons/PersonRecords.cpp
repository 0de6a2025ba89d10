#include "PersonRecords.h"

#include "Database.h"
#include "Messages.h"
#include "PersonPieces.h"
#include "TextRoutines.h"

namespace {

// A number taken meanwhile by another workstation is drawn again this many times in all.
constexpr int kDrawAttempts = 5;

QString ColumnName(UniquePersonColumn column) {
    return column == UniquePersonColumn::CustomNumber ? QStringLiteral("自定编号")
                                                      : QStringLiteral("身份证号");
}

bool KeyExists(Connection& connection, const PersonTable& person, const QString& key) {
    Recordset rs(connection);
    if (!rs.OpenQuery(
            QStringLiteral("select count(*) from %1 where %2 = ?").arg(person.table, person.keyColumn),
            {key}))
        return false;
    return rs.ReadInteger(0) > 0;
}

// Whether the value must be tested: always for a new person, else when it differs from the loaded one.
bool NeedsTest(bool isNew, const QString& value, const QString& loaded) {
    return !value.isEmpty() && (isNew || value != loaded);
}

}  // namespace

bool IsPersonValueTaken(Connection& connection, const PersonTable& person, UniquePersonColumn column,
                        const QString& value, const QString& ownKey) {
    if (value.isEmpty()) return false;
    QString sql =
        QStringLiteral("select count(*) from %1 where %2 = ?").arg(person.table, ColumnName(column));
    QVariantList values{value};
    if (!ownKey.isEmpty()) {
        sql += QStringLiteral(" and %1 <> ?").arg(person.keyColumn);
        values.append(ownKey);
    }
    Recordset rs(connection);
    if (!rs.OpenQuery(sql, values)) return true;
    return rs.ReadInteger(0) > 0;
}

PersonCheckResult CheckPersonIdentity(Connection& connection, const PersonTable& person,
                                      const PersonIdentityInput& input) {
    PersonCheckResult result;
    const auto refuse = [&result](const QString& message) {
        result.message = message;
        return result;
    };
    if (input.name.trimmed().isEmpty()) return refuse(NameRequiredText);
    const QString ownKey = input.isNew ? QString() : input.loadedKey;
    if (NeedsTest(input.isNew, input.customNumber, input.loadedCustomNumber) &&
        IsPersonValueTaken(connection, person, UniquePersonColumn::CustomNumber, input.customNumber, ownKey))
        return refuse(CustomNumberTakenText);
    // Only uniqueness is asked of an identity number: a 15-digit one, or one whose date is none, is saved.
    if (NeedsTest(input.isNew, input.idNumber, input.loadedIdNumber) &&
        IsPersonValueTaken(connection, person, UniquePersonColumn::IdNumber, input.idNumber, ownKey))
        return refuse(IdNumberTakenText);
    if (!ReadBirthDateText(input.birthText, &result.birthDate)) return refuse(BirthDateProblemText);
    result.ok = true;
    return result;
}

DrawnInsertResult InsertWithDrawnKey(Connection& connection, const PersonTable& person, const KeyDrawer& draw,
                                     const std::function<bool(const QString& key)>& write) {
    DrawnInsertResult result;
    for (int attempt = 0; attempt < kDrawAttempts; ++attempt) {
        QString key;
        {
            Transaction transaction(connection);
            if (!transaction.IsActive()) {
                result.error = connection.LastError();
                return result;
            }
            Recordset recordset(connection);
            key = draw(recordset);
            if (key.isEmpty()) {
                result.error = connection.LastError();
                return result;
            }
            if (write(key) && transaction.Commit()) {
                result.ok = true;
                result.key = key;
                return result;
            }
            result.error = connection.LastError();
        }  // rolled back
        if (!KeyExists(connection, person, key)) return result;
    }
    return result;
}

DrawnInsertResult WritePersonRow(Connection& connection, const PersonTable& person, const PersonRowWrite& row,
                                 const KeyDrawer& draw) {
    if (row.isNew) {
        const QString marks = QStringLiteral(", ?").repeated(row.columns.size());
        const QString insert =
            QStringLiteral("insert into %1 (%2, %3) values (?%4)")
                .arg(person.table, person.keyColumn, row.columns.join(QStringLiteral(", ")), marks);
        return InsertWithDrawnKey(connection, person, draw, [&](const QString& key) {
            const StatementResult inserted =
                connection.ExecuteStatement(insert, QVariantList{key} + row.values);
            return inserted.ok &&
                   (row.photo.isEmpty() || WritePersonPhoto(connection, person, key, row.photo));
        });
    }
    DrawnInsertResult result;
    result.key = row.loadedKey;
    if (row.loadedKey.isEmpty()) return result;
    Transaction transaction(connection);
    if (!transaction.IsActive()) return result;
    QStringList assignments;
    for (const QString& column : row.columns) assignments.append(column + QStringLiteral(" = ?"));
    const StatementResult updated = connection.ExecuteStatement(
        QStringLiteral("update %1 set %2 where %3 = ?")
            .arg(person.table, assignments.join(QStringLiteral(", ")), person.keyColumn),
        row.values + QVariantList{row.loadedKey});
    if (!updated.ok || updated.rowsAffected != 1) return result;
    if (!row.photo.isEmpty() && !WritePersonPhoto(connection, person, row.loadedKey, row.photo))
        return result;
    result.ok = transaction.Commit();
    if (!result.ok) result.error = connection.LastError();
    return result;
}

bool WritePersonPhoto(Connection& connection, const PersonTable& person, const QString& key,
                      const QByteArray& bytes) {
    const StatementResult written = connection.ExecuteStatement(
        QStringLiteral("update %1 set 照片 = ? where %2 = ?").arg(person.table, person.keyColumn),
        {QVariant(bytes), key});
    return written.ok && written.rowsAffected == 1;
}

const QStringList& DeletedPersonSearchFields() {
    static const QStringList fields{QStringLiteral("姓名"), QStringLiteral("身份证号"),
                                    QStringLiteral("性别")};
    return fields;
}

bool OpenDeletedPersons(Recordset& recordset, const PersonTable& person, const DeletedPersonSearch& search) {
    QString sql =
        QStringLiteral("select %2, 姓名, 身份证号, 性别, 民族, 手机号码, 所属机构 from %1 where 删除状态 = ?")
            .arg(person.table, person.keyColumn);
    QVariantList values{DeletedStateText};
    if (search.active) {
        if (search.fieldIndex < 0 || search.fieldIndex >= DeletedPersonSearchFields().size()) return false;
        sql += QStringLiteral(" and %1 like ?").arg(DeletedPersonSearchFields().at(search.fieldIndex)) +
               SqlDialect::LikeEscape();
        values.append(LikeContains(search.keyword));
    }
    sql += QStringLiteral(" order by %1").arg(person.keyColumn);
    return recordset.OpenQuery(sql, values);
}

PersonsOutcome RestorePersons(Connection& connection, const PersonTable& person, const QStringList& keys) {
    PersonsOutcome outcome;
    const auto fail = [&]() {
        outcome.done.clear();
        outcome.notDone.clear();
        outcome.failed = keys;
        outcome.message = QStringLiteral("恢复失败！所选%1均未恢复。").arg(person.personWord);
        return outcome;
    };
    Transaction transaction(connection);
    if (!transaction.IsActive()) return fail();
    const QString sql = QStringLiteral("update %1 set 删除状态 = ? where %2 = ? and 删除状态 = ?")
                            .arg(person.table, person.keyColumn);
    for (const QString& key : keys) {
        const StatementResult restored =
            connection.ExecuteStatement(sql, {QString(""), key, DeletedStateText});
        if (!restored.ok) return fail();
        (restored.rowsAffected > 0 ? outcome.done : outcome.notDone).append(key);
    }
    if (!transaction.Commit()) return fail();
    // A row restored or purged meanwhile elsewhere is where the user wanted it, or gone: nothing to report.
    outcome.ok = true;
    return outcome;
}

PersonsOutcome PurgePersons(Connection& connection, const PersonTable& person, const QStringList& keys,
                            const QList<KeyColumn>& dependents, const PurgeStep& withPerson) {
    PersonsOutcome outcome;
    const QString deletePerson =
        QStringLiteral("delete from %1 where %2 = ? and 删除状态 = ?").arg(person.table, person.keyColumn);
    for (const QString& key : keys) {
        Transaction transaction(connection);
        if (!transaction.IsActive()) {
            outcome.failed.append(key);
            continue;
        }
        // The person's own row first: one no longer marked 已删除 takes nothing with it.
        const StatementResult removed = connection.ExecuteStatement(deletePerson, {key, DeletedStateText});
        if (!removed.ok) {
            outcome.failed.append(key);
            continue;
        }
        if (removed.rowsAffected == 0) {
            outcome.notDone.append(key);
            continue;
        }
        bool ok = true;
        for (const KeyColumn& dependent : dependents) {
            const StatementResult r = connection.ExecuteStatement(
                QStringLiteral("delete from %1 where %2 = ?").arg(dependent.table, dependent.column), {key});
            if (!r.ok) {
                ok = false;
                break;
            }
        }
        if (ok && withPerson) ok = withPerson(key);
        if (ok && transaction.Commit()) {
            outcome.done.append(key);
        } else {
            outcome.failed.append(key);
        }
    }
    outcome.ok = outcome.failed.isEmpty() && outcome.notDone.isEmpty();
    QStringList lines;
    if (!outcome.failed.isEmpty())
        lines.append(QStringLiteral("以下%1彻底删除失败，其数据未作任何改动：%2")
                         .arg(person.personWord, outcome.failed.join(QStringLiteral("、"))));
    if (!outcome.notDone.isEmpty())
        lines.append(QStringLiteral("以下%1已不是已删除状态，未被删除：%2")
                         .arg(person.personWord, outcome.notDone.join(QStringLiteral("、"))));
    outcome.message = lines.join(u'\n');
    return outcome;
}

PersonSaveWrite SavePersonRow(Connection& connection, const PersonTable& person, const PersonRowWrite& row,
                              const KeyDrawer& draw, const std::function<bool(Connection&)>& usedUp,
                              const QString& numbersName) {
    const DrawnInsertResult written = WritePersonRow(connection, person, row, draw);
    PersonSaveWrite result{written.ok, written.key, {}};
    if (!result.ok)
        result.message =
            row.isNew && usedUp(connection) ? NumbersUsedUpText(numbersName) : messages::SaveFailedText;
    return result;
}

bool OpenPersonRow(Recordset& recordset, const PersonTable& person, const QString& columns,
                   const QString& key) {
    return recordset.OpenQuery(
               QStringLiteral("select %1 from %2 where %3 = ?").arg(columns, person.table, person.keyColumn),
               {key}) &&
           recordset.RecordCount() > 0;
}
