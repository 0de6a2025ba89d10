#pragma once

// The tables our creation scripts make, and a check that a database holds them all.

#include <QStringList>

class Connection;
enum class DatabaseKind;

const QStringList& OurTableNames();
// The two account tables: a database without them is not one of ours.
const QStringList& AccountTableNames();
// Those of tables that the connected database lacks (one that cannot be read counts).
QStringList MissingTables(Connection& connection, const QStringList& tables = OurTableNames());
bool HoldsTables(Connection& connection, const QStringList& tables);
// What to tell the user about a database that lacks tables.
QString IncompleteDatabaseMessage(const QStringList& missing);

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
