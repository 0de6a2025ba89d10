#pragma once

#include "Messages.h"

// Resets the program-wide state and makes message boxes and file choosers answer through responder.
void BeginTestSession(messages::TestResponder& responder);
// Undoes it: no responder, the program-wide state reset, no main connection (the test's one is gone).
void EndTestSession();
