#pragma once

// The tables our creation scripts make, and a check that a database holds them all.

#include <QMap>
#include <QStringList>

class Connection;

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
