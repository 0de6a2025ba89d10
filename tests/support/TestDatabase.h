#pragma once

// Shared fixtures: a real SQLite database made from the real creation script, and a program
// directory in a temporary folder holding copies of the resources.

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "Database.h"

// The source resources folder (resources/ of the repository).
QString SourceResourceDir();
QString SourceResourceFile(const QString& relative);

// A connection to a new database created from the SQLite creation script.
// path empty: in memory. Fails the calling test (QVERIFY-style) by returning nullptr.
std::unique_ptr<Connection> CreateTestDatabase(const QString& path = {});

// A temporary program directory with the resources copied into it; SetProgramDirectory points at it
// for the object's lifetime.
class TestProgramDirectory {
  public:
    TestProgramDirectory();
    ~TestProgramDirectory();
    QString Path() const { return dir_.path(); }
    QString File(const QString& relative) const;
    bool IsValid() const { return dir_.isValid(); }

  private:
    QTemporaryDir dir_;
};
