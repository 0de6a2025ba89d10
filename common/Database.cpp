/*
 * Runs SQL on SQLite or a server behind one interface. SqlDialect supplies the text that differs
 * between engines, Connection opens the database, executes statements and nests transactions, and
 * Recordset loads a whole result into memory for reading by cursor and for changes written back by
 * key. With the SQLite engine's own handle at hand, statements go straight to it through a cache
 * of prepared statements, which must be finalized before the connection closes; otherwise they go
 * through QSqlQuery. A statement that fails inside a transaction marks it, and the outermost
 * Commit then rolls back.
 */
#include "Database.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>

#include "Paths.h"

namespace {

// Qt registers connections by name for the whole process, so each Connection needs its own:
// corvanta-0, corvanta-1 and so on. The atomic counter keeps the names apart even when connections
// are made on several threads.
QString NextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("corvanta-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Zero-padded from the year down to the second, so comparing two stored texts also orders them in
// time.
const QString kSqliteMomentFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Table and column names are fixed names of the schema; refuse anything that could leave the quotes.
bool IsPlainIdentifier(const QString& name) {
    if (name.isEmpty() || name.size() > 128) return false;
    for (const QChar c : name) {
        if (c == u'"' || c == u'[' || c == u']' || c == u'\'' || c == u';' || c.isSpace() || c.unicode() < 32)
            return false;
    }
    return true;
}

// The SQLite ODBC driver reports non-ASCII column names with garbage after a NUL.
QString CleanColumnName(QString name) {
    const int nul = name.indexOf(QChar(u'\0'));
    if (nul >= 0) name.truncate(nul);
    return name;
}

// The type a result column has in its table's definition, such as nvarchar(20). SQLite reports
// none for an expression, and the answer is then empty.
QString SqliteDeclaredType(const QSqlQuery& query, int column) {
    const QVariant handle = query.result()->handle();
    // The variant's type name is checked before the cast. Its data() points at the variable
    // holding the statement pointer, not at the statement, hence the extra dereference.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return {};
    auto* statement = *static_cast<sqlite3_stmt* const*>(handle.data());
    if (!statement) return {};
    const char* declared = sqlite3_column_decltype(statement, column);
    return declared ? QString::fromUtf8(declared) : QString();
}

QString OdbcDeclaredType(const QSqlQuery& query, int column) {
    const QVariant handle = query.result()->handle();
    // Qt hands the ODBC statement over as a plain pointer (SQLHANDLE is a void*).
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "SQLHANDLE") != 0 && qstrcmp(handle.typeName(), "void*") != 0))
        return {};
    SQLHANDLE statement = *static_cast<const SQLHANDLE*>(handle.data());
    if (!statement) return {};
    // Zeroed, and its last byte is kept out of the length passed below, so the name ends in a NUL
    // even when the driver cuts it short.
    SQLCHAR buffer[128] = {};
    SQLSMALLINT length = 0;
    // ODBC numbers result columns from 1, Qt from 0.
    const SQLRETURN r = SQLColAttribute(statement, static_cast<SQLUSMALLINT>(column + 1), SQL_DESC_TYPE_NAME,
                                        buffer, sizeof(buffer) - 1, &length, nullptr);
    if (!SQL_SUCCEEDED(r)) return {};
    return QString::fromLatin1(reinterpret_cast<const char*>(buffer));
}

// Translates an ODBC type code into a FieldTypes code. 0 means the code is not known here, and
// SetTypes then keeps the type it had already worked out.
int FieldTypeFromOdbcCode(int sqlType) {
    switch (sqlType) {
        case SQL_BIT:
            return FieldTypes::Bit;
        case SQL_SMALLINT:
        case SQL_TINYINT:
            return FieldTypes::SmallInt;
        case SQL_INTEGER:
            return FieldTypes::Integer;
        case SQL_BIGINT:
            return FieldTypes::BigInt;
        case SQL_REAL:
            return FieldTypes::Single;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return FieldTypes::Double;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return FieldTypes::Numeric;
        case SQL_TYPE_DATE:
            return FieldTypes::Date;
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATETIME:
            return FieldTypes::DateTime;
        case SQL_CHAR:
        case SQL_VARCHAR:
            return FieldTypes::VarChar;
        case SQL_LONGVARCHAR:
            return FieldTypes::LongVarChar;
        case SQL_WCHAR:
        case SQL_WVARCHAR:
            return FieldTypes::VarWChar;
        case SQL_WLONGVARCHAR:
            return FieldTypes::LongVarWChar;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return FieldTypes::LongVarBinary;
        default:
            return 0;
    }
}

// SetTypes asks this of a column's first value, to decide whether it must look further down for a
// real number.
bool IsWholeNumber(const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

}  // namespace

namespace {
// The number written by count ASCII digits from from, or -1.
int Digits(const QString& text, qsizetype from, qsizetype count) {
    // The longest run asked for is the nine digits of a fraction, at most 999999999, so n cannot
    // overflow.
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}
}  // namespace

// Reads "2024-03-05", "2024-03-05 07:08:09" or the same with a T between and one to nine digits of
// a fraction. A date alone gives midnight. On false neither output has been touched.
bool ParseStoredMoment(const QString& text, QDate* date, QTime* time) {
    const qsizetype size = text.size();
    // The accepted lengths are 10, 19 and 21 to 29; 20 would be a point with no digit after it.
    // This test comes first because the fixed positions below are read without further bounds
    // checks.
    if (size != 10 && (size < 19 || size == 20 || size > 29)) return false;
    if (text[4] != u'-' || text[7] != u'-') return false;
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    // A part with a non-digit arrives as -1. isValid refuses that for month and day, but Qt knows
    // negative years, so the year needs its own test.
    if (year < 0 || !QDate::isValid(year, month, day)) return false;
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (size > 10) {
        if ((text[10] != u' ' && text[10] != u'T') || text[13] != u':' || text[16] != u':') return false;
        hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
        if (size > 19) {
            // The whole fraction must be digits, although no more than its first three are used.
            if (text[19] != u'.' || Digits(text, 20, size - 20) < 0) return false;
            ms = Digits(text, 20, std::min<qsizetype>(3, size - 20));
            // Scales a short fraction to milliseconds: ".5" reads as 5 and is multiplied twice to
            // 500, ".25" once to 250, while ".1234567" was cut to 123.
            for (qsizetype i = size - 20; i < 3; ++i) ms *= 10;
        }
        // Also catches the -1 that Digits gives for a part with a non-digit.
        if (!QTime::isValid(hour, minute, second, ms)) return false;
    }
    *date = QDate(year, month, day);
    *time = QTime(hour, minute, second, ms);
    return true;
}

// ---------------------------------------------------------------- dialect

QString SqlDialect::FirstRows(int count, const QString& columns, const QString& rest) const {
    // rest runs from the from clause to the end. FirstRows(5, "a", "from t") gives "select a from
    // t limit 5" here and "select top 5 a from t" on the server.
    if (IsSqlite()) return QStringLiteral("select %1 %2 limit %3").arg(columns, rest).arg(count);
    return QStringLiteral("select top %3 %1 %2").arg(columns, rest).arg(count);
}

// Takes bare names and quotes them itself. On SQLite the row with the lowest rowid counts as the
// first.
QString SqlDialect::FirstStoredRowQuery(const QString& table, const QString& column) const {
    const QString quotedTable = QuoteIdentifier(table);
    const QString quotedColumn = QuoteIdentifier(column);
    if (IsSqlite())
        return QStringLiteral("select %2 from %1 order by rowid limit 1").arg(quotedTable, quotedColumn);
    return FirstRow(quotedColumn, QStringLiteral("from %1").arg(quotedTable));
}

// The one parameter is the new value. The SQLite form finds the lowest rowid in a subquery; the
// server form updates through a common table expression that holds a single row, so the rest of
// the table is left alone.
QString SqlDialect::UpdateFirstStoredRow(const QString& table, const QString& column) const {
    const QString quotedTable = QuoteIdentifier(table);
    const QString quotedColumn = QuoteIdentifier(column);
    if (IsSqlite())
        return QStringLiteral("update %1 set %2 = ? where rowid = (select min(rowid) from %1)")
            .arg(quotedTable, quotedColumn);
    return QStringLiteral("with 首行 as (select top (1) %2 from %1) update 首行 set %2 = ?")
        .arg(quotedTable, quotedColumn);
}

