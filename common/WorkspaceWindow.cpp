/*
 * Restores workspace windows, and sizes and centres them over the main window, or on the primary
 * screen when the main window gives no valid area.
 */
#include "WorkspaceWindow.h"

#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <algorithm>

namespace workspace {

void BringForward(QWidget* window) {
    window->showNormal();
    window->raise();
    window->activateWindow();
}

QRect PlacementArea(QWidget* mainWindow) {
    QRect area = mainWindow ? mainWindow->geometry() : QRect();
    if (!area.isValid() && QGuiApplication::primaryScreen())
        area = QGuiApplication::primaryScreen()->availableGeometry();
    return area;
}

bool CentreOverMainWindow(QWidget* window, QWidget* mainWindow, QSize designed) {
    const QRect area = PlacementArea(mainWindow);
    if (!area.isValid()) return false;
    // In an area of 1000 by 700, a designed 1200 by 600 becomes 976 by 600. The designed size must
    // not be below the minimum, as std::clamp needs ordered bounds.
    const QSize size(std::clamp(area.width() - 24, window->minimumWidth(), designed.width()),
                     std::clamp(area.height() - 40, window->minimumHeight(), designed.height()));
    window->resize(size);
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    return true;
}

}  // namespace workspace
