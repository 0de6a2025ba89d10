#include "Database.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>

namespace {

QString NextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("corvanta-%1").arg(counter.fetchAndAddRelaxed(1));
}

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

QString SqliteDeclaredType(const QSqlQuery& query, int column) {
    const QVariant handle = query.result()->handle();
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
    SQLCHAR buffer[128] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLColAttribute(statement, static_cast<SQLUSMALLINT>(column + 1), SQL_DESC_TYPE_NAME,
                                        buffer, sizeof(buffer) - 1, &length, nullptr);
    if (!SQL_SUCCEEDED(r)) return {};
    return QString::fromLatin1(reinterpret_cast<const char*>(buffer));
}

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

// The stored forms by hand: the format parser is slow.
QDateTime ParseCanonicalMoment(const QString& text) {
    QDate date;
    QTime time;
    if (!ParseStoredMoment(text, &date, &time)) return {};
    return QDateTime(date, time);
}

QDateTime ParseMoment(const QVariant& value) {
    if (value.isNull()) return NoDate();
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime m = value.toDateTime();
        return m.isValid() ? m : NoDate();
    }
    if (value.metaType().id() == QMetaType::QDate) {
        const QDate d = value.toDate();
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : NoDate();
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return NoDate();
    const QDateTime canonical = ParseCanonicalMoment(text);
    if (canonical.isValid()) return canonical;
    static const QStringList formats = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),     QStringLiteral("yyyy-MM-dd"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd H:m:s")};
    for (const QString& format : formats) {
        const QDateTime m = QDateTime::fromString(text, format);
        if (m.isValid()) return m;
    }
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    return iso.isValid() ? iso : NoDate();
}

}  // namespace

namespace {
// The number written by count ASCII digits from from, or -1.
int Digits(const QString& text, qsizetype from, qsizetype count) {
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}
}  // namespace

bool ParseStoredMoment(const QString& text, QDate* date, QTime* time) {
    const qsizetype size = text.size();
    if (size != 10 && (size < 19 || size == 20 || size > 29)) return false;
    if (text[4] != u'-' || text[7] != u'-') return false;
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    if (year < 0 || !QDate::isValid(year, month, day)) return false;
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (size > 10) {
        if ((text[10] != u' ' && text[10] != u'T') || text[13] != u':' || text[16] != u':') return false;
        hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
        if (size > 19) {
            if (text[19] != u'.' || Digits(text, 20, size - 20) < 0) return false;
            ms = Digits(text, 20, std::min<qsizetype>(3, size - 20));
            for (qsizetype i = size - 20; i < 3; ++i) ms *= 10;
        }
        if (!QTime::isValid(hour, minute, second, ms)) return false;
    }
    *date = QDate(year, month, day);
    *time = QTime(hour, minute, second, ms);
    return true;
}

// ---------------------------------------------------------------- dialect

QString SqlDialect::FirstRow(const QString& columns, const QString& rest) const {
    if (IsSqlite()) return QStringLiteral("select %1 %2 limit 1").arg(columns, rest);
    return QStringLiteral("select top 1 %1 %2").arg(columns, rest);
}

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

QString SqlDialect::QuoteIdentifier(const QString& name) const {
    if (IsSqlite())
        return QLatin1Char('"') + QString(name).replace(u'"', QStringLiteral("\"\"")) + QLatin1Char('"');
    return QLatin1Char('[') + QString(name).replace(u']', QStringLiteral("]]")) + QLatin1Char(']');
}

// ---------------------------------------------------------------- types and values

int FieldTypeFromDeclaration(const QString& declaredType, const QVariant& sample) {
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
            if (t.contains(u"max") || base == u"text") return FieldTypes::LongVarWChar;
            return FieldTypes::VarWChar;
        }
        if (base == u"ntext") return FieldTypes::LongVarWChar;
        if (base.contains(u"binary") || base == u"blob" || base == u"image") return FieldTypes::LongVarBinary;
    }
    // An expression column: judge by the value it holds.
    switch (sample.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
            return FieldTypes::Integer;
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            const qint64 v = sample.toLongLong();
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
            return sample.isValid() ? 0 : FieldTypes::VarWChar;
    }
}

QDateTime NoDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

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