// Both of these understand classes such as [0-9], which SQLite's own like does not;
// DigitKeyPattern writes patterns for them.
QString SqlDialect::ClassPatternOperator() const {
    return IsSqlite() ? QStringLiteral("glob") : QStringLiteral("like");
}

// Builds a pattern for the prefix followed by exactly that many digits. A wildcard in the prefix
// is bracketed to stand for itself: "A_" with 2 digits gives A[_][0-9][0-9] for like, but
// A_[0-9][0-9] for glob, where the underscore has no special meaning.
QString SqlDialect::DigitKeyPattern(const QString& prefix, int digits) const {
    QString pattern;
    for (const QChar c : prefix) {
        const bool special =
            IsSqlite() ? (c == u'*' || c == u'?' || c == u'[') : (c == u'%' || c == u'_' || c == u'[');
        if (special)
            pattern += u'[' + QString(c) + u']';
        else
            pattern += c;
    }
    for (int i = 0; i < digits; ++i) pattern += QStringLiteral("[0-9]");
    return pattern;
}

// The start of a day in the form its column compares with. As text "2024-03-05" sorts before
// "2024-03-05 00:00:00", so ">=" takes in that midnight and "<" leaves it out.
QVariant SqlDialect::DayBound(const QDate& day) const {
    if (IsSqlite()) return day.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(day, QTime(0, 0));
}

// The placeholder takes a day as the whole number yyyymmdd, and birth goes in as SQL, unquoted.
// Integer division leaves the full years: 20240304 - 20000305 = 239999 gives 23, and one day later
// 240000 gives 24. A birth that is null or before 1900 gives null.
QString SqlDialect::AgeExpression(const QString& birth) const {
    if (IsSqlite()) {
        return QStringLiteral(
                   "case when substr(%1, 1, 4) >= '1900' then (? - cast(substr(%1, 1, 4) || substr(%1, 6, 2) "
                   "|| substr(%1, 9, 2) as integer)) / 10000 end")
            .arg(birth);
    }
    return QStringLiteral(
               "case when year(%1) >= 1900 then (? - (year(%1) * 10000 + month(%1) * 100 + day(%1))) / 10000 "
               "end")
        .arg(birth);
}

// The escape makes the underscore literal, so the pattern excludes names beginning with "sqlite_"
// and not, say, "sqliteX".
QString SqlDialect::UserTablesQuery() const {
    if (IsSqlite()) {
        return QStringLiteral(
            "select name as 数据表 from sqlite_master where type = 'table' and name not like 'sqlite\\_%' "
            "escape '\\' and name <> '管理员表' order by rowid");
    }
    // The diagram tables a management tool may add are the server's, not ours.
    return QStringLiteral(
        "select name as 数据表 from sysobjects where xtype = 'U' and name <> N'管理员表' "
        "and name not in (N'sysdiagrams', N'dtproperties')");
}

// The closing mark is doubled inside the name, so it cannot end the quotes: a"b becomes "a""b" on
// SQLite and a]b becomes [a]]b] on the server.
QString SqlDialect::QuoteIdentifier(const QString& name) const {
    if (IsSqlite())
        return QLatin1Char('"') + QString(name).replace(u'"', QStringLiteral("\"\"")) + QLatin1Char('"');
    return QLatin1Char('[') + QString(name).replace(u']', QStringLiteral("]]")) + QLatin1Char(']');
}

// For a test whose answer must still hold at the write that follows in the same transaction. On
// the server the hints keep what was read, and the range around it, locked until the transaction
// ends. SQLite has no such hints, and BEGIN IMMEDIATE already keeps other writers out.
QString SqlDialect::LockedForTest(const QString& tableAndAlias) const {
    if (IsSqlite()) return tableAndAlias;
    return tableAndAlias + QStringLiteral(" with (updlock, holdlock)");
}

// A unary plus leaves the value unchanged but keeps SQLite's planner from using an index for that
// term.
QString SqlDialect::UnindexedTerm(const QString& term) const {
    return HasUnindexedTerms() ? u'+' + term : term;
}

bool SqlDialect::HasUnindexedTerms() const { return IsSqlite(); }

// The queries come in the order columns, triggers, views, and each yields two columns: the
// object's name first, then a column name or the SQL text. The server's left join keeps a trigger
// in the list when it has no module text.
SqlDialect::ShapeQueries SqlDialect::SchemaShapeQueries() const {
    if (IsSqlite()) {
        // Views answer table_info too: only real tables count as tables.
        return {QStringLiteral("select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p "
                               "where m.type = 'table' and m.name not like 'sqlite\\_%' escape '\\' order by "
                               "m.name, p.cid"),
                QStringLiteral("select name, sql from sqlite_master where type = 'trigger'"),
                QStringLiteral("select name, sql from sqlite_master where type = 'view'")};
    }
    return {QStringLiteral(
                "select c.TABLE_NAME, c.COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS c "
                "join INFORMATION_SCHEMA.TABLES t on t.TABLE_SCHEMA = c.TABLE_SCHEMA and t.TABLE_NAME = "
                "c.TABLE_NAME "
                "where t.TABLE_TYPE = 'BASE TABLE' and t.TABLE_SCHEMA = 'dbo' order by c.TABLE_NAME, "
                "c.ORDINAL_POSITION"),
            QStringLiteral("select t.name, m.definition from sys.triggers t "
                           "left join sys.sql_modules m on m.object_id = t.object_id"),
            QStringLiteral("select TABLE_NAME, VIEW_DEFINITION from INFORMATION_SCHEMA.VIEWS")};
}

// The parameters are the table's name and then the index's name, in that order for both engines.
QString SqlDialect::IndexExistsQuery() const {
    if (IsSqlite())
        return QStringLiteral(
            "select count(*) from sqlite_master where type = 'index' and tbl_name = ? and name = ?");
    return QStringLiteral(
        "select count(*) from sys.indexes where object_id = OBJECT_ID(N'dbo.' + ?) and name = ?");
}

QString SqlDialect::IndexCountQuery() const {
    return IsSqlite() ? QStringLiteral("select count(*) from sqlite_master where type = 'index'")
                      : QStringLiteral("select count(*) from sys.indexes");
}

QString SqlDialect::CreationScriptPath() const {
    return IsSqlite() ? SqliteScriptPath() : ServerScriptPath();
}

// An empty text means that this engine has no such statement and there is nothing to run; the next
// three methods answer in the same way.
QString SqlDialect::StatisticsStatement() const { return IsSqlite() ? QStringLiteral("ANALYZE") : QString(); }

QString SqlDialect::OptimiseStatement() const {
    return IsSqlite() ? QStringLiteral("PRAGMA optimize") : QString();
}

QString SqlDialect::WriteProbeQuery() const {
    return IsSqlite() ? QStringLiteral("pragma user_version") : QString();
}

QString SqlDialect::WriteProbeStatement(qint64 readValue) const {
    return IsSqlite() ? QStringLiteral("pragma user_version = %1").arg(readValue) : QString();
}

// ---------------------------------------------------------------- types and values

