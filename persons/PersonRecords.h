#pragma once

// What the student and teacher tables share: the editor's checks of the identity fields, the insert under
// a number drawn at save time, the photo, and the deleted-persons list with its restore and purge.
// Table and column names come from the fixed descriptions of PersonTable.h, never from input.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "Numbering.h"
#include "PersonTable.h"

class Connection;
class Recordset;

inline const QString DeletedStateText = QStringLiteral("已删除");

// ---------------------------------------------------------------- editor checks

// The columns whose values the editors keep unique among all rows, soft-deleted ones included.
enum class UniquePersonColumn { CustomNumber, IdNumber };

// Whether another row than ownKey ("" for a new person) holds the value; a failed query counts as taken
// (nothing is written on a guess). false for the empty text.
bool IsPersonValueTaken(Connection& connection, const PersonTable& person, UniquePersonColumn column,
                        const QString& value, const QString& ownKey);

// The boxes the first save checks look at, and what was loaded (modify mode).
struct PersonIdentityInput {
    bool isNew = true;
    QString loadedKey;  // the key of the loaded row; "" for a new person
    QString name;
    QString customNumber;
    QString loadedCustomNumber;
    QString idNumber;
    QString loadedIdNumber;
    QString birthText;
};

// What an editor hands to its save: the boxes' fields, the photo, and what was loaded (modify).
template <typename Fields>
struct PersonSaveInput {
    bool isNew = true;
    QString loadedNumber;  // modify: the number of the loaded person, the key of the update
    QString loadedCustomNumber;
    QString loadedIdNumber;
    Fields fields;
    QByteArray photo;  // empty: the stored photo stays
};

// The part of a save input the identity checks look at.
template <typename Fields>
PersonIdentityInput IdentityOf(const PersonSaveInput<Fields>& input) {
    PersonIdentityInput identity;
    identity.isNew = input.isNew;
    identity.loadedKey = input.loadedNumber;
    identity.name = input.fields.name;
    identity.customNumber = input.fields.customNumber;
    identity.loadedCustomNumber = input.loadedCustomNumber;
    identity.idNumber = input.fields.idNumber;
    identity.loadedIdNumber = input.loadedIdNumber;
    identity.birthText = input.fields.birthText;
    return identity;
}

struct PersonCheckResult {
    bool ok = false;
    QString message;  // the first refusal
    QDate birthDate;  // what the birth box stands for (NoBirthDate() when empty)
};

// The editor's first checks, in this order: the name; 自定编号 unique; 身份证号 of the right form and
// unique (each when new, or changed from the loaded value); the birth date a real date.
PersonCheckResult CheckPersonIdentity(Connection& connection, const PersonTable& person,
                                      const PersonIdentityInput& input);

// Refusal texts.
inline const QString NameRequiredText = QStringLiteral("姓名不能为空！");
inline const QString CustomNumberTakenText =
    QStringLiteral("当前所输入的自定编号在系统中已存在，请确保自定编号具有唯一性！");
inline const QString IdNumberTakenText =
    QStringLiteral("当前所输入的身份证号在系统中已存在，请确保身份证号具有唯一性！");

// ---------------------------------------------------------------- writing

// Draws a number through a record set attached to the connection; "" when it cannot.
using KeyDrawer = std::function<QString(Recordset&)>;

struct DrawnInsertResult {
    bool ok = false;
    QString key;  // the number the row was saved under
    QString error;
};

// Draws the number and runs write(number) in one transaction; write inserts the row and whatever goes
// with it and returns false on any failure. When the write failed because the number was taken meanwhile
// (by another workstation), the transaction is rolled back and a new number is drawn, a few times.
DrawnInsertResult InsertWithDrawnKey(Connection& connection, const PersonTable& person, const KeyDrawer& draw,
                                     const std::function<bool(const QString& key)>& write);

// One person's row as an editor saves it: the columns after the key with their values, and the photo.
struct PersonRowWrite {
    bool isNew = true;
    QString loadedKey;  // modify: the key of the loaded row
    QStringList columns;
    QVariantList values;
    QByteArray photo;  // empty: the stored photo stays
};

