#pragma once

// The start-up chain: from the first window to a logged-in user with MainConnection open.
//
// With no settings file (or one that chooses it) the embedded database data/corvandb.sqlite beside the
// program is used, created when missing, and the login window follows. Otherwise the stored server values
// are read and deciphered and the server database is opened under the connecting notice; the login
// window follows on success, the connection settings window on failure. The modal chain then runs
// until a login succeeds or the user ends the program.
//
// No connection string with a password is built for reports: they query MainConnection.

#include <QStringList>

#include "DatabaseSetup.h"

class Connection;

// Opens connection on the configured database: the embedded file when app::state().UseEmbeddedDatabase
// (only when it exists), else database corvandb on DatabaseServer with DatabaseUser and DatabasePassword.
bool ConnectDatabase(Connection& connection);

// Runs the start-up on app::state().MainConnection; true only after a successful login, with the login
// state and ImportTableNames set. False means the program ends (cancel confirmed, Alt+F4, no connection).
bool RunStartup();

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

// The modal chain of LoginWindow and ConnectionSettingsWindow from first on; true after a successful
// login. connector: nullptr reaches the server through connection.
bool RunStartupChain(Connection& connection, StartupWindow first, ServerConnector* connector = nullptr);

// The tables the data-set import may write: 学生信息表 and 教师信息表.
QStringList DefaultImportTableNames();