int FieldTypeFromDeclaration(const QString& declaredType, const QVariant& sample) {
    // Matching is by the lower-case name without its length, so " NVARCHAR(20) " is compared as
    // nvarchar and "Decimal(18,2)" as decimal.
    const QString t = declaredType.trimmed().toLower();
    if (!t.isEmpty()) {
        const QString base = t.section(u'(', 0, 0).trimmed();
        if (base == u"money" || base == u"smallmoney" || base == u"currency") return FieldTypes::Currency;
        if (base == u"bit" || base == u"bool" || base == u"boolean") return FieldTypes::Bit;
        if (base == u"datetime" || base == u"datetime2" || base == u"smalldatetime" || base == u"timestamp")
            return FieldTypes::DateTime;
        if (base == u"date") return FieldTypes::Date;
        if (base == u"int" || base == u"integer" || base == u"mediumint") return FieldTypes::Integer;
        if (base == u"smallint" || base == u"tinyint") return FieldTypes::SmallInt;
        if (base == u"bigint") return FieldTypes::BigInt;
        if (base == u"real") return FieldTypes::Single;
        if (base == u"float" || base == u"double") return FieldTypes::Double;
        if (base == u"decimal" || base == u"numeric") return FieldTypes::Numeric;
        if (base == u"nvarchar" || base == u"nchar" || base == u"varchar" || base == u"char" ||
            base == u"text" || base == u"character" || base == u"varying character") {
            // Looks in t and not in base, because the word max stands in the parentheses that base
            // has lost: nvarchar(max) is long text, nvarchar(50) is not.
            if (t.contains(u"max") || base == u"text") return FieldTypes::LongVarWChar;
            return FieldTypes::VarWChar;
        }
        if (base == u"ntext") return FieldTypes::LongVarWChar;
        if (base.contains(u"binary") || base == u"blob" || base == u"image") return FieldTypes::LongVarBinary;
    }
    // An expression column: judge by the value it holds.
    switch (sample.metaType().id()) {
        // A declared type that matched none of the names above is judged here as well.
        case QMetaType::Int:
        case QMetaType::UInt:
            return FieldTypes::Integer;
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            const qint64 v = sample.toLongLong();
            // SQLite hands out 64-bit integers whatever their size, so the sample's value decides:
            // 5 gives Integer, 3000000000 gives BigInt.
            return (v > INT32_MAX || v < INT32_MIN) ? FieldTypes::BigInt : FieldTypes::Integer;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return FieldTypes::Double;
        case QMetaType::Bool:
            return FieldTypes::Bit;
        case QMetaType::QDate:
            return FieldTypes::Date;
        case QMetaType::QDateTime:
            return FieldTypes::DateTime;
        case QMetaType::QByteArray:
            return FieldTypes::LongVarBinary;
        case QMetaType::QString:
            return FieldTypes::VarWChar;
        default:
            // No sample means that the column has no rows or holds nothing but nulls; it is then
            // taken as text. A value of some other type gives 0.
            return sample.isValid() ? 0 : FieldTypes::VarWChar;
    }
}

// Stands for a missing date; ReadDate falls back to it when there is no field to read.
QDateTime NoDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

// Turns a value into what the engine stores. SQLite has no date or bool type, so 2024-03-05
// becomes "2024-03-05 00:00:00" and true becomes 1. For the server a bare date is widened to its
// midnight and the rest passes unchanged. An invalid date becomes a null of the target type.
QVariant BindableValue(const QVariant& value, DatabaseKind kind) {
    const int id = value.metaType().id();
    if (kind == DatabaseKind::Sqlite) {
        if (id == QMetaType::QDateTime) {
            const QDateTime m = value.toDateTime();
            return m.isValid() ? QVariant(m.toString(kSqliteMomentFormat))
                               : QVariant(QMetaType(QMetaType::QString));
        }
        if (id == QMetaType::QDate) {
            // Stored with its midnight so it compares with moments like a server datetime does.
            const QDate d = value.toDate();
            return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0)).toString(kSqliteMomentFormat))
                               : QVariant(QMetaType(QMetaType::QString));
        }
        if (id == QMetaType::Bool) return QVariant(value.toBool() ? 1 : 0);
        return value;
    }
    if (id == QMetaType::QDate) {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(QMetaType(QMetaType::QDateTime));
    }
    return value;
}

// ---------------------------------------------------------------- connection

Connection::Connection() : connectionName_(NextConnectionName()) {}

// The order matters: Qt wants a connection closed and out of use before its name is removed.
Connection::~Connection() {
    Disconnect();
    QSqlDatabase::removeDatabase(connectionName_);
}

// The false stops Qt from opening the connection merely because it was asked for.
QSqlDatabase Connection::Database() const { return QSqlDatabase::database(connectionName_, false); }

// sqlite_ is set while a direct SQLite connection stands open, and testing it saves the lookup by
// name.
bool Connection::IsOpen() const { return sqlite_ || Database().isOpen(); }

// Braces let a value hold ";" or "=" without ending its entry in the connection string. A closing
// brace inside is doubled: a}b becomes {a}}b}.
QString Connection::BraceQuote(const QString& value) {
    return QLatin1Char('{') + QString(value).replace(u'}', QStringLiteral("}}")) + QLatin1Char('}');
}

QString Connection::ServerConnectionString(const QString& server, const QString& database,
                                           const QString& user, const QString& password) {
#ifdef Q_OS_WIN
    const QString driver = QStringLiteral("SQL Server");
    QString text = QStringLiteral("DRIVER=%1;SERVER=%2;").arg(BraceQuote(driver), BraceQuote(server));
#else
    // FreeTDS takes the port apart from the host; "host\instance" it resolves itself.
    QString host = server;
    QString port;
    // "db1,1433" is split into host db1 and port 1433. The last comma counts, and one at the very
    // start is left in the host.
    const int comma = server.lastIndexOf(u',');
    if (comma > 0) {
        host = server.left(comma).trimmed();
        port = server.mid(comma + 1).trimmed();
    }
    QString text = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;").arg(BraceQuote(host));
    if (!port.isEmpty()) text += QStringLiteral("PORT=%1;").arg(BraceQuote(port));
    text += QStringLiteral("TDS_Version=7.3;ClientCharset=UTF-8;");
#endif
    // The three values go in through one arg call, so a "%1" or "%2" inside a password is not
    // taken for a placeholder.
    text += QStringLiteral("DATABASE=%1;UID=%2;PWD=%3;")
                .arg(BraceQuote(database), BraceQuote(user), BraceQuote(password));
    return text;
}

// Recognises a lock that could not be had in time, and a deadlock, by the message of either
// engine. Parts of messages are compared, since drivers put their own text around them.
bool IsBusyError(const QString& errorText) {
    static const QStringList busyTexts = {
        QStringLiteral("database is locked"), QStringLiteral("database table is locked"),
        QStringLiteral("database schema is locked"), QStringLiteral("Lock request time out period exceeded"),
        QStringLiteral("was deadlocked on lock")};
    for (const QString& text : busyTexts)
        if (errorText.contains(text, Qt::CaseInsensitive)) return true;
    return false;
}

// "08S01" is the SQLSTATE for a failed communication link; it is matched in the text like the
// phrases, so it counts when the driver puts it there.
bool IsConnectionLostError(const QString& errorText) {
    static const QStringList lostTexts = {QStringLiteral("Communication link failure"),
                                          QStringLiteral("General network error"),
                                          QStringLiteral("TCP Provider"),
                                          QStringLiteral("connection is broken"),
                                          QStringLiteral("session is in the kill state"),
                                          QStringLiteral("because it is offline"),
                                          QStringLiteral("08S01")};
    for (const QString& text : lostTexts)
        if (errorText.contains(text, Qt::CaseInsensitive)) return true;
    return false;
}

namespace {
// Built on first use, so an explainer can be installed even while other files' globals are still
// being initialised.
FailureExplainer& InstalledExplainer() {
    static FailureExplainer explainer;
    return explainer;
}
}  // namespace

void SetFailureExplainer(FailureExplainer explainer) { InstalledExplainer() = std::move(explainer); }

// A busy database has its fixed text and goes before the installed explainer. With no explainer
// set, the answer is empty.
QString ExplainFailure(Connection& connection) {
    if (connection.LastErrorBusy()) return BusyNothingSavedText;
    const FailureExplainer& explainer = InstalledExplainer();
    return explainer ? explainer(connection) : QString();
}

// Tells a duplicate key from other failures. The first text is SQLite's, the second SQL Server's.
bool IsUniqueViolation(const QString& errorText) {
    static const QStringList uniqueTexts = {QStringLiteral("UNIQUE constraint failed"),
                                            QStringLiteral("Cannot insert duplicate key")};
    for (const QString& text : uniqueTexts)
        if (errorText.contains(text, Qt::CaseInsensitive)) return true;
    return false;
}

// Closes what was open, then opens under this object's connection name, reusing Qt's entry when
// the driver is the same. A failed open therefore leaves the object disconnected and not on the
// former database.
bool Connection::OpenWith(const QString& driver, const QString& databaseName, DatabaseKind kind) {
    Disconnect();
    QSqlDatabase db = QSqlDatabase::contains(connectionName_)
                          ? QSqlDatabase::database(connectionName_, false)
                          : QSqlDatabase::addDatabase(driver, connectionName_);
    if (db.driverName() != driver) {
        // The handle must let go of the old connection first, as Qt objects to removing one that
        // is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        db = QSqlDatabase::addDatabase(driver, connectionName_);
    }
    if (!db.isValid()) {
        SetError(QStringLiteral("database driver %1 is not available").arg(driver));
        return false;
    }
    db.setDatabaseName(databaseName);
    // SQLite waits up to 5000 ms for a lock before it reports busy. An ODBC login gives up after 8
    // seconds, while the connection timeout of 0 sets no limit.
    if (driver == u"QSQLITE") {
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=8;SQL_ATTR_CONNECTION_TIMEOUT=0"));
    }
    dialect_ = SqlDialect(kind);
    transactionDepth_ = 0;
    transactionFailed_ = false;
    if (!db.open()) {
        SetError(db.lastError().text());
        return false;
    }
    lastError_.clear();
    connectedAt_ = QDateTime::currentDateTime();
    return true;
}

