/*
 * Builds the paths of the program's own files from one base directory: the executable's folder,
 * unless an override is set. The directory is looked up at each call, so a changed override
 * applies from the next call on.
 */
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& OverrideDirectory() {
    static QString directory;
    return directory;
}
}  // namespace

QString ProgramDirectory() {
    if (!OverrideDirectory().isEmpty()) return OverrideDirectory();
    // Needs an existing QCoreApplication; with an override set, this line is not reached.
    return QCoreApplication::applicationDirPath();
}

void SetProgramDirectory(const QString& directory) { OverrideDirectory() = directory; }

QString ProgramFile(const QString& relative) { return QDir(ProgramDirectory()).filePath(relative); }

QString SettingsFilePath() { return ProgramFile(QStringLiteral("ini/sysdata.ini")); }
QString ServerScriptPath() { return ProgramFile(QStringLiteral("sqldb.db")); }
QString SqliteScriptPath() { return ProgramFile(QStringLiteral("sqldb.sqlite.sql")); }
QString EmbeddedDatabasePath() { return ProgramFile(QStringLiteral("data/corvandb.sqlite")); }
QString ConnectionHelpPath() { return ProgramFile(QStringLiteral("conhelp.txt")); }
