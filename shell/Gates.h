#pragma once

// The rights gate every menu item and workspace button of the main window passes before it opens
// anything: the user "admin" passes, anyone else needs the item's right flag.

#include <QString>

#include "AppState.h"

// Empty when the user may use the control; otherwise the refusal message to show.
// Controls without a rule always pass. Names compare exactly and case-sensitively.
QString GateRefusal(const QString& controlName, const QString& userName, const UserRightFlags& rights);

// The same for the logged-in user (app::state()).
QString GateRefusalForCurrentUser(const QString& controlName);
