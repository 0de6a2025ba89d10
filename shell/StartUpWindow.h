#pragma once

// The start-up's windows: the connecting notice and the creation log while PrepareStartup runs, its
// messages, then the modal chain of the login and connection settings windows until a login succeeds or
// the user ends the program.

#include "StartUp.h"

// Runs the start-up on app::state().MainConnection; true only after a successful login, with the login
// state and ImportTableNames set. False means the program ends (cancel confirmed, Alt+F4, no connection).
bool RunStartup();

// The modal chain of LoginWindow and ConnectionSettingsWindow from first on; true after a successful
// login. connector: nullptr reaches the server through connection.
bool RunStartupChain(Connection& connection, StartupWindow first, ServerConnector* connector = nullptr);
