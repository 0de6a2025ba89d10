#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "BusyNoticeWindow.h"
#include "MainWindow.h"
#include "StartUpWindow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvanta"));
    QApplication::setOrganizationName(QStringLiteral("Corvanta"));

    // The toolkit's own texts (dialog buttons, file choosers) in Chinese, like the rest of the program.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts);

    InstallBusyNotices();

    // The main window is created first: it owns the shared connection the start-up opens.
    MainWindow mainWindow;
    if (!RunStartup()) return 0;
    mainWindow.FinishStartUp();
    mainWindow.show();
    return app.exec();
}
