/*
 * Chooses between the embedded SQLite file and the server database, connects, and reports which
 * window comes first. PrepareStartup writes its choice and the stored server values into
 * app::state(), and ConnectDatabase later reads them from there, so the state must be filled
 * before ConnectDatabase is called.
 */
#include "StartUp.h"

#include <QFileInfo>

#include "AppState.h"
#include "Database.h"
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

// The decision starts out as ConnectionSettings, so each early return without a change to next
// leads to that window.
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
    // ReadDatabaseChoice is reached only when a settings file exists; without one the embedded
    // database is taken.
    state.UseEmbeddedDatabase = !haveSettings || ReadDatabaseChoice() == DatabaseChoice::Embedded;

    if (state.UseEmbeddedDatabase) {
        const EmbeddedOpenResult opened =
            OpenEmbeddedDatabase(connection, EmbeddedDatabasePath(), SqliteScriptPath(), observer);
        if (opened.ok) {
            decision.next = StartupWindow::Login;
        } else if (opened.declined) {
            // Declining is the user's own answer, so it ends the program without a message.
            decision.quit = true;
        } else {
            decision.messages.append(opened.message);
        }
        return decision;
    }

    // Each observer callback may be empty, and calling an empty std::function throws, hence the
    // tests.
    if (observer.connectingStarted) observer.connectingStarted();
    const ServerSettings stored = ReadServerSettings();
    state.DatabaseServer = stored.server;
    state.DatabasePassword = stored.password;
    state.DatabaseUser = stored.user;
    const bool connected = ConnectServerDatabase(connector, stored);
    // Runs after a failed attempt too, so the notice does not stay open.
    if (observer.connectingFinished) observer.connectingFinished();
    if (connected) {
        const QStringList missing = connector.MissingTables();
        if (!missing.isEmpty()) {
            decision.messages.append(IncompleteDatabaseMessage(missing));
            // A database lacking tables is not kept open: the settings window follows with the
            // connection closed.
            connector.Disconnect();
            return decision;
        }
        decision.next = StartupWindow::Login;
    }
    return decision;
}
