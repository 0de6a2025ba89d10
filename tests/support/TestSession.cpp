/*
 * Clears the responder before installing it, so no answers carry over, and at the end drops the
 * pointers to it and to the database.
 */
#include "TestSession.h"

#include "AppState.h"
#include "BusyNoticeWindow.h"

void BeginTestSession(messages::TestResponder& responder) {
    InstallBusyNotices();  // as the program does
    app::ResetState();
    responder = messages::TestResponder();
    messages::InstallTestResponder(&responder);
}

void EndTestSession() {
    messages::InstallTestResponder(nullptr);
    app::ResetState();
    app::state().MainConnection = nullptr;
    app::state().MainRecordset = nullptr;
}