bool Connection::ConnectServer(const QString& server, const QString& database, const QString& user,
                               const QString& password) {
    // Cleared before the attempt, so a failed server connection does not leave the path of an
    // earlier SQLite file behind.
    sqliteFile_.clear();
    return OpenWith(QStringLiteral("QODBC"), ServerConnectionString(server, database, user, password),
                    DatabaseKind::SqlServer);
}

bool Connection::ConnectString(const QString& odbcConnectionString, DatabaseKind kind) {
    sqliteFile_.clear();
    return OpenWith(QStringLiteral("QODBC"), odbcConnectionString, kind);
}

bool Connection::ConnectSqlite(const QString& path) {
    if (!OpenWith(QStringLiteral("QSQLITE"), path, DatabaseKind::Sqlite)) return false;
    // An in-memory database has no file, so its path is kept empty.
    sqliteFile_ = path == u":memory:" ? QString() : path;
    // A file that is not a database opens fine; find out now rather than at the first query.
    QSqlQuery probe(Database());
    if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        SetError(probe.lastError().text());
        Disconnect();
        return false;
    }
    // The ledgers outgrow the engine's default 2 MB page cache; a month of charges joined to the
    // students then goes back to the file for every row.
    probe.exec(QStringLiteral("pragma cache_size=-65536"));
    // From here on statements can go straight to the engine. If the driver's handle is of another
    // type, sqlite_ stays null and they go through QSqlQuery.
    const QVariant handle = Database().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        sqlite_ = *static_cast<sqlite3* const*>(handle.data());
    return true;
}

void Connection::Disconnect() {
    // The driver cannot close the engine's handle while statements of ours are left on it.
    FinalizeStatements();
    // Cleared before the close, so IsOpen and the direct calls cannot reach a handle that is gone.
    sqlite_ = nullptr;
    // A Connection that was never opened has no entry with Qt and nothing to close.
    if (!QSqlDatabase::contains(connectionName_)) return;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (db.isOpen()) db.close();
    // An open transaction does not outlive its connection, so the nesting starts again from
    // nothing.
    transactionDepth_ = 0;
    transactionFailed_ = false;
}

// ---------------------------------------------------------------- prepared statements

namespace {

// How long a load may run, in milliseconds, before LoadPacer asks its watch.
int loadNoticeDelayMs = 500;
LoadWatchMaker loadWatchMaker;

// The size at which an idle statement makes room for a new one. While all entries are in use
// nothing can go, and the cache grows past it.
constexpr size_t kCachedStatements = 48;

// What Qt binds as NULL: an invalid value, or a null text, bytes or date.
bool IsNullValue(const QVariant& value) {
    // In Qt 6 the variant's isNull does not look inside a QString or a date, so these types are
    // asked themselves below. An empty text that is not null counts as a value and is bound as
    // empty text.
    if (!value.isValid() || value.isNull()) return true;
    switch (value.metaType().id()) {
        case QMetaType::QString:
            return static_cast<const QString*>(value.constData())->isNull();
        case QMetaType::QByteArray:
            return static_cast<const QByteArray*>(value.constData())->isNull();
        case QMetaType::QDate:
            return !static_cast<const QDate*>(value.constData())->isValid();
        case QMetaType::QDateTime:
            return !static_cast<const QDateTime*>(value.constData())->isValid();
        default:
            return false;
    }
}

// "yyyy-MM-dd HH:mm:ss" written digit by digit: no local-time conversion and no format parser per value.
int WriteMomentText(char* out, const QDate& date, int hour, int minute, int second) {
    // Returns the number of characters written, 19, or 0 when the year does not fit four digits.
    // No closing NUL is written, so the caller must pass the length on.
    int year = date.year(), month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 0 || year > 9999) return 0;
    // Each part is two digits: 2024-03-05 07:08:09 is split into 20, 24, 3, 5, 7, 8, 9. A zero in
    // separators means that nothing goes before that part, which joins the halves of the year.
    const int parts[] = {year / 100, year % 100, month, day, hour, minute, second};
    const char separators[] = {0, 0, '-', '-', ' ', ':', ':'};
    int n = 0;
    for (int i = 0; i < 7; ++i) {
        if (separators[i]) out[n++] = separators[i];
        out[n++] = char('0' + parts[i] / 10);
        out[n++] = char('0' + parts[i] % 10);
    }
    return n;
}

// Binds by the type the variant holds; index counts from 1, as SQLite's parameters do. On false
// the reason is in the engine's last message.
bool BindOne(sqlite3_stmt* statement, int index, const QVariant& value) {
    if (IsNullValue(value)) return sqlite3_bind_null(statement, index) == SQLITE_OK;
    switch (value.metaType().id()) {
        case QMetaType::Bool:
            return sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0) == SQLITE_OK;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
        case QMetaType::QByteArray: {
            const QByteArray* bytes = static_cast<const QByteArray*>(value.constData());
            // SQLITE_TRANSIENT makes the engine copy the bytes during the call. The text binds
            // below need that too, since their local buffers are gone before the statement is
            // stepped.
            return sqlite3_bind_blob(statement, index, bytes->constData(), int(bytes->size()),
                                     SQLITE_TRANSIENT) == SQLITE_OK;
        }
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            // Stored as zero-padded text; a date with its midnight, so it compares with moments.
            char text[24];
            int n;
            if (value.metaType().id() == QMetaType::QDate) {
                n = WriteMomentText(text, *static_cast<const QDate*>(value.constData()), 0, 0, 0);
            } else {
                const QDateTime* m = static_cast<const QDateTime*>(value.constData());
                const QTime t = m->time();
                n = WriteMomentText(text, m->date(), t.hour(), t.minute(), t.second());
            }
            // A year outside 0 to 9999 takes the slower way through Qt's formatting.
            if (n == 0) {
                const QByteArray other = BindableValue(value, DatabaseKind::Sqlite).toString().toUtf8();
                return sqlite3_bind_text(statement, index, other.constData(), int(other.size()),
                                         SQLITE_TRANSIENT) == SQLITE_OK;
            }
            return sqlite3_bind_text(statement, index, text, n, SQLITE_TRANSIENT) == SQLITE_OK;
        }
        case QMetaType::QString: {
            const QString* text = static_cast<const QString*>(value.constData());
            // The engine wants the length of UTF-16 text in bytes, two for each unit.
            return sqlite3_bind_text16(statement, index, text->utf16(), int(text->size() * 2),
                                       SQLITE_TRANSIENT) == SQLITE_OK;
        }
        // Types without a case of their own are stored as the text Qt makes of them.
        default: {
            const QString text = value.toString();
            return sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * 2),
                                       SQLITE_TRANSIENT) == SQLITE_OK;
        }
    }
}

}  // namespace

void SetLoadWatchMaker(LoadWatchMaker maker) { loadWatchMaker = std::move(maker); }
int LoadNoticeDelayMs() { return loadNoticeDelayMs; }
// A negative delay is taken as 0, and the watch is then asked at the first check of a load.
void SetLoadNoticeDelayMs(int milliseconds) { loadNoticeDelayMs = std::max(0, milliseconds); }

