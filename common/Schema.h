#pragma once

// The tables our creation scripts make, and a check that a database holds them all.

#include <QStringList>

class Connection;

const QStringList& OurTableNames();
// The tables of OurTableNames() that the connected database lacks (one that cannot be read counts).
QStringList MissingTables(Connection& connection);
// What to tell the user about a database that lacks tables.
QString IncompleteDatabaseMessage(const QStringList& missing);
