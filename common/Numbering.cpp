/*
 * Works out the next free record number from the keys already stored. NextSequenceCode asks
 * GreatestSequence for the highest running number over a list of table columns, each searched by
 * GreatestInColumn, and FormatSequenceCode turns that number plus one into a key. A failed read
 * travels up as -1 and ends as an empty code, so a save can refuse instead of reusing a number.
 * The student and teacher functions fix the columns, the prefix and the digit count. Nothing is
 * reserved here: the number counts as taken once a row holding it is stored.
 */
#include "Numbering.h"

#include <algorithm>

#include "Clock.h"
#include "Database.h"

namespace {

// Eighteen nines stay below 9223372036854775807, so number * 10 + digit cannot overflow for an
// accepted length; nineteen digits could.
constexpr int kMaxDigits = 18;  // what fits a qint64

// The greatest running number of digits digits: all nines.
qint64 LastOfDigits(int digits) {
    qint64 last = 0;
    for (int i = 0; i < digits; ++i) last = last * 10 + 9;
    return last;
}

constexpr int kStudentDigits = 4;
constexpr int kTeacherDigits = 3;
QString TeacherPrefix() { return MonthPrefix(QStringLiteral("J")); }

// Greatest sequence in one column, 0 when none, -1 on a failed query.
qint64 GreatestInColumn(Recordset& rs, const KeyColumn& key, const QString& prefix, int digits) {
    const SqlDialect& dialect = rs.AttachedConnection()->Dialect();
    const QString column = dialect.QuoteIdentifier(key.column);
    const QString table = dialect.QuoteIdentifier(key.table);
    // With prefix 202612 and 4 digits the search runs from 2026120000 to 2026129999, both
    // included.
    const QString low = prefix + QString(digits, u'0');
    const QString high = prefix + QString(digits, u'9');

    if (!rs.OpenQuery(GreatestKeyStatement(dialect, key),
                      {low, high, dialect.DigitKeyPattern(prefix, digits)}))
        return -1;
    // The count and the text have to be fetched before CloseRecordset, because the same record set
    // may be opened again below.
    const bool empty = rs.RecordCount() == 0;
    QString greatest = rs.ReadText(0);
    rs.CloseRecordset();
    if (empty) return 0;
    qint64 number = SequenceNumberOf(greatest, prefix, digits);
    if (number >= 0) return number;

    // A server collation that ignores case let a key of another form through: walk the keys below.
    const QString below =
        QStringLiteral("select distinct %2 from %1 where %2 >= ? and %2 < ? order by %2 desc")
            .arg(table, column);
    // The upper bound is exclusive, as greatest has just been refused. The keys come in descending
    // order, so the first one of the right form is the highest.
    if (!rs.OpenQuery(below, {low, greatest})) return -1;
    qint64 found = 0;
    for (; !rs.AtEnd(); rs.MoveNext()) {
        const qint64 candidate = SequenceNumberOf(rs.ReadText(0), prefix, digits);
        if (candidate >= 0) {
            found = candidate;
            break;
        }
    }
    rs.CloseRecordset();
    return found;
}

}  // namespace

QString GreatestKeyStatement(const SqlDialect& dialect, const KeyColumn& key) {
    // The greatest key of exactly the form, sought in the index: the range bounds the walk and the
    // pattern passes over keys of another form (a hand-typed 20261299) without loading the month.
    const QString column = dialect.QuoteIdentifier(key.column);
    return dialect.FirstRow(
        column, QStringLiteral("from %1 where %2 >= ? and %2 <= ? and %2 %3 ? order by %2 desc")
                    .arg(dialect.QuoteIdentifier(key.table), column, dialect.ClassPatternOperator()));
}

