#include <QApplication>

#include "MainWindow.h"
#include "StartUp.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvanta"));
    QApplication::setOrganizationName(QStringLiteral("Corvanta"));

    // The main window is created first: it owns the shared connection the start-up opens.
    MainWindow mainWindow;
    if (!RunStartup()) return 0;
    mainWindow.FinishStartUp();
    mainWindow.show();
    return app.exec();
}
