// Writes a seeded school of realistic size into the SQLite file given as the first argument.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

#include "Database.h"
#include "SchoolGenerator.h"

// Replaces the named file with a new school of the default SchoolSize, connecting first and then
// letting GenerateSchool fill it; exit code 2 means no file name was given, 1 that opening or
// generating failed.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_generate FILE.sqlite\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    // Without this the generator would start on the old file's contents.
    QFile::remove(path);
    Connection connection;
    if (!connection.ConnectSqlite(path)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!GenerateSchool(connection, SchoolSize(), &error)) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("school written to %s in %.1f s\n", argv[1], timer.elapsed() / 1000.0);
    return 0;
}