Connection::~Connection() {
    Disconnect();
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase Connection::Database() const { return QSqlDatabase::database(connectionName_, false); }

bool Connection::IsOpen() const { return Database().isOpen(); }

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
    const int comma = server.lastIndexOf(u',');
    if (comma > 0) {
        host = server.left(comma).trimmed();
        port = server.mid(comma + 1).trimmed();
    }
    QString text = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;").arg(BraceQuote(host));
    if (!port.isEmpty()) text += QStringLiteral("PORT=%1;").arg(BraceQuote(port));
    text += QStringLiteral("TDS_Version=7.3;ClientCharset=UTF-8;");
#endif
    text += QStringLiteral("DATABASE=%1;UID=%2;PWD=%3;")
                .arg(BraceQuote(database), BraceQuote(user), BraceQuote(password));
    return text;
}

bool Connection::OpenWith(const QString& driver, const QString& databaseName, DatabaseKind kind) {
    Disconnect();
    QSqlDatabase db = QSqlDatabase::contains(connectionName_)
                          ? QSqlDatabase::database(connectionName_, false)
                          : QSqlDatabase::addDatabase(driver, connectionName_);
    if (db.driverName() != driver) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        db = QSqlDatabase::addDatabase(driver, connectionName_);
    }
    if (!db.isValid()) {
        SetError(QStringLiteral("database driver %1 is not available").arg(driver));
        return false;
    }
    db.setDatabaseName(databaseName);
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
    return true;
}

bool Connection::ConnectServer(const QString& server, const QString& database, const QString& user,
                               const QString& password) {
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
    sqliteFile_ = path == u":memory:" ? QString() : path;
    // A file that is not a database opens fine; find out now rather than at the first query.
    QSqlQuery probe(Database());
    if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        SetError(probe.lastError().text());
        Disconnect();
        return false;
    }
    return true;
}

void Connection::Disconnect() {
    if (!QSqlDatabase::contains(connectionName_)) return;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (db.isOpen()) db.close();
    transactionDepth_ = 0;
    transactionFailed_ = false;
}

StatementResult Connection::ExecuteStatement(const QString& sql, const QVariantList& values) {
    StatementResult result;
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
        if (query.lastError().type() != QSqlError::NoError) ran = false;
    }
    if (!ran) {
        result.error = query.lastError().text();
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
        if (line.trimmed().endsWith(u';')) {
            const StatementResult r = ExecuteStatement(piece);
            if (!r.ok) return r;
            piece.clear();
        }
    }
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

