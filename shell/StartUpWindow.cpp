#include "StartUpWindow.h"

#include <memory>

#include "AppState.h"
#include "BackupRestore.h"
#include "CloseGuard.h"
#include "ConnectionSettingsWindow.h"
#include "Database.h"
#include "LoginWindow.h"
#include "Messages.h"
#include "NoticeWindows.h"
#include "Schema.h"

bool RunStartupChain(Connection& connection, StartupWindow first, ServerConnector* connector) {
    StartupWindow next = first;
    for (;;) {
        if (next == StartupWindow::Login) {
            // Every way to the login window passes here: a database whose admin has no password yet
            // (as the creation scripts leave it) gets the initial one before anybody logs in.
            InitialiseAdminPassword(connection);
            // A database made by an older script gets the indexes its lists want now.
            AddMissingIndexesFromScript(connection);
            LoginWindow window(connection);
            switch (ChainResultOf(window.exec())) {
                case ChainResult::LoggedIn:
                    return true;
                case ChainResult::OpenSettings:
                    next = StartupWindow::ConnectionSettings;
                    break;
                default:
                    return false;
            }
        } else {
            ConnectionSettingsWindow window(connection, connector);
            if (ChainResultOf(window.exec()) != ChainResult::Connected) return false;
            next = StartupWindow::Login;
        }
    }
}

bool RunStartup() {
    app::State& state = app::state();
    if (!state.MainConnection) return false;
    Connection& connection = *state.MainConnection;

    std::unique_ptr<ConnectingNoticeWindow> notice;
    std::unique_ptr<DatabaseCreationWindow> creation;
    SetupObserver observer;
    observer.connectingStarted = [&] {
        notice = std::make_unique<ConnectingNoticeWindow>();
        notice->ShowNow();
    };
    observer.connectingFinished = [&] { notice.reset(); };
    observer.creationStarted = [&] {
        creation = std::make_unique<DatabaseCreationWindow>();
        creation->ShowNow();
    };
    observer.creationLog = [&](const QString& entry) {
        if (creation) creation->AppendLog(entry);
    };
    observer.creationFinished = [&](bool ok) {
        if (ok) creation.reset();
    };
    observer.openAnyway = [&](const QString& question) {
        notice.reset();
        return messages::Confirm(question + QStringLiteral("\n（确定：仍然打开；取消：退出程序）"));
    };

    ConnectionConnector connector(connection);
    const StartupDecision decision = PrepareStartup(connection, connector, observer);
    for (const QString& message : decision.messages) messages::ShowMessage(message, creation.get());
    creation.reset();
    notice.reset();
    if (decision.quit) return false;

    if (!RunStartupChain(connection, decision.next)) return false;
    state.ImportTableNames = DefaultImportTableNames();
    // A save that fails because the server database was restored beneath this program says so.
    InstallReplacedDatabaseExplainer();
    return true;
}
