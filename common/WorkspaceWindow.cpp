/*
 * Keeps one list, shared by all main windows, of the workspace windows and the functions that make
 * them again, and handles their ownership, placement and raising. Opening a window records it
 * here; reopening picks the visible ones of one main window, closes and deletes them, and calls
 * their makers. The list has no lock and belongs to the GUI thread, like the widgets.
 */
#include "WorkspaceWindow.h"

#include <QGuiApplication>
#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <algorithm>

namespace workspace {

namespace {

// The QPointer turns null when the widget is deleted, so the list owns no window.
struct Remembered {
    QPointer<QWidget> window;
    WorkspaceMaker maker;
};

QList<Remembered>& RememberedWindows() {
    static QList<Remembered> windows;
    return windows;
}

void ForgetClosedWindows() {
    RememberedWindows().removeIf([](const Remembered& entry) { return entry.window.isNull(); });
}

}  // namespace

// Call this before the window is shown: setWindowFlags hides a visible one.
void OwnByMainWindow(QWidget* window) {
    // A window of the Window type has no owner for the window manager even with a parent; a dialog-type
    // window is transient for its parent. Modality stays off: the main window remains usable.
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    window->setWindowModality(Qt::NonModal);
}

void RememberWorkspaceWindow(QWidget* window, WorkspaceMaker maker) {
    ForgetClosedWindows();
    RememberedWindows().append({window, std::move(maker)});
}

// Deleted windows are dropped first because the loop dereferences each entry. A minimised window
// still counts as visible.
QList<QWidget*> OpenWorkspaceWindows(QWidget* mainWindow) {
    ForgetClosedWindows();
    QList<QWidget*> open;
    for (const Remembered& entry : RememberedWindows()) {
        if (entry.window->parentWidget() == mainWindow && entry.window->isVisible())
            open.append(entry.window);
    }
    return open;
}

int ReopenWorkspaceWindows(QWidget* mainWindow) {
    const QList<QWidget*> open = OpenWorkspaceWindows(mainWindow);
    // Entries are copied because a maker may record its new window, changing the list while it
    // would be walked.
    QList<Remembered> again;
    for (QWidget* window : open) {
        for (const Remembered& entry : RememberedWindows()) {
            if (entry.window == window) again.append(entry);
        }
    }
    int reopened = 0;
    for (const Remembered& entry : again) {
        QWidget* window = entry.window;
        // Place and state are read before closing, as the window is deleted afterwards.
        const QRect place = window->geometry();
        const bool minimised = window->isMinimized();
        if (!window->close()) continue;
        delete window;  // now, so that the kind's lookup does not find the closed one
        QWidget* fresh = entry.maker(mainWindow);
        if (!fresh) continue;
        fresh->setGeometry(place);
        if (minimised) fresh->showMinimized();
        ++reopened;
    }
    return reopened;
}

void BringForward(QWidget* window) {
    window->showNormal();
    window->raise();
    window->activateWindow();
}

// A missing main window, or one with an empty geometry, falls back to the primary screen.
QRect PlacementArea(QWidget* mainWindow) {
    QRect area = mainWindow ? mainWindow->geometry() : QRect();
    if (!area.isValid() && QGuiApplication::primaryScreen())
        area = QGuiApplication::primaryScreen()->availableGeometry();
    return area;
}

bool CentreOverMainWindow(QWidget* window, QWidget* mainWindow, QSize designed) {
    const QRect area = PlacementArea(mainWindow);
    if (!area.isValid()) return false;
    // The designed size must not be below the minimum, as std::clamp needs ordered bounds. With an
    // area of 1000 x 700, a design of 1200 x 600 and a minimum of 400 x 300, the size is 976 x
    // 600.
    const QSize size(std::clamp(area.width() - 24, window->minimumWidth(), designed.width()),
                     std::clamp(area.height() - 40, window->minimumHeight(), designed.height()));
    window->resize(size);
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    return true;
}

}  // namespace workspace