// One use of a statement of the cache (or, when its text's is in use, of a fresh one): bound on
// Bind, reset and unbound when it goes.
class PreparedStatement {
  public:
    // Takes an idle statement with the same text from the cache or prepares a new one. When that
    // fails Handle() is null and Error() has the reason, so callers test the handle before they
    // bind.
    PreparedStatement(Connection& connection, const QString& sql) : connection_(connection) {
        auto& cache = connection.statements_;
        for (size_t i = 0; i < cache.size(); ++i) {
            if (cache[i].sql == sql && !cache[i].inUse) {
                // Moves the hit to the front and keeps the others in order, so the list runs from
                // the latest use to the oldest: A, B, C with a hit on C becomes C, A, B.
                std::rotate(cache.begin(), cache.begin() + qsizetype(i), cache.begin() + qsizetype(i) + 1);
                cache.front().inUse = true;
                statement_ = cache.front().statement;
                cached_ = true;
                return;
            }
        }
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        // The persistent flag tells the engine that the statement will be kept for long. tail
        // comes back pointing just past the first statement of the text.
        const int rc = sqlite3_prepare_v3(connection.sqlite_, utf8.constData(), int(utf8.size()),
                                          SQLITE_PREPARE_PERSISTENT, &statement_, &tail);
        if (rc != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(connection.sqlite_));
            statement_ = nullptr;
            return;
        }
        // Text made of blanks or comments prepares without an error but yields no statement.
        if (!statement_) {
            error_ = QStringLiteral("the statement is empty");
            return;
        }
        // The engine compiled just the first statement, so anything after it would be dropped in
        // silence. A closing semicolon belongs to that statement and is allowed; a comment after
        // it counts as more text and is refused.
        if (tail && !QByteArrayView(tail, utf8.constData() + utf8.size() - tail).trimmed().isEmpty()) {
            error_ = QStringLiteral("Unable to execute multiple statements at a time");
            sqlite3_finalize(statement_);
            statement_ = nullptr;
            return;
        }
        // Keep it for the next use of the same text, unless that text is in use now.
        bool busy = false;
        for (const auto& entry : cache) busy = busy || entry.sql == sql;
        // Such a second copy, needed when a query runs again while its first run is still open,
        // stays out of the cache and is finalized after use. The cache thus holds a text at most
        // once.
        if (busy) return;
        if (cache.size() >= kCachedStatements) {
            // The least recent one not in use makes room.
            for (auto it = cache.end(); it != cache.begin();) {
                --it;
                // An entry in use belongs to a living PreparedStatement, which would be left with
                // a dangling pointer.
                if (!it->inUse) {
                    sqlite3_finalize(it->statement);
                    cache.erase(it);
                    break;
                }
            }
        }
        cache.insert(cache.begin(), {sql, statement_, true});
        cached_ = true;
    }
    ~PreparedStatement() {
        if (!statement_) return;
        // Reset ends the statement's hold on the database; a select left half read would keep its
        // read lock. Clearing the bindings frees the copied values and keeps them out of the next
        // use.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        if (!cached_) {
            sqlite3_finalize(statement_);
            return;
        }
        // Found by its pointer, because the entry's position may have shifted while other
        // statements were used.
        for (auto& entry : connection_.statements_) {
            if (entry.statement == statement_) entry.inUse = false;
        }
    }
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    sqlite3_stmt* Handle() const { return statement_; }
    QString Error() const { return error_; }

    bool Bind(const QVariantList& values) {
        // SQLite would treat a parameter without a value as NULL and raise no error, so the counts
        // must agree exactly.
        if (sqlite3_bind_parameter_count(statement_) != values.size()) {
            error_ = QStringLiteral("Parameter count mismatch");
            return false;
        }
        for (int i = 0; i < values.size(); ++i) {
            if (!BindOne(statement_, i + 1, values[i])) {
                error_ = QString::fromUtf8(sqlite3_errmsg(connection_.sqlite_));
                return false;
            }
        }
        return true;
    }

  private:
    Connection& connection_;
    sqlite3_stmt* statement_ = nullptr;
    // Tells the destructor who owns the statement: the cache, or this object, which must then
    // finalize it.
    bool cached_ = false;
    QString error_;
};

// No PreparedStatement may be alive when this runs, since its handle would dangle.
void Connection::FinalizeStatements() {
    for (auto& entry : statements_) sqlite3_finalize(entry.statement);
    statements_.clear();
}

// Runs one statement with values for its "?" marks in order and discards any rows it yields. When
// the statement fails, the error goes both into the result and to the connection, and an open
// transaction is marked as failed.
StatementResult Connection::ExecuteStatement(const QString& sql, const QVariantList& values) {
    StatementResult result;
    if (sqlite_) {
        PreparedStatement statement(*this, sql);
        bool ran = statement.Handle() && statement.Bind(values);
        QString error = statement.Error();
        if (ran) {
            int rc;
            while ((rc = sqlite3_step(statement.Handle())) == SQLITE_ROW) {
            }
            ran = rc == SQLITE_DONE;
            if (!ran) error = QString::fromUtf8(sqlite3_errmsg(sqlite_));
        }
        if (!ran) {
            result.error = error.isEmpty() ? QStringLiteral("the statement failed") : error;
            SetError(result.error);
            if (transactionDepth_ > 0) transactionFailed_ = true;
            return result;
        }
        result.ok = true;
        // The engine keeps the count of the last insert, update or delete, so a read-only
        // statement would report that older number; it gets 0 instead.
        result.rowsAffected = sqlite3_stmt_readonly(statement.Handle()) ? 0 : sqlite3_changes(sqlite_);
        // 0 means that this connection has inserted nothing yet. After an update the engine still
        // gives the id of an earlier insert, so the value has meaning just after an insert.
        if (const qint64 id = sqlite3_last_insert_rowid(sqlite_)) result.lastInsertId = id;
        lastError_.clear();
        return result;
    }
    QSqlDatabase db = Database();
    if (!db.isOpen()) {
        result.error = QStringLiteral("the database is not connected");
        SetError(result.error);
        return result;
    }
    QSqlQuery query(db);
    bool ran = false;
    if (values.isEmpty()) {
        ran = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const QVariant& v : values) query.addBindValue(BindableValue(v, dialect_.Kind()));
        ran = query.exec();
    }
    // Read before the further results are walked: that leaves the query inactive, and an inactive
    // query reports -1.
    const int rowsAffected = ran ? query.numRowsAffected() : 0;
    if (ran && !dialect_.IsSqlite()) {
        // BACKUP, RESTORE and batches report later errors in further results.
        while (query.nextResult()) {
        }
        // nextResult answers false both at the end and on an error, and the last error tells the
        // two apart.
        if (query.lastError().type() != QSqlError::NoError) ran = false;
    }
    if (!ran) {
        result.error = query.lastError().text();
        // A driver may fail without a message; the caller still gets some text to go with ok being
        // false.
        if (result.error.trimmed().isEmpty()) result.error = QStringLiteral("the statement failed");
        SetError(result.error);
        if (transactionDepth_ > 0) transactionFailed_ = true;
        return result;
    }
    result.ok = true;
    result.rowsAffected = rowsAffected;
    if (db.driver()->hasFeature(QSqlDriver::LastInsertId)) result.lastInsertId = query.lastInsertId();
    lastError_.clear();
    return result;
}

// Runs many statements as one transaction. With the engine's handle SQLite splits the script
// itself; otherwise it is cut here. An early return leaves the Transaction uncommitted, and its
// destructor undoes what has run so far.
StatementResult Connection::ExecuteScript(const QString& script) {
    StatementResult result;
    QSqlDatabase db = Database();
    if (!db.isOpen()) {
        result.error = QStringLiteral("the database is not connected");
        return result;
    }
    if (dialect_.IsSqlite()) {
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
            Transaction transaction(*this);
            char* message = nullptr;
            const int rc = sqlite3_exec(raw, script.toUtf8().constData(), nullptr, nullptr, &message);
            if (rc != SQLITE_OK) {
                // The engine allocates the message, so it goes back through sqlite3_free. It can
                // be null, and the general text for the code is used then.
                result.error = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
                sqlite3_free(message);
                SetError(result.error);
                return result;
            }
            if (!transaction.Commit()) {
                result.error = lastError_;
                return result;
            }
            result.ok = true;
            return result;
        }
    }
    // Other databases: statements end with ";" at a line end.
    Transaction transaction(*this);
    QString piece;
    const QStringList lines = script.split(u'\n');
    for (const QString& line : lines) {
        piece += line + u'\n';
        // A semicolon in the middle of a line does not cut, so several statements on one line go
        // out together.
        if (line.trimmed().endsWith(u';')) {
            const StatementResult r = ExecuteStatement(piece);
            if (!r.ok) return r;
            piece.clear();
        }
    }
    // The last statement may come without its semicolon; blank lines left at the end are not run.
    if (!piece.trimmed().isEmpty()) {
        const StatementResult r = ExecuteStatement(piece);
        if (!r.ok) return r;
    }
    if (!transaction.Commit()) {
        result.error = lastError_;
        return result;
    }
    result.ok = true;
    return result;
}