qint64 SequenceNumberOf(const QString& key, const QString& prefix, int digits) {
    if (digits <= 0 || digits > kMaxDigits || key.size() != prefix.size() + digits || !key.startsWith(prefix))
        return -1;
    qint64 number = 0;
    for (qsizetype i = prefix.size(); i < key.size(); ++i) {
        const char16_t c = key[i].unicode();
        // Compares with ASCII digits on purpose: QChar::isDigit would also accept full-width
        // digits, which this arithmetic cannot read.
        if (c < u'0' || c > u'9') return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

QString FormatSequenceCode(const QString& prefix, int digits, qint64 lastNumber) {
    // lastNumber 41 with 4 digits gives 0042. The width is a minimum, so 9999 would give 10000;
    // NextSequenceCode stops before that.
    return prefix + QStringLiteral("%1").arg(lastNumber + 1, digits, 10, QLatin1Char('0'));
}

QString MonthPrefix(const QString& letter) {
    return letter + CurrentMoment().toString(QStringLiteral("yyyyMM"));
}

QString DayPrefix(const QString& letter) {
    return letter + CurrentMoment().toString(QStringLiteral("yyyyMMdd"));
}

qint64 GreatestSequence(Recordset& recordset, const QList<KeyColumn>& columns, const QString& prefix,
                        int digits) {
    if (digits <= 0 || digits > kMaxDigits || !recordset.AttachedConnection()) return -1;
    qint64 greatest = 0;
    for (const KeyColumn& column : columns) {
        const qint64 number = GreatestInColumn(recordset, column, prefix, digits);
        // One unreadable column voids the whole answer: the maximum of the others could lead to a
        // number that this column already holds.
        if (number < 0) return -1;
        greatest = std::max(greatest, number);
    }
    return greatest;
}

qint64 GreatestSequence(Connection& connection, const QList<KeyColumn>& columns, const QString& prefix,
                        int digits) {
    Recordset recordset(connection);
    return GreatestSequence(recordset, columns, prefix, digits);
}

QString NextSequenceCode(Recordset& recordset, const QList<KeyColumn>& columns, const QString& prefix,
                         int digits) {
    const qint64 greatest = GreatestSequence(recordset, columns, prefix, digits);
    // With 4 digits, 9998 still yields 9999, while 9999 yields an empty code.
    return greatest < 0 || greatest >= LastOfDigits(digits) ? QString()
                                                            : FormatSequenceCode(prefix, digits, greatest);
}

QString NextSequenceCode(Connection& connection, const QList<KeyColumn>& columns, const QString& prefix,
                         int digits) {
    Recordset recordset(connection);
    return NextSequenceCode(recordset, columns, prefix, digits);
}

bool SequenceUsedUp(Connection& connection, const QList<KeyColumn>& columns, const QString& prefix,
                    int digits) {
    // A failed search gives -1, which is below any run of nines, so an unreadable table is not
    // reported as used up numbers. The digit check comes first because LastOfDigits would overflow
    // on a longer count.
    return digits > 0 && digits <= kMaxDigits &&
           GreatestSequence(connection, columns, prefix, digits) >= LastOfDigits(digits);
}

QString NumbersUsedUpText(const QString& numbersName) {
    return QStringLiteral("%1已用完，数据没有保存！").arg(numbersName);
}

const QList<KeyColumn>& StudentNumberColumns() {
    static const QList<KeyColumn> columns = {
        {QStringLiteral("学生信息表"), QStringLiteral("学生编号")},
        {QStringLiteral("充值记录表"), QStringLiteral("充值人")},
        {QStringLiteral("消费记录表"), QStringLiteral("消费人")},
        {QStringLiteral("学生非课程消费记录表"), QStringLiteral("消费人")},
        {QStringLiteral("学生与班级关系表"), QStringLiteral("学生号")},
    };
    return columns;
}

const QList<KeyColumn>& TeacherNumberColumns() {
    static const QList<KeyColumn> columns = {
        {QStringLiteral("教师信息表"), QStringLiteral("教师编号")},
        {QStringLiteral("排课计划表"), QStringLiteral("授课教师")},
        {QStringLiteral("教师教学记录表"), QStringLiteral("授课教师")},
    };
    return columns;
}

QString NextStudentNumber(Recordset& recordset) {
    // The prefix holds the current month, so the running number starts again at 0001 when a new
    // month has no keys yet.
    return NextSequenceCode(recordset, StudentNumberColumns(), MonthPrefix(), kStudentDigits);
}

QString NextTeacherNumber(Recordset& recordset) {
    return NextSequenceCode(recordset, TeacherNumberColumns(), TeacherPrefix(), kTeacherDigits);
}

bool StudentNumbersUsedUp(Connection& connection) {
    return SequenceUsedUp(connection, StudentNumberColumns(), MonthPrefix(), kStudentDigits);
}

bool TeacherNumbersUsedUp(Connection& connection) {
    return SequenceUsedUp(connection, TeacherNumberColumns(), TeacherPrefix(), kTeacherDigits);
}
