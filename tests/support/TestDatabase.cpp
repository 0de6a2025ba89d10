/*
 * Gives tests a database built by the SQLite creation script and a temporary program directory
 * filled with copies of the resource files. Both start from the source resource directory, whose
 * files are only read.
 */
#include "TestDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "Paths.h"

QString SourceResourceDir() { return QStringLiteral(CORVANTA_RESOURCE_DIR); }

QString SourceResourceFile(const QString& relative) { return QDir(SourceResourceDir()).filePath(relative); }

// An empty path opens an in-memory database that vanishes with its connection. Failures are logged
// and return null, so callers must check before use.
std::unique_ptr<Connection> CreateTestDatabase(const QString& path) {
    auto connection = std::make_unique<Connection>();
    if (!connection->ConnectSqlite(path.isEmpty() ? QStringLiteral(":memory:") : path)) {
        qWarning("cannot open test database: %s", qPrintable(connection->LastError()));
        return nullptr;
    }
    QFile script(SourceResourceFile(QStringLiteral("sqldb.sqlite.sql")));
    if (!script.open(QIODevice::ReadOnly)) {
        qWarning("cannot read the SQLite creation script");
        return nullptr;
    }
    const StatementResult result = connection->ExecuteScript(QString::fromUtf8(script.readAll()));
    if (!result.ok) {
        qWarning("creation script failed: %s", qPrintable(result.error));
        return nullptr;
    }
    return connection;
}

// The program directory is switched only after copying, so the files are in place by then.
TestProgramDirectory::TestProgramDirectory() {
    const QString source = SourceResourceDir();
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(source).relativeFilePath(file);
        const QString target = QDir(dir_.path()).filePath(relative);
        // QFile::copy does not create missing folders, so the subfolder is made first.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
    SetProgramDirectory(dir_.path());
}

// Resets the program directory before the member dir_ is destroyed.
TestProgramDirectory::~TestProgramDirectory() { SetProgramDirectory(QString()); }

QString TestProgramDirectory::File(const QString& relative) const {
    return QDir(dir_.path()).filePath(relative);
}
