#pragma once

// Files the program keeps beside itself: settings, creation scripts, help text, templates, data.

#include <QString>

// The program directory; tests point it at a folder of their own.
QString ProgramDirectory();
void SetProgramDirectory(const QString& directory);  // empty restores the default

// A path under the program directory, e.g. ProgramFile("ini/sysdata.ini").
QString ProgramFile(const QString& relative);

QString SettingsFilePath();      // ini/sysdata.ini
QString ServerScriptPath();      // sqldb.db (T-SQL)
QString SqliteScriptPath();      // sqldb.sqlite.sql
QString EmbeddedDatabasePath();  // data/corvandb.sqlite
QString ConnectionHelpPath();    // conhelp.txt
