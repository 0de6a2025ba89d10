#pragma once

// The start-up before its first window: which database, its stored values, the connection, and which
// window opens first (StartUpWindow.h shows them).
//
// With no settings file (or one that chooses it) the embedded database data/corvandb.sqlite beside the
// program is used, created when missing, and the login window follows. Otherwise the stored server values
// are read and deciphered and the server database is opened under the connecting notice; the login
// window follows on success, the connection settings window on failure.
//
// No connection string with a password is built for reports: they query MainConnection.

#include <QStringList>

#include "DatabaseSetup.h"

class Connection;

// Opens connection on the configured database: the embedded file when app::state().UseEmbeddedDatabase
// (only when it exists), else database corvandb on DatabaseServer with DatabaseUser and DatabasePassword.
bool ConnectDatabase(Connection& connection);

enum class StartupWindow { Login, ConnectionSettings };

struct StartupDecision {
    StartupWindow next = StartupWindow::ConnectionSettings;
    QStringList messages;  // to show before that window opens
    bool quit = false;     // the user chose to quit rather than open a database another program holds
};

// Start-up before the first window: decides the database, reads the stored values into app::state(),
// connects and says which window opens first. connector reaches the server (tests pass a double).
StartupDecision PrepareStartup(Connection& connection, ServerConnector& connector,
                               const SetupObserver& observer = {});

// The tables the data-set import may write: 学生信息表 and 教师信息表.
QStringList DefaultImportTableNames();
