#include "StartUp.h"

#include <QFileInfo>
#include <memory>

#include "AppState.h"
#include "BackupRestore.h"
#include "CloseGuard.h"
#include "ConnectionSettingsWindow.h"
#include "Database.h"
#include "LoginWindow.h"
#include "Messages.h"
#include "NoticeWindows.h"
#include "Paths.h"
#include "Schema.h"

bool ConnectDatabase(Connection& connection) {
    const app::State& state = app::state();
    if (state.UseEmbeddedDatabase) {
        // Opening a missing file would make an empty database in its place.
        if (!QFileInfo::exists(EmbeddedDatabasePath())) return false;
        return connection.ConnectSqlite(EmbeddedDatabasePath());
    }
    return connection.ConnectServer(state.DatabaseServer, QString::fromLatin1(kServerDatabaseName),
                                    state.DatabaseUser, state.DatabasePassword);
}

QStringList DefaultImportTableNames() { return {QStringLiteral("学生信息表"), QStringLiteral("教师信息表")}; }

StartupDecision PrepareStartup(Connection& connection, ServerConnector& connector,
                               const SetupObserver& observer) {
    StartupDecision decision;
    app::State& state = app::state();
    const bool haveSettings = QFileInfo::exists(SettingsFilePath());
    if (haveSettings && !SettingsFileReadable(SettingsFilePath())) {
        // Its choice is unknown: it may name a server, so no embedded database is made in its place.
        state.UseEmbeddedDatabase = false;
        decision.messages.append(UnreadableSettingsMessage(SettingsFilePath()));
        return decision;
    }
    state.UseEmbeddedDatabase = !haveSettings || ReadDatabaseChoice() == DatabaseChoice::Embedded;

    if (state.UseEmbeddedDatabase) {
        const EmbeddedOpenResult opened =
            OpenEmbeddedDatabase(connection, EmbeddedDatabasePath(), SqliteScriptPath(), observer);
        if (opened.ok) {
            decision.next = StartupWindow::Login;
        } else if (opened.declined) {
            decision.quit = true;
        } else {
            decision.messages.append(opened.message);
        }
        return decision;
    }

    if (observer.connectingStarted) observer.connectingStarted();
    const ServerSettings stored = ReadServerSettings();
    state.DatabaseServer = stored.server;
    state.DatabasePassword = stored.password;
    state.DatabaseUser = stored.user;
    const bool connected = ConnectServerDatabase(connector, stored);
    if (observer.connectingFinished) observer.connectingFinished();
    if (connected) {
        const QStringList missing = connector.MissingTables();
        if (!missing.isEmpty()) {
            decision.messages.append(IncompleteDatabaseMessage(missing));
            connector.Disconnect();
            return decision;
        }
        decision.next = StartupWindow::Login;
    }
    return decision;
}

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