// A begin inside an open transaction just raises the depth, and each successful begin needs its
// own Commit or Rollback. The database hears of the outermost one.
bool Connection::BeginTransaction() {
    if (transactionDepth_ > 0) {
        ++transactionDepth_;
        return true;
    }
    QSqlDatabase db = Database();
    if (!db.isOpen()) {
        SetError(QStringLiteral("the database is not connected"));
        return false;
    }
    bool ok;
    if (dialect_.IsSqlite()) {
        // Take the write lock at once so two workstations wait for each other instead of deadlocking.
        QSqlQuery query(db);
        ok = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!ok) SetError(query.lastError().text());
    } else {
        ok = db.transaction();
        if (!ok) SetError(db.lastError().text());
    }
    if (!ok) return false;
    transactionDepth_ = 1;
    transactionFailed_ = false;
    return true;
}

// An inner commit lowers the depth and tells whether the whole can still succeed. The work is made
// permanent when the depth reaches 0.
bool Connection::Commit() {
    if (transactionDepth_ <= 0) return false;
    if (--transactionDepth_ > 0) return !transactionFailed_;
    QSqlDatabase db = Database();
    // One failed statement or inner rollback spoils the whole transaction. With depth 2 and a
    // failure inside, the inner Commit returns false, and the outer one reaches 0, rolls back and
    // returns false too.
    if (transactionFailed_) {
        if (dialect_.IsSqlite()) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        } else {
            db.rollback();
        }
        transactionFailed_ = false;
        return false;
    }
    bool ok;
    if (dialect_.IsSqlite()) {
        QSqlQuery query(db);
        ok = query.exec(QStringLiteral("COMMIT"));
        if (!ok) {
            SetError(query.lastError().text());
            // After a COMMIT that fails, as when the database is busy, SQLite may keep the
            // transaction open. The depth is already 0, so without this the next BEGIN would be
            // refused.
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        }
    } else {
        ok = db.commit();
        if (!ok) {
            SetError(db.lastError().text());
            db.rollback();
        }
    }
    return ok;
}

// False when no transaction is open.
bool Connection::Rollback() {
    if (transactionDepth_ <= 0) return false;
    if (--transactionDepth_ > 0) {
        // The inner part cannot be undone by itself, so the mark makes the outermost Commit roll
        // everything back.
        transactionFailed_ = true;
        return true;
    }
    transactionFailed_ = false;
    QSqlDatabase db = Database();
    if (dialect_.IsSqlite()) return QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return db.rollback();
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
    // Must be read before BeginTransaction raises the depth.
    outer_ = connection_.transactionDepth_ == 0;
    // When the begin fails the object stays inactive: Commit returns false and the destructor does
    // nothing.
    active_ = connection_.BeginTransaction();
}

Transaction::~Transaction() {
    // Leaving the scope without a Commit, by an early return or an exception, ends in a rollback.
    if (active_) connection_.Rollback();
}

bool Transaction::Commit() {
    if (!active_) return false;
    // Cleared whatever the outcome, because the connection's Commit has already given up this
    // level. A second step down from the destructor would take away the level of an enclosing
    // transaction.
    active_ = false;
    return connection_.Commit();
}

// ---------------------------------------------------------------- record set

namespace {

// Asks the watch now and then once a load has run past the notice delay.
class LoadPacer {
  public:
    LoadPacer() { timer_.start(); }
    // False when the user cancelled.
    bool Proceed(qint64 rows) {
        // The clock is looked at once in 1024 rows: 1023 has the ten lowest bits set, so this goes
        // on at 1024, 2048, 3072.
        if ((rows & 1023) != 0) return true;
        const qint64 elapsed = timer_.elapsed();
        // No question before the delay has passed or within 50 ms of the last one. lastAsked_
        // starts at -1000, so the second test cannot hold back the first question.
        if (elapsed < LoadNoticeDelayMs() || elapsed - lastAsked_ < 50) return true;
        lastAsked_ = elapsed;
        // Made at the first question, so a short load creates no watch. Without a maker, or when
        // it returns null, the load goes on and cannot be cancelled.
        if (!watch_) {
            if (!loadWatchMaker) return true;
            watch_ = loadWatchMaker();
            if (!watch_) return true;
        }
        return watch_->Proceed(rows);
    }

  private:
    QElapsedTimer timer_;
    qint64 lastAsked_ = -1000;
    std::unique_ptr<LoadWatch> watch_;
};

const QString kCancelledText = QStringLiteral("the load was cancelled");

}  // namespace

// Reads the whole result into memory and stands on its first row. On failure the set is closed,
// with the reason in lastError_.
bool Recordset::OpenQuery(const QString& sql, const QVariantList& values) {
    CloseRecordset();
    cancelled_ = false;
    if (!connection_ || !connection_->IsOpen()) {
        lastError_ = QStringLiteral("the record set is not attached to an open connection");
        return false;
    }
    // The engine handle decides and not the dialect: SQLite reached through ODBC has no such
    // handle here and is read through Qt.
    const bool loaded = connection_->SqliteHandle() ? LoadSqlite(sql, values) : LoadOdbc(sql, values);
    if (!loaded) {
        // Drops the names and rows of a load that stopped halfway. lastError_ and cancelled_ are
        // left alone by the close, so they can still be reported.
        CloseRecordset();
        if (cancelled_) lastError_ = kCancelledText;
        connection_->SetError(lastError_);
        return false;
    }
    open_ = true;
    cursor_ = 0;
    return true;
}

// Straight from the engine's statement into the rows: no QVariant per cell.
bool Recordset::LoadSqlite(const QString& sql, const QVariantList& values) {
    sqlite3* engine = connection_->SqliteHandle();
    PreparedStatement statement(*connection_, sql);
    if (!statement.Handle() || !statement.Bind(values)) {
        lastError_ = statement.Error();
        return false;
    }
    sqlite3_stmt* handle = statement.Handle();
    const int fields = sqlite3_column_count(handle);
    QStringList declared;
    for (int i = 0; i < fields; ++i) {
        names_.append(QString::fromUtf8(sqlite3_column_name(handle, i)));
        const char* type = sqlite3_column_decltype(handle, i);
        declared.append(type ? QString::fromUtf8(type) : QString());
    }
    rows_ = std::make_shared<ResultTable>(fields);
    ResultTable& rows = *rows_;
    LoadPacer pacer;
    int rc;
    while ((rc = sqlite3_step(handle)) == SQLITE_ROW) {
        if (fields == 0) continue;
        rows.AppendRow();
        for (int i = 0; i < fields; ++i) {
            // Asked for each cell, since a SQLite column may hold values of different types from
            // row to row.
            switch (sqlite3_column_type(handle, i)) {
                case SQLITE_INTEGER:
                    rows.AppendInteger(sqlite3_column_int64(handle, i));
                    break;
                case SQLITE_FLOAT:
                    rows.AppendReal(sqlite3_column_double(handle, i));
                    break;
                case SQLITE_TEXT: {
                    // The text is fetched before its size, because this call may convert the
                    // encoding; the size then counts UTF-8 bytes.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle, i));
                    rows.AppendText(text, sqlite3_column_bytes(handle, i));
                    break;
                }
                case SQLITE_BLOB: {
                    const void* bytes = sqlite3_column_blob(handle, i);
                    rows.AppendBlob(bytes, sqlite3_column_bytes(handle, i));
                    break;
                }
                default:
                    rows.AppendNull();
                    break;
            }
        }
        if (!pacer.Proceed(rows.Rows())) {
            cancelled_ = true;
            return false;
        }
    }
    // The loop also ends on an error, and the rows read up to then are not kept as if they were
    // the full result.
    if (rc != SQLITE_DONE) {
        lastError_ = QString::fromUtf8(sqlite3_errmsg(engine));
        return false;
    }
    // Comes last, since columns without a declared type are judged by the rows loaded.
    SetTypes(declared, {});
    return true;
}