bool Connection::Commit() {
    if (transactionDepth_ <= 0) return false;
    if (--transactionDepth_ > 0) return !transactionFailed_;
    QSqlDatabase db = Database();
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

bool Connection::Rollback() {
    if (transactionDepth_ <= 0) return false;
    if (--transactionDepth_ > 0) {
        transactionFailed_ = true;
        return true;
    }
    transactionFailed_ = false;
    QSqlDatabase db = Database();
    if (dialect_.IsSqlite()) return QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return db.rollback();
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
    outer_ = connection_.transactionDepth_ == 0;
    active_ = connection_.BeginTransaction();
}

Transaction::~Transaction() {
    if (active_) connection_.Rollback();
}

bool Transaction::Commit() {
    if (!active_) return false;
    active_ = false;
    return connection_.Commit();
}

// ---------------------------------------------------------------- record set

bool Recordset::OpenQuery(const QString& sql, const QVariantList& values) {
    CloseRecordset();
    if (!connection_ || !connection_->IsOpen()) {
        lastError_ = QStringLiteral("the record set is not attached to an open connection");
        return false;
    }
    const DatabaseKind kind = connection_->Dialect().Kind();
    QSqlQuery query(connection_->Database());
    query.setForwardOnly(true);
    bool ran = false;
    if (query.prepare(sql)) {
        for (const QVariant& v : values) query.addBindValue(BindableValue(v, kind));
        ran = query.exec();
    }
    if (!ran) {
        lastError_ = query.lastError().text();
        connection_->SetError(lastError_);
        return false;
    }
    const QSqlRecord record = query.record();
    const int fields = record.count();
    QStringList declared;
    QVector<int> odbcCodes;
    const bool odbc = connection_->Database().driverName() == u"QODBC";
    for (int i = 0; i < fields; ++i) {
        names_.append(CleanColumnName(record.fieldName(i)));
        declared.append(odbc ? OdbcDeclaredType(query, i) : SqliteDeclaredType(query, i));
        odbcCodes.append(record.field(i).typeID());
    }
    if (fields > 0) {
        while (query.next()) {
            for (int i = 0; i < fields; ++i) cells_.append(query.value(i));
            ++rowCount_;
        }
    }
    types_.resize(fields);
    for (int i = 0; i < fields; ++i) {
        QVariant sample;
        for (int r = 0; r < rowCount_; ++r) {
            const QVariant& cell = cells_[r * fields + i];
            if (!cell.isNull()) {
                sample = cell;
                break;
            }
        }
        // An expression column on SQLite holds integers where a sum or difference came out whole and
        // reals elsewhere: one real makes it a column of reals, or the integer reads would cut them.
        if (declared[i].isEmpty() && IsWholeNumber(sample)) {
            for (int r = 0; r < rowCount_; ++r) {
                const QVariant& cell = cells_[r * fields + i];
                const int id = cell.metaType().id();
                if (id == QMetaType::Double || id == QMetaType::Float) {
                    sample = cell;
                    break;
                }
            }
        }
        int type = FieldTypeFromDeclaration(declared[i], sample);
        if (declared[i].isEmpty() && odbc && odbcCodes[i] != 0) {
            const int fromCode = FieldTypeFromOdbcCode(odbcCodes[i]);
            if (fromCode != 0) type = fromCode;
        }
        types_[i] = type;
    }
    open_ = true;
    cursor_ = 0;
    return true;
}

namespace {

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
        QStringList names;
        for (; !rs.AtEnd(); rs.MoveNext()) names.append(rs.ReadText(0));
        return names;
    }
    if (rs.OpenQuery(QStringLiteral("select name from sys.identity_columns where object_id = object_id(?)"),
                     {table}) &&
        rs.RecordCount() == 1)
        return {rs.ReadText(0)};
    return {};
}

}  // namespace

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
    const bool byRowid = keys.isEmpty() && dialect.IsSqlite();

    QStringList conditions;
    QVariantList values;
    for (const auto& [name, value] : where) {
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
    if (!OpenQuery(sql, values)) return false;
    table_ = table;
    if (byRowid) {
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
        if (keyIndexes_.size() != keys.size()) {
            keyFields_.clear();
            keyIndexes_.clear();
        }
    }
    return true;
}

