#pragma once

// Builds a realistic school into an SQLite database through the database layer (its prepared
// statements), from a fixed seed, so that every run of a benchmark sees the same data: institutions,
// users, code tables, teaching classes with their members, plans of those classes and teachers with
// their weekly lessons, and the four ledgers and teaching records that follow from them, so every window
// can be opened on it.

#include <QString>

class Connection;

struct SchoolSize {
    int students = 20000;
    int teachers = 500;
    int classes = 1000;
    int membersPerClass = 30;
    int plans = 2000;
    int topUps = 200000;
    int lessonCharges = 1000000;
    int teachingRecords = 100000;
    int purchases = 20000;
    int photoEvery = 10;  // one student in this many has a photo
    unsigned seed = 20261221;
};

// Creates the tables from the SQLite creation script and fills them. False with a reason on failure.
bool GenerateSchool(Connection& connection, const SchoolSize& size, QString* error);

// Opens the school at path, generating a full-size one first when the file is missing; says why when
// it cannot.
bool OpenOrGenerateSchool(Connection& connection, const QString& path);
// The same with a school of the given size.
bool OpenOrGenerateSchool(Connection& connection, const QString& path, const SchoolSize& size);

// The SQLite creation script of the repository.
QString SqliteCreationScript();