// The ODBC drivers: a fully read result through Qt.
bool Recordset::LoadOdbc(const QString& sql, const QVariantList& values) {
    const DatabaseKind kind = connection_->Dialect().Kind();
    QSqlQuery query(connection_->Database());
    // The rows are copied out as they pass, so the driver need not keep them for moving back.
    query.setForwardOnly(true);
    bool ran = false;
    if (query.prepare(sql)) {
        for (const QVariant& v : values) query.addBindValue(BindableValue(v, kind));
        ran = query.exec();
    }
    if (!ran) {
        lastError_ = query.lastError().text();
        return false;
    }
    const QSqlRecord record = query.record();
    const int fields = record.count();
    QStringList declared;
    QVector<int> odbcCodes;
    // Asked of the driver, as a SQLite dialect may run over ODBC, and the statement handle is then
    // an ODBC one.
    const bool odbc = connection_->Database().driverName() == u"QODBC";
    for (int i = 0; i < fields; ++i) {
        names_.append(CleanColumnName(record.fieldName(i)));
        declared.append(odbc ? OdbcDeclaredType(query, i) : SqliteDeclaredType(query, i));
        odbcCodes.append(odbc ? record.field(i).typeID() : 0);
    }
    rows_ = std::make_shared<ResultTable>(fields);
    LoadPacer pacer;
    if (fields > 0) {
        while (query.next()) {
            rows_->AppendRow();
            for (int i = 0; i < fields; ++i) rows_->AppendValue(query.value(i));
            if (!pacer.Proceed(rows_->Rows())) {
                cancelled_ = true;
                return false;
            }
        }
    }
    SetTypes(declared, odbcCodes);
    return true;
}

// Gives each column a FieldTypes code. The declared type counts first, then the column's first
// value that is not null; where nothing is declared, a known ODBC code overrides the guess from
// the value.
void Recordset::SetTypes(const QStringList& declared, const QVector<int>& odbcCodes) {
    const int fields = static_cast<int>(names_.size());
    const int records = RecordCount();
    types_.resize(fields);
    for (int i = 0; i < fields; ++i) {
        QVariant sample;
        int r = 0;
        while (r < records && rows_->KindAt(r, i) == ResultTable::Null) ++r;
        if (r < records) sample = rows_->ValueAt(r, i);
        // An expression column on SQLite holds integers where a sum or difference came out whole and
        // reals elsewhere: one real makes it a column of reals, or the integer reads would cut them.
        if (declared[i].isEmpty() && IsWholeNumber(sample)) {
            // Goes on from the first value: 3, null, 2.5 takes 2.5 as its sample and becomes
            // Double, while 3, null, 4 stays Integer after a look at all its rows.
            for (; r < records; ++r) {
                if (rows_->KindAt(r, i) == ResultTable::Real) {
                    sample = rows_->ValueAt(r, i);
                    break;
                }
            }
        }
        int type = FieldTypeFromDeclaration(declared[i], sample);
        if (declared[i].isEmpty() && i < odbcCodes.size() && odbcCodes[i] != 0) {
            const int fromCode = FieldTypeFromOdbcCode(odbcCodes[i]);
            if (fromCode != 0) type = fromCode;
        }
        types_[i] = type;
    }
}

// Hands the rows over without copying them and closes the set. When nothing is loaded the caller
// gets an empty table, not null.
std::shared_ptr<const ResultTable> Recordset::TakeRows() {
    std::shared_ptr<const ResultTable> rows = rows_ ? std::move(rows_) : std::make_shared<ResultTable>();
    rows_.reset();
    CloseRecordset();
    return rows;
}

// Changes to the rows must go through here, as it returns a table that this record set holds
// alone.
ResultTable& Recordset::OwnRows() {
    if (!rows_) rows_ = std::make_shared<ResultTable>(static_cast<int>(names_.size()));
    // A copy of this record set may share the rows; a change is its own.
    if (rows_.use_count() > 1) {
        // With two sets on one table the count is 2: this one copies the cells and changes its
        // copy, and the other keeps the old table. Later changes find a count of 1 and copy
        // nothing.
        auto own = std::make_shared<ResultTable>(rows_->Columns());
        for (int r = 0; r < rows_->Rows(); ++r) {
            own->AppendRow();
            for (int c = 0; c < rows_->Columns(); ++c) own->AppendValue(rows_->ValueAt(r, c));
        }
        rows_ = std::move(own);
    }
    return *rows_;
}

namespace {

// The alias under which OpenTable selects the rowid, as an extra last column, from a SQLite table
// without a primary key.
const QString kRowidField = QStringLiteral("_rowid_");

// The first unique index of a server table without a primary key, else its identity column.
QStringList ServerUniqueColumns(Connection& connection, const QString& table) {
    Recordset rs(connection);
    if (rs.OpenQuery(QStringLiteral(
                         "select c.name from sys.indexes i join sys.index_columns ic on ic.object_id = "
                         "i.object_id and ic.index_id = i.index_id join sys.columns c on c.object_id = "
                         "ic.object_id and c.column_id = ic.column_id where i.object_id = object_id(?) and "
                         "i.index_id = (select min(index_id) from sys.indexes where object_id = object_id(?) "
                         "and is_unique = 1) order by ic.key_ordinal"),
                     {table, table}) &&
        rs.RecordCount() > 0) {
        // A key over several columns gives several names, in key order; all of them together
        // identify a row.
        QStringList names;
        for (; !rs.AtEnd(); rs.MoveNext()) names.append(rs.ReadText(0));
        return names;
    }
    if (rs.OpenQuery(QStringLiteral("select name from sys.identity_columns where object_id = object_id(?)"),
                     {table}) &&
        rs.RecordCount() == 1)
        return {rs.ReadText(0)};
    // With no key at all the table can still be read and added to, but SaveRecord refuses to
    // change its records.
    return {};
}

}  // namespace

// Opens a table, or those of its rows that match all the given fields, so that records can be
// added and changed. Beyond what OpenQuery does, it finds the columns by which SaveRecord can pick
// out one row again.
bool Recordset::OpenTable(const QString& table, const FieldValues& where) {
    CloseRecordset();
    if (!IsPlainIdentifier(table)) {
        lastError_ = QStringLiteral("not a table name: %1").arg(table);
        return false;
    }
    if (!connection_ || !connection_->IsOpen()) {
        lastError_ = QStringLiteral("the record set is not attached to an open connection");
        return false;
    }
    // The table's columns and key, from the catalogue.
    const QSqlDatabase db = connection_->Database();
    const QSqlRecord columns = db.record(table);
    if (columns.isEmpty()) {
        lastError_ = QStringLiteral("no such table: %1").arg(table);
        connection_->SetError(lastError_);
        return false;
    }
    QStringList columnNames;
    for (int i = 0; i < columns.count(); ++i) columnNames.append(CleanColumnName(columns.fieldName(i)));
    QStringList keys;
    const QSqlIndex primary = db.primaryIndex(table);
    for (int i = 0; i < primary.count(); ++i) keys.append(CleanColumnName(primary.fieldName(i)));
    const SqlDialect& dialect = connection_->Dialect();
    if (keys.isEmpty() && !dialect.IsSqlite()) keys = ServerUniqueColumns(*connection_, table);
    // In SQLite a table without a rowid must declare a primary key, so one without a key has a
    // rowid to go by.
    const bool byRowid = keys.isEmpty() && dialect.IsSqlite();

    QStringList conditions;
    QVariantList values;
    for (const auto& [name, value] : where) {
        // The exact spelling goes first, then one that differs in case. The SQL gets the
        // catalogue's own spelling, so a name that is no column does not reach it.
        qsizetype found = columnNames.indexOf(name);
        for (qsizetype i = 0; found < 0 && i < columnNames.size(); ++i) {
            if (columnNames[i].compare(name, Qt::CaseInsensitive) == 0) found = i;
        }
        if (found < 0) {
            lastError_ = QStringLiteral("not a column of %1: %2").arg(table, name);
            connection_->SetError(lastError_);
            return false;
        }
        const QString column = dialect.QuoteIdentifier(columnNames[found]);
        // In SQL "= NULL" is true for no row, so a null needs its own condition and adds no value
        // to bind.
        if (value.isNull()) {
            conditions.append(column + QStringLiteral(" is null"));
        } else {
            conditions.append(column + QStringLiteral(" = ?"));
            values.append(value);
        }
    }
    QString sql =
        QStringLiteral("select *%1 from %2")
            .arg(byRowid ? QStringLiteral(", rowid as ") + dialect.QuoteIdentifier(kRowidField) : QString(),
                 dialect.QuoteIdentifier(table));
    if (!conditions.isEmpty()) sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // The table and key are filled in after this call, because OpenQuery begins by clearing them.
    if (!OpenQuery(sql, values)) return false;
    table_ = table;
    if (byRowid) {
        // The rowid is the last column. Counting it as hidden keeps it from being found by name or
        // read as a field, while keyIndexes_ still leads to it.
        hiddenFields_ = 1;
        keyFields_ = {QStringLiteral("rowid")};
        keyIndexes_ = {static_cast<int>(names_.size()) - 1};
    } else {
        for (const QString& key : keys) {
            const int index = FieldIndex(key);
            if (index < 0) continue;
            keyFields_.append(names_[index]);
            keyIndexes_.append(index);
        }
        // A key counts whole or not at all: an update by part of it could hit other records.
        if (keyIndexes_.size() != keys.size()) {
            keyFields_.clear();
            keyIndexes_.clear();
        }
    }
    return true;
}

