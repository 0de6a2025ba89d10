#pragma once

// Record numbers: a fixed prefix (letter and/or date part) and a zero-padded running number.
// The next number continues the greatest key that has exactly the prefix followed by the given number of
// digits. Keys of another form (hand-made, another length, letters among the digits) and keys of another
// month or day are passed over, so they neither restart nor block the sequence. Columns of dependent
// tables that hold such keys are searched too, so a number that purged rows left behind in ledgers,
// memberships, plans or teaching records is not drawn again for a new record.

#include <QList>
#include <QString>

class Connection;
class Recordset;
class SqlDialect;

// A fixed table and column holding keys of one kind.
struct KeyColumn {
    QString table;
    QString column;
};

// prefix + (lastNumber + 1) left-padded with "0" to digits characters; a longer number is not cut.
QString FormatSequenceCode(const QString& prefix, int digits, qint64 lastNumber);

// The running number of key when it is exactly prefix + digits ASCII digits, else -1.
qint64 SequenceNumberOf(const QString& key, const QString& prefix, int digits);

// letter + yyyyMM / letter + yyyyMMdd of CurrentMoment().
QString MonthPrefix(const QString& letter = {});
QString DayPrefix(const QString& letter = {});

// The greatest running number among the keys of the form prefix + digits digits in all the columns;
// 0 when there is none, -1 when a query failed. Each column is searched with range conditions on the
// column itself, so an index on it serves the search.
qint64 GreatestSequence(Recordset& recordset, const QList<KeyColumn>& columns, const QString& prefix,
                        int digits);
qint64 GreatestSequence(Connection& connection, const QList<KeyColumn>& columns, const QString& prefix,
                        int digits);

// The statement that seeks the greatest key of one column: bound with the lowest and the highest key of
// the form and its pattern (GLOB on SQLite, LIKE with [0-9] on SQL Server).
QString GreatestKeyStatement(const SqlDialect& dialect, const KeyColumn& key);

// FormatSequenceCode over GreatestSequence; "" when the keys could not be read or the sequence is used
// up (its greatest number is all nines): a longer number would no longer be of the form, so it is never
// given out.
QString NextSequenceCode(Recordset& recordset, const QList<KeyColumn>& columns, const QString& prefix,
                         int digits);
QString NextSequenceCode(Connection& connection, const QList<KeyColumn>& columns, const QString& prefix,
                         int digits);

// True when every number of the form is taken, so NextSequenceCode gives none.
bool SequenceUsedUp(Connection& connection, const QList<KeyColumn>& columns, const QString& prefix,
                    int digits);

// The refusal of a save whose numbers are used up: numbersName is what ran out, with its period
// ("本月的教师编号" gives "本月的教师编号已用完，数据没有保存！").
QString NumbersUsedUpText(const QString& numbersName);

// Where student numbers (学生信息表.学生编号) and teacher numbers (教师信息表.教师编号) are held.
const QList<KeyColumn>& StudentNumberColumns();
const QList<KeyColumn>& TeacherNumberColumns();

// yyyyMM + 4 digits and "J" + yyyyMM + 3 digits for the current month, through the given record set
// (attached to a connection; it is left closed). "" when the keys could not be read or the month's
// numbers are used up.
QString NextStudentNumber(Recordset& recordset);
QString NextTeacherNumber(Recordset& recordset);
bool StudentNumbersUsedUp(Connection& connection);
bool TeacherNumbersUsedUp(Connection& connection);
