/*
 * Brackets one test: a blank responder is installed over freshly reset state, then removed, and
 * the connection pointers are nulled.
 */
#include "TestSession.h"

#include "AppState.h"

void BeginTestSession(messages::TestResponder& responder) {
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
