#pragma once

// The tables our creation scripts make, and a check that a database holds them all.

#include <QMap>
#include <QStringList>

class Connection;
enum class DatabaseKind;

const QStringList& OurTableNames();
// The two account tables: a database without them is not one of ours.
const QStringList& AccountTableNames();
// Those of tables that the connected database lacks (one that cannot be read counts).
QStringList MissingTables(Connection& connection, const QStringList& tables = OurTableNames());
bool HoldsTables(Connection& connection, const QStringList& tables);
// The unique indexes that keep duplicates out (one charge per student and lesson, one membership per
// student, class and term): those the connected database lacks, each named "<table>的唯一索引<index>".
QStringList MissingKeyIndexes(Connection& connection);
// What to tell the user about a database that lacks tables.
QString IncompleteDatabaseMessage(const QStringList& missing);

// The tables of a database with their columns, and its triggers and views (name -> its SQL text).
struct SchemaShape {
    QMap<QString, QStringList> tables;
    QMap<QString, QString> triggers;
    QMap<QString, QString> views;
};
// Reads the shape of the connected database (SQLite or SQL Server); false when it cannot be read.
bool ReadSchemaShape(Connection& connection, SchemaShape* shape);
// The shape the SQLite creation script makes, in a scratch database in memory.
bool ScriptSchemaShape(const QString& scriptPath, SchemaShape* shape, QString* error);
// How actual falls short of expected: tables or columns it lacks, triggers and views that expected does
// not make (or makes otherwise). "" when it holds all of expected and nothing of that kind besides.
QString SchemaMismatch(const SchemaShape& expected, const SchemaShape& actual);
// The plain (not unique) index statements of a creation script, each guarded: "CREATE INDEX IF NOT
// EXISTS" of the SQLite script, or the index pieces of the server script (kind says which).
QStringList PlainIndexStatements(const QString& script, DatabaseKind kind);
// Adds the plain indexes of the creation script that an existing database lacks, then refreshes the
// planner's statistics when any was added. Returns how many were added, -1 when a statement failed.
int AddMissingIndexes(Connection& connection, const QString& script);
// The same with the creation script beside the program for the connected kind of database.
int AddMissingIndexesFromScript(Connection& connection);
// ANALYZE on the embedded database, so the planner knows the tables' sizes and the indexes'
// selectivity (after the database is made, after many rows are imported); SQL Server keeps its own.
bool RefreshPlannerStatistics(Connection& connection);
