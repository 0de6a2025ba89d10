#pragma once

// The database layer: one Connection per database, Recordsets that load a whole result.
// Every value reaches the database as a bound parameter; table and column names are fixed names.

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

#include "ResultTable.h"

struct sqlite3;
struct sqlite3_stmt;

enum class DatabaseKind { Sqlite, SqlServer };

// What differs between the embedded database and SQL Server.
class SqlDialect {
  public:
    explicit SqlDialect(DatabaseKind kind = DatabaseKind::Sqlite) : kind_(kind) {}
    DatabaseKind Kind() const { return kind_; }
    bool IsSqlite() const { return kind_ == DatabaseKind::Sqlite; }

    // "select <columns> <rest>" limited to its first row: TOP 1 / LIMIT 1.
    QString FirstRow(const QString& columns, const QString& rest) const {
        return FirstRows(1, columns, rest);
    }
    // The same limited to its first count rows: TOP n / LIMIT n.
    QString FirstRows(int count, const QString& columns, const QString& rest) const;
    // The first row of a table without a key of its own (the smallest rowid on SQLite, the first the
    // server reads): its column read, and an update of that row binding the new value.
    QString FirstStoredRowQuery(const QString& table, const QString& column) const;
    QString UpdateFirstStoredRow(const QString& table, const QString& column) const;
    // A pattern match whose patterns use character classes ("[0-9]"): GLOB on SQLite, LIKE on a server.
    QString ClassPatternOperator() const;
    // prefix (its pattern characters made literal) followed by exactly digits digits, for that operator.
    QString DigitKeyPattern(const QString& prefix, int digits) const;
    // The bound form of a day's first moment as stored dates compare against it: SQLite compares the
    // stored texts ("yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" alike), a server compares datetimes.
    QVariant DayBound(const QDate& day) const;
    // Whole years from the date column birth to the day bound as yyyyMMdd (one ? in the expression);
    // NULL for a missing or pre-1900 (no-date) value.
    QString AgeExpression(const QString& birth) const;
    // A query whose one column 数据表 lists the user tables, without 管理员表 and the engine's own.
    QString UserTablesQuery() const;
    // An identifier as a quoted name ([name] / "name").
    QString QuoteIdentifier(const QString& name) const;
    // The escape clause that goes with EscapeLikeKeyword: " ESCAPE '\'".
    static QString LikeEscape() { return QStringLiteral(" ESCAPE '\\'"); }
    // A table in a FROM clause whose rows a transaction tests before it writes: on SQL Server read with
    // update locks held to the commit (a second workstation's same test waits), as is on SQLite, whose
    // write transactions hold the whole file.
    QString LockedForTest(const QString& tableAndAlias) const;
    // A term of a condition kept from steering the planner to its column's index: "+term" on SQLite, the
    // term as it is on a server, whose planner takes no such hint (HasUnindexedTerms says which).
    QString UnindexedTerm(const QString& term) const;
    bool HasUnindexedTerms() const;

    // The queries that read the database's own description: the user tables' columns (table, column, in
    // table and column order; views and the engine's tables left out), the triggers and the views (name,
    // SQL text).
    struct ShapeQueries {
        QString columns;
        QString triggers;
        QString views;
    };
    ShapeQueries SchemaShapeQueries() const;
    // The number of the table's (first ?) indexes named as the second ?: one row, one count.
    QString IndexExistsQuery() const;
    // The number of indexes in the database: one row, one count.
    QString IndexCountQuery() const;
    // The creation script beside the program for this kind of database.
    QString CreationScriptPath() const;

    // The statement that gathers the planner's statistics in full, and the light one that keeps them
    // following the data; "" where the server keeps its own.
    QString StatisticsStatement() const;
    QString OptimiseStatement() const;
    // A write that needs the database file and its journal, for a probe rolled back afterwards: the
    // query that reads the file's user version and the statement that writes it back unchanged. "" on a
    // server, which answers for its own files.
    QString WriteProbeQuery() const;
    QString WriteProbeStatement(qint64 readValue) const;

  private:
    DatabaseKind kind_;
};

// Whether an engine's error text says that the database was locked by another connection (SQLite:
// "database is locked" and its kin; SQL Server: a lock request time-out or a deadlock victim).
bool IsBusyError(const QString& errorText);
// Whether it says that a UNIQUE or PRIMARY KEY constraint refused the row.
bool IsUniqueViolation(const QString& errorText);
// Whether it says that the connection to the server was cut (the session killed, the link broken, the
// database gone offline).
bool IsConnectionLostError(const QString& errorText);
// What a money operation adds to its failure message when the database was busy.
inline const QString BusyNothingSavedText =
    QStringLiteral("数据库正忙（另一个程序正在写入），等待超时，本次操作没有保存任何数据，请稍后再试。");

class Connection;
// What the program can say about the cause of a failed write on connection, for a second line of the
// failure message: the busy text, or what the explainer installed finds ("" when nothing is known).
QString ExplainFailure(Connection& connection);
using FailureExplainer = std::function<QString(Connection&)>;
void SetFailureExplainer(FailureExplainer explainer);