void Recordset::CloseRecordset() {
    open_ = false;
    names_.clear();
    types_.clear();
    cells_.clear();
    rowCount_ = 0;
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

QVariant Recordset::RawValue(int row, int field) const {
    if (row < 0 || row >= rowCount_ || field < 0 || field >= names_.size()) return {};
    return cells_[row * names_.size() + field];
}

QVariantList Recordset::KeyOf(int row) const {
    QVariantList key;
    for (const int index : keyIndexes_) key.append(RawValue(row, index));
    return key;
}

StatementResult Recordset::Refuse(const QString& error) {
    StatementResult result;
    result.error = error;
    lastError_ = error;
    return result;
}

bool Recordset::IsNull(int field) const { return ReadValue(field).isNull(); }

QString Recordset::ReadText(int field) const {
    const QVariant v = ReadValue(field);
    if (v.isNull()) return {};
    switch (v.metaType().id()) {
        case QMetaType::QDateTime:
            return v.toDateTime().toString(kSqliteMomentFormat);
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::Double:
        case QMetaType::Float:
            return QString::number(v.toDouble(), 'g', 15);
        default:
            return v.toString();
    }
}

double Recordset::ReadReal(int field) const {
    const QVariant v = ReadValue(field);
    if (v.isNull()) return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

qint64 Recordset::ReadLong(int field) const {
    const QVariant v = ReadValue(field);
    if (v.isNull()) return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok) return n;
    const double d = v.toDouble(&ok);
    return ok ? static_cast<qint64>(d) : 0;
}

int Recordset::ReadInteger(int field) const { return static_cast<int>(ReadLong(field)); }

bool Recordset::ReadBool(int field) const {
    const QVariant v = ReadValue(field);
    if (v.isNull()) return false;
    if (v.metaType().id() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        if (t == u"true" || t == u"yes") return true;
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok && d != 0.0;
    }
    return v.toBool();
}

QDateTime Recordset::ReadDate(int field) const { return ParseMoment(ReadValue(field)); }

QByteArray Recordset::ReadBytes(int field) const {
    const QVariant v = ReadValue(field);
    if (v.isNull()) return {};
    return v.toByteArray();
}

void Recordset::SetFieldType(int field, int type) {
    if (field >= 0 && field < types_.size()) types_[field] = type;
}

void Recordset::AddRecord() {
    adding_ = true;
    pendingFields_.clear();
    pendingValues_.clear();
    editRow_ = -1;
    editKey_.clear();
    cells_.resize(cells_.size() + names_.size());
    cursor_ = rowCount_++;
}

void Recordset::SetField(const QString& field, const QVariant& value) {
    if (pendingFields_.isEmpty() && !adding_) {
        // The first change of a record: remember which row it is, before its key may change.
        editRow_ = cursor_;
        editKey_ = KeyOf(cursor_);
    }
    const int existing = pendingFields_.indexOf(field);
    if (existing >= 0) {
        pendingValues_[existing] = value;
    } else {
        pendingFields_.append(field);
        pendingValues_.append(value);
    }
    const int index = FieldIndex(field);
    if (index >= 0 && cursor_ >= 0 && cursor_ < rowCount_) cells_[cursor_ * names_.size() + index] = value;
}

StatementResult Recordset::SaveRecord() {
    if (!connection_ || table_.isEmpty())
        return Refuse(QStringLiteral("the record set was not opened on a table"));
    if (pendingFields_.isEmpty()) return Refuse(QStringLiteral("nothing to save"));
    const SqlDialect& dialect = connection_->Dialect();
    QStringList columns;
    for (const QString& f : pendingFields_) {
        if (!IsPlainIdentifier(f)) return Refuse(QStringLiteral("not a column name: %1").arg(f));
        columns.append(dialect.QuoteIdentifier(f));
    }
    QString sql;
    QVariantList values = pendingValues_;
    if (adding_) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
        sql = QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(dialect.QuoteIdentifier(table_), columns.join(QStringLiteral(", ")),
                       marks.join(QStringLiteral(", ")));
    } else {
        if (editRow_ < 0 || editRow_ >= rowCount_) return Refuse(QStringLiteral("no record to save"));
        if (keyIndexes_.isEmpty())
            return Refuse(
                QStringLiteral("the table %1 has no key: the record cannot be told from others").arg(table_));
        QStringList assignments;
        for (const QString& c : columns) assignments.append(c + QStringLiteral(" = ?"));
        QStringList conditions;
        for (int i = 0; i < keyFields_.size(); ++i) {
            if (editKey_.value(i).isNull()) return Refuse(QStringLiteral("the record's key is not known"));
            conditions.append((hiddenFields_ > 0 ? keyFields_[i] : dialect.QuoteIdentifier(keyFields_[i])) +
                              QStringLiteral(" = ?"));
            values.append(editKey_[i]);
        }
        sql = QStringLiteral("update %1 set %2 where %3")
                  .arg(dialect.QuoteIdentifier(table_), assignments.join(QStringLiteral(", ")),
                       conditions.join(QStringLiteral(" and ")));
    }
    StatementResult result = connection_->ExecuteStatement(sql, values);
    if (result.ok && result.rowsAffected == 0) {
        result.ok = false;
        result.error = QStringLiteral("no row was written");
    }
    lastError_ = result.error;
    if (!result.ok) return result;
    if (adding_ && cursor_ >= 0 && cursor_ < rowCount_) {
        // A key the database gave (rowid, identity) becomes the added record's, for a later change.
        for (const int index : keyIndexes_) {
            QVariant& cell = cells_[cursor_ * names_.size() + index];
            if (cell.isNull() && keyIndexes_.size() == 1 && result.lastInsertId.isValid())
                cell = result.lastInsertId;
        }
    }
    adding_ = false;
    editRow_ = -1;
    editKey_.clear();
    pendingFields_.clear();
    pendingValues_.clear();
    return result;
}
