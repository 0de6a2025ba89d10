#pragma once

// The tables our creation scripts make, and a check that a database holds them all.

#include <QStringList>

class Connection;

const QStringList& OurTableNames();
// The two account tables: a database without them is not one of ours.
const QStringList& AccountTableNames();
// Those of tables that the connected database lacks (one that cannot be read counts).
QStringList MissingTables(Connection& connection, const QStringList& tables = OurTableNames());
bool HoldsTables(Connection& connection, const QStringList& tables);
// What to tell the user about a database that lacks tables.
QString IncompleteDatabaseMessage(const QStringList& missing);