// Result of one statement.
struct StatementResult {
    bool ok = false;
    int rowsAffected = 0;
    QVariant lastInsertId;
    QString error;
    explicit operator bool() const { return ok; }
};

// ADO type codes the grid filler and callers tell apart.
namespace FieldTypes {
constexpr int SmallInt = 2;
constexpr int Integer = 3;
constexpr int Single = 4;
constexpr int Double = 5;
constexpr int Currency = 6;
constexpr int Date = 7;
constexpr int Bit = 11;
constexpr int BigInt = 20;
constexpr int Binary = 128;
constexpr int Numeric = 131;
constexpr int DateTime = 135;
constexpr int VarChar = 200;
constexpr int LongVarChar = 201;
constexpr int VarWChar = 202;
constexpr int LongVarWChar = 203;
constexpr int LongVarBinary = 205;
}  // namespace FieldTypes

// Maps a declared column type ("money", "nvarchar(50)", "datetime", "bit", …) to its ADO code;
// an empty declaration falls back to the stored value's kind.
int FieldTypeFromDeclaration(const QString& declaredType, const QVariant& sample = {});

// The moment a NULL or missing date reads as: before 1900, so lists show it empty.
QDateTime NoDate();

// The forms dates are stored in on SQLite, "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss[.fraction]" ("T" also
// allowed), read by hand; false for any other text. Cheaper than building a QDateTime.
bool ParseStoredMoment(const QString& text, QDate* date, QTime* time);

// A load that runs longer than LoadNoticeDelayMs() asks a watch now and then whether to go on; the
// program's watch is the cancellable progress notice (LoadProgressWindow). No watch, no asking.
class LoadWatch {
  public:
    virtual ~LoadWatch() = default;
    // Rows read so far; false cancels the load.
    virtual bool Proceed(qint64 rowsRead) = 0;
};
using LoadWatchMaker = std::function<std::unique_ptr<LoadWatch>()>;
void SetLoadWatchMaker(LoadWatchMaker maker);
int LoadNoticeDelayMs();
void SetLoadNoticeDelayMs(int milliseconds);  // 500 unless a test sets it

class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // SQL Server through ODBC. The connection string is built here, every value brace-quoted.
    bool ConnectServer(const QString& server, const QString& database, const QString& user,
                       const QString& password);
    // A ready ODBC connection string (used with the SQLite ODBC driver in tests).
    bool ConnectString(const QString& odbcConnectionString, DatabaseKind kind = DatabaseKind::SqlServer);
    // The embedded database: a file path, or ":memory:".
    bool ConnectSqlite(const QString& path);
    void Disconnect();

    bool IsOpen() const;
    QString LastError() const { return lastError_; }
    // The last failure was the database being busy (another connection holding its lock past the wait),
    // not a fault of the statement or of the file.
    bool LastErrorBusy() const { return IsBusyError(lastError_); }
    const SqlDialect& Dialect() const { return dialect_; }
    QSqlDatabase Database() const;
    QString SqliteFile() const { return sqliteFile_; }
    // When the connection was last opened.
    QDateTime ConnectedAt() const { return connectedAt_; }

    StatementResult ExecuteStatement(const QString& sql, const QVariantList& values = {});
    // Runs a script of statements separated by ";" at line ends (the SQLite creation script).
    StatementResult ExecuteScript(const QString& script);

    bool BeginTransaction();
    bool Commit();
    bool Rollback();
    bool InTransaction() const { return transactionDepth_ > 0; }

    // The ODBC connection string ConnectServer would use (no connection is made).
    static QString ServerConnectionString(const QString& server, const QString& database, const QString& user,
                                          const QString& password);
    static QString BraceQuote(const QString& value);

    // On the embedded database: the engine's handle the Qt driver holds, else null.
    sqlite3* SqliteHandle() const { return sqlite_; }

  private:
    friend class Recordset;
    friend class Transaction;
    friend class PreparedStatement;
    bool OpenWith(const QString& driver, const QString& databaseName, DatabaseKind kind);
    void SetError(const QString& text) { lastError_ = text; }
    void FinalizeStatements();

    // Statements prepared once per text on the embedded database, the most recent first; one in use
    // (a load that lets events run) is not handed out a second time.
    struct CachedStatement {
        QString sql;
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    std::vector<CachedStatement> statements_;
    sqlite3* sqlite_ = nullptr;

    QString connectionName_;
    SqlDialect dialect_;
    QString lastError_;
    QString sqliteFile_;
    int transactionDepth_ = 0;
    bool transactionFailed_ = false;
    QDateTime connectedAt_;
};

// Begins on construction, rolls back on destruction unless committed. Nested uses join the outer one.
class Transaction {
  public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool IsActive() const { return active_; }
    bool Commit();

  private:
    Connection& connection_;
    bool active_ = false;
    bool outer_ = false;
};

// Conditions of OpenTable: column = value, joined by "and". The columns are checked against the
// table's own columns; the values are bound (a null value matches "is null").
using FieldValues = QList<QPair<QString, QVariant>>;