// Returns the set to its empty state, pending changes included. The connection, the last error and
// the cancelled mark stay, so the set can be opened again and a failure still be explained.
void Recordset::CloseRecordset() {
    open_ = false;
    names_.clear();
    types_.clear();
    rows_.reset();
    cursor_ = 0;
    table_.clear();
    keyFields_.clear();
    keyIndexes_.clear();
    hiddenFields_ = 0;
    adding_ = false;
    editRow_ = -1;
    editKey_.clear();
    pendingFields_.clear();
    pendingValues_.clear();
}

// An exact match wins over one that differs in case. An unknown name and the hidden rowid both
// give -1.
int Recordset::FieldIndex(const QString& name) const {
    const int exact = names_.indexOf(name);
    if (exact >= 0 && exact < FieldCount()) return exact;
    for (int i = 0; i < FieldCount(); ++i) {
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QVariant Recordset::ReadValue(int field) const {
    if (field >= FieldCount()) return {};
    return RawValue(cursor_, field);
}

// Has no limit at the hidden column, which KeyOf needs in order to read the rowid.
QVariant Recordset::RawValue(int row, int field) const {
    return rows_ ? rows_->ValueAt(row, field) : QVariant();
}

QVariantList Recordset::KeyOf(int row) const {
    QVariantList key;
    for (const int index : keyIndexes_) key.append(RawValue(row, index));
    return key;
}

// For failures found before any SQL runs: the reason stays with this record set, and an open
// transaction is not marked as failed.
StatementResult Recordset::Refuse(const QString& error) {
    StatementResult result;
    result.error = error;
    lastError_ = error;
    return result;
}

bool Recordset::IsNull(int field) const { return ReadValue(field).isNull(); }

// The reads stand on the current record of the rows; a hidden field (the rowid) is not readable.
#define CORVANTA_READ(call, fallback)                                  \
    if (!rows_ || field < 0 || field >= FieldCount()) return fallback; \
    return rows_->call(cursor_, field)

// Without rows, or with a field out of range, the reads return their fallback. The -1 that
// FieldIndex gives for an unknown name therefore reads as an empty text, 0 or false.
QString Recordset::ReadText(int field) const { CORVANTA_READ(TextOf, QString()); }
double Recordset::ReadReal(int field) const { CORVANTA_READ(RealOf, 0.0); }
qint64 Recordset::ReadLong(int field) const { CORVANTA_READ(LongOf, 0); }
// Narrows to 32 bits; larger values need ReadLong.
int Recordset::ReadInteger(int field) const { return static_cast<int>(ReadLong(field)); }
bool Recordset::ReadBool(int field) const { CORVANTA_READ(BoolOf, false); }
QDateTime Recordset::ReadDate(int field) const { CORVANTA_READ(DateOf, NoDate()); }

#undef CORVANTA_READ

QByteArray Recordset::ReadBytes(int field) const {
    const QVariant v = ReadValue(field);
    if (v.isNull()) return {};
    return v.toByteArray();
}

// Replaces the type found at loading; the values stay as they are, and an index out of range does
// nothing.
void Recordset::SetFieldType(int field, int type) {
    if (field >= 0 && field < types_.size()) types_[field] = type;
}

// Starts a new record as the last row in memory and moves the cursor to it. Nothing reaches the
// database before SaveRecord, and changes still pending for another record are dropped from the
// list.
void Recordset::AddRecord() {
    adding_ = true;
    pendingFields_.clear();
    pendingValues_.clear();
    editRow_ = -1;
    editKey_.clear();
    ResultTable& rows = OwnRows();
    rows.AppendRow();
    cursor_ = rows.Rows() - 1;
}

void Recordset::SetField(const QString& field, const QVariant& value) {
    if (pendingFields_.isEmpty() && !adding_) {
        // The first change of a record: remember which row it is, before its key may change.
        editRow_ = cursor_;
        // If the key is changed from 5 to 7, the update must still look for 5.
        editKey_ = KeyOf(cursor_);
    }
    const int existing = pendingFields_.indexOf(field);
    // A field set twice keeps its place and takes the later value, since naming a column twice in
    // one statement is an error.
    if (existing >= 0) {
        pendingValues_[existing] = value;
    } else {
        pendingFields_.append(field);
        pendingValues_.append(value);
    }
    // The row in memory changes at once, so reads show the new value before it is saved. A name
    // that is no field here is kept as pending and meets its error when the record is saved.
    const int index = FieldIndex(field);
    if (index >= 0 && cursor_ >= 0 && cursor_ < RecordCount()) OwnRows().Set(cursor_, index, value);
}

// Writes the pending fields as one insert, or as one update found by the key the record had before
// the changes. After a failure the pending fields remain, so the caller can correct a value and
// save again.
StatementResult Recordset::SaveRecord() {
    if (!connection_ || table_.isEmpty())
        return Refuse(QStringLiteral("the record set was not opened on a table"));
    if (pendingFields_.isEmpty()) return Refuse(QStringLiteral("nothing to save"));
    const SqlDialect& dialect = connection_->Dialect();
    QStringList columns;
    for (const QString& f : pendingFields_) {
        // Names become part of the SQL text, so they are checked and quoted; the values travel
        // through "?" marks.
        if (!IsPlainIdentifier(f)) return Refuse(QStringLiteral("not a column name: %1").arg(f));
        columns.append(dialect.QuoteIdentifier(f));
    }
    QString sql;
    // Taken as a copy, to which an update adds the key values: the marks of the set part come
    // first, those of the where part after them.
    QVariantList values = pendingValues_;
    if (adding_) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
        sql = QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(dialect.QuoteIdentifier(table_), columns.join(QStringLiteral(", ")),
                       marks.join(QStringLiteral(", ")));
    } else {
        if (editRow_ < 0 || editRow_ >= RecordCount()) return Refuse(QStringLiteral("no record to save"));
        if (keyIndexes_.isEmpty())
            return Refuse(
                QStringLiteral("the table %1 has no key: the record cannot be told from others").arg(table_));
        QStringList assignments;
        for (const QString& c : columns) assignments.append(c + QStringLiteral(" = ?"));
        QStringList conditions;
        for (int i = 0; i < keyFields_.size(); ++i) {
            // A null would match no row with "=". A key value missing from the list comes back as
            // an invalid variant and is refused here too.
            if (editKey_.value(i).isNull()) return Refuse(QStringLiteral("the record's key is not known"));
            conditions.append((hiddenFields_ > 0 ? keyFields_[i] : dialect.QuoteIdentifier(keyFields_[i])) +
                              QStringLiteral(" = ?"));
            values.append(editKey_[i]);
        }
        // Changing column a of a SQLite table t without a key gives: update "t" set "a" = ? where
        // rowid = ?
        sql = QStringLiteral("update %1 set %2 where %3")
                  .arg(dialect.QuoteIdentifier(table_), assignments.join(QStringLiteral(", ")),
                       conditions.join(QStringLiteral(" and ")));
    }
    StatementResult result = connection_->ExecuteStatement(sql, values);
    // For the engine an update that finds no row is a success. Here it is an error, as the record
    // was deleted or got another key in the meantime. A driver that reports -1 for an unknown
    // count passes.
    if (result.ok && result.rowsAffected == 0) {
        result.ok = false;
        result.error = QStringLiteral("no row was written");
    }
    lastError_ = result.error;
    if (!result.ok) return result;
    // Applies to a single key column still null in memory after the insert; a key that the caller
    // filled in is kept. Without this, a later change of the same record would be refused for want
    // of a key.
    if (adding_ && cursor_ >= 0 && cursor_ < RecordCount() && keyIndexes_.size() == 1 &&
        RawValue(cursor_, keyIndexes_[0]).isNull() && result.lastInsertId.isValid()) {
        // A key the database gave (rowid, identity) becomes the added record's, for a later change.
        OwnRows().Set(cursor_, keyIndexes_[0], result.lastInsertId);
    }
    // Reached on success alone; the next SetField then starts a new change and remembers its row
    // and key afresh.
    adding_ = false;
    editRow_ = -1;
    editKey_.clear();
    pendingFields_.clear();
    pendingValues_.clear();
    return result;
}