// New: the row (and photo) under a number drawn now, through InsertWithDrawnKey. Modify: the update of
// the loaded key, which must change exactly that row, with the photo, in one transaction. ok false when
// anything failed; then nothing is written.
DrawnInsertResult WritePersonRow(Connection& connection, const PersonTable& person, const PersonRowWrite& row,
                                 const KeyDrawer& draw);

// The row an editor's save writes: the input's mode, loaded key and photo, with the columns after the key
// ("a, b, c") and their values.
template <typename Fields>
PersonRowWrite RowOf(const PersonSaveInput<Fields>& input, const QString& columns,
                     const QVariantList& values) {
    PersonRowWrite row;
    row.isNew = input.isNew;
    row.loadedKey = input.loadedNumber;
    row.columns = columns.split(QStringLiteral(", "));
    row.values = values;
    row.photo = input.photo;
    return row;
}

// The end of an editor's save, after its checks: WritePersonRow, with the failure to show. A new person
// that found no number left is told the month's numbers are used up (usedUp, numbersName as in
// NumbersUsedUpText); any other failure is "数据保存失败！".
struct PersonSaveWrite {
    bool ok = false;
    QString key;  // the number the row was saved under
    QString message;
};
PersonSaveWrite SavePersonRow(Connection& connection, const PersonTable& person, const PersonRowWrite& row,
                              const KeyDrawer& draw, const std::function<bool(Connection&)>& usedUp,
                              const QString& numbersName);

// Opens the columns ("a, b, c") of one person's row by its key; false when the query failed or the row
// is gone.
bool OpenPersonRow(Recordset& recordset, const PersonTable& person, const QString& columns,
                   const QString& key);

// Writes the photo bytes into 照片 of the row; true when exactly that row changed.
bool WritePersonPhoto(Connection& connection, const PersonTable& person, const QString& key,
                      const QByteArray& bytes);

// ---------------------------------------------------------------- deleted persons

// The fields the deleted list searches, in the order of its 组合框_查询字段.
const QStringList& DeletedPersonSearchFields();  // 姓名, 身份证号, 性别

struct DeletedPersonSearch {
    bool active = false;
    int fieldIndex = 0;  // into DeletedPersonSearchFields()
    QString keyword;     // as typed; escaped here
};

// key, 姓名, 身份证号, 性别, 民族, 手机号码, 所属机构 of the rows marked 已删除, filtered by the search,
// in key order. A field index outside the list opens nothing (false).
bool OpenDeletedPersons(Recordset& recordset, const PersonTable& person, const DeletedPersonSearch& search);

struct PersonsOutcome {
    bool ok = false;      // every key was done
    QStringList done;     // keys restored or purged
    QStringList notDone;  // keys whose row was no longer marked 已删除 (or gone)
    QStringList failed;   // keys whose statements failed; nothing of theirs changed
    QString message;      // what to show when not ok
};

// Marks the rows of the keys live again (删除状态 the empty text), all in one transaction: a failure
// changes none of them. Rows no longer marked 已删除 are left as they are and listed in notDone.
PersonsOutcome RestorePersons(Connection& connection, const PersonTable& person, const QStringList& keys);

// The purge modes of both deleted-persons windows: keep the person's ledgers (teaching records), or
// delete them with him.
inline const QString PurgeKeepLedgersMode = QStringLiteral("保留财务数据，但清除与被删学生的关联");
inline const QString PurgeWithLedgersMode = QStringLiteral("连同财务数据一并彻底删除");

// A further step of one person's purge, run in his transaction; false rolls the whole person back.
using PurgeStep = std::function<bool(const QString& key)>;

// Deletes each person whose row is still marked 已删除, with his rows in the dependent columns
// (none: the row only) and then withPerson (when given), each person in a transaction of his own; a
// failing person keeps everything and the others go on. ok only when every key was purged.
PersonsOutcome PurgePersons(Connection& connection, const PersonTable& person, const QStringList& keys,
                            const QList<KeyColumn>& dependents, const PurgeStep& withPerson = {});