class Recordset {
  public:
    Recordset() = default;
    explicit Recordset(Connection& connection) : connection_(&connection) {}

    void AttachRecordset(Connection& connection) { connection_ = &connection; }
    Connection* AttachedConnection() const { return connection_; }

    // Loads the whole result; the cursor stands on the first record. False with LastError on failure.
    bool OpenQuery(const QString& sql, const QVariantList& values = {});
    // Opens the rows of one table that match every column = value pair (all rows without one) for
    // AddRecord/SetField/SaveRecord. The table's key columns (its primary key, else its first unique
    // index; on SQLite the rowid) are read with the rows, so a change is written to its own row.
    bool OpenTable(const QString& table, const FieldValues& where = {});
    void CloseRecordset();
    bool IsOpen() const { return open_; }
    // The last load was cancelled at its progress notice (the record set is closed).
    bool WasCancelled() const { return cancelled_; }
    // Hands the loaded rows over (to a filled grid) without copying them; the record set is left closed.
    std::shared_ptr<const ResultTable> TakeRows();
    QString LastError() const { return lastError_; }

    void MoveFirst() { cursor_ = 0; }
    void MoveNext() {
        if (cursor_ < RecordCount()) ++cursor_;
    }
    bool AtEnd() const { return cursor_ >= RecordCount(); }
    int CurrentIndex() const { return cursor_; }
    int RecordCount() const { return rows_ ? rows_->Rows() : 0; }
    int FieldCount() const { return static_cast<int>(names_.size()) - hiddenFields_; }

    // Reads of the current record; NULL, an unknown field or past the end give "", 0, no, NoDate(), empty.
    QString ReadText(int field) const;
    QString ReadText(const QString& field) const { return ReadText(FieldIndex(field)); }
    double ReadReal(int field) const;
    double ReadReal(const QString& field) const { return ReadReal(FieldIndex(field)); }
    int ReadInteger(int field) const;
    int ReadInteger(const QString& field) const { return ReadInteger(FieldIndex(field)); }
    qint64 ReadLong(int field) const;
    qint64 ReadLong(const QString& field) const { return ReadLong(FieldIndex(field)); }
    bool ReadBool(int field) const;
    bool ReadBool(const QString& field) const { return ReadBool(FieldIndex(field)); }
    QDateTime ReadDate(int field) const;
    QDateTime ReadDate(const QString& field) const { return ReadDate(FieldIndex(field)); }
    QByteArray ReadBytes(int field) const;
    QByteArray ReadBytes(const QString& field) const { return ReadBytes(FieldIndex(field)); }
    QVariant ReadValue(int field) const;
    bool IsNull(int field) const;

    QString FieldName(int field) const {
        return field >= 0 && field < FieldCount() ? names_[field] : QString();
    }
    int FieldType(int field) const { return field >= 0 && field < types_.size() ? types_[field] : 0; }
    int FieldType(const QString& field) const { return FieldType(FieldIndex(field)); }
    int FieldIndex(const QString& name) const;
    // An expression column (a sum of money, say) has no declared type on SQLite; callers may name it.
    void SetFieldType(int field, int type);

    // Editing of a recordset opened with OpenTable.
    void AddRecord();
    void SetField(const QString& field, const QVariant& value);
    void WriteBytes(const QString& field, const QByteArray& bytes) { SetField(field, QVariant(bytes)); }
    // INSERT for an added record; otherwise an UPDATE of the current record alone, found by the key it
    // was read with (a change of the key itself included). Changing no row is a failure, and so is a
    // table with no key: one row could not be told from another. After an insert the added record stays
    // current, and a further change goes to it by its key (set, or given by the database).
    StatementResult SaveRecord();
    // The key columns the record set writes by (empty before OpenTable, "rowid" for a plain SQLite table).
    QStringList KeyFields() const { return keyFields_; }

  private:
    Connection* connection_ = nullptr;
    bool open_ = false;
    QStringList names_;
    QVector<int> types_;
    std::shared_ptr<ResultTable> rows_;
    int cursor_ = 0;
    bool cancelled_ = false;
    QString lastError_;

    QVariant RawValue(int row, int field) const;
    bool LoadSqlite(const QString& sql, const QVariantList& values);
    bool LoadOdbc(const QString& sql, const QVariantList& values);
    void SetTypes(const QStringList& declared, const QVector<int>& odbcCodes);
    ResultTable& OwnRows();
    QVariantList KeyOf(int row) const;
    StatementResult Refuse(const QString& error);

    QString table_;
    QStringList keyFields_;
    QVector<int> keyIndexes_;  // result columns of the key fields
    int hiddenFields_ = 0;     // the rowid read along on SQLite, after the table's own columns
    bool adding_ = false;
    int editRow_ = -1;  // the record the pending changes belong to, and its key as it was read
    QVariantList editKey_;
    QStringList pendingFields_;
    QVariantList pendingValues_;
};

// Turns a value into what is bound: dates become canonical text on SQLite.
QVariant BindableValue(const QVariant& value, DatabaseKind kind);
