#pragma once

// Builds a realistic school into an SQLite database through the database layer, from a fixed seed,
// so that every run of a benchmark sees the same data.

#include <QString>

class Connection;

struct SchoolSize {
    int students = 20000;
    int teachers = 500;
    int plans = 2000;
    int topUps = 200000;
    int lessonCharges = 1000000;
    int purchases = 20000;
    unsigned seed = 20261221;
};

// Creates the tables from the SQLite creation script and fills them. False with a reason on failure.
bool GenerateSchool(Connection& connection, const SchoolSize& size, QString* error);

// The SQLite creation script of the repository.
QString SqliteCreationScript();
